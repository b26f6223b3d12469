#include "hbd/constants.hpp"
#include "support/environment_guard.hpp"
#include "support/files.hpp"
#include "support/spawned_program.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace {

const char* const modes[] = {"saves",         "reads_body",          "launches",        "unlocks",
                             "reads_at_exit", "reads_twice_at_exit", "retries_grabber", "reads_in_key_destructors"};

// A client that returns from main without terminating the library, while the library's thread
// goes on with what the client asked of it (programs/exiting_client.c). It must end cleanly, also
// under the sanitizers, whatever the process destroys at exit. No grabber listens, so the grabber
// client retries for as long as the process lives.
class process_exit_test : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // Every save fails, so the last error is a long text of its own on the heap.
    ::setenv("XDG_CONFIG_HOME", directory_.path().c_str(), 1);
    hbd_test::write_file(directory_.path() / "hobbard", "not a folder");
    // A body too long to be kept inside the string object.
    hbd_test::replace_file(hbd::constants::get_notification_message_file_path(),
                           nlohmann::json{{"body", std::string(200, 'b')}}.dump());
  }

  hbd_test::temporary_directory directory_;
  hbd_test::environment_guard config_home_{"XDG_CONFIG_HOME"};
};

std::string mode_name(const testing::TestParamInfo<const char*>& mode) { return mode.param; }

TEST_P(process_exit_test, a_client_returning_from_main_ends_cleanly) {
  EXPECT_TRUE(hbd_test::spawned_program(HBD_EXITING_CLIENT, {GetParam()}).wait());
}

INSTANTIATE_TEST_SUITE_P(modes, process_exit_test, testing::ValuesIn(modes), mode_name);

#ifdef HBD_VALGRIND
// The same in a build without sanitizers: valgrind sees there what the default build lets pass, such
// as a read of freed memory that still holds the old bytes.
using process_exit_valgrind_test = process_exit_test;

TEST_P(process_exit_valgrind_test, a_client_returning_from_main_reads_no_freed_memory) {
  EXPECT_TRUE(
      hbd_test::spawned_program(HBD_VALGRIND, {"--error-exitcode=99", "-q", HBD_EXITING_CLIENT, GetParam()}).wait());
}

INSTANTIATE_TEST_SUITE_P(modes, process_exit_valgrind_test, testing::ValuesIn(modes), mode_name);
#endif

} // namespace
