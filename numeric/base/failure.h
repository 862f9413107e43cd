#pragma once
// The exceptions of the numeric verifier and its libraries (containers, decision
// diagrams, rational polyhedra, model, engine). Each one knows the form in which the
// driver prints it when it escapes: "Failure(\"text\")", "Not_found",
// "Invalid_argument(\"text\")", "Sys_error(\"text\")", "Division_by_zero",
// "Out of memory", or a named control exception "Name(args)".
#include <stdexcept>
#include <string>
#include <vector>

namespace numeric {

// Base of every exception thrown by the numeric code; `rendered()` is the text the
// driver prints after "Uncaught exception: ".
class Exception : public std::exception {
 public:
  const char* what() const noexcept override { return rendered_.c_str(); }
  const std::string& rendered() const noexcept { return rendered_; }

 protected:
  explicit Exception(std::string rendered) : rendered_(std::move(rendered)) {}

 private:
  std::string rendered_;
};

// A string argument as the printed forms quote it: between double quotes, with
// quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text);

// A failed internal check; the text names the module and the function.
class Failure : public Exception {
 public:
  explicit Failure(std::string text) : Exception("Failure(" + numeric::quoted(text) + ")"), text_(std::move(text)) {}
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

// A search that found nothing.
class NotFound : public Exception {
 public:
  NotFound() : Exception("Not_found") {}
};

// An argument outside what an operation accepts; the text is fixed per operation.
class InvalidArgument : public Exception {
 public:
  explicit InvalidArgument(std::string text)
      : Exception("Invalid_argument(" + numeric::quoted(text) + ")"), text_(std::move(text)) {}
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

// A failed operation on a file.
class SysError : public Exception {
 public:
  explicit SysError(std::string text) : Exception("Sys_error(" + numeric::quoted(text) + ")"), text_(std::move(text)) {}
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

class DivisionByZero : public Exception {
 public:
  DivisionByZero() : Exception("Division_by_zero") {}
};

class OutOfMemory : public Exception {
 public:
  OutOfMemory() : Exception("Out of memory") {}
};

// A library's refusal to go on (out of table space, inconsistent arguments):
// the run ends with `status` after `message` on standard error, then `output`
// (the library's raw prints, if any) on standard output. The library never
// ends the process itself, so the driver can flush what the printer holds
// first. Printed like a failure when it escapes elsewhere.
class LibraryExit : public Exception {
 public:
  LibraryExit(int status, std::string message, std::string output = {})
      : Exception("Failure(" + numeric::quoted(message) + ")"),
        status_(status),
        message_(std::move(message)),
        output_(std::move(output)) {}
  int status() const noexcept { return status_; }
  const std::string& message() const noexcept { return message_; }
  const std::string& output() const noexcept { return output_; }

 private:
  int status_;
  std::string message_;
  std::string output_;
};

// A named control exception ("Heuristique.Bin", "Sequentialisation.Assert" ...).
// Printed as the name alone, or as "Name(a, b)" where string arguments are quoted
// and any other argument is "_".
class Control : public Exception {
 public:
  struct Arg {
    bool is_string;
    std::string text;
  };
  explicit Control(std::string name, std::vector<Arg> args = {})
      : Exception(render(name, args)), name_(std::move(name)) {}
  const std::string& name() const noexcept { return name_; }
  static Arg string_arg(std::string s) { return {true, std::move(s)}; }
  static Arg other_arg() { return {false, {}}; }

 private:
  static std::string render(const std::string& name, const std::vector<Arg>& args);
  std::string name_;
};

}  // namespace numeric
