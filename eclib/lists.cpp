#include "eclib/lists.h"
