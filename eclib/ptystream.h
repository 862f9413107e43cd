// An output stream with an indentation depth and a line width: every explicit
// line break is followed by the indentation, and a piece of text that would
// reach the width starts on a fresh line.
#ifndef ECLIB_PTYSTREAM_H
#define ECLIB_PTYSTREAM_H

#include <cstdio>
#include <string>

class PtyStream {
public:
  FILE* fp;               // the output stream
  const char* file_name;  // name it was opened under, or null
  std::string unit;       // one level of indentation, three blanks by default
  int depth = 0;          // units written after each line break
  int column = 0;         // current column
  int width;              // line width

  // "stdout" and "stderr" select the standard streams; any other name is
  // created for writing ("can't open file '%s'\n" and exit code 1 on failure).
  PtyStream(const char* name, int width, const char* unit = nullptr);
  PtyStream(FILE* f, int width, const char* unit = nullptr);
  explicit PtyStream(int width, const char* unit = nullptr);  // standard output
  PtyStream(const PtyStream&) = delete;
  PtyStream& operator=(const PtyStream&) = delete;
  // Flushes, and closes the file unless it is a standard stream. Write or
  // close failures end the process with exit code 1 naming the file.
  ~PtyStream();

  void tab();    // one more level from the next line break on
  void untab();  // one less; at depth 0 only a warning on standard error
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void put_int(int k);
  void newline();
  void flush();
  FILE* file() const { return fp; }

private:
  void piece(const char* text, size_t len);
  void write(const char* text, size_t len);
  [[noreturn]] void write_failed() const;
  const char* shown_name() const;
};

#endif
