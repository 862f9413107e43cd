// Public header of the ec front-end library.
#pragma once

#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/fract.h"
#include "eclib/ptystream.h"
#include "eclib/symtab.h"
#include "eclib/argsmng.h"
#include "eclib/lists.h"
#include "eclib/net.h"
#include "eclib/ec_actions.h"
#include "eclib/netctr.h"
#include "eclib/net_norm.h"
#include "eclib/pnet.h"
#include "eclib/netsemantic.h"
