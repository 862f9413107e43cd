#include "eclib/ptystream.h"
