#pragma once

#include <QString>

namespace grellan_test {

// A sound library in place of libcanberra, for `SoundPlayer::desktop`: its sounds wait while held.
// The process has one, so one test at a time holds it.
class HeldSounds final {
public:
  HeldSounds();
  // Lets the waiting sounds play.
  ~HeldSounds();

  HeldSounds(const HeldSounds&) = delete;
  HeldSounds& operator=(const HeldSounds&) = delete;

  static QString library();
  void hold(bool held);
  // How many sounds wait in the library to be played.
  int waiting() const;
  // How many sounds the library played in this process.
  int played() const;

private:
  void (*hold_)(int) = nullptr;
  int (*waiting_)() = nullptr;
  int (*played_)() = nullptr;
};

} // namespace grellan_test
