// Progress lines, spinner and the error reports shared by every ec tool.
// Every message goes to standard error; the two error reports throw an
// `EcError` (eclib/error.h) that the program's main prints before it ends
// with exit code 1.
#pragma once

#include <cstdarg>

// Verbose level := 1: progress lines are printed from now on.
void set_verbose_mode();
// Progress lines go to a pipe or a file: a leading "\r" or "\b" of a progress
// text is rewritten as a visible "^R" or "^B" on a new line.
void set_pipe_mode();
// The name printed in the headers of fatal errors and warnings. The pointer
// is kept, not the text: it must outlive every later message.
void set_program_name(const char* name);
// The program name in use (" " until set_program_name is called).
const char* program_name();

// Prints a progress text in verbose mode; returns the verbose level.
int verbose_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int verbose_level();
// Moves the spinner once every n+1 calls, on a terminal in verbose mode only;
// returns the verbose level.
int verbose_spinner(int n);

// Throws "Sorry, Internal Error :\n", the text and "\n"; exit code 1.
[[noreturn]] void internal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Throws "<program name> Error :\n", the text and "\n"; exit code 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "<program name> Warning :\n", the text and "\n"; the process goes on.
void warning_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// va_list forms of the three reports, for wrappers.
[[noreturn]] void internal_error_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
[[noreturn]] void fatal_error_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void warning_message_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
