#include "platform/files/checked_replacement.hpp"

#include "support/files.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hbd_test::read_file;
using hbd_test::write_file;

// Another program's version at the target, put there by a rename (a new inode) or written in place.
void put_version(const fs::path& target, const std::string& content, bool in_place) {
  if (in_place) {
    write_file(target, content);
    return;
  }
  write_file(target.string() + ".theirs", content);
  fs::rename(target.string() + ".theirs", target);
}

// Each case tells what lands at the target while the writer judges it, call by call. Every version
// that was in place must have been judged before the new file took its place.
TEST(checked_replacement, no_version_in_place_is_replaced_without_being_judged) {
  const struct {
    const char* name;
    bool target_exists;
    // The content another program puts in place during the judgement of each call; "" for none.
    std::vector<std::string> meanwhile;
    bool in_place;
    std::vector<std::string> judged;
  } cases[] = {
      {"no file there", false, {}, false, {}},
      {"the file judged", true, {""}, false, {"old"}},
      {"a version renamed into place after the judgement", true, {"theirs", ""}, false, {"old", "theirs"}},
      {"the file rewritten in place after the judgement",
       true,
       {"theirs, longer", ""},
       true,
       {"old", "theirs, longer"}},
      {"two versions one after the other", true, {"first", "second", ""}, false, {"old", "first", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const hbd_test::temporary_directory directory;
    const auto target = directory.path() / "file.json";
    if (c.target_exists) {
      write_file(target, "old");
    }
    write_file(directory.path() / "new.tmp", "new");
    const int folder = ::open(directory.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    std::vector<std::string> judged;
    std::size_t calls = 0;
    const auto outcome =
        platform::files::replace_checked(folder, "new.tmp", "file.json", [&](const struct stat& status) {
          EXPECT_TRUE(S_ISREG(status.st_mode));
          judged.push_back(read_file(target));
          const auto& next = calls < c.meanwhile.size() ? c.meanwhile[calls] : std::string();
          ++calls;
          if (!next.empty()) {
            put_version(target, next, c.in_place);
          }
          return true;
        });
    ::close(folder);

    EXPECT_EQ(outcome, platform::files::replacement::placed);
    EXPECT_EQ(judged, c.judged);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(hbd_test::entry_names(directory.path()), std::set<std::string>{"file.json"});
  }
}

// A writer whose judgement fails, and one whose target never settles, leave the target to the last
// version and their own file beside it, for the caller to remove.
TEST(checked_replacement, a_failed_judgement_or_a_target_that_never_settles_replaces_nothing) {
  const struct {
    const char* name;
    bool throws;
  } cases[] = {
      {"the judgement throws", true},
      {"always another version", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const hbd_test::temporary_directory directory;
    const auto target = directory.path() / "file.json";
    write_file(target, "old");
    write_file(directory.path() / "new.tmp", "new");
    const int folder = ::open(directory.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    int version = 0;
    const auto judge = [&](const struct stat&) {
      if (c.throws) {
        throw std::runtime_error("cannot keep it aside");
      }
      put_version(target, "theirs " + std::to_string(++version), false);
      return true;
    };
    if (c.throws) {
      EXPECT_THROW(platform::files::replace_checked(folder, "new.tmp", "file.json", judge), std::runtime_error);
      EXPECT_EQ(read_file(target), "old");
    } else {
      errno = 0;
      EXPECT_EQ(platform::files::replace_checked(folder, "new.tmp", "file.json", judge),
                platform::files::replacement::changed);
      EXPECT_EQ(errno, EAGAIN);
      EXPECT_EQ(read_file(target), "theirs " + std::to_string(version));
    }
    ::close(folder);
    EXPECT_EQ(read_file(directory.path() / "new.tmp"), "new");
  }
}

} // namespace
