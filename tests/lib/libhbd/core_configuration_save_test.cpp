#include "hbd/core_configuration/core_configuration.hpp"
#include "libhbd.h"
#include "support/files.hpp"
#include "support/log_capture.hpp"
#include "support/spawned_program.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path user_directory() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard"; }
fs::path user_file() { return user_directory() / "hobbard.json"; }

// A profile beside a member the library does not know, large enough that two programs' saves
// overlap.
std::string configuration_named(const std::string& name) {
  return nlohmann::json{{"padding", std::string(std::size_t{512} * 1024, 'p')}, {"profiles", {{{"name", name}}}}}
      .dump();
}

std::string first_profile_name() {
  return nlohmann::json::parse(hbd_test::read_file(user_file())).at("/profiles/0/name"_json_pointer);
}

// Another program saving the user configuration (programs/configuration_saver.c); true when all it
// checks held.
bool run_saver(const std::vector<std::string>& arguments) {
  return hbd_test::spawned_program(HBD_CONFIGURATION_SAVER, arguments).wait();
}

// The first configuration the monitor hands over.
void* load() {
  void* handle = nullptr;
  libhbd_enable_configuration_monitor([](void* loaded, void* context) { *static_cast<void**>(context) = loaded; },
                                      &handle);
  libhbd_disable_configuration_monitor();
  return handle;
}

class libhbd_core_configuration_save_test : public testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(user_directory());
    fs::create_directories(user_directory());
    hbd_test::write_file(user_file(), configuration_named("start"));
  }
  void TearDown() override { fs::remove_all(user_directory()); }

  hbd_test::log_capture log_;
};

// Two handles to save: one whose save is refused, since its file did not load, and one whose save
// succeeds.
class libhbd_save_outcome_test : public libhbd_core_configuration_save_test {
protected:
  void SetUp() override {
    libhbd_core_configuration_save_test::SetUp();
    libhbd_initialize();
    hbd_test::write_file(user_file(), "{\"profiles\": [");
    not_loaded_ = load();
    hbd_test::write_file(user_file(), configuration_named("loaded"));
    loaded_ = load();
    ASSERT_NE(not_loaded_, nullptr);
    ASSERT_NE(loaded_, nullptr);
  }
  void TearDown() override {
    libhbd_core_configuration_terminate(&not_loaded_);
    libhbd_core_configuration_terminate(&loaded_);
    libhbd_terminate();
    libhbd_core_configuration_save_test::TearDown();
  }

  static std::string refusal() {
    return "error: core_configuration was not loaded, so it does not replace " + user_file().string();
  }

  void* not_loaded_ = nullptr;
  void* loaded_ = nullptr;
};

} // namespace

TEST_F(libhbd_core_configuration_save_test,
       two_programs_saving_at_once_each_save_lands_whole_and_the_file_always_loads) {
  hbd_test::spawned_program first(HBD_CONFIGURATION_SAVER, {"saves", "first", "40"});
  hbd_test::spawned_program second(HBD_CONFIGURATION_SAVER, {"saves", "second", "40"});
  std::optional<std::string> unloadable;
  while (!first.ended() || !second.ended()) {
    if (!unloadable && !hbd::core_configuration::core_configuration(user_file().string(), ::geteuid()).is_loaded()) {
      unloadable = hbd_test::read_file(user_file()).substr(0, 200);
    }
  }

  EXPECT_TRUE(first.wait());
  EXPECT_TRUE(second.wait());
  EXPECT_EQ(unloadable, std::nullopt);
  // Whichever program wrote last, its last save is what the file holds.
  EXPECT_THAT(first_profile_name(), testing::AnyOf("first 39", "second 39"));
  EXPECT_EQ(hbd_test::entry_names(user_directory()), (std::set<std::string>{"automatic_backups", "hobbard.json"}));
  for (const auto& name : hbd_test::entry_names(user_directory() / "automatic_backups")) {
    EXPECT_THAT(name, testing::Not(testing::HasSubstr(".tmp")));
  }
}

// A new account: this program reads while there is no file, another program saves first. This
// program's save then goes through, and the other program's file is kept aside.
TEST_F(libhbd_core_configuration_save_test, a_first_save_after_another_programs_first_save_keeps_its_file_aside) {
  fs::remove(user_file());
  libhbd_initialize();
  void* handle = load();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(run_saver({"saves", "theirs", "1"}));

  libhbd_core_configuration_set_profile_name(handle, 0, "ours");
  libhbd_core_configuration_save(handle);
  EXPECT_STREQ(libhbd_core_configuration_get_save_error_message(), "");
  libhbd_core_configuration_terminate(&handle);
  libhbd_terminate();

  EXPECT_EQ(first_profile_name(), "ours");
  std::vector<std::string> kept;
  for (const auto& name : hbd_test::entry_names(user_directory() / "automatic_backups")) {
    if (name.find("_changed") != std::string::npos) {
      kept.push_back(hbd_test::read_file(user_directory() / "automatic_backups" / name));
    }
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(kept[0]).at("/profiles/0/name"_json_pointer), "theirs 0");
}

TEST_F(libhbd_core_configuration_save_test, a_save_larger_than_a_load_reads_fails_for_its_thread_and_keeps_the_file) {
  EXPECT_TRUE(run_saver({"refused", user_file().string()}));
  EXPECT_EQ(first_profile_name(), "saved on another thread");
}

TEST_F(libhbd_core_configuration_save_test, a_save_after_terminate_is_written) {
  EXPECT_TRUE(run_saver({"terminated", "saved after terminate"}));
  EXPECT_EQ(first_profile_name(), "saved after terminate");
}

// The outcome stays the saving thread's, and the text it was given stays in place, whatever
// another thread's save does.
TEST_F(libhbd_save_outcome_test, a_failed_save_stays_failed_for_its_thread) {
  std::promise<std::string> failure;
  std::promise<void> other_saved;
  std::string kept_text;
  std::string read_again;
  std::thread failing([&] {
    libhbd_core_configuration_save(not_loaded_);
    const char* text = libhbd_core_configuration_get_save_error_message();
    failure.set_value(text);
    other_saved.get_future().wait();
    kept_text = text;
    read_again = libhbd_core_configuration_get_save_error_message();
  });
  const auto error = failure.get_future().get();
  libhbd_core_configuration_save(loaded_);
  EXPECT_STREQ(libhbd_core_configuration_get_save_error_message(), "");
  other_saved.set_value();
  failing.join();

  EXPECT_EQ(error, refusal());
  EXPECT_EQ(kept_text, error);
  EXPECT_EQ(read_again, error);
}

// A thread that has saved reads its own outcome; any other thread reads the process's last one, as
// an application does whose configuration callback saved on the library's thread.
TEST_F(libhbd_save_outcome_test, a_thread_that_has_not_saved_reads_the_last_save_of_the_process) {
  enum class action { refused_save, successful_save, read };
  struct step {
    std::size_t thread;
    action what;
  };
  const struct {
    const char* name;
    std::vector<step> steps;
    std::string read;
  } cases[] = {
      {"refused on a worker, read on the main thread", {{0, action::refused_save}, {1, action::read}}, refusal()},
      {"refused on A, a success on B, read on A",
       {{0, action::refused_save}, {1, action::successful_save}, {0, action::read}},
       refusal()},
      {"a success, then a refusal on two threads, read on a third",
       {{0, action::successful_save}, {1, action::refused_save}, {2, action::read}},
       refusal()},
      {"a refusal, then a success on two threads, read on a third",
       {{0, action::refused_save}, {1, action::successful_save}, {2, action::read}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh threads take their steps in turn, so no thread has saved before the case.
    std::mutex mutex;
    std::condition_variable turn_taken;
    std::size_t turn = 0;
    std::string read;
    std::size_t thread_count = 0;
    for (const auto& s : c.steps) {
      thread_count = std::max(thread_count, s.thread + 1);
    }
    {
      std::vector<std::jthread> threads;
      for (std::size_t thread = 0; thread < thread_count; ++thread) {
        threads.emplace_back([&, thread] {
          for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i].thread != thread) {
              continue;
            }
            std::unique_lock lock(mutex);
            turn_taken.wait(lock, [&] { return turn == i; });
            switch (c.steps[i].what) {
              case action::refused_save:
                libhbd_core_configuration_save(not_loaded_);
                break;
              case action::successful_save:
                libhbd_core_configuration_save(loaded_);
                break;
              case action::read:
                read = libhbd_core_configuration_get_save_error_message();
                break;
            }
            ++turn;
            turn_taken.notify_all();
          }
        });
      }
    }
    EXPECT_EQ(read, c.read);
  }
  EXPECT_EQ(first_profile_name(), "loaded");
}

// A client's pthread key destructors run after the exiting thread's own objects are gone; there,
// too, each thread reads its own outcome, and the text it was given stays while the others exiting
// at once save and read theirs.
TEST_F(libhbd_save_outcome_test, threads_exiting_at_once_read_their_own_outcome_in_their_exit_handlers) {
  constexpr std::size_t thread_count = 8;
  struct exiting_thread {
    void* handle;
    std::string expected;
    std::string read;
  };
  struct exit_state {
    std::mutex mutex;
    std::condition_variable all_read;
    std::size_t read_count = 0;
    bool timed_out = false;
  };
  static exit_state* state = nullptr;
  pthread_key_t key{};
  ASSERT_EQ(pthread_key_create(&key,
                               [](void* value) {
                                 auto& thread = *static_cast<exiting_thread*>(value);
                                 libhbd_core_configuration_save(thread.handle);
                                 const char* text = libhbd_core_configuration_get_save_error_message();
                                 {
                                   std::unique_lock lock(state->mutex);
                                   ++state->read_count;
                                   state->all_read.notify_all();
                                   if (!state->all_read.wait_for(lock, std::chrono::seconds(10), [] {
                                         return state->read_count % thread_count == 0;
                                       })) {
                                     state->timed_out = true;
                                   }
                                 }
                                 thread.read = text;
                               }),
            0);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    exit_state round_state;
    state = &round_state;
    std::vector<exiting_thread> threads(thread_count);
    {
      std::vector<std::jthread> running;
      for (std::size_t i = 0; i < thread_count; ++i) {
        // Half of them are refused, half save nothing, which succeeds.
        threads[i] = {i % 2 == 0 ? not_loaded_ : nullptr, i % 2 == 0 ? refusal() : "", ""};
        running.emplace_back([&key, &thread = threads[i]] {
          // Their texts are in use before the thread ends.
          libhbd_core_configuration_save(thread.handle);
          libhbd_core_configuration_get_save_error_message();
          pthread_setspecific(key, &thread);
        });
      }
    }
    EXPECT_FALSE(round_state.timed_out);
    for (const auto& thread : threads) {
      EXPECT_EQ(thread.read, thread.expected);
    }
  }
  pthread_key_delete(key);
}
