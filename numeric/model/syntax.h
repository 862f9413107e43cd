#pragma once
// Checks of the declarations of a parsed ta program and the dependency order
// of its local definitions.
#include "numeric/model/ta.h"
#include "numeric/model/var.h"

namespace numeric::syntax {

// Fills `tables` from the declarations, section by section, and rejects an
// unknown type name, a clock among the inputs or the locals, and an identifier
// declared twice (numeric::Failure, in that order of checks). Tables filled
// before a failure stay as they are.
void verifie_declarations(const ta::Program& program, VarTables& tables);

// Replaces the definitions of `program` by the same definitions in dependency
// order: every local after the locals its definition uses. A local used by a
// definition but defined nowhere fails with "graph: add_edge"; definitions
// that depend on themselves, directly or not, fail with the cycles message.
// A name defined twice keeps both definitions, in source order, so that the
// compilation of the definitions rejects the second one.
void tri_declarations(ta::Program& program, const VarTables& tables);

}  // namespace numeric::syntax
