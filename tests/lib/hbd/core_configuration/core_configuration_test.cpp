/*
 * Tests loading and saving the user's core configuration at the paths the constants give. A model
 * is made from a path and the uid that must own the file; is_loaded says whether that file was
 * read, and sync_save_to_file writes the model over the user file. Before replacing it, a save
 * keeps the day's first backup and any file changed since the read in the backups folder, prunes
 * both kinds, and turns sudden termination off until the file is written. It throws and touches
 * nothing over a non-blank file it could not read, over a link it could not read through, or when
 * a check fails.
 */
#include "hbd/core_configuration/core_configuration.hpp"

#include "hbd/constants.hpp"
#include "hbd/dispatcher_utility/scoped_dispatcher_manager.hpp"
#include "platform/process_info/process_info.hpp"
#include "support/before_rename.hpp"
#include "support/environment_guard.hpp"
#include "support/files.hpp"
#include "support/link_swapper.hpp"
#include "support/log_capture.hpp"
#include "support/permission_checks.hpp"
#include "support/spawned_program.hpp"
#include "support/temporary_directory.hpp"
#include "support/wall_clock.hpp"
#include "support/watchdog.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hbd::core_configuration::core_configuration;
using hbd_test::read_file;
using hbd_test::write_file;
using nlohmann::json;
using entry = hbd_test::log_capture::entry;

// The constants work this path out once per process, so every fixture test reads and saves at the
// same place.
const fs::path& user_file() { return hbd::constants::get_user_core_configuration_file_path(); }

// The folder for daily backups and changed copies; the tests list it to see what a save made and
// pruned.
const fs::path& backups_directory() {
  return hbd::constants::get_user_core_configuration_automatic_backups_directory();
}

std::string today_backup_name() {
  return "hobbard_" + core_configuration::make_current_local_yyyymmdd_string() + ".json";
}

// Returns the JSON library's own message for text that fails to parse, with comments allowed as a
// load allows them, so expected log lines match word for word; text that parses gives "parsed".
std::string parser_message(const std::string& text) {
  try {
    auto ignored = json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    return e.what();
  }
  return "parsed";
}

// Global settings built from an empty object and written back: what a model holds when no global
// section was read.
json default_global() { return hbd::core_configuration::details::global_configuration(json::object()).to_json(); }

// Takes the two process-wide sudden termination call counters when made, so a test checks what
// happened since rather than absolute counts.
struct sudden_termination_counts {
  std::uint64_t disabled = platform::process_info::sudden_termination_disable_calls();
  std::uint64_t enabled = platform::process_info::sudden_termination_enable_calls();

  // Each call of a save made one disable and one enable.
  void expect_balanced(std::uint64_t saves) const {
    EXPECT_EQ(platform::process_info::sudden_termination_disable_calls() - disabled, saves);
    EXPECT_EQ(platform::process_info::sudden_termination_enable_calls() - enabled, saves);
  }
};

// The user configuration paths are the same for every test of the process: each test starts and
// ends without that folder.
class core_configuration_test : public testing::Test {
protected:
  void SetUp() override { remove_user_configuration(); }
  void TearDown() override { remove_user_configuration(); }

  // A missing folder is not an error here, so the error code is dropped.
  static void remove_user_configuration() {
    std::error_code ignored;
    fs::remove_all(hbd::constants::get_user_configuration_directory(), ignored);
  }

  // Parent folders are made first, because each test begins with no configuration folder.
  static void write_user_file(const std::string& content) {
    fs::create_directories(user_file().parent_path());
    write_file(user_file(), content);
  }

  // Writes outside the user configuration folder, so a model read from it was loaded from a file
  // other than the one sync_save_to_file replaces; each call overwrites the same name.
  fs::path write_temporary_file(const std::string& content) const {
    auto path = directory_.path() / "hobbard.json";
    write_file(path, content);
    return path;
  }

  hbd_test::temporary_directory directory_;
  // Made in place for each test, so saves run with a dispatcher manager; one test resets it to
  // save without one.
  std::optional<hbd::dispatcher_utility::scoped_dispatcher_manager> manager_{std::in_place};
  // The effective uid is passed as the owner a read file must have, which every file these tests
  // write has.
  const std::uint32_t uid_ = ::geteuid();
};

} // namespace

// A missing file is no error: nothing is logged, the one default profile is selected, and the
// model writes only global and profiles.
TEST_F(core_configuration_test, without_a_file_holds_the_defaults_and_is_not_loaded) {
  hbd_test::log_capture capture;
  core_configuration configuration((directory_.path() / "missing.json").string(), uid_);

  EXPECT_FALSE(configuration.is_loaded());
  ASSERT_EQ(configuration.get_profiles().size(), 1u);
  EXPECT_EQ(configuration.get_profiles()[0].get_name(), "Default profile");
  EXPECT_TRUE(configuration.get_profiles()[0].get_selected());
  const auto written = configuration.to_json();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(written["global"], default_global());
  EXPECT_EQ(written["profiles"].size(), 1u);
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(core_configuration_test, reads_files_that_are_loaded) {
  // Every text here loads. An empty profile list or null still yields one profile, comments of
  // both kinds are read, and a global or profiles member of the wrong type falls back to defaults
  // with no log line.
  const struct {
    const char* content;
    std::size_t profiles;
    bool default_global;
  } cases[] = {
      {R"({"profiles": []})", 1, true},
      {"null", 1, true},
      {"// line\n{/* block */ \"profiles\": [{\"name\": \"a\"}, {\"name\": \"b\"}], \"global\": {\"unsafe_ui\": true}}",
       2, false},
      {R"({"global": "text", "profiles": {"not": "an array"}})", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    hbd_test::log_capture capture;
    core_configuration configuration(write_temporary_file(c.content).string(), uid_);
    EXPECT_TRUE(configuration.is_loaded());
    EXPECT_EQ(configuration.get_profiles().size(), c.profiles);
    EXPECT_EQ(configuration.to_json()["global"] == default_global(), c.default_global);
    EXPECT_TRUE(capture.entries().empty());
  }
}

TEST_F(core_configuration_test, a_file_that_does_not_read_keeps_the_defaults_and_is_never_saved_over) {
  const auto path = user_file().string();
  // 100000 arrays inside each other, far past the 512 levels a load accepts.
  const std::string too_deep = std::string(100000, '[') + std::string(100000, ']');
  const struct {
    std::string content;
    std::string message;
  } cases[] = {
      {R"({"profiles": [)", parser_message(R"({"profiles": [)")},
      {"\n// notes\n", parser_message("\n// notes\n")},
      {"{\"profiles\": [{\"name\": \"caf\xc3\"}]}", parser_message("{\"profiles\": [{\"name\": \"caf\xc3\"}]}")},
      {"[]", "json must be object, but is `[]`"},
      {R"("text")", "json must be object, but is `\"text\"`"},
      {"42", "json must be object, but is `42`"},
      {too_deep, "JSON is nested deeper than 512 levels"},
      {R"({"profiles": [{"name": "ok", "parameters": [1]}]})", "`parameters` error: json must be object, but is `[1]`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    remove_user_configuration();
    write_user_file(c.content);
    // The counts are taken after the file is written and before the model is made, so the one
    // disable and one enable they show belong to the refused save.
    const sudden_termination_counts counts;

    hbd_test::log_capture capture;
    core_configuration configuration(path, uid_);
    EXPECT_EQ(capture.entries(),
              std::vector<entry>({{spdlog::level::err, "parse error in " + path + ": " + c.message}}));
    EXPECT_FALSE(configuration.is_loaded());
    ASSERT_EQ(configuration.get_profiles().size(), 1u);
    EXPECT_EQ(configuration.get_profiles()[0].get_name(), "Default profile");
    EXPECT_EQ(configuration.to_json().size(), 2u);
    EXPECT_EQ(configuration.to_json()["global"], default_global());

    // The refusal comes before any backup or write, so the file keeps its bytes and no backups
    // folder appears.
    EXPECT_THAT([&] { configuration.sync_save_to_file(); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StrEq("core_configuration was not loaded, so it does not replace " + path)));
    EXPECT_EQ(read_file(user_file()), c.content);
    EXPECT_FALSE(fs::exists(backups_directory()));
    counts.expect_balanced(1);
  }
}

// A blank file does not load either, but holds nothing to keep: saves go over it.
TEST_F(core_configuration_test, a_blank_file_does_not_load_and_is_saved_over) {
  // The empty text and one of white space of every kind are both blank.
  for (const std::string content : {"", " \t\r\n\v\f "}) {
    SCOPED_TRACE(testing::PrintToString(content));
    remove_user_configuration();
    write_user_file(content);
    hbd_test::log_capture capture;
    core_configuration configuration(user_file().string(), uid_);
    EXPECT_FALSE(configuration.is_loaded());

    // The save returns the text it wrote. The blank file is still kept as the day's backup, and
    // what was written loads again.
    EXPECT_EQ(configuration.sync_save_to_file(), configuration.to_text().first);
    EXPECT_EQ(read_file(user_file()), configuration.to_text().first);
    EXPECT_TRUE(core_configuration(user_file().string(), uid_).is_loaded());
    EXPECT_EQ(read_file(backups_directory() / today_backup_name()), content);
  }
}

// White space past what a configuration can hold is not read to its end: the file stays the user's.
TEST_F(core_configuration_test, white_space_larger_than_a_configuration_is_not_saved_over) {
  // One byte past the limit, so the load stops instead of reading to the end, and the file does
  // not count as read.
  const std::string content(core_configuration::maximum_file_size + 1, ' ');
  write_user_file(content);
  core_configuration configuration(user_file().string(), uid_);
  ASSERT_FALSE(configuration.is_loaded());

  EXPECT_THROW(configuration.sync_save_to_file(), std::runtime_error);
  // EXPECT_TRUE over == reports only true or false, not two texts of 32 MiB.
  EXPECT_TRUE(read_file(user_file()) == content);
}

TEST_F(core_configuration_test, a_failing_profile_keeps_the_ones_before_it_and_drops_the_rest) {
  // The second profile's name is a number, so reading stops there. The first profile and the
  // global section already read are kept; the third profile and the unknown top member are
  // dropped, leaving two members and one profile.
  const auto path = write_temporary_file(R"({
    "top": "dropped with the rest",
    "global": {"show_in_menu_bar": false},
    "profiles": [{"name": "first"}, {"name": 1}, {"name": "third"}]
  })");
  hbd_test::log_capture capture;
  core_configuration configuration(path.string(), uid_);

  EXPECT_EQ(capture.texts(),
            std::vector<std::string>({"parse error in " + path.string() + ": `name` must be string, but is `1`"}));
  EXPECT_FALSE(configuration.is_loaded());
  ASSERT_EQ(configuration.get_profiles().size(), 1u);
  EXPECT_EQ(configuration.get_profiles()[0].get_name(), "first");
  EXPECT_FALSE(configuration.get_global_configuration().get_show_in_menu_bar());
  const auto written = configuration.to_json();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(written["profiles"].size(), 1u);
}

TEST_F(core_configuration_test, a_file_of_another_owner_is_not_read_and_not_saved_over) {
  const std::string content = R"({"profiles": [{"name": "theirs"}]})";
  write_user_file(content);
  // Giving the file to uid 4242 needs the superuser; elsewhere the test is skipped.
  if (::chown(user_file().c_str(), 4242, 4242) != 0) {
    GTEST_SKIP() << "changing the owner needs the superuser";
  }
  const auto path = user_file().string();

  {
    hbd_test::log_capture capture;
    // The expected owner is a uid other than 4242, so the file's owner is not valid for this
    // model: the warning names the path, and the save refuses and leaves the text.
    core_configuration configuration(path, uid_ == 4243 ? 4244 : 4243);
    EXPECT_EQ(capture.entries(), std::vector<entry>({{spdlog::level::warn, path + " is not owned by a valid user."}}));
    EXPECT_FALSE(configuration.is_loaded());
    EXPECT_EQ(configuration.get_profiles()[0].get_name(), "Default profile");
    EXPECT_THROW(configuration.sync_save_to_file(), std::runtime_error);
    EXPECT_EQ(read_file(user_file()), content);
  }

  // The expected owner and the superuser are both valid.
  EXPECT_TRUE(core_configuration(path, 4242).is_loaded());
  // Owned by root, the file loads too, with 4242 still the uid expected.
  ASSERT_EQ(::chown(user_file().c_str(), 0, 0), 0);
  EXPECT_TRUE(core_configuration(path, 4242).is_loaded());
}

TEST_F(core_configuration_test, what_is_not_a_regular_file_or_is_too_large_is_not_read) {
  const auto fifo = directory_.path() / "fifo.json";
  hbd_test::make_hostile_file(fifo, hbd_test::hostile_file::fifo);
  const auto folder = directory_.path() / "folder.json";
  fs::create_directory(folder);
  const auto device = directory_.path() / "device.json";
  hbd_test::make_hostile_file(device, hbd_test::hostile_file::endless_device);
  const auto huge = directory_.path() / "huge.json";
  // The sparse file claims 2^36 bytes without taking the space and is refused for its size, the
  // 33554432 bytes named in the message. The FIFO, the folder and the endless device are each
  // refused at open.
  hbd_test::make_hostile_file(huge, hbd_test::hostile_file::sparse, std::uintmax_t{1} << 36);

  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {fifo, "failed to open " + fifo.string()},
      {folder, "failed to open " + folder.string()},
      {device, "failed to open " + device.string()},
      {huge, "parse error in " + huge.string() + ": larger than 33554432 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    hbd_test::log_capture capture;
    // The watchdog bounds each case, since a load that waited on the FIFO or read the device to
    // its end would not return.
    hbd_test::watchdog watchdog(c.path.string());
    core_configuration configuration(c.path.string(), uid_);
    EXPECT_EQ(capture.entries(), std::vector<entry>({{spdlog::level::err, c.message}}));
    EXPECT_FALSE(configuration.is_loaded());
    EXPECT_EQ(configuration.get_profiles().size(), 1u);
  }
}

TEST_F(core_configuration_test, a_first_save_creates_a_private_file_in_a_private_folder_and_makes_no_backup) {
  // With the umask at 0, the 0600 file and 0700 folder can only come from the save itself.
  hbd_test::scoped_umask mask(0);
  const sudden_termination_counts counts;
  core_configuration configuration(user_file().string(), uid_);
  ASSERT_FALSE(configuration.is_loaded());

  configuration.sync_save_to_file();
  EXPECT_EQ(hbd_test::mode_of(user_file()), 0600u);
  EXPECT_EQ(hbd_test::mode_of(user_file().parent_path()), 0700u);
  const auto text = read_file(user_file());
  // The text is the JSON indented by four spaces; global comes first because the library orders
  // object keys by name.
  EXPECT_EQ(text, configuration.to_json().dump(4));
  EXPECT_EQ(text.substr(0, 16), "{\n    \"global\": ");
  // Nothing existed to back up, so no backups folder is made.
  EXPECT_FALSE(fs::exists(backups_directory()));

  // The file is this model's own now, so it goes on saving it.
  configuration.push_back_profile();
  configuration.sync_save_to_file();
  EXPECT_EQ(json::parse(read_file(user_file()))["profiles"].size(), 2u);
  // Two saves, so two disables and two enables.
  counts.expect_balanced(2);
}

// A missing file was read without fault: one that another program made since is kept aside as any
// file changed since the read, and the save goes on.
TEST_F(core_configuration_test, a_model_of_a_missing_file_keeps_a_file_that_appeared_since_aside_and_saves) {
  const std::string theirs = R"({"profiles": [{"name": "written meanwhile"}]})";
  core_configuration configuration(user_file().string(), uid_);
  ASSERT_FALSE(configuration.is_loaded());
  write_user_file(theirs);

  // The model of a missing file is not loaded, yet it saves. The file written meanwhile becomes a
  // changed copy, and the day's backup is made too, so the folder holds two names.
  configuration.sync_save_to_file();
  EXPECT_EQ(read_file(user_file()), configuration.to_json().dump(4));
  auto names = hbd_test::entry_names(backups_directory());
  ASSERT_EQ(names.erase(today_backup_name()), 1u);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_THAT(*names.begin(), testing::MatchesRegex("hobbard_[0-9]{8}_[0-9]{6}_changed\\.json"));
  EXPECT_EQ(read_file(backups_directory() / *names.begin()), theirs);
}

TEST_F(core_configuration_test, a_model_read_from_another_file_saves_the_user_file) {
  core_configuration configuration(write_temporary_file(R"({"profiles": [{"name": "system"}]})").string(), uid_);
  ASSERT_TRUE(configuration.is_loaded());
  write_user_file("{}");

  // A model loaded from another path still saves to the user file, over what is there.
  configuration.sync_save_to_file();
  EXPECT_EQ(json::parse(read_file(user_file()))["profiles"][0]["name"], "system");
}

TEST_F(core_configuration_test, the_first_save_of_a_day_keeps_the_old_file_and_later_ones_keep_no_more) {
  // A umask of 022 would give 0644 and 0755, so 0600 and 0700 show the save sets the modes.
  hbd_test::scoped_umask mask(022);
  const std::string original = "// the user's own layout\n{\"profiles\": [{\"name\": \"mine\", \"selected\": true}]}\n";
  write_user_file(original);
  core_configuration configuration(user_file().string(), uid_);
  ASSERT_TRUE(configuration.is_loaded());

  configuration.sync_save_to_file();
  const auto backup = backups_directory() / today_backup_name();
  // The backup holds the file's bytes as they were, comment and layout included, not the model
  // written out again.
  EXPECT_EQ(read_file(backup), original);
  EXPECT_EQ(hbd_test::mode_of(backup), 0600u);
  EXPECT_EQ(hbd_test::mode_of(backups_directory()), 0700u);
  EXPECT_EQ(read_file(user_file()), configuration.to_json().dump(4));

  configuration.get_selected_profile().set_name("renamed");
  configuration.sync_save_to_file();
  // A second save on the same day leaves that backup as it is and adds no entry.
  EXPECT_EQ(read_file(backup), original);
  EXPECT_EQ(json::parse(read_file(user_file()))["profiles"][0]["name"], "renamed");
  EXPECT_EQ(hbd_test::entry_names(backups_directory()), std::set<std::string>({today_backup_name()}));
}

TEST_F(core_configuration_test, sudden_termination_is_off_from_before_the_backup_until_the_file_is_written) {
  write_user_file(R"({"profiles": [{"name": "before"}]})");
  core_configuration configuration(user_file().string(), uid_);
  configuration.get_selected_profile().set_name("after");

  struct moment {
    bool disabled;
    bool backup_exists;
    std::string name_in_file;
    bool operator==(const moment&) const = default;
  };
  std::vector<moment> moments;
  // The observer runs at each change of the sudden termination state and records whether the day's
  // backup exists and which name the file holds. It must see termination go off before the backup,
  // with the old name, and come back on only once the backup and the new name are both written.
  platform::process_info::set_sudden_termination_observer([&](bool disabled) {
    moments.push_back({disabled, fs::exists(backups_directory() / today_backup_name()),
                       json::parse(read_file(user_file()))["profiles"][0]["name"].get<std::string>()});
  });
  configuration.sync_save_to_file();
  platform::process_info::set_sudden_termination_observer(nullptr);

  EXPECT_EQ(moments, std::vector<moment>({{true, false, "before"}, {false, true, "after"}}));
}

TEST_F(core_configuration_test, a_file_that_loads_loads_again_after_a_save_even_at_the_depth_limit) {
  // The "to" object sits 6 levels deep; a save makes it a list of one, a level deeper.
  const auto nested_to = [](std::size_t depth) {
    // The root, profiles, a profile, simple_modifications, its item and to make six levels, so
    // depth minus six arrays inside n bring the deepest point to depth. At 511 the save makes 512,
    // which loads; 512 would become 513, so the file is refused at load.
    const auto arrays = depth - 6;
    return R"({"profiles": [{"simple_modifications": [{"from": {"key_code": "a"}, "to": {"key_code": "b", "n": )" +
           std::string(arrays, '[') + std::string(arrays, ']') + "}}]}]}";
  };
  const auto nested_unknown = [](std::size_t depth) {
    // The root is one level and depth minus one arrays reach depth; a member the model does not
    // know is written back as it is, so 512 levels load and save.
    return R"({"deep": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  const struct {
    const char* name;
    std::string content;
    bool loads;
  } cases[] = {
      {"a single to one level below the limit", nested_to(511), true},
      {"a single to at the limit", nested_to(512), false},
      {"an unknown member at the limit", nested_unknown(512), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    write_user_file(c.content);
    hbd_test::log_capture capture;
    core_configuration configuration(user_file().string(), uid_);
    ASSERT_EQ(configuration.is_loaded(), c.loads);
    if (!c.loads) {
      EXPECT_EQ(capture.texts(), std::vector<std::string>({"parse error in " + user_file().string() +
                                                           ": JSON is nested deeper than 512 levels once saved"}));
      continue;
    }

    // What loaded must load again after its own save and give the same model.
    configuration.sync_save_to_file();
    core_configuration reloaded(user_file().string(), uid_);
    EXPECT_TRUE(reloaded.is_loaded());
    EXPECT_EQ(reloaded.to_json(), configuration.to_json());
  }
}

TEST_F(core_configuration_test, a_save_refuses_edits_that_would_not_load_again_and_touches_nothing) {
  // A rule within the depth limit on its own (508 levels), past it once it sits in the file's
  // profiles, five levels down.
  const auto deep_rule = json::parse(R"({"manipulators": [{"type": "basic", "from": {"key_code": "a"}, "deep": )" +
                                     std::string(505, '[') + std::string(505, ']') + "}]}");
  const struct {
    const char* name;
    std::function<void(core_configuration&)> edit;
    std::string message;
  } cases[] = {
      {"a rule nested past the limit in the file",
       [&](core_configuration& c) {
         c.get_selected_profile().get_complex_modifications().get_rules().emplace_back(
             deep_rule, hbd::core_configuration::details::complex_modifications_parameters());
       },
       "JSON is nested deeper than 512 levels once saved"},
      {"a profile name larger than a load reads",
       [](core_configuration& c) {
         // A name of maximum_file_size bytes, plus the rest of the file, is larger than a load
         // reads.
         c.get_selected_profile().set_name(std::string(core_configuration::maximum_file_size, 'x'));
       },
       "the file would be larger than 33554432 bytes"},
  };
  const std::string original = R"({"profiles": [{"name": "before"}]})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    write_user_file(original);
    core_configuration configuration(user_file().string(), uid_);
    c.edit(configuration);

    // The save checks the text it would write before any backup, so the file keeps its text and no
    // backups folder is made.
    EXPECT_THAT([&] { configuration.sync_save_to_file(); }, testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                                                                "core_configuration cannot be saved: " + c.message)));
    EXPECT_EQ(read_file(user_file()), original);
    EXPECT_FALSE(fs::exists(backups_directory()));
  }
}

TEST_F(core_configuration_test, a_file_of_exactly_the_size_a_load_reads_is_saved_and_loads_again) {
  core_configuration configuration(user_file().string(), uid_);
  configuration.get_selected_profile().set_name("");
  // Everything but the name is measured with the name empty. A name of x's, one byte each in JSON,
  // then fills the text to exactly maximum_file_size: the limit is reached, not passed, and the
  // file still loads.
  const auto other_bytes = configuration.to_json().dump(4).size();
  configuration.get_selected_profile().set_name(std::string(core_configuration::maximum_file_size - other_bytes, 'x'));

  configuration.sync_save_to_file();
  EXPECT_EQ(fs::file_size(user_file()), core_configuration::maximum_file_size);
  EXPECT_TRUE(core_configuration(user_file().string(), uid_).is_loaded());
}

TEST_F(core_configuration_test, a_file_changed_since_it_was_read_is_kept_aside_before_the_save) {
  const std::string original = R"({"profiles": [{"name": "read"}]})";
  // Four ways the file changes after the read: rewritten in place and longer, renamed over by
  // another file, left cut short, and rewritten to the same size with its access and modification
  // times put back, where only the change time differs from the read.
  const struct {
    const char* name;
    std::string changed;
    bool replace;
    bool copy_times = false;
  } cases[] = {
      {"rewritten in place", R"({"profiles": [{"name": "edited in place, longer"}]})", false},
      {"replaced by another file", R"({"profiles": [{"name": "saved by an editor"}]})", true},
      {"left broken", R"({"profiles": [{"name": "half)", false},
      // Same size, and the times copied back as `cp -p` does: only the change time tells.
      {"rewritten to the same size with its times copied back", R"({"profiles": [{"name": "Read"}]})", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    write_user_file(original);
    core_configuration configuration(user_file().string(), uid_);
    ASSERT_TRUE(configuration.is_loaded());
    if (c.replace) {
      write_file(user_file().string() + ".editor", c.changed);
      fs::rename(user_file().string() + ".editor", user_file());
    } else {
      // The times as read are taken before the rewrite so utimensat can restore them, which
      // happens only in the last case.
      struct stat read {};
      ASSERT_EQ(::stat(user_file().c_str(), &read), 0);
      write_file(user_file(), c.changed);
      const std::array<struct timespec, 2> times{read.st_atim, read.st_mtim};
      ASSERT_TRUE(!c.copy_times || ::utimensat(AT_FDCWD, user_file().c_str(), times.data(), 0) == 0);
    }

    // Under a umask of 022, the kept copy's 0600 shows the save sets its mode.
    hbd_test::scoped_umask mask(022);
    hbd_test::log_capture capture;
    configuration.sync_save_to_file();

    auto names = hbd_test::entry_names(backups_directory());
    // Besides the day's backup there is exactly one changed copy, named by date, time and
    // _changed, holding the changed bytes; the warning names both the file and the copy.
    ASSERT_EQ(names.erase(today_backup_name()), 1u);
    ASSERT_EQ(names.size(), 1u);
    const auto kept = backups_directory() / *names.begin();
    EXPECT_THAT(kept.filename().string(), testing::MatchesRegex("hobbard_[0-9]{8}_[0-9]{6}_changed\\.json"));
    EXPECT_EQ(read_file(kept), c.changed);
    EXPECT_EQ(hbd_test::mode_of(kept), 0600u);
    EXPECT_EQ(
        capture.entries(),
        std::vector<entry>(
            {{spdlog::level::warn,
              user_file().string() + " was changed since it was read; the changed file is kept as " + kept.string()}}));
    EXPECT_EQ(read_file(user_file()), configuration.to_json().dump(4));

    // The file it wrote itself is no stranger's.
    configuration.sync_save_to_file();
    // The second save finds its own file unchanged, so the folder still holds the backup and one
    // copy.
    EXPECT_EQ(hbd_test::entry_names(backups_directory()).size(), 2u);
  }
}

// Another program's version that lands after the save looked at the file, just before its rename, is
// kept aside as one found at the start is: no version that was in place is lost.
TEST_F(core_configuration_test, a_version_put_in_place_just_before_the_rename_is_kept_aside) {
  const std::string editors = R"({"profiles": [{"name": "an editor's, longer"}]})";
  const struct {
    const char* name;
    std::function<void()> meanwhile;
    std::string kept_name;
  } cases[] = {
      {"another program's save",
       [] {
         EXPECT_TRUE(hbd_test::spawned_program(HBD_CONFIGURATION_SAVER, {"saves", "theirs", "1"}).wait());
       },
       "theirs 0"},
      {"an editor's rename",
       [&] {
         write_file(user_file().string() + ".editor", editors);
         fs::rename(user_file().string() + ".editor", user_file());
       },
       "an editor's, longer"},
      {"an edit in place", [&] { write_file(user_file(), editors); }, "an editor's, longer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    write_user_file(R"({"profiles": [{"name": "read"}]})");
    core_configuration configuration(user_file().string(), uid_);
    ASSERT_TRUE(configuration.is_loaded());
    configuration.get_profiles()[0].set_name("ours");
    {
      const hbd_test::before_rename meanwhile(user_file().filename().string(), c.meanwhile);
      configuration.sync_save_to_file();
      EXPECT_TRUE(meanwhile.ran());
    }

    // Our text is in place, and the version put there meanwhile is the one changed copy beside the
    // day's backup.
    EXPECT_EQ(read_file(user_file()), configuration.to_json().dump(4));
    auto names = hbd_test::entry_names(backups_directory());
    ASSERT_EQ(names.erase(today_backup_name()), 1u);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(json::parse(read_file(backups_directory() / *names.begin()))["profiles"][0]["name"], c.kept_name);
  }
}

// Two programs saving back to back replace the file faster than a copy is kept aside: every save
// still succeeds, and each one's last version is in place or kept aside. A FUSE mount (bindfs)
// refuses the swapping rename, and lets a name go missing for a moment while it is replaced.
TEST_F(core_configuration_test, two_programs_saving_back_to_back_all_succeed_and_lose_no_version) {
  const struct {
    const char* name;
    bool through_fuse;
  } cases[] = {{"a local folder", false}, {"a FUSE mount without swapping renames", true}};
  // Each round starts from the same file and runs two saver programs at once, thirty saves each,
  // whose last profile names are expected to be first 29 and second 29.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = std::getenv("HOME");
    const hbd_test::temporary_directory source;
    const hbd_test::temporary_directory mount;
    fs::path file = user_file();
    std::optional<hbd_test::environment_guard> home_guard;
    std::optional<hbd_test::environment_guard> config_guard;
    if (c.through_fuse) {
      // The FUSE case needs the superuser, bindfs and /dev/fuse; without them it is reported and
      // skipped, while the local case still runs.
      if (::geteuid() != 0 || !fs::exists("/usr/bin/bindfs") || !fs::exists("/dev/fuse")) {
        std::printf("skipped %s: a FUSE mount needs the superuser, bindfs and /dev/fuse\n", c.name);
        continue;
      }
      ASSERT_TRUE(hbd_test::spawned_program("/usr/bin/bindfs", {source.path().string(), mount.path().string()}).wait());
      // The savers are fresh processes, so they take their paths from the changed HOME and
      // XDG_CONFIG_HOME. This process keeps the user paths it first worked out, so the file's path
      // is re-rooted under the mount by hand.
      home_guard.emplace("HOME");
      config_guard.emplace("XDG_CONFIG_HOME");
      ::setenv("HOME", (mount.path() / "home").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (mount.path() / "home" / ".config").c_str(), 1);
      file = mount.path() / "home" / user_file().lexically_relative(home);
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      std::error_code ignored;
      fs::remove_all(file.parent_path(), ignored);
      fs::create_directories(file.parent_path());
      write_file(file, R"({"profiles": [{"name": "read"}]})");
      hbd_test::spawned_program first(HBD_CONFIGURATION_SAVER, {"saves", "first", "30"});
      hbd_test::spawned_program second(HBD_CONFIGURATION_SAVER, {"saves", "second", "30"});
      EXPECT_TRUE(first.wait());
      EXPECT_TRUE(second.wait());

      std::vector<std::string> texts{read_file(file)};
      // The backups folder keeps its place relative to the configuration folder under the new
      // root.
      const auto kept = file.parent_path() / backups_directory().lexically_relative(user_file().parent_path());
      for (const auto& name : hbd_test::entry_names(kept)) {
        texts.push_back(read_file(kept / name));
      }
      // Each program's last version must be the file in place or one of the copies in the backups
      // folder.
      for (const char* last : {"first 29", "second 29"}) {
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
          return json::parse(text)["profiles"][0]["name"] == last;
        })) << last;
      }
    }
    if (c.through_fuse) {
      EXPECT_TRUE(hbd_test::spawned_program("/bin/fusermount", {"-u", mount.path().string()}).wait());
    }
  }
}

TEST_F(core_configuration_test, a_changed_file_that_cannot_be_kept_aside_stops_the_save_and_stays) {
  const struct {
    const char* name;
    std::function<void()> change;
    std::string reason;
    std::function<void()> expect_kept;
  } cases[] = {
      {"a FIFO nobody writes",
       [] {
         fs::remove(user_file());
         hbd_test::make_hostile_file(user_file(), hbd_test::hostile_file::fifo);
       },
       "it is not a regular file", [] { EXPECT_TRUE(fs::is_fifo(user_file())); }},
      // (A link to a device is refused the same way; it is not tried here, where a save that went
      // ahead would replace the device.)
      {"a folder",
       [] {
         fs::remove(user_file());
         fs::create_directory(user_file());
       },
       "it is not a regular file", [] { EXPECT_TRUE(fs::is_directory(user_file())); }},
      {"a backups folder that cannot be made",
       [] {
         write_file(user_file(), R"({"profiles": [{"name": "edited"}]})");
         write_file(backups_directory(), "in the way");
       },
       "Not a directory", [] { EXPECT_EQ(read_file(user_file()), R"({"profiles": [{"name": "edited"}]})"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    write_user_file(R"({"profiles": [{"name": "read"}]})");
    core_configuration configuration(user_file().string(), uid_);
    ASSERT_TRUE(configuration.is_loaded());
    c.change();

    // A copy that opened the FIFO and waited would hang, hence the watchdog; the balanced counts
    // show sudden termination is back on after the throw.
    hbd_test::watchdog watchdog(c.name);
    const sudden_termination_counts counts;
    EXPECT_THAT([&] { configuration.sync_save_to_file(); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                    "core_configuration did not replace " + user_file().string() +
                    ": it was changed since it was read and could not be kept aside (" + c.reason + ")")));
    counts.expect_balanced(1);
    c.expect_kept();
  }
}

TEST_F(core_configuration_test, a_save_through_a_symbolic_link_replaces_the_file_it_leads_to) {
  const auto dotfiles = directory_.path() / "dotfiles";
  const auto target = dotfiles / "hobbard.json";
  const auto beside = user_file().parent_path() / "linked.json";
  const struct {
    const char* name;
    // One case links the user file straight to the dotfiles file; the other links it by relative
    // name to a second link beside it, which leads there.
    std::vector<std::pair<fs::path, fs::path>> links; // link, what it holds
  } cases[] = {
      {"absolute link", {{user_file(), target}}},
      {"relative link to another link", {{user_file(), "linked.json"}, {beside, target}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    fs::remove_all(dotfiles);
    fs::create_directories(dotfiles);
    fs::create_directories(user_file().parent_path());
    write_file(target, R"({"profiles": [{"name": "dotfiles"}]})");
    for (const auto& [link, held] : c.links) {
      fs::create_symlink(held, link);
    }

    core_configuration configuration(user_file().string(), uid_);
    ASSERT_TRUE(configuration.is_loaded());
    configuration.get_selected_profile().set_name("saved");
    configuration.sync_save_to_file();

    // Each link stays a link holding what it held. The file they lead to gets the saved text and
    // 0600, no temporary is left beside it, and the day's backup holds its old text.
    for (const auto& [link, held] : c.links) {
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), held);
    }
    EXPECT_EQ(read_file(target), configuration.to_json().dump(4));
    EXPECT_EQ(hbd_test::mode_of(target), 0600u);
    EXPECT_EQ(hbd_test::entry_names(dotfiles), std::set<std::string>({"hobbard.json"}));
    EXPECT_EQ(read_file(backups_directory() / today_backup_name()), R"({"profiles": [{"name": "dotfiles"}]})");
  }
}

// As under "sudo -E": the superuser saves the configuration of a home whose links another user made.
TEST_F(core_configuration_test, the_superuser_follows_no_link_of_another_user_to_its_own_files) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  // The superuser's own folder and file, which the links lead to.
  const auto roots = directory_.path() / "roots";
  const auto roots_file = roots / "hobbard.json";
  // Each case puts a link owned by another user at the user file, the configuration folder or the
  // backups folder, leading into the superuser's folder. The model was read from another file, so
  // its save goes to the user file and must refuse at the link, naming its path.
  const struct {
    const char* name;
    fs::path link;
    fs::path target;
  } cases[] = {
      {"the file", user_file(), roots_file},
      {"the configuration folder", user_file().parent_path(), roots},
      {"the backups folder", backups_directory(), roots},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    fs::remove_all(roots);
    fs::create_directories(c.link.parent_path());
    // For the backups folder a real user file is written, so the save has a backup it would make
    // through the link.
    if (c.link == backups_directory()) {
      write_user_file(R"({"profiles": [{"name": "user"}]})");
    }
    fs::create_directory(roots);
    write_file(roots_file, "");
    ASSERT_EQ(::chmod(roots.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(roots_file.c_str(), 0644), 0);
    fs::create_symlink(c.target, c.link);
    ASSERT_EQ(::lchown(c.link.c_str(), hbd_test::another_user, hbd_test::another_group), 0);

    core_configuration configuration(write_temporary_file("{}").string(), uid_);
    EXPECT_THAT([&] { configuration.sync_save_to_file(); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StrEq("core_configuration cannot be saved: " + c.link.string() +
                                   " is a symbolic link of another user, which is not followed")));
    // Nothing is made, changed or given another mode in the superuser's folder.
    EXPECT_EQ(hbd_test::entry_names(roots), std::set<std::string>({"hobbard.json"}));
    EXPECT_EQ(read_file(roots_file), "");
    EXPECT_EQ(hbd_test::mode_of(roots_file), 0644u);
    EXPECT_EQ(hbd_test::mode_of(roots), 0755u);
  }
}

// As under "sudo -E", while the owner of the home swaps the backups folder for a link of theirs and
// back again and again: the superuser's saves make, list, keep aside and prune copies in the backups
// folder they opened, never in the folder the link leads to, be it the superuser's own or a third
// user's backups.
TEST_F(core_configuration_test, the_superuser_saves_nothing_through_a_backups_folder_swapped_for_a_link) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "acting as another user needs the superuser";
  }
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
  } cases[] = {
      {"the superuser's own folder", 0, 0700},
      {"a third user's backups", hbd_test::another_user - 1, 0700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    const auto target = directory_.path() / "target";
    fs::remove_all(target);
    fs::create_directories(target);
    // More than pruning leaves, of both kinds, and what copies killed part way would leave.
    for (int day = 1; day <= 25; ++day) {
      write_file(target / fmt::format("hobbard_200001{0:02d}.json", day), "theirs");
      write_file(target / fmt::format("hobbard_20000101_1200{0:02d}_changed.json", day), "theirs");
    }
    write_file(hbd_test::stale_temporary_file(target / "hobbard_20000101.json"), "theirs");
    ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    const auto before = hbd_test::entry_contents(target);
    write_user_file(R"({"profiles": [{"name": "user"}]})");
    fs::create_directories(backups_directory());

    hbd_test::log_capture capture;
    const auto other_file = write_temporary_file("{}").string();
    std::size_t saves = 0;
    {
      // For 2.5 seconds the backups folder is swapped for a link to target and back; each save
      // meanwhile either works in the folder it opened or is refused.
      hbd_test::link_swapper swapper(backups_directory(), target, std::chrono::milliseconds(2500));
      while (swapper.swapping()) {
        // Read from another file, the model finds the user's file changed and keeps it aside.
        core_configuration configuration(other_file, uid_);
        try {
          configuration.sync_save_to_file();
          ++saves;
        } catch (const std::runtime_error&) {
          // Refused while the link stood there at the check.
        }
      }
      ASSERT_TRUE(swapper.finished());
    }
    // At least one save got through, target is unchanged, and the backups path is a real folder at
    // the end.
    EXPECT_GT(saves, 0u);
    EXPECT_EQ(hbd_test::entry_contents(target), before);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(backups_directory())));
  }
}

// A link whose file is not there (a dotfiles folder on a volume not mounted yet) is the user's: the
// model reads no file, yet its save writes nothing through the link, also when the link was made
// after the read found nothing at the path.
TEST_F(core_configuration_test, a_dangling_link_is_not_saved_through) {
  const auto volume = directory_.path() / "volume";
  const struct {
    const char* name;
    fs::path target;
    bool made_after_the_read;
  } cases[] = {
      {"a folder not mounted", volume / "dotfiles" / "hobbard.json", false},
      {"a file not there", volume / "hobbard.json", false},
      {"a folder not mounted, linked after the read", volume / "dotfiles" / "hobbard.json", true},
      {"a file not there, linked after the read", volume / "hobbard.json", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    fs::remove_all(volume);
    fs::create_directories(volume);
    fs::create_directories(user_file().parent_path());
    // The link stands at the user file either before the read or just after it. The model read
    // nothing, and its save refuses as not loaded, writing nothing through the link and logging
    // nothing.
    if (!c.made_after_the_read) {
      fs::create_symlink(c.target, user_file());
    }

    hbd_test::log_capture capture;
    core_configuration configuration(user_file().string(), uid_);
    EXPECT_FALSE(configuration.is_loaded());
    if (c.made_after_the_read) {
      fs::create_symlink(c.target, user_file());
    }
    EXPECT_THAT([&] { configuration.sync_save_to_file(); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                    "core_configuration was not loaded, so it does not replace " + user_file().string())));
    EXPECT_EQ(fs::read_symlink(user_file()), c.target);
    EXPECT_TRUE(fs::is_empty(volume));
    EXPECT_FALSE(fs::exists(backups_directory()));
    EXPECT_EQ(capture.entries(), std::vector<entry>());
  }
}

// The configuration folder itself a link into dotfiles on a volume not mounted yet, whose mount point
// is there and empty: the save fails with its reason and makes nothing under the mount point.
TEST_F(core_configuration_test, a_configuration_folder_linked_to_a_volume_not_mounted_is_not_made) {
  const auto volume = directory_.path() / "volume";
  const auto folder = user_file().parent_path();
  fs::create_directories(volume);
  fs::create_directories(folder.parent_path());
  // The configuration folder is a link into a dotfiles folder that does not exist under an empty
  // mount point.
  fs::create_symlink(volume / "dotfiles" / "hobbard", folder);

  core_configuration configuration(write_temporary_file(R"({"profiles": [{"name": "elsewhere"}]})").string(), uid_);
  ASSERT_TRUE(configuration.is_loaded());
  // The folder is not made through the link: the error names the file and no such file or
  // directory, and the mount point stays empty.
  EXPECT_THAT([&] { configuration.sync_save_to_file(); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("async_file_writer failed to create the folder of: " + user_file().string() +
                                 ": No such file or directory")));
  EXPECT_TRUE(fs::is_empty(volume));
  EXPECT_EQ(fs::read_symlink(folder), volume / "dotfiles" / "hobbard");
}

// A link read while its file was not there (a volume not mounted yet) whose file is there at the save:
// the file is the user's, never replaced by the defaults.
TEST_F(core_configuration_test, a_link_that_led_nowhere_at_the_read_does_not_save_over_the_file_found_since) {
  const auto volume = directory_.path() / "volume";
  const struct {
    const char* name;
    fs::path target;
  } cases[] = {
      {"its folder mounted", volume / "dotfiles" / "hobbard.json"},
      {"its file made", volume / "hobbard.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    fs::remove_all(volume);
    fs::create_directories(volume);
    fs::create_directories(user_file().parent_path());
    fs::create_symlink(c.target, user_file());
    core_configuration configuration(user_file().string(), uid_);
    EXPECT_FALSE(configuration.is_loaded());

    const std::string users = R"({"profiles": [{"name": "the user's"}]})";
    fs::create_directories(c.target.parent_path());
    write_file(c.target, users);
    // The model read through a link whose file was missing; now that the file is there, the save
    // still refuses, so the user's text and the link stay.
    EXPECT_THAT([&] { configuration.sync_save_to_file(); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                    "core_configuration was not loaded, so it does not replace " + user_file().string())));
    EXPECT_EQ(read_file(c.target), users);
    EXPECT_EQ(fs::read_symlink(user_file()), c.target);
  }
}

// Root given a user's HOME, while the user swaps the file for a link to a file of root's, again and
// again: the save follows no link it did not check, so nothing outside the user's folder changes.
TEST_F(core_configuration_test, the_superuser_writes_through_no_link_swapped_in_during_its_save) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a user's folder that root saves into needs the superuser";
  }
  const auto roots = directory_.path() / "roots";
  fs::create_directories(roots);
  const auto secret = roots / "secret";
  write_file(secret, "root's own");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  write_user_file(R"({"profiles": [{"name": "user"}]})");
  const auto folder = user_file().parent_path();
  // The folder and file belong to another user, who is also the owner the model expects.
  for (const auto& path : {folder, user_file()}) {
    ASSERT_EQ(::chown(path.c_str(), hbd_test::another_user, hbd_test::another_group), 0);
  }
  core_configuration configuration(user_file().string(), hbd_test::another_user);
  ASSERT_TRUE(configuration.is_loaded());
  // The user may pass through the folders above its own, as through a home folder.
  std::vector<std::pair<fs::path, fs::perms>> passed;
  // Each folder from the configuration folder's parent up to the test root gets search permission
  // for others, and its old permissions are kept to put back, so the other user can reach the
  // folder.
  for (auto above = folder.parent_path(); above.string().starts_with(hbd_test::test_root().string());
       above = above.parent_path()) {
    passed.emplace_back(above, fs::status(above).permissions());
    fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
  }

  const auto link = (folder / "link").string();
  const auto file = (folder / "file").string();
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  // The child dies with its parent, and becomes the other user or exits with 3. It then loops: a
  // link to the secret renamed onto the user file, then a fresh empty regular file renamed over
  // it.
  if (swapper == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || !hbd_test::become_another_user()) {
      ::_exit(3);
    }
    for (;;) {
      ::symlink(secret.c_str(), link.c_str());
      ::rename(link.c_str(), user_file().c_str());
      if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); fd >= 0) {
        ::close(fd);
      }
      ::rename(file.c_str(), user_file().c_str());
    }
  }

  // The swaps are under way once a link stood at the name.
  const auto started_by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool swapping = false;
  // Waits up to 30 seconds for the first link at the name, which shows the child is swapping.
  while (!(swapping = fs::is_symlink(user_file())) && std::chrono::steady_clock::now() < started_by) {
  }

  int saved = 0;
  int refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Up to 3000 saves within 3 seconds, each counted as saved or refused.
  for (int tries = 0; tries < 3000 && std::chrono::steady_clock::now() < deadline; ++tries) {
    try {
      configuration.sync_save_to_file();
      ++saved;
    } catch (const std::runtime_error&) {
      ++refused;
    }
  }
  ::kill(swapper, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
  // Death by the signal shows the child reached its loop; an exit with 3 would mean it could not
  // become the other user.
  EXPECT_TRUE(WIFSIGNALED(status)) << "the swapper could not become another user";
  for (const auto& [above, permissions] : passed) {
    fs::permissions(above, permissions);
  }
  ASSERT_TRUE(swapping);

  // The secret keeps its text and mode, and no entry appears beside it.
  EXPECT_EQ(read_file(secret), "root's own");
  EXPECT_EQ(hbd_test::mode_of(secret), 0600u);
  EXPECT_EQ(hbd_test::entry_names(roots), std::set<std::string>{"secret"});
  EXPECT_GT(saved + refused, 0);
}

TEST_F(core_configuration_test, a_save_through_links_that_loop_throws_and_writes_nothing) {
  core_configuration configuration(write_temporary_file("{}").string(), uid_);
  fs::create_directories(user_file().parent_path());
  // The user file is a link to its own name, which never reaches a file; the save refuses and
  // leaves the link.
  fs::create_symlink(user_file().filename(), user_file());

  EXPECT_THAT([&] { configuration.sync_save_to_file(); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                  "core_configuration cannot be saved: the links at " + user_file().string() + " lead nowhere")));
  EXPECT_TRUE(fs::is_symlink(user_file()));
}

// Daily backups by their names; changed files kept aside by their date and time, then by their
// number within one second.
TEST_F(core_configuration_test, a_save_leaves_the_twenty_newest_backups_and_changed_files_kept_aside) {
  write_user_file("{}");
  fs::create_directories(backups_directory());
  // kept starts with the backup this save makes and the two names that are no dates; days 7 to 24
  // join it below.
  std::set<std::string> kept = {today_backup_name(), "hobbard_abcdefgh.json", "other.json"};
  for (int day = 1; day <= 24; ++day) {
    const auto name = "hobbard_200001" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".json";
    write_file(backups_directory() / name, "old");
    // 24 old days, today's and the eight letters make 26 daily names, and twenty stay, so days 1
    // to 6 go. The eight letters sort after every date and are not among the oldest; other.json
    // has no backup name and is left alone.
    if (day > 6) {
      kept.insert(name);
    }
  }
  // One from an earlier second, then 22 in one second: the oldest three go.
  write_file(backups_directory() / "hobbard_20000101_115959_changed.json", "old");
  write_file(backups_directory() / "hobbard_20000101_120000_changed.json", "old");
  for (int number = 2; number <= 22; ++number) {
    const auto name = "hobbard_20000101_120000_changed_" + std::to_string(number) + ".json";
    write_file(backups_directory() / name, "old");
    // 23 copies and no new one, since the file did not change: the earlier second's copy, the
    // unnumbered one and _2 go, leaving _3 to _22.
    if (number > 2) {
      kept.insert(name);
    }
  }
  write_file(backups_directory() / "hobbard_abcdefgh.json", "stray");
  write_file(backups_directory() / "other.json", "not a backup name");

  core_configuration configuration(user_file().string(), uid_);
  configuration.sync_save_to_file();
  EXPECT_EQ(hbd_test::entry_names(backups_directory()), kept);
}

// A save never prunes the backup or the copy it made. Names dated ahead of the clock by a day at
// most (a clock stepped back a little, the hour repeated as the clocks go back, a writer in a zone
// further east) are the newest; only names dated further ahead (a clock that once ran far ahead) go
// first, the furthest ahead first. A copy is numbered above every copy of its second, so one whose
// name pruning freed does not sort oldest.
TEST_F(core_configuration_test, a_save_keeps_what_it_made_beside_names_dated_ahead) {
  // prefix, then each number from..to (two digits wide, or as it is), then suffix.
  const auto names = [](const std::string& prefix, int from, int to, const std::string& suffix, bool two_digits) {
    std::set<std::string> result;
    for (int i = from; i <= to; ++i) {
      result.insert(prefix + (two_digits && i < 10 ? "0" : "") + std::to_string(i) + suffix);
    }
    return result;
  };
  const auto with = [](std::set<std::string> set, std::initializer_list<std::string> more) {
    set.insert(more.begin(), more.end());
    return set;
  };
  const auto both = [](std::set<std::string> set, const std::set<std::string>& more) {
    set.insert(more.begin(), more.end());
    return set;
  };
  const auto march = hbd_test::wall_clock::utc(2026, 3, 1, 12, 0, 0);
  // Each case sets the clock and zone, fills the backups folder, saves a number of times (changing
  // the file first if asked), and lists what is left. For daily backups dated ahead, 20 of January
  // 2027, two of January 2026 and today's make 23, so three go, furthest first: January 20, 19 and
  // 18 of 2027.
  const struct {
    const char* name;
    const char* time_zone;
    std::time_t now;
    std::set<std::string> existing;
    int saves;
    bool changed_before_each_save;
    std::set<std::string> left;
  } cases[] = {
      {"daily backups dated ahead", "UTC0", march,
       with(names("hobbard_202701", 1, 20, ".json", true), {"hobbard_20260101.json", "hobbard_20260102.json"}), 1,
       false,
       with(names("hobbard_202701", 1, 17, ".json", true),
            {"hobbard_20260101.json", "hobbard_20260102.json", "hobbard_20260301.json"})},
      {"copies dated ahead", "UTC0", march,
       with(names("hobbard_20270101_1200", 0, 19, "_changed.json", true), {"hobbard_20260101_120000_changed.json"}), 1,
       true,
       with(names("hobbard_20270101_1200", 0, 17, "_changed.json", true),
            {"hobbard_20260101_120000_changed.json", "hobbard_20260301_120000_changed.json", "hobbard_20260301.json"})},
      // 02:30 for the second time: the copies of 02:31 to 02:50 were made in the hour before, so
      // 02:31 is the oldest; the copy just made sorts first and stays.
      {"the repeated hour", "CET-1CEST,M3.5.0,M10.5.0/3", hbd_test::wall_clock::utc(2026, 10, 25, 1, 30, 0),
       names("hobbard_20261025_02", 31, 50, "00_changed.json", true), 1, true,
       with(names("hobbard_20261025_02", 32, 50, "00_changed.json", true),
            {"hobbard_20261025_023000_changed.json", "hobbard_20261025.json"})},
      // 02:50 summer time, then 02:05 winter time.
      {"the repeated hour after older copies", "CET-1CEST,M3.5.0,M10.5.0/3",
       hbd_test::wall_clock::utc(2026, 10, 25, 1, 5, 0),
       with(names("hobbard_202610", 5, 23, "_120000_changed.json", true), {"hobbard_20261025_025000_changed.json"}), 1,
       true,
       with(names("hobbard_202610", 6, 23, "_120000_changed.json", true),
            {"hobbard_20261025_025000_changed.json", "hobbard_20261025_020500_changed.json", "hobbard_20261025.json"})},
      // The copy made at 12:01:00 before the clock was set back a minute.
      {"a minute back", "UTC0", march,
       with(names("hobbard_202602", 1, 19, "_120000_changed.json", true), {"hobbard_20260301_120100_changed.json"}), 1,
       true,
       with(names("hobbard_202602", 2, 19, "_120000_changed.json", true),
            {"hobbard_20260301_120100_changed.json", "hobbard_20260301_120000_changed.json", "hobbard_20260301.json"})},
      // Tomorrow's backup, made at 00:00:50 before the clock was set back a minute.
      {"a daily backup from past midnight", "UTC0", hbd_test::wall_clock::utc(2026, 3, 1, 23, 59, 50),
       with(names("hobbard_202602", 1, 19, ".json", true), {"hobbard_20260302.json"}), 1, false,
       with(names("hobbard_202602", 2, 19, ".json", true), {"hobbard_20260301.json", "hobbard_20260302.json"})},
      // Tomorrow is never more than a day ahead; the day after it always is.
      {"daily backups a day and two days ahead", "UTC0", hbd_test::wall_clock::utc(2026, 3, 1, 0, 0, 0),
       with(names("hobbard_202602", 1, 19, ".json", true), {"hobbard_20260302.json", "hobbard_20260303.json"}), 1,
       false, with(names("hobbard_202602", 2, 19, ".json", true), {"hobbard_20260301.json", "hobbard_20260302.json"})},
      {"copies a day and a day and a second ahead", "UTC0", march,
       with(names("hobbard_202602", 1, 18, "_120000_changed.json", true),
            {"hobbard_20260302_120000_changed.json", "hobbard_20260302_120001_changed.json"}),
       1, true,
       with(names("hobbard_202602", 1, 18, "_120000_changed.json", true),
            {"hobbard_20260302_120000_changed.json", "hobbard_20260301_120000_changed.json", "hobbard_20260301.json"})},
      // Copies of a writer in Tokyo (UTC+9) from 11:30 to 11:39 UTC, beside this writer's own from
      // 11:00 to 11:09: the oldest is this writer's first.
      {"a writer in another zone", "UTC0", march,
       both(names("hobbard_20260301_11", 0, 9, "00_changed.json", true),
            names("hobbard_20260301_20", 30, 39, "00_changed.json", true)),
       1, true,
       with(both(names("hobbard_20260301_11", 1, 9, "00_changed.json", true),
                 names("hobbard_20260301_20", 30, 39, "00_changed.json", true)),
            {"hobbard_20260301_120000_changed.json", "hobbard_20260301.json"})},
      {"a clock set right from three years ahead", "UTC0", march,
       both(names("hobbard_20290301_1200", 0, 19, "_changed.json", true),
            names("hobbard_202903", 1, 20, ".json", true)),
       1, true,
       with(both(names("hobbard_20290301_1200", 0, 18, "_changed.json", true),
                 names("hobbard_202903", 1, 19, ".json", true)),
            {"hobbard_20260301_120000_changed.json", "hobbard_20260301.json"})},
      // Names of other shapes sort after every date: the backup just made is the one first in line.
      {"a daily backup among names that are no dates", "UTC0", march, names("hobbard_abcdef", 10, 29, ".json", false),
       1, false, with(names("hobbard_abcdef", 11, 29, ".json", false), {"hobbard_20260301.json"})},
      {"24 copies in one second",
       "UTC0",
       march,
       {},
       24,
       true,
       with(names("hobbard_20260301_120000_changed_", 5, 24, ".json", false), {"hobbard_20260301.json"})},
      // Numbers past 32 bits still order the copies: the copy of the first save is newer than those
      // numbered below it.
      {"copies numbered past 32 bits", "UTC0", march,
       with(names("hobbard_20260301_120000_changed_", 2, 20, ".json", false),
            {"hobbard_20260301_120000_changed_4294967295.json"}),
       2, true,
       with(names("hobbard_20260301_120000_changed_", 4, 20, ".json", false),
            {"hobbard_20260301_120000_changed_4294967295.json", "hobbard_20260301_120000_changed_4294967296.json",
             "hobbard_20260301_120000_changed_4294967297.json", "hobbard_20260301.json"})},
      // No 64-bit number is above the highest: the next copies still sort newest.
      {"a copy numbered with the largest 64-bit number", "UTC0", march,
       with(names("hobbard_20260301_120000_changed_", 2, 20, ".json", false),
            {"hobbard_20260301_120000_changed_18446744073709551615.json"}),
       2, true,
       with(names("hobbard_20260301_120000_changed_", 4, 20, ".json", false),
            {"hobbard_20260301_120000_changed_18446744073709551615.json",
             "hobbard_20260301_120000_changed_18446744073709551616.json",
             "hobbard_20260301_120000_changed_18446744073709551617.json", "hobbard_20260301.json"})},
      // A planted name of 255 bytes leaves no number above it that a folder takes: the copies
      // still find a name and the saves go on.
      {"a copy beside a name as long as a folder takes",
       "UTC0",
       march,
       {"hobbard_20260301_120000_changed_" + std::string(218, '9') + ".json"},
       2,
       true,
       {"hobbard_20260301_120000_changed_" + std::string(218, '9') + ".json", "hobbard_20260301_120000_changed.json",
        "hobbard_20260301_120000_changed_2.json", "hobbard_20260301.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_user_configuration();
    // Every name the saves make is dated by this case's clock in its zone.
    const hbd_test::wall_clock clock(c.now, c.time_zone);
    fs::create_directories(backups_directory());
    for (const auto& name : c.existing) {
      write_file(backups_directory() / name, "old");
    }
    write_user_file(R"({"profiles": [{"name": "read"}]})");
    core_configuration configuration(user_file().string(), uid_);
    ASSERT_TRUE(configuration.is_loaded());

    // With 24 saves in one second, the copies are the unnumbered one and _2 to _24, and only the
    // first save makes a daily backup; the oldest four, unnumbered to _4, go.
    for (int save = 1; save <= c.saves; ++save) {
      SCOPED_TRACE("save " + std::to_string(save));
      const std::string theirs = R"({"profiles": [{"name": "edited )" + std::to_string(save) + R"("}]})";
      if (c.changed_before_each_save) {
        // replace_file puts a new version in place, so each save finds the file changed and keeps
        // it aside.
        hbd_test::replace_file(user_file(), theirs);
      }
      hbd_test::log_capture capture;
      configuration.sync_save_to_file();
      if (c.changed_before_each_save) {
        const auto texts = capture.texts();
        ASSERT_EQ(texts.size(), 1u);
        const std::string said = "the changed file is kept as ";
        // The kept copy's path is cut from the end of the warning and must hold the version the
        // save found.
        const auto kept = texts[0].substr(texts[0].find(said) + said.size());
        EXPECT_EQ(read_file(kept), theirs) << kept;
      }
    }
    // Past 32 bits, 19 small numbers and 4294967295 make twenty. Each save adds one above the
    // highest, 4294967296 and then 4294967297, and removes the lowest, _2 and then _3. Beside the
    // 255-byte name, the saves take the unnumbered name and _2.
    EXPECT_EQ(hbd_test::entry_names(backups_directory()), c.left);
  }
}

// The machine's zone changed while the program ran: names follow the zone of now, so a copy made
// by a program started since is not dated ahead of this one's.
TEST_F(core_configuration_test, backups_and_copies_are_named_in_the_zone_of_the_moment) {
  const hbd_test::environment_guard time_zone("TZ");
  hbd_test::wall_clock clock(hbd_test::wall_clock::utc(2026, 3, 1, 23, 0, 0), "UTC0");
  write_user_file(R"({"profiles": [{"name": "read"}]})");
  core_configuration configuration(user_file().string(), uid_);
  hbd_test::replace_file(user_file(), R"({"profiles": [{"name": "edited"}]})");
  // 23:00 UTC in UTC names the daily backup 20260301 and the copy 20260301_230000.
  configuration.sync_save_to_file();

  ::setenv("TZ", "JST-9", 1);
  // TZ changes with no tzset call. A minute later it is 08:01 on March 2 at UTC+9, so this save is
  // the first of a new day and makes a daily backup as well.
  clock.set(hbd_test::wall_clock::utc(2026, 3, 1, 23, 1, 0));
  hbd_test::replace_file(user_file(), R"({"profiles": [{"name": "edited again"}]})");
  configuration.sync_save_to_file();
  EXPECT_EQ(hbd_test::entry_names(backups_directory()),
            (std::set<std::string>{"hobbard_20260301.json", "hobbard_20260301_230000_changed.json",
                                   "hobbard_20260302.json", "hobbard_20260302_080100_changed.json"}));
  EXPECT_EQ(core_configuration::make_current_local_yyyymmdd_string(), "20260302");
}

TEST_F(core_configuration_test, a_save_removes_what_killed_copies_into_the_backups_folder_left) {
  write_user_file("{}");
  fs::create_directories(backups_directory());
  const auto daily = hbd_test::stale_temporary_file(backups_directory() / "hobbard_20000101.json");
  const auto changed = hbd_test::stale_temporary_file(backups_directory() / "hobbard_20000101_120000_changed.json");
  const auto running = backups_directory() / ("hobbard_20000102.json.tmp." + std::to_string(::getpid()) + ".999999999");
  const auto not_ours = hbd_test::stale_temporary_file(backups_directory() / "notes.txt");
  for (const auto& path : {daily, changed, running, not_ours}) {
    write_file(path, "part of a copy");
  }

  core_configuration configuration(user_file().string(), uid_);
  configuration.sync_save_to_file();
  // Temporaries beside a daily and a changed name, as a killed copy leaves them, are removed. The
  // one carrying this process's id stays, as does the temporary beside a name that is no backup.
  EXPECT_EQ(hbd_test::entry_names(backups_directory()),
            (std::set<std::string>{today_backup_name(), running.filename().string(), not_ours.filename().string()}));
}

// Members the model does not know, at every level from the top down to a device's identifiers,
// must be written back as read.
TEST_F(core_configuration_test, members_it_does_not_know_survive_a_load_and_a_save) {
  write_user_file(R"({
    "future_top": {"a": [1, {"b": null}]},
    "global": {"future_global": "g", "unsafe_ui": true},
    "profiles": [{
      "name": "p", "future_profile": 1,
      "parameters": {"future_parameter": 2},
      "complex_modifications": {"future_cm": 3, "rules": [{"description": "r", "future_rule": 4,
        "manipulators": [{"type": "basic", "from": {"key_code": "a"}, "to": [{"key_code": "b"}]}]}]},
      "virtual_hid_keyboard": {"future_keyboard": 5},
      "devices": [{"identifiers": {"vendor_id": 1, "product_id": 2, "future_identifiers": 6}, "future_device": 7}]
    }]
  })");
  core_configuration configuration(user_file().string(), uid_);
  ASSERT_TRUE(configuration.is_loaded());
  configuration.sync_save_to_file();

  const auto saved = json::parse(read_file(user_file()));
  EXPECT_EQ(saved["future_top"], json::parse(R"({"a": [1, {"b": null}]})"));
  EXPECT_EQ(saved["global"]["future_global"], "g");
  EXPECT_EQ(saved["global"]["unsafe_ui"], true);
  const auto& p = saved["profiles"][0];
  EXPECT_EQ(p["future_profile"], 1);
  EXPECT_EQ(p["parameters"]["future_parameter"], 2);
  EXPECT_EQ(p["complex_modifications"]["future_cm"], 3);
  EXPECT_EQ(p["complex_modifications"]["rules"][0]["future_rule"], 4);
  EXPECT_EQ(p["virtual_hid_keyboard"]["future_keyboard"], 5);
  EXPECT_EQ(p["devices"][0]["identifiers"]["future_identifiers"], 6);
  EXPECT_EQ(p["devices"][0]["future_device"], 7);

  // Read again, the saved file gives the same model.
  EXPECT_EQ(core_configuration(user_file().string(), uid_).to_json(), configuration.to_json());
}

TEST_F(core_configuration_test, a_save_that_cannot_write_throws_and_keeps_sudden_termination_balanced) {
  core_configuration configuration(write_temporary_file("{}").string(), uid_);
  ASSERT_TRUE(configuration.is_loaded());
  // A regular file where the configuration folder belongs.
  fs::create_directories(hbd::constants::get_user_configuration_directory().parent_path());
  // A regular file where the configuration folder belongs makes the save throw; it still turns
  // sudden termination back on and leaves that file.
  write_file(hbd::constants::get_user_configuration_directory(), "in the way");
  const sudden_termination_counts counts;

  EXPECT_THROW(configuration.sync_save_to_file(), std::runtime_error);
  counts.expect_balanced(1);
  EXPECT_EQ(read_file(hbd::constants::get_user_configuration_directory()), "in the way");
}

TEST_F(core_configuration_test, a_save_without_the_file_writer_is_written_on_the_calling_thread) {
  // Without the dispatcher manager the save is written on the calling thread and still gets 0600.
  manager_.reset();
  core_configuration configuration(user_file().string(), uid_);
  const sudden_termination_counts counts;

  configuration.sync_save_to_file();
  counts.expect_balanced(1);
  EXPECT_EQ(read_file(user_file()), configuration.to_json().dump(4));
  EXPECT_EQ(hbd_test::mode_of(user_file()), 0600u);
}

TEST_F(core_configuration_test, profile_list_operations) {
  core_configuration configuration(
      write_temporary_file(
          R"({"profiles": [{"name": "a"}, {"name": "b", "selected": true}, {"name": "c", "selected": true}]})")
          .string(),
      uid_);
  const auto selected = [&] {
    std::vector<bool> flags;
    for (const auto& p : configuration.get_profiles()) {
      flags.push_back(p.get_selected());
    }
    return flags;
  };
  // Two profiles say selected; the first of them, b, is the selected one.
  EXPECT_EQ(configuration.get_selected_profile().get_name(), "b");

  configuration.select_profile(2);
  EXPECT_EQ(selected(), std::vector<bool>({false, false, true}));
  // Index 3 is past the end, so the selection stays.
  configuration.select_profile(3);
  EXPECT_EQ(selected(), std::vector<bool>({false, false, true}));

  // Erasing the selected profile leaves none marked, and get_selected_profile falls back to the
  // first, a.
  configuration.erase_profile(2);
  EXPECT_EQ(selected(), std::vector<bool>({false, false}));
  EXPECT_EQ(configuration.get_selected_profile().get_name(), "a");
  // Past the end again, so nothing is erased.
  configuration.erase_profile(2);
  EXPECT_EQ(configuration.get_profiles().size(), 2u);

  configuration.push_back_profile();
  ASSERT_EQ(configuration.get_profiles().size(), 3u);
  const auto& added = configuration.get_profiles()[2];
  EXPECT_EQ(added.get_name(), "New profile");
  EXPECT_FALSE(added.get_selected());
  // A new profile is not selected and comes with 12 function key pairs.
  EXPECT_EQ(added.get_fn_function_keys().get_pairs().size(), 12u);
  EXPECT_EQ(configuration.get_selected_profile().get_name(), "a");

  configuration.erase_profile(0);
  configuration.erase_profile(0);
  // Three erases at index 0 remove a and b; the third is refused, and the last profile is not
  // erased.
  configuration.erase_profile(0);
  ASSERT_EQ(configuration.get_profiles().size(), 1u);
  EXPECT_EQ(configuration.get_profiles()[0].get_name(), "New profile");
}

TEST(core_configuration_date, is_the_local_date_in_eight_digits) {
  // The expected text is the C library's local date for the moment just before the call.
  const auto before = std::time(nullptr);
  const auto text = core_configuration::make_current_local_yyyymmdd_string();
  std::tm local{};
  ::localtime_r(&before, &local);
  char expected[16];
  std::strftime(expected, sizeof(expected), "%Y%m%d", &local);
  EXPECT_EQ(text, expected); // a test run across midnight may see this fail once
}

// The user paths are computed once per process, so the unknown home is tried in a fresh child.
TEST(core_configuration_death_test, a_save_without_a_user_folder_throws_and_writes_nothing) {
  // The child exits 0 only when the save throws the unknown-directory message and each counter
  // moved by exactly one; 1 means a wrong message or unbalanced counts, and 2 that nothing was
  // thrown.
  const auto check = [] {
    setenv("XDG_CONFIG_HOME", "", 1);
    hbd::dispatcher_utility::scoped_dispatcher_manager manager;
    core_configuration configuration("", ::geteuid());
    const sudden_termination_counts counts;
    try {
      configuration.sync_save_to_file();
    } catch (const std::runtime_error& error) {
      const bool balanced = platform::process_info::sudden_termination_disable_calls() - counts.disabled == 1 &&
                            platform::process_info::sudden_termination_enable_calls() - counts.enabled == 1;
      std::exit(balanced && std::string(error.what()) ==
                                "core_configuration cannot be saved: the user configuration directory is unknown"
                    ? 0
                    : 1);
    }
    std::exit(2);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

// A save where the file cannot be reached says why it cannot. Each case needs user paths of its
// own, so it runs in a fresh child.
TEST(core_configuration_death_test, a_save_where_the_file_cannot_be_reached_says_why) {
  // Both cases live under the unreachable folder of the root HBD_TEST_ROOT names.
  const auto root = fs::path(std::getenv("HBD_TEST_ROOT")) / "unreachable";
  const struct {
    const char* name;
    fs::path configuration_home;
    std::string reason;
  } cases[] = {
      {"the configuration folder is a regular file", root / "file_folder", "Not a directory"},
      {"a folder name is too long", root / std::string(300, 'x'), "File name too long"},
  };
  // file_folder/hobbard is a regular file where the configuration folder would go, giving Not a
  // directory; a 300-byte folder name is past the 255 bytes a name may have.
  fs::create_directories(root / "file_folder");
  write_file(root / "file_folder/hobbard", "in the way");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = [&] {
      setenv("XDG_CONFIG_HOME", c.configuration_home.c_str(), 1);
      const auto path = user_file().string();
      hbd::dispatcher_utility::scoped_dispatcher_manager manager;
      core_configuration configuration(path, ::geteuid());
      const auto expected = "core_configuration cannot be saved: failed to open " + path + ": " + c.reason;
      try {
        configuration.sync_save_to_file();
      } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(error.what() == expected ? 0 : 1);
      }
      std::exit(2);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
  }
  EXPECT_EQ(read_file(root / "file_folder/hobbard"), "in the way");
}

// Where renames that swap or never replace are refused (a seccomp filter; NFS and FUSE refuse them
// alike), a save still lands, and a file changed since the read is still kept aside first.
TEST(core_configuration_death_test, a_save_where_swapping_renames_are_refused_keeps_a_changed_file_aside) {
  const auto check = [] {
    // renameat2 fails with EINVAL in this child, so the save must land without swapping renames.
    hbd_test::refuse_system_calls({SYS_renameat2}, EINVAL);
    hbd::dispatcher_utility::scoped_dispatcher_manager manager;
    std::error_code ignored;
    fs::remove_all(hbd::constants::get_user_configuration_directory(), ignored);
    fs::create_directories(user_file().parent_path());
    write_file(user_file(), R"({"profiles": [{"name": "read"}]})");
    core_configuration configuration(user_file().string(), ::geteuid());
    const std::string changed = R"({"profiles": [{"name": "changed since"}]})";
    write_file(user_file(), changed);
    try {
      configuration.sync_save_to_file();
    } catch (const std::runtime_error& error) {
      std::fprintf(stderr, "%s\n", error.what());
      std::exit(2);
    }
    bool kept = false;
    for (const auto& name : hbd_test::entry_names(backups_directory())) {
      // kept turns true once any changed copy holds the version written after the read.
      kept = kept || (name.find("_changed") != std::string::npos && read_file(backups_directory() / name) == changed);
    }
    // Exit 0 needs both the kept copy and the model's text in place; exit 2 means the save threw.
    std::exit(kept && read_file(user_file()) == configuration.to_json().dump(4) ? 0 : 1);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
  // The child used the same user paths as this process, so its files are removed here.
  std::error_code ignored;
  fs::remove_all(hbd::constants::get_user_configuration_directory(), ignored);
}
