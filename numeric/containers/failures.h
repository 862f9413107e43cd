#pragma once
// The failures raised by the containers, out of line so that the templates stay small.
namespace numeric::detail {
[[noreturn]] void container_failure(const char* text);
[[noreturn]] void container_invalid_argument(const char* text);
[[noreturn]] void container_not_found();
}  // namespace numeric::detail
