#include "libhbd.h"

#include "hbd/constants.hpp"
#include "support/files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A body too long to be kept inside the string object: each thread's copy is a block of its own.
void write_long_body() {
  hbd_test::replace_file(hbd::constants::get_notification_message_file_path(),
                         nlohmann::json{{"body", std::string(200, 'b')}}.dump());
}

// Asks for a text on a thread of its own, which then ends.
void ask_on_a_thread_of_its_own(const char* (*text)()) {
  std::thread([text] { text(); }).join();
}

} // namespace

// Each thread that asked for a text leaves nothing behind once it has ended: a client that starts a
// short thread per request does not grow. In a fresh process, so that no other test's threads
// allocate meanwhile; the heap is what the allocator counts (a sanitizer's allocator counts
// nothing there, so that there the test proves nothing and passes).
TEST(libhbd_thread_texts_death_test, the_texts_of_ended_threads_are_freed) {
  const auto check = [] {
    libhbd_set_logging_level_off();
    write_long_body();
    for (int i = 0; i < 50; ++i) {
      ask_on_a_thread_of_its_own(libhbd_get_notification_message_body);
    }
    const auto before = ::mallinfo2().uordblks;
    constexpr std::size_t threads = 1000;
    for (std::size_t i = 0; i < threads; ++i) {
      ask_on_a_thread_of_its_own(libhbd_get_notification_message_body);
    }
    const auto after = ::mallinfo2().uordblks;
    // Kept texts would grow the heap by more than their 200 bytes a thread.
    std::exit(after < before + (threads * 50) ? 0 : 1);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

// A client that forks and goes on calling in the child: the forking thread lives on there under an
// id of its own, and a thread of the child that comes and goes must not take it for ended and free
// the text the forking thread holds.
TEST(libhbd_thread_texts_death_test, a_forked_child_keeps_the_texts_of_the_thread_that_forked) {
  const auto check = [] {
    libhbd_set_logging_level_off();
    write_long_body();
    const char* const body = libhbd_get_notification_message_body();
    const std::string expected = body;
    const pid_t child = ::fork();
    if (child < 0) {
      std::exit(3);
    }
    if (child == 0) {
      // A text of another kind, so that the thread's own copy does not take the place of the freed body
      // with the same bytes.
      ask_on_a_thread_of_its_own(libhbd_core_configuration_get_save_error_message);
      ::_exit(expected.size() == 200 && std::strcmp(body, expected.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
      std::exit(2);
    }
    std::exit(WEXITSTATUS(status));
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "1: the text changed, 2: the child did not exit";
}
