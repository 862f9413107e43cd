// An output stream with an indentation depth and a line width: every explicit
// line break is followed by the indentation, and a piece of text that would
// reach the width starts on a fresh line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// The buffer of an open_memstream stream; freed with the object, so that it
// is also freed when writing stops on an exception. Declare it before the
// stream that writes into it: the stream is then closed first.
struct MemoryBuffer {
  char* data = nullptr;
  size_t size = 0;
  MemoryBuffer() = default;
  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;
  ~MemoryBuffer() { std::free(data); }
};

class PtyStream {
 public:
  FILE* fp;               // the output stream
  const char* file_name;  // name it was opened under, or null
  std::string unit;       // one level of indentation, three blanks by default
  int depth = 0;          // units written after each line break
  int column = 0;         // current column
  int width;              // line width

  // "stdout" and "stderr" select the standard streams; any other name is
  // created for writing (an `EcError` "can't open file '%s'\n" on failure).
  PtyStream(const char* name, int width, const char* unit = nullptr);
  PtyStream(FILE* f, int width, const char* unit = nullptr);
  explicit PtyStream(int width, const char* unit = nullptr);  // standard output
  PtyStream(const PtyStream&) = delete;
  PtyStream& operator=(const PtyStream&) = delete;
  // Flushes, and closes the file unless it is a standard stream. A write or
  // close failure throws an `EcError` naming the file, unless an exception is
  // already on its way: a failed write must not pass for a complete file.
  ~PtyStream() noexcept(false);

  // Flushes and closes now, as the destructor would; writing to a closed file
  // is a write failure.
  void close();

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
  bool close_file();  // false when the flush or the close failed
  const char* shown_name() const;
};
