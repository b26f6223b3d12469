#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace hbd_test {

// Another process writing a file as the writers here do: its temporary file, made with O_EXCL and
// flock'ed, is held until it is renamed over the target. The temporary file's name is the test's
// choice: with the pid of no process here it stands for a writer in another pid namespace or on
// another machine.
class held_temporary_file final {
public:
  // Starts the holder and waits until its file is made, written and locked; fails the test otherwise.
  held_temporary_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                      const std::string& content);
  // Lets a holder that still waits end without renaming.
  ~held_temporary_file();

  held_temporary_file(const held_temporary_file&) = delete;
  held_temporary_file& operator=(const held_temporary_file&) = delete;

  // Lets the holder rename its file over the target and waits for it: true when the rename worked.
  bool rename();

private:
  bool finish(char command);

  pid_t pid_ = -1;
  int command_fd_ = -1;
};

} // namespace hbd_test
