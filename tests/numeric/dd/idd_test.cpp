#include "dd_fixture.h"
