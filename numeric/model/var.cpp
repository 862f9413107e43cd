#include "numeric/model/var.h"

namespace numeric {

VarTables var;

} // namespace numeric
