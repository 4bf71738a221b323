// Linux stand-in for the hidden program start: posix_spawn of the file itself (never a
// shell, no search path), and a detached waiter per child so none is left a zombie.
#include "hidden_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace support {
namespace {
class SpawnSettings {
 public:
  SpawnSettings() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    ok_ = posix_spawnattr_init(&attributes_) == 0 && ok_;
    // No handles are inherited beyond the standard three, which the program shares with
    // the host as a console program shares the host's console on Windows. Duplicating a
    // descriptor onto itself clears its close-on-exec flag, which hosts set on them.
    for (int fd = 0; fd < 3; ++fd)
      ok_ = ok_ && posix_spawn_file_actions_adddup2(&actions_, fd, fd) == 0;
    ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
    // The program starts with default signal handling and nothing blocked, whatever the
    // host changed for itself.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ok_ = ok_ && posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
          posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

void Reap(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void ReapWhenDone(pid_t child) {
  try {
    std::thread(Reap, child).detach();
  } catch (const std::system_error&) {
    // No thread to spare: collect it now if it has already ended.
    int status = 0;
    waitpid(child, &status, WNOHANG);
  }
}
}  // namespace

bool StartHiddenProcess(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  SpawnSettings settings;
  if (!settings.ok()) return false;
  // An empty command line: the program receives a single empty argument.
  char empty[] = "";
  char* argv[] = {empty, nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), settings.actions(), settings.attributes(), argv,
                  environ) != 0)
    return false;
  ReapWhenDone(child);
  return true;
}
}  // namespace support
