// Helpers of the benchmarks that run a program in a child process: the
// program's path made absolute before a child changes folder, a message when
// the exec fails, and how the child ended, in words.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace bench {

// A relative path would be resolved from the child's folder, not the caller's.
inline std::string absolute_program(const char* path) {
  std::error_code ignored;
  const std::filesystem::path p = std::filesystem::absolute(path, ignored);
  return p.empty() ? path : p.string();
}

// In the child after a failed exec: says why on standard error, which the
// benchmark reads back, and exits 127 like a shell.
[[noreturn]] inline void exec_failed(const char* program) {
  const int error = errno;
  std::fprintf(stderr, "cannot run %s: %s\n", program, std::strerror(error));
  std::fflush(stderr);  // a stderr reopened on a file is buffered, and _exit drops the buffer
  _exit(127);
}

// The whole text of a file; empty when it cannot be read.
inline std::string file_text(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// "exit status N" or "signal N (NAME)", from a wait status.
inline std::string how_it_ended(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
  }
  return "wait status " + std::to_string(status);
}

// How the child ended, then the last line of its standard error if any, which
// holds the reason ("exit status 1: Sorry, too much states" after a line
// "selvic Error :").
inline std::string account(int status, const std::string& err) {
  const std::size_t end = err.find_last_not_of(" \t\n");
  if (end == std::string::npos) return how_it_ended(status);
  const std::size_t newline = err.rfind('\n', end);
  const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
  return how_it_ended(status) + ": " + err.substr(start, end + 1 - start);
}

}  // namespace bench
