#include "eclib/fract.h"
