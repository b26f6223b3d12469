#pragma once

#include <pthread.h>

#include <climits>
#include <cstddef>
#include <new>
#include <string>

namespace libhbd {

// A text of the calling thread's own, one for each Tag, that the thread's exit handlers may still
// use: the process runs a client's pthread key destructors after the thread's C++ thread_local
// objects are gone. So the text lives in the thread's static storage, which stays until the thread
// is gone, and a key destructor of its own frees what it holds late, in the round of destructors
// before the last: other keys' destructors of the rounds before may still read it, and the last
// round is where the thread sanitizer ends its own state of the thread.
template <typename Tag, typename Text = std::string>
Text& thread_text() {
  // Trivially destructible: nothing destroys it with the thread_local objects.
  struct storage {
    alignas(Text) std::byte bytes[sizeof(Text)];
    bool constructed;
    unsigned int rounds;
  };
  thread_local storage own;

  static const pthread_key_t key = [] {
    pthread_key_t created{};
    if (pthread_key_create(&created, [](void* value) {
          auto* held = static_cast<storage*>(value);
          if (++held->rounds < PTHREAD_DESTRUCTOR_ITERATIONS - 1) {
            // Again in the next round, so that other keys' destructors may still read it.
            pthread_setspecific(key, held);
            return;
          }
          std::launder(reinterpret_cast<Text*>(held->bytes))->~Text();
          held->constructed = false;
        }) != 0) {
      throw std::bad_alloc();
    }
    return created;
  }();

  if (!own.constructed) {
    // A destructor of another key that runs after this one's last round gets a new text that
    // nothing frees.
    new (own.bytes) Text();
    own.constructed = true;
    own.rounds = 0;
    pthread_setspecific(key, &own);
  }
  return *std::launder(reinterpret_cast<Text*>(own.bytes));
}

} // namespace libhbd
