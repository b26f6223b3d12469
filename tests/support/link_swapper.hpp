#pragma once

#include "support/spawned_program.hpp"

#include <chrono>
#include <filesystem>

namespace hbd_test {

// The owner of a home swapping a folder of theirs for a link of theirs and back, again and again, from
// a process of their own, while the test's privileged code works in it: what "sudo -E" meets. The
// folder and the one above it are given to another_user first; the swaps stop by themselves.
class link_swapper final {
public:
  link_swapper(const std::filesystem::path& folder, const std::filesystem::path& target,
               std::chrono::milliseconds duration);

  link_swapper(const link_swapper&) = delete;
  link_swapper& operator=(const link_swapper&) = delete;

  // True while the swaps go on; never waits.
  bool swapping() { return !program_.ended(); }
  // Waits for the end; true when it swapped at least once and left the folder at its name.
  bool finished() { return program_.wait(); }

private:
  spawned_program program_;
};

} // namespace hbd_test
