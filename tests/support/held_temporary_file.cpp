/*
 * Forks a child that creates the temporary file exclusively, locks it, writes the content, reports
 * readiness over one pipe and then waits on a second pipe for a one-byte command. The constructor
 * waits up to a minute for that readiness byte. rename() sends 'r', so the child renames the file
 * over the target and exits 0 on success; the destructor sends 'q', so the child exits without
 * renaming. finish() runs its work once, because it resets pid_.
 */
#include "support/held_temporary_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hbd_test {
namespace {

// In the forked child: only calls that are safe after a fork of a process with threads.
[[noreturn]] void hold(const char* temporary, const char* target, const std::string& content, int ready_fd,
                       int command_fd) {
  // O_EXCL makes the child exit 2 when the name already exists instead of taking over that file;
  // the lock lasts until _exit closes fd.
  const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    ::_exit(2);
  }
  char command = 0;
  // Any command but 'r' ends with exit 3 and leaves the file in place, as does end of file when
  // the parent closes the pipe without writing. For example, the destructor's 'q' gives 3.
  if (::write(ready_fd, "r", 1) != 1 || ::read(command_fd, &command, 1) != 1 || command != 'r') {
    ::_exit(3);
  }
  ::_exit(::rename(temporary, target) == 0 ? 0 : 1);
}

} // namespace

held_temporary_file::held_temporary_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                         const std::string& content) {
  int ready[2];
  int command[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(command, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(command[1]);
    // hold ends with _exit, so the child never runs the parent's code below.
    hold(temporary.c_str(), target.c_str(), content, ready[1], command[0]);
  }
  ::close(ready[1]);
  ::close(command[0]);
  command_fd_ = command[1];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(ready[0]);
    return;
  }
  pollfd waiting{ready[0], POLLIN, 0};
  char answer = 0;
  int polled = 0;
  do {
    // Only interrupted waits are retried; after 60 s without the byte, poll returns 0 and that
    // counts as failure.
    polled = ::poll(&waiting, 1, 60'000);
  } while (polled < 0 && errno == EINTR);
  // A child that exited before writing closes its end of the ready pipe, so poll reports readiness
  // but read returns 0.
  if (polled != 1 || ::read(ready[0], &answer, 1) != 1) {
    ADD_FAILURE() << "the holder of " << temporary << " did not make its file";
    // It may be gone already: a command written to it then would end this process.
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // With pid_ at -1, finish returns false without writing anything.
    pid_ = -1;
    ::close(command_fd_);
  }
  ::close(ready[0]);
}

held_temporary_file::~held_temporary_file() { finish('q'); }

bool held_temporary_file::rename() { return finish('r'); }

bool held_temporary_file::finish(char command) {
  if (pid_ <= 0) {
    return false;
  }
  (void)::write(command_fd_, &command, 1);
  ::close(command_fd_);
  int status = 0;
  pid_t result = 0;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  pid_ = -1;
  // Only a normal exit with 0 counts, which needs 'r' and a rename that worked; the destructor's
  // 'q' gives exit 3 and a false that nobody reads.
  return result > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace hbd_test
