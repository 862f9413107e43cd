#include "eclib/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int cleanup_signals[] = {SIGXFSZ, SIGINT, SIGTERM, SIGHUP};
constexpr int nb_signals = sizeof cleanup_signals / sizeof cleanup_signals[0];
// The longest last component of a temporary name before its ".XXXXXX", so that
// it stays within the 255 bytes a file name may have.
constexpr std::size_t max_temp_base = 255 - 7;

// What the handler reads: the name of the pending temporary file, empty when
// there is none.
char pending_temp[4096];
struct sigaction previous[nb_signals];
bool installed[nb_signals];

extern "C" void remove_pending_temp(int sig) {
  if (pending_temp[0]) unlink(pending_temp);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Delivered once the handler returns, with the default action.
  raise(sig);
}

void block_signals(sigset_t& old) {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : cleanup_signals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &old);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

int AtomicFile::create(const std::string& path) {
  discard();
  path_ = path;
  // Beside the final name, in the same directory (so that the rename stays on
  // one file system); a long last component is cut so that the temporary
  // name fits where the final one does.
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  temp_ = path.substr(0, base + std::min<std::size_t>(path.size() - base, max_temp_base)) + ".XXXXXX";
  if (temp_.size() >= sizeof pending_temp) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // Blocked until the handlers are in place, so that no signal falls between
  // the creation and the handlers.
  sigset_t old;
  block_signals(old);
  const int fd = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd < 0) {
    const int saved = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return -1;
  }
  std::memcpy(pending_temp, temp_.c_str(), temp_.size() + 1);
  pending_ = true;
  for (int i = 0; i < nb_signals; i++) {
    installed[i] = false;
    if (sigaction(cleanup_signals[i], nullptr, &previous[i]) != 0) continue;
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = remove_pending_temp;
    sigemptyset(&handler.sa_mask);
    installed[i] = sigaction(cleanup_signals[i], &handler, nullptr) == 0;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return fd;
}

std::FILE* AtomicFile::open(const std::string& path) {
  const int fd = create(path);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "w");
  if (!f) {
    const int saved = errno;
    close(fd);
    discard();
    errno = saved;
  }
  return f;
}

bool AtomicFile::commit(bool replace) {
  if (!pending_) {
    errno = ENOENT;
    return false;
  }
  int rc;
  if (replace) {
    rc = std::rename(temp_.c_str(), path_.c_str());
  } else {
    rc = renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
    // A file system without that rename: a link fails as well on an existing name.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      rc = link(temp_.c_str(), path_.c_str());
      if (rc == 0) unlink(temp_.c_str());
    }
  }
  if (rc != 0) {
    const int saved = errno;
    discard();
    errno = saved;
    return false;
  }
  release();
  return true;
}

void AtomicFile::discard() {
  if (!pending_) return;
  unlink(temp_.c_str());
  release();
}

void AtomicFile::release() {
  sigset_t old;
  block_signals(old);
  pending_temp[0] = 0;
  for (int i = 0; i < nb_signals; i++)
    if (installed[i]) sigaction(cleanup_signals[i], &previous[i], nullptr);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  pending_ = false;
}
