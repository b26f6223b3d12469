#pragma once

#include "support/before_create.hpp"
#include "support/temporary_directory.hpp"

#include <filesystem>
#include <string>

namespace hbd_test {

// A home whose owner, another user, swaps its folder "data" for a link of theirs to the superuser's
// own folder "roots" when the code in this test program first creates a file whose name begins with
// `prefix`: between a privileged writer's check of the way and its use. The superuser's, for the
// child of a death test (the link is given away).
class swapped_folder final {
public:
  explicit swapped_folder(const std::string& prefix);

  swapped_folder(const swapped_folder&) = delete;
  swapped_folder& operator=(const swapped_folder&) = delete;

  // The folder as the writer is pointed at it.
  std::filesystem::path data() const { return directory_.path() / "home/data"; }
  // Where that folder is once swapped.
  std::filesystem::path moved() const { return directory_.path() / "home/moved"; }
  // Where the link leads.
  std::filesystem::path roots() const { return directory_.path() / "roots"; }
  // Whether the swap happened and succeeded.
  bool swapped() const { return swap_.ran() && done_; }

private:
  temporary_directory directory_;
  bool done_ = false;
  before_create swap_;
};

} // namespace hbd_test
