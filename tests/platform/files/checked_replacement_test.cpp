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

// The content of the file open at `fd`, read from its start.
std::string content_of(int fd) {
  std::string content;
  char buffer[256];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) {
      EXPECT_EQ(got, 0);
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// Each case tells what lands at the target while the writer judges it, call by call. Every version
// that was in place must have been judged, through the descriptor given, before the new file took
// its place; one that lands after the new file is in place replaces it as any program's save would.
TEST(checked_replacement, no_version_in_place_is_replaced_without_being_judged) {
  const struct {
    const char* name;
    bool target_exists;
    // The content another program puts in place during the judgement of each call; "" for none.
    std::vector<std::string> meanwhile;
    bool in_place;
    std::vector<std::string> judged;
    std::string last;
  } cases[] = {
      {"no file there", false, {}, false, {}, "new"},
      {"the file judged", true, {""}, false, {"old"}, "new"},
      {"a version renamed into place after the judgement", true, {"theirs", ""}, false, {"old", "theirs"}, "new"},
      {"the file rewritten in place after the judgement",
       true,
       {"theirs, longer", ""},
       true,
       {"old", "theirs, longer"},
       "new"},
      {"a second version while the first is judged", true, {"first", "second"}, false, {"old", "first"}, "second"},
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
        platform::files::replace_checked(folder, "new.tmp", "file.json", [&](const struct stat& status, int fd) {
          EXPECT_TRUE(S_ISREG(status.st_mode));
          judged.push_back(content_of(fd));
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
    EXPECT_EQ(read_file(target), c.last);
    EXPECT_EQ(hbd_test::entry_names(directory.path()), std::set<std::string>{"file.json"});
  }
}

// A writer whose judgement fails, and one that can never tell, leave the target to the last version
// and their own file beside it, for the caller to remove; so does one whose judgement fails on a
// version its swap took out, which goes back.
TEST(checked_replacement, a_failed_judgement_or_a_target_that_never_settles_replaces_nothing) {
  const struct {
    const char* name;
    // Called with the number of the judgement, from 1; puts another version in place when it answers.
    std::function<bool(int)> judge;
    std::string last;
    platform::files::replacement outcome;
  } cases[] = {
      {"the judgement throws", [](int) -> bool { throw std::runtime_error("cannot keep it aside"); }, "old",
       platform::files::replacement::placed},
      // "" for the last version put in place.
      {"never able to tell", [](int) { return false; }, "", platform::files::replacement::changed},
      {"the judgement of the version swapped out throws",
       [](int call) {
         if (call == 2) {
           throw std::runtime_error("cannot keep it aside");
         }
         return true;
       },
       "theirs 1", platform::files::replacement::placed},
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
    bool threw = false;
    errno = 0;
    auto outcome = platform::files::replacement::placed;
    try {
      outcome = platform::files::replace_checked(folder, "new.tmp", "file.json", [&](const struct stat&, int) {
        const bool answer = c.judge(++version);
        put_version(target, "theirs " + std::to_string(version), false);
        return answer;
      });
    } catch (const std::runtime_error&) {
      threw = true;
    }
    ::close(folder);
    EXPECT_EQ(threw, c.outcome == platform::files::replacement::placed);
    if (!threw) {
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(errno, EAGAIN);
    }
    EXPECT_EQ(read_file(target), c.last.empty() ? "theirs " + std::to_string(version) : c.last);
    EXPECT_EQ(read_file(directory.path() / "new.tmp"), "new");
  }
}

} // namespace
