#include "shell/ProcessStart.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace grellan {
namespace {

void ignoreBrokenPipe(int) {}

} // namespace

void prepareProcessStart() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // open() takes the lowest free descriptor: this one, since those below are open by now.
      ::open("/dev/null", O_RDWR);
    }
  }
  // Caught rather than ignored: a write into a pipe without reader still fails with EPIPE, and since
  // exec() puts caught signals back to their default, the programs grellan starts (the activation app,
  // the uninstaller, the backend's service commands) do not inherit our choice, as an ignored signal
  // would be.
  struct sigaction action {};
  action.sa_handler = ignoreBrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace grellan
