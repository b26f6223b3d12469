#pragma once

#include <string>

namespace libhbd {

// A text of the calling thread's own, one for each Tag, that a client's exit handler may still use:
// the process runs those handlers after the exiting thread's thread_local objects are destroyed,
// and from then on that thread gets a text that is never destroyed. Only the exiting thread gets
// there, so that text needs no lock.
template <typename Tag, typename Text = std::string>
Text& thread_text() {
  // Trivially destructible, so it can still be read once the holder below is gone.
  thread_local bool gone = false;
  struct holder {
    holder() = default;
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;
    ~holder() { gone = true; }
    Text text;
  };
  thread_local holder own;
  if (gone) {
    static auto* const after_exit = new Text();
    return *after_exit;
  }
  return own.text;
}

} // namespace libhbd
