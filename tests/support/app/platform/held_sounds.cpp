/*
 * Loads the held sound library from the path library() gives and reaches its hold, waiting and
 * played functions through pointers, so tests can hold sounds and count them. Construction throws
 * when any of the three cannot be found.
 */
#include "support/app/platform/held_sounds.hpp"

#include <QLibrary>

#include <stdexcept>

namespace grellan_test {

HeldSounds::HeldSounds() {
  // The player opens the same file, so both share one copy and its counters.
  QLibrary library(HeldSounds::library());
  hold_ = reinterpret_cast<void (*)(int)>(library.resolve("held_canberra_hold"));
  waiting_ = reinterpret_cast<int (*)()>(library.resolve("held_canberra_waiting"));
  played_ = reinterpret_cast<int (*)()>(library.resolve("held_canberra_played"));
  if (hold_ == nullptr || waiting_ == nullptr || played_ == nullptr) {
    throw std::runtime_error("cannot load " + library.fileName().toStdString());
  }
}

HeldSounds::~HeldSounds() { hold_(0); }

QString HeldSounds::library() { return GRELLAN_HELD_CANBERRA; }

// The library takes an int, so the flag goes over as 1 or 0.
void HeldSounds::hold(bool held) { hold_(held ? 1 : 0); }

int HeldSounds::waiting() const { return waiting_(); }

int HeldSounds::played() const { return played_(); }

} // namespace grellan_test
