/*
 * Throws the container failures as numeric exceptions, so none of these functions returns.
 */
#include "numeric/containers/failures.h"

#include "numeric/base/failure.h"

namespace numeric::detail {
void container_failure(const char* text) { throw Failure(text); }
void container_invalid_argument(const char* text) { throw InvalidArgument(text); }
void container_not_found() { throw NotFound(); }
}  // namespace numeric::detail
