#pragma once

#include <string>

namespace libhbd {

namespace thread_texts {

// Keeps `text` as one of the calling thread's texts, destroyed with `destroy` only once the thread
// is gone (see thread_text). On failure the text is destroyed and the exception passed on.
void keep(void* text, void (*destroy)(void*));

} // namespace thread_texts

// A text of the calling thread's own, one for each Tag, that the thread's exit handlers may still
// use: the process runs a client's pthread key destructors after the thread's C++ thread_local
// objects are gone, in as many rounds as the keys ask for, and a destructor of any round may read a
// text it was given in an earlier one or ask for one anew. So the text is on the heap, reached
// through a plain pointer that nothing destroys, and is freed by another thread that finds this one
// ended, past every round.
template <typename Tag, typename Text = std::string>
Text& thread_text() {
  thread_local Text* own = nullptr;
  if (own == nullptr) {
    auto* text = new Text();
    thread_texts::keep(text, [](void* kept) { delete static_cast<Text*>(kept); });
    own = text;
  }
  return *own;
}

} // namespace libhbd
