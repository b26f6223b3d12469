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

// A client that returns from main without terminating the library, while the library's thread
// goes on with what the client asked of it (programs/exiting_client.c). It must end cleanly, also
// under the sanitizers, whatever the process destroys at exit.
class process_exit_test : public testing::TestWithParam<const char*> {};

TEST_P(process_exit_test, a_client_returning_from_main_ends_cleanly) {
  const std::string mode = GetParam();
  hbd_test::temporary_directory directory;
  hbd_test::environment_guard config_home("XDG_CONFIG_HOME");
  // Every save fails, so the last error is a long text of its own on the heap.
  ::setenv("XDG_CONFIG_HOME", directory.path().c_str(), 1);
  hbd_test::write_file(directory.path() / "hobbard", "not a folder");
  // A body too long to be kept inside the string object.
  hbd_test::replace_file(hbd::constants::get_notification_message_file_path(),
                         nlohmann::json{{"body", std::string(200, 'b')}}.dump());

  EXPECT_TRUE(hbd_test::spawned_program(HBD_EXITING_CLIENT, {mode}).wait());
}

INSTANTIATE_TEST_SUITE_P(modes, process_exit_test,
                         testing::Values("saves", "reads_body", "launches", "unlocks", "reads_at_exit"),
                         [](const testing::TestParamInfo<const char*>& mode) { return std::string(mode.param); });

#ifdef HBD_VALGRIND
// The same unlock in a build without sanitizers: valgrind sees reads of freed memory there.
TEST(process_exit_valgrind_test, an_unlock_registered_at_exit_reads_no_freed_memory) {
  EXPECT_TRUE(
      hbd_test::spawned_program(HBD_VALGRIND, {"--error-exitcode=99", "-q", HBD_EXITING_CLIENT, "unlocks"}).wait());
}
#endif

} // namespace
