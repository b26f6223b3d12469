#pragma once

#include <functional>
#include <string>

namespace hbd_test {

// While it exists, every exclusive flock() of the code in this test program on a file whose path
// begins with `prefix` (links in its folders resolved) first calls `action` with that path, on the
// locking thread: what another process does between a file's creation and its lock. Locks taken
// inside `action` are left alone. One at a time.
class before_lock final {
public:
  before_lock(const std::string& prefix, std::function<void(const std::string& path)> action);
  ~before_lock();

  before_lock(const before_lock&) = delete;
  before_lock& operator=(const before_lock&) = delete;
};

} // namespace hbd_test
