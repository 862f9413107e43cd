// A file written whole or not at all. The text goes to a temporary file
// beside the final name; the temporary is removed when the write fails or when
// a file size limit, an interrupt, a termination or a hangup ends the process
// (signals ignored by the process stay ignored), and it takes the final name
// only once complete. One such file is pending at a time.
#pragma once

#include <cstdio>
#include <string>

class AtomicFile {
 public:
  AtomicFile() = default;
  // Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file "PATH.XXXXXX", with the mode 0666 less the
  // umask, and returns its descriptor (the caller writes and closes it); -1
  // with errno set when it cannot be created.
  int create(const std::string& path);
  // create, then a stream over the descriptor (the caller writes and closes
  // it); null with errno set, and nothing left, when either fails.
  std::FILE* open(const std::string& path);
  // Gives the closed temporary file its final name: over an existing file
  // with `replace`, else never over an existing file or link (false with
  // errno EEXIST). On failure the temporary file is removed.
  bool commit(bool replace);
  // Removes the temporary file.
  void discard();

  const std::string& temp_name() const { return temp_; }

 private:
  void release();

  std::string path_;
  std::string temp_;
  bool pending_ = false;
};
