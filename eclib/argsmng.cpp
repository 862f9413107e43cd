#include "eclib/argsmng.h"
