// Public header of the verifier's engine.
#pragma once

#include "verifier/auto_param.h"
#include "verifier/bdd_constructor.h"
#include "verifier/bitset.h"
#include "verifier/data_auto_ctr.h"
#include "verifier/selvic.h"
#include "verifier/selvic_args.h"
#include "verifier/method.h"
