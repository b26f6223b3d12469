#pragma once

#include <functional>
#include <string>

namespace hbd_test {

// While it exists, the first rename of the code in this test program (rename, renameat or renameat2,
// which sync_recorder.cpp defines for the program) onto a name whose last component is `name` first calls `action`, on
// the renaming thread: what another program does between a writer's last look at a file and its rename. Renames inside
// `action` are left alone. One at a time.
class before_rename final {
public:
  before_rename(std::string name, std::function<void()> action);
  ~before_rename();

  before_rename(const before_rename&) = delete;
  before_rename& operator=(const before_rename&) = delete;

  // Whether the action ran.
  bool ran() const;
};

// Called by the test program's rename functions (sync_recorder.cpp defines them) before each rename.
void before_renaming_onto(const char* new_path);

} // namespace hbd_test
