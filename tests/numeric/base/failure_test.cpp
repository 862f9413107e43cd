// The printed forms of the numeric verifier's exceptions: the text that
// follows "Uncaught exception: " when one escapes.
#include <gtest/gtest.h>

#include <string>

#include "numeric/base/failure.h"

using namespace numeric;

namespace {

// Messages are quoted inside the exception's name, and kinds without a message print their bare
// name. Control prints its name and, if it has arguments, lists them in parentheses separated by
// ", ". String arguments are quoted; other arguments print as an underscore.
TEST(FailureForms, RenderingTable) {
  struct Case {
    std::string rendered;
    const char* expected;
  };
  const Case cases[] = {
      {Failure("graph: add_edge").rendered(), "Failure(\"graph: add_edge\")"},
      {Failure("").rendered(), "Failure(\"\")"},
      {NotFound().rendered(), "Not_found"},
      {InvalidArgument("Matrix.get: indices").rendered(), "Invalid_argument(\"Matrix.get: indices\")"},
      {SysError("f.ta: No such file or directory").rendered(), "Sys_error(\"f.ta: No such file or directory\")"},
      {DivisionByZero().rendered(), "Division_by_zero"},
      {OutOfMemory().rendered(), "Out of memory"},
      {Control("Exit").rendered(), "Exit"},
      {Control("Heuristique.Bin", {Control::other_arg()}).rendered(), "Heuristique.Bin(_)"},
      {Control("Lexer.Lexical_error", {Control::other_arg(), Control::other_arg()}).rendered(),
       "Lexer.Lexical_error(_, _)"},
      {Control("Substitution.Erreur_decl", {Control::string_arg("boolean expression expected")}).rendered(),
       "Substitution.Erreur_decl(\"boolean expression expected\")"},
      {Control("N", {Control::string_arg("a"), Control::other_arg(), Control::string_arg("b")}).rendered(),
       "N(\"a\", _, \"b\")"},
      // Quotes, backslashes and control bytes are escaped; Latin-1 bytes pass.
      {Failure("say \"hi\"\\\n\t\r\b\x01\x7f").rendered(), "Failure(\"say \\\"hi\\\"\\\\\\n\\t\\r\\b\\001\\127\")"},
      {Failure("effectu\xe9"
               "es")
           .rendered(),
       "Failure(\"effectu\xe9"
       "es\")"},
  };
  // In the escape case, bytes 1 and 127 print as a backslash and three decimal digits (\001,
  // \127). Bytes above 127 are copied unchanged.
  for (const Case& c : cases) EXPECT_EQ(c.rendered, c.expected);
}

// what() returns the same rendered form, so a plain std::exception handler sees it. text() gives
// the bare message without the wrapper.
TEST(FailureForms, WhatIsTheRenderedForm) {
  try {
    throw InvalidArgument("Map.bal");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"Map.bal\")");
  }
  Failure f("x");
  EXPECT_EQ(f.text(), "x");
}

}  // namespace
