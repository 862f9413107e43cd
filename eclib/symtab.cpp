#include "eclib/symtab.h"
