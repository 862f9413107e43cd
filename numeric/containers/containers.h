#pragma once
// The containers of the numeric verifier. Values are immutable and shared;
// every operation returns a new value. Elements and keys are ordered by the
// structural order of compare.h.
#include "numeric/containers/compare.h"
#include "numeric/containers/graph.h"
#include "numeric/containers/ilist.h"
#include "numeric/containers/listc.h"
#include "numeric/containers/mappe.h"
#include "numeric/containers/scfc.h"
#include "numeric/containers/multisetlist.h"
#include "numeric/containers/setlist.h"
