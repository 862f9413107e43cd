/*
 * Checks the two predicates that tell ta identifiers and ta keywords apart, by listing spellings
 * that must be accepted and refused.
 */
#include "translator/trandel.h"

#include <gtest/gtest.h>

namespace {

// An underscore is accepted only between letters or digits, never leading, trailing or doubled. A
// leading digit, a dot, non-ASCII bytes and the empty string are refused.
TEST(Trandel, TaIdentifiers) {
  const struct {
    const char* text;
    bool identifier;
  } cases[] = {
      {"a", true},    {"Init0", true},      {"a1_b2_c", true}, {"x_1y", true}, {"if_x", true},
      {"a_", false},  {"_a", false},        {"a__b", false},   {"1a", false},  {"", false},
      {"a.b", false}, {"\xe9t\xe9", false}, {"x_", false},     {"b0_1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_ta_identifier(c.text), c.identifier) << c.text;
}

TEST(Trandel, TaKeywords) {
  for (const char* k : {"state", "input", "local", "definition", "transition", "continuous", "initial", "assertion",
                        "invariant", "derivative", "urgent", "eq", "xor", "if", "true"})
    EXPECT_TRUE(is_ta_keyword(k)) << k;
  // Type names are identifiers of the ta format, as are spellings in other cases.
  for (const char* k : {"bool", "int", "real", "clock", "State", "states", "bottom"})
    EXPECT_FALSE(is_ta_keyword(k)) << k;
}

}  // namespace
