#pragma once
// The model of the numeric verifier: settings, the ta lexer and parser, the
// declaration checks and the variable tables.
#include "numeric/model/lexer.h"
#include "numeric/model/parser.h"
#include "numeric/model/option.h"
#include "numeric/model/syntax.h"
#include "numeric/model/ta.h"
#include "numeric/model/var.h"
