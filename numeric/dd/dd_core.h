#pragma once
// The core manager behind the handles of dd.h, for the layer's own files, its
// tests and the benchmarks that drive the core directly.
#include "numeric/dd/core/core.h"
#include "numeric/dd/dd.h"

namespace numeric::Dd {

namespace detail {
extern ddcore::Manager* the_manager;
ddcore::Manager& create_manager();
}  // namespace detail

// The manager; created with the default settings when used before `init_manager`.
inline ddcore::Manager& manager() { return detail::the_manager ? *detail::the_manager : detail::create_manager(); }

}  // namespace numeric::Dd
