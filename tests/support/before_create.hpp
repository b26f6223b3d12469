#pragma once

#include <functional>
#include <string>

namespace hbd_test {

// While it exists, the first open() or openat() with O_CREAT of the code in this test program whose
// last path component begins with `prefix` first calls `action`, on the opening thread: what the owner
// of a folder on the way does between a writer's check of the way and its creation of the file. Opens
// inside `action` are left alone. One at a time.
class before_create final {
public:
  before_create(const std::string& prefix, std::function<void()> action);
  ~before_create();

  before_create(const before_create&) = delete;
  before_create& operator=(const before_create&) = delete;

  // Whether the action ran.
  bool ran() const;
};

} // namespace hbd_test
