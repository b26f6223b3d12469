#include "platform/command/command.hpp"

#include <string>

// Stands in for the shell without starting one: every command names a program that is missing,
// which the shell runner reports. The runner holds a text, so it lives on the heap.
extern "C" void install_missing_program_runner(void) {
  platform::command::set_runner([missing = std::string("/nonexistent/hobbard-exiting-client-program")](
                                    const std::string&) { return platform::command::run_in_shell(missing); });
}
