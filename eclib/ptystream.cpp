#include "eclib/ptystream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

PtyStream::PtyStream(const char* name, int width, const char* unit)
    : file_name(name), unit(unit ? unit : "   "), width(width) {
  if (std::strcmp(name, "stdout") == 0) {
    fp = stdout;
  } else if (std::strcmp(name, "stderr") == 0) {
    fp = stderr;
  } else {
    fp = std::fopen(name, "w");
    if (!fp) {
      std::fprintf(stderr, "can't open file '%s'\n", name);
      std::exit(1);
    }
  }
}

PtyStream::PtyStream(FILE* f, int width, const char* unit)
    : fp(f), file_name(nullptr), unit(unit ? unit : "   "), width(width) {}

PtyStream::PtyStream(int width, const char* unit) : PtyStream(stdout, width, unit) {}

PtyStream::~PtyStream() {
  flush();
  if (fp != stdout && fp != stderr) {
    FILE* f = fp;
    fp = nullptr;
    if (std::fclose(f) != 0) {
      std::fprintf(stderr, "can't write file '%s'\n", shown_name());
      std::exit(1);
    }
  }
}

const char* PtyStream::shown_name() const {
  if (file_name) return file_name;
  if (fp == stdout) return "stdout";
  if (fp == stderr) return "stderr";
  return "?";
}

void PtyStream::write_failed() const {
  std::fprintf(stderr, "can't write file '%s'\n", shown_name());
  std::exit(1);
}

void PtyStream::write(const char* text, size_t len) {
  if (len > 0 && std::fwrite(text, 1, len, fp) != len) write_failed();
}

void PtyStream::flush() {
  if (std::fflush(fp) != 0 || std::ferror(fp)) write_failed();
}

void PtyStream::tab() { ++depth; }

void PtyStream::untab() {
  if (depth == 0) {
    std::fputs("PtyStream::untab : unbalanced untab\n", stderr);
    return;
  }
  --depth;
}

void PtyStream::newline() {
  write("\n", 1);
  flush();
  for (int i = 0; i < depth; ++i) write(unit.data(), unit.size());
  column = depth * static_cast<int>(unit.size());
}

// A piece never contains a line feed; a break goes before it, never inside.
void PtyStream::piece(const char* text, size_t len) {
  column += static_cast<int>(len);
  if (column >= width) {
    write("\n", 1);
    flush();
    column = static_cast<int>(len);
  }
  write(text, len);
}

void PtyStream::printf(const char* format, ...) {
  char small[1024];
  std::vector<char> large;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  const char* text = small;
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) >= sizeof small) {
    large.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.data();
  }
  va_end(again);
  const char* end = text + n;
  for (const char* p = text;;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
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
