/*
 * AtomicFile writes a file under a temporary name and gives it its final name only on commit.
 * create opens a temporary in the same directory, named with the final name and a dot, and returns
 * its descriptor for the caller to write. commit(replace) renames the temporary and refuses with
 * EEXIST when replace is false and the name exists. An uncommitted file is removed on destruction,
 * and while one is pending, signal handlers remove it if a signal ends the process; each test uses
 * a fresh directory.
 */
#include "eclib/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template must be a writable array.
    char dir[] = "/tmp/atomic-file-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    // rmdir fails on a non-empty directory, so every entry is unlinked first.
    for (const std::string& name : entries()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }

  std::string path(const char* name) const { return dir_ + "/" + name; }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static void write_text(int fd, const char* text) {
    // An ASSERT here only returns from the helper, but the test is still marked failed.
    ASSERT_EQ(::write(fd, text, std::strlen(text)), ssize_t(std::strlen(text)));
    ASSERT_EQ(close(fd), 0);
  }

  std::string dir_;
};

TEST_F(AtomicFileTest, CommittedFileTakesItsNameAndLeavesNoTemporary) {
  AtomicFile file;
  int fd = file.create(path("out"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file.temp_name().rfind(path("out."), 0), 0u);
  write_text(fd, "text\n");
  ASSERT_TRUE(file.commit(false));
  EXPECT_EQ(read(path("out")), "text\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out"});
}

// A final name of the longest length a file system allows still gets a
// temporary name beside it.
TEST_F(AtomicFileTest, LongestFileNameIsWritten) {
  const std::string name(255, 'n');
  AtomicFile file;
  int fd = file.create(path(name.c_str()));
  ASSERT_GE(fd, 0);
  write_text(fd, "text\n");
  ASSERT_TRUE(file.commit(false));
  EXPECT_EQ(read(path(name.c_str())), "text\n");
  EXPECT_EQ(entries(), std::vector<std::string>{name});
}

TEST_F(AtomicFileTest, NoReplaceLeavesAnExistingFileOrLinkAsItWas) {
  write_text(creat(path("out").c_str(), 0644), "keep\n");
  // The link's target does not exist, yet the link still counts as an existing name.
  ASSERT_EQ(symlink("target", path("link").c_str()), 0);
  for (const char* name : {"out", "link"}) {
    AtomicFile file;
    write_text(file.create(path(name)), "new\n");
    EXPECT_FALSE(file.commit(false));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(read(path("out")), "keep\n");
  char target[16] = "";
  // readlink writes no terminator; the buffer starts zeroed, so the six characters of "target"
  // read as a C string.
  EXPECT_EQ(readlink(path("link").c_str(), target, sizeof target - 1), 6);
  EXPECT_STREQ(target, "target");
  // Refused commits leave no temporary behind, only the two original names.
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(AtomicFileTest, ReplaceWritesOverAnExistingFile) {
  write_text(creat(path("out").c_str(), 0644), "old\n");
  AtomicFile file;
  write_text(file.create(path("out")), "new\n");
  ASSERT_TRUE(file.commit(true));
  EXPECT_EQ(read(path("out")), "new\n");
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(AtomicFileTest, UncommittedFileIsRemoved) {
  {
    AtomicFile file;
    write_text(file.create(path("out")), "part");
  }
  EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFileTest, HandlersOnlyWhilePendingAndNeverOverAnIgnoredSignal) {
  struct sigaction ignore {
  }, old_xfsz{}, seen{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // SIGXFSZ is ignored before the file is created and must stay ignored while it is pending.
  sigaction(SIGXFSZ, &ignore, &old_xfsz);
  {
    AtomicFile file;
    write_text(file.create(path("out")), "x");
    sigaction(SIGXFSZ, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &seen);
    // SIGTERM carries a handler only while a temporary is pending, and the default comes back once
    // the object is gone.
    EXPECT_NE(seen.sa_handler, SIG_DFL);
    EXPECT_NE(seen.sa_handler, SIG_IGN);
  }
  sigaction(SIGTERM, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, SIG_DFL);
  // Restores the SIGXFSZ disposition the test found.
  sigaction(SIGXFSZ, &old_xfsz, nullptr);
}

TEST_F(AtomicFileTest, SignalThatEndsTheProcessRemovesTheTemporary) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile file;
    const int fd = file.create(path("out"));
    // Exit codes 2 and 3 mark a failed setup and a signal that did not end the child; _exit skips
    // the exit-time work inherited from the test process.
    if (fd < 0 || ::write(fd, "part", 4) != 4) _exit(2);
    raise(SIGTERM);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The temporary is gone and the child still ended by SIGTERM itself.
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(entries().empty());
}

}  // namespace
