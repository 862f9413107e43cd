/*
 * Writes text to a file or a standard stream, indenting after each line feed by depth copies of
 * unit and breaking lines that would reach width. Every write or flush failure becomes an
 * exception, with std::bad_alloc when errno reports ENOMEM. The FILE is flushed after each line
 * and closed by close or the destructor.
 */
#include "eclib/ptystream.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <exception>
#include <new>

#include "eclib/error.h"

PtyStream::PtyStream(const char* name, int width, const char* unit)
    : file_name(name), unit(unit ? unit : "   "), width(width) {
  if (std::strcmp(name, "stdout") == 0) {
    fp = stdout;
  } else if (std::strcmp(name, "stderr") == 0) {
    fp = stderr;
  } else {
    fp = std::fopen(name, "w");
    if (!fp) throw_user_error("can't open file '%s'\n", name);
  }
}

PtyStream::PtyStream(FILE* f, int width, const char* unit)
    : fp(f), file_name(nullptr), unit(unit ? unit : "   "), width(width) {}

PtyStream::PtyStream(int width, const char* unit) : PtyStream(stdout, width, unit) {}

bool PtyStream::close_file() {
  if (!fp) return true;
  // errno is cleared first so that write_failed sees only this call's error.
  errno = 0;
  bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
  if (fp != stdout && fp != stderr) {
    FILE* f = fp;
    // fp is cleared before fclose, so a second close does nothing. stdout and stderr stay open and
    // are only flushed.
    fp = nullptr;
    ok = std::fclose(f) == 0 && ok;
  }
  return ok;
}

void PtyStream::close() {
  if (!close_file()) write_failed();
}

PtyStream::~PtyStream() noexcept(false) {
  // The error is thrown only when no exception is in flight, since throwing during unwinding would
  // terminate the program.
  if (!close_file() && std::uncaught_exceptions() == 0) write_failed();
}

const char* PtyStream::shown_name() const {
  if (file_name) return file_name;
  if (fp == stdout) return "stdout";
  if (fp == stderr) return "stderr";
  return "?";
}

// A stream into memory (open_memstream) fails when its buffer cannot grow:
// that is running out of memory, not a fault of a file.
void PtyStream::write_failed() const {
  if (errno == ENOMEM) throw std::bad_alloc();
  throw_user_error("can't write file '%s'\n", shown_name());
}

void PtyStream::write(const char* text, size_t len) {
  errno = 0;
  // An empty write does nothing; a write after the file was closed fails.
  if (len > 0 && (!fp || std::fwrite(text, 1, len, fp) != len)) write_failed();
}

void PtyStream::flush() {
  errno = 0;
  if (!fp || std::fflush(fp) != 0 || std::ferror(fp)) write_failed();
}

void PtyStream::tab() { ++depth; }

void PtyStream::untab() {
  if (depth == 0) {
    // An unbalanced untab is reported without throwing; stdout is flushed first so that the
    // message shows in order.
    std::fflush(stdout);
    std::fputs("PtyStream::untab : unbalanced untab\n", stderr);
    return;
  }
  --depth;
}

void PtyStream::newline() {
  write("\n", 1);
  flush();
  for (int i = 0; i < depth; ++i) write(unit.data(), unit.size());
  // With depth 2 and unit "   ", the column after a newline is 6.
  column = depth * static_cast<int>(unit.size());
}

// A piece never contains a line feed; a break goes before it, never inside.
void PtyStream::piece(const char* text, size_t len) {
  column += static_cast<int>(len);
  // The break goes before the piece. With width 80, column 75 and a 5-character piece, the sum
  // reaches 80, so the piece starts a new unindented line at column 5.
  if (column >= width) {
    write("\n", 1);
    flush();
    column = static_cast<int>(len);
  }
  write(text, len);
}

void PtyStream::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string formatted = format_text_v(format, args);
  va_end(args);
  const char* text = formatted.c_str();
  const char* end = text + formatted.size();
  for (const char* p = text;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    // The text is split at each line feed. "a\nb" gives piece "a", a newline, then piece "b"; a
    // trailing line feed leaves an empty last piece.
    piece(p, static_cast<size_t>((lf ? lf : end) - p));
    if (!lf) break;
    newline();
    p = lf + 1;
  }
}

void PtyStream::put_int(int k) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", k);
  piece(buf, static_cast<size_t>(n));
}
