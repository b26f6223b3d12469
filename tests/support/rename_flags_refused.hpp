#pragma once

#include <functional>

namespace hbd_test {

// While it exists, renameat2() with flags, as the code in this test program calls it, fails as on a file
// system that has no such renames (the NFS client, FUSE daemons without rename2): with EINVAL, except
// that a swap of a name that does not exist fails with ENOENT first, as the kernel checks that before it
// asks the file system. `before_rename`, if given, runs once just before the first rename() without flags: what
// another program does between a writer's last check and its rename where there is no swap. One at a time.
class rename_flags_refused final {
public:
  explicit rename_flags_refused(std::function<void()> before_rename = {});
  ~rename_flags_refused();

  rename_flags_refused(const rename_flags_refused&) = delete;
  rename_flags_refused& operator=(const rename_flags_refused&) = delete;
};

// For the test program's renameat2(): whether this call is refused now, with errno set.
bool refuses_rename(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags);

// For the test program's rename(): runs the action waiting for it, if any.
void before_plain_rename();

} // namespace hbd_test
