// Started by the hidden-start tests: appends one JSON line describing how it was started
// (process id, arguments, directory, executable, open descriptors, SIGPIPE handling and a
// marker from the environment) to the file named by ORVEL_RECORD, then waits ORVEL_HOLD_MS.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "json_text.h"

namespace {
// The text is built from the byte count readlink returns, because readlink writes no terminating
// NUL; a failed readlink gives an empty string.
std::string Link(const char* path) {
  char target[PATH_MAX];
  const ssize_t length = readlink(path, target, sizeof target);
  return length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
}

// Builds a JSON array of the numeric names in /proc/self/fd. It skips "." and ".." and the
// descriptor held by the directory stream itself, so entries 0, 1, 2 and 3 with the stream on 3
// give [0,1,2].
std::string OpenDescriptors() {
  std::string list = "[";
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return "[]";
  const int own = dirfd(fds);
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    // A comma is added only once the list holds more than its opening bracket.
    list += (list.size() > 1 ? "," : "") + std::string(entry->d_name);
  }
  closedir(fds);
  return list + "]";
}
}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("ORVEL_RECORD");
  if (!record) return 0;
  std::string args = "[";
  for (int i = 0; i < argc; ++i) args += (i ? "," : "") + JsonQuoted(argv[i]);
  args += "]";
  struct sigaction pipe_action {};
  // A null new action only reads the current SIGPIPE disposition, which exec keeps when the
  // starting process set it to ignored.
  sigaction(SIGPIPE, nullptr, &pipe_action);
  const char* marker = std::getenv("ORVEL_MARKER");
  char cwd[PATH_MAX] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';

  const std::string line =
      "{\"pid\":" + std::to_string(getpid()) + ",\"argv\":" + args + ",\"cwd\":" + JsonQuoted(cwd) +
      ",\"exe\":" + JsonQuoted(Link("/proc/self/exe")) + ",\"fds\":" + OpenDescriptors() +
      ",\"sigpipe\":" + JsonQuoted(pipe_action.sa_handler == SIG_IGN ? "ignored" : "default") +
      ",\"marker\":" + JsonQuoted(marker ? marker : "") + "}\n";
  const int file = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return 1;
  // A short write counts as a failure, but it is reported through the exit code only after the
  // hold.
  const bool written = write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(file);

  if (const char* hold = std::getenv("ORVEL_HOLD_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
  return written ? 0 : 1;
}
