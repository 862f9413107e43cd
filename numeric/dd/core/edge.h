#pragma once
// Edges of the decision-diagram core: (node id << 1) | complement bit, with the
// sentinel values that operations return instead of a node.
#include <cstdint>

namespace ddcore {

using Edge = std::uint32_t;

constexpr Edge kNull = 0xFFFFFFFFu;           // out of memory
constexpr Edge kNonConstant = 0xFFFFFFFEu;    // eval-constant / ite-constant: not a constant
constexpr Edge kIncompatible = 0xFFFFFFFDu;   // free for extensions that cache a negative answer
constexpr Edge kFirstSentinel = 0xFFFFFFF0u;  // values from here on never name a node
constexpr unsigned kConstIndex = 0xFFFF;      // index (and level) of a constant node
constexpr unsigned kMaxVars = 0xFFFF;

inline Edge regular(Edge e) { return e & ~1u; }
inline bool is_complemented(Edge e) { return (e & 1u) != 0; }
inline Edge negate(Edge e) { return e ^ 1u; }
inline Edge negate_if(Edge e, bool c) { return e ^ static_cast<Edge>(c); }
inline std::uint32_t node_id(Edge e) { return e >> 1; }
inline bool is_sentinel(Edge e) { return e >= kFirstSentinel; }

class Manager;

}  // namespace ddcore
