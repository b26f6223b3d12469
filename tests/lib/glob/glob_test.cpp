/*
 * Tests the glob library in two layers. On bare names, translate()'s ECMAScript expression and
 * name_pattern()'s own matcher must agree case by case. has_magic(), is_hidden() and
 * string_replace() are checked on strings. The glob() tests build real trees with touch() in a
 * fresh temporary directory that the glob_directory fixture gives each test. Results are compared
 * as strings, sorted where listing order is not fixed. These tests pin down which names count as
 * hidden, which filesystem errors raise and which count as absence, relative and home-relative
 * patterns, recursion with **, and calls from several threads.
 */
#include "glob/glob.hpp"

#include "support/environment_guard.hpp"
#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then a file holding one byte; an existing file is truncated
// and rewritten.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Switches the process's working directory for one scope and switches back on destruction; copying
// is deleted so the restore runs once.
class working_directory_guard final {
public:
  explicit working_directory_guard(const fs::path& path) : saved_(fs::current_path()) { fs::current_path(path); }
  ~working_directory_guard() { fs::current_path(saved_); }
  working_directory_guard(const working_directory_guard&) = delete;
  working_directory_guard& operator=(const working_directory_guard&) = delete;

private:
  fs::path saved_;
};

// Paths become strings so expectations can be written as text.
std::vector<std::string> strings(const std::vector<fs::path>& paths) {
  std::vector<std::string> result;
  for (const auto& path : paths) {
    result.push_back(path.string());
  }
  return result;
}

// Sorts a copy, for results whose order follows the directory's listing.
std::vector<std::string> sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

} // namespace

TEST(glob_translate, builds_whole_name_expressions) {
  // translate() wraps each expression in (?:...)$. A [ with no closing ] is escaped as a literal.
  // A ] right after [ or [! is a member. Only ! negates, while ^ is escaped as a member. A
  // reversed range becomes (?!), which never matches, and its negation becomes a single dot. Other
  // signs are escaped.
  const struct {
    const char* pattern;
    const char* expression;
  } cases[] = {
      {"*.sock", R"((?:.*\.sock)$)"},
      {"hobbard_????????.json", R"((?:hobbard_........\.json)$)"},
      {"**", R"((?:.*.*)$)"},
      {"[!a]bc", R"((?:[^a]bc)$)"},
      {"[ab", R"((?:\[ab)$)"},
      {"[]a]", R"((?:[\]a])$)"},
      {"[!]", R"((?:\[!\])$)"},
      {"[a-c]", R"((?:[a-c])$)"},
      {"[z-a]", R"((?:(?!))$)"},
      {"[!z-a]", R"((?:.)$)"},
      {"[^\\[-]", R"((?:[\^\\\[\-])$)"},
      {"a b(c)", R"((?:a\ b\(c\))$)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob::translate(c.pattern), c.expression) << c.pattern;
  }
}

TEST(glob_translate, matches_names) {
  // For *[!b]c* on ac, line break, c, a star never crosses the line break. So the first star takes
  // ac, [!b] takes the line break, c takes c and the last star takes nothing. As signed char,
  // \x80-\xff runs from -128 to -1 and holds \xc3 (-61). \x01-\xff runs from 1 to -1, a reversed
  // range, so it holds nothing.
  const struct {
    const char* pattern;
    std::string name;
    bool matches;
  } cases[] = {
      {"*.sock", "a.sock", true},
      {"*.sock", ".x.sock", true},
      {"*.sock", "a.sockx", false},
      {"*", "", true},
      {"*", "a\nb", false},
      {"*", "\n", false}, // a lone line break is not a match for everything
      {"x", "\r", false},
      {"?", "\xc3\xa9", false}, // one byte, not one character
      {"??", "\xc3\xa9", true},
      {"hobbard_????????.json", "hobbard_20240102.json", true},
      {"hobbard_????????.json", "hobbard_2024010.json", false},
      {"hobbard_????????.json", "hobbard_202401021.json", false},
      {"[!a]bc", "xbc", true},
      {"[!a]bc", "abc", false},
      {"[ab", "[ab", true},
      {"[ab", "a", false},
      {"[]]", "]", true},
      {"[a-c]", "b", true},
      {"[a-c]", "d", false},
      {"[a-]", "-", true},
      {"[^]", "^", true},
      {"[^]", "a", false},
      {"[\\]", "\\", true},
      {"[z-a]", "m", false},
      {"[!z-a]", "m", true},
      {"A*", "abc", false},
      {"a.b", "axb", false},
      {"a+", "aa", false},
      {"a+", "a+", true},
      {"{a,b}", "{a,b}", true},
      {"$x^|&~#", "$x^|&~#", true},
      {"tab\there", "tab\there", true},
      {"[!a]", "\n", true},
      {"[!]x", "\r", false},
      {"*[!b]c*", "ac\nc", true}, // the first star has to take more once the last cannot
      {"*a*b", "xaxbxb", true},
      {"*a*b", "xaxbx", false},
      {"a*a*a*b", "aaaa", false},
      {"[\x80-\xff]", "\xc3", true}, // bytes compare as the platform's (signed) char
      {"[\x01-\xff]", "\x41", false},
  };
  // The linear matcher and the expression agree on every name.
  for (const auto& c : cases) {
    // std::regex_match has to match the whole name, as name_pattern() does, so both answers can be
    // set against the same expectation.
    const std::regex expression(glob::translate(c.pattern), std::regex::ECMAScript);
    EXPECT_EQ(std::regex_match(c.name, expression), c.matches) << c.pattern << " vs " << c.name;
    EXPECT_EQ(glob::name_pattern(c.pattern).matches(c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(glob_name_pattern, many_stars_against_a_long_name_answer_at_once) {
  // Sixty a's give a backtracking matcher a great many ways to split the name among the stars.
  // Each pattern must still come back false without the final b and true with it.
  const std::string name(60, 'a');
  hbd_test::watchdog watchdog("matching many stars");
  for (const auto* pattern : {"*a*a*a*a*a*a*b", "*a*a*a*a*a*a*a*a*b", "*?*?*?*?*?*?*?*?*?*?*[b]"}) {
    EXPECT_FALSE(glob::name_pattern(pattern).matches(name)) << pattern;
    EXPECT_TRUE(glob::name_pattern(pattern).matches(name + "b")) << pattern;
  }
  // Listing a directory matches the same way.
  hbd_test::temporary_directory directory;
  touch(directory.path() / name);
  touch(directory.path() / (name + "b"));
  EXPECT_EQ(strings(glob::glob((directory.path() / "*a*a*a*a*a*a*a*a*b").string())),
            std::vector<std::string>{(directory.path() / (name + "b")).string()});
}

TEST(glob_helpers, has_magic_is_hidden_and_string_replace) {
  // *, ? and [ make a pattern magic, an unclosed [ included; ], { and } do not.
  EXPECT_TRUE(glob::has_magic("/d/*.sock"));
  EXPECT_TRUE(glob::has_magic("a?"));
  EXPECT_TRUE(glob::has_magic("/x[/y"));
  EXPECT_FALSE(glob::has_magic("/plain/path]{}"));

  // A path is hidden when its last non-empty part is a dot followed only by non-dot characters. So
  // .config is hidden, while .x.sock, ..x, . and .. are not. Trailing slashes are skipped, and a
  // line break counts as an ordinary character.
  const struct {
    std::string path;
    bool hidden;
  } cases[] = {
      {".config", true}, {".DS_Store", true}, {"/a/b/.x", true},  {"a/.x//", true}, {".x.sock", false},
      {".a.b", false},   {"..x", false},      {".", false},       {"..", false},    {"", false},
      {"/", false},      {"/.x/y", false},    {"/a\nb/.x", true}, {".a\nb", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob::is_hidden(c.path), c.hidden) << c.path;
  }

  // Deep paths used to take exponential time; now they are a plain scan.
  std::string deep;
  // A 64-level path, ending below in a hidden or a plain name.
  for (int i = 0; i < 64; ++i) {
    deep += "component/";
  }
  EXPECT_TRUE(glob::is_hidden(deep + ".hidden"));
  EXPECT_FALSE(glob::is_hidden(deep + "visible.x"));

  std::string text = "a-b-c";
  // Only the first match is replaced; an empty search string inserts at the front, and a missing
  // one changes nothing.
  glob::string_replace(text, "-", "--");
  EXPECT_EQ(text, "a--b-c");
  glob::string_replace(text, "", ">");
  EXPECT_EQ(text, ">a--b-c");
  glob::string_replace(text, "zz", "y");
  EXPECT_EQ(text, ">a--b-c");
}

class glob_directory : public testing::Test {
protected:
  // A fresh temporary directory for each test, which root() returns.
  hbd_test::temporary_directory temporary;
  fs::path root() const { return temporary.path(); }
  std::vector<std::string> run(const fs::path& pattern) const { return strings(glob::glob(pattern.string())); }
};

TEST_F(glob_directory, star_keeps_directory_order_and_skips_hidden_names) {
  for (const char* name : {"a.sock", "b.txt", ".x.sock", ".y", "c.sock"}) {
    touch(root() / name);
  }
  std::vector<std::string> expected;
  // The expectation follows the directory's own listing order, which glob() keeps rather than
  // sorting.
  for (const auto& entry : glob::iter_directory(root(), false)) {
    const auto name = entry.filename().string();
    if (name == "a.sock" || name == ".x.sock" || name == "c.sock") {
      expected.push_back((root() / name).string());
    }
  }
  // Of the five names, is_hidden() hides .y but not .x.sock, which has a second dot, so *.sock and
  // .* both take .x.sock.
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(run(root() / "*.sock"), expected);
  // A leading dot in the pattern does not bring hidden names back.
  EXPECT_EQ(run(root() / ".*"), std::vector<std::string>{(root() / ".x.sock").string()});
}

TEST_F(glob_directory, literal_paths) {
  touch(root() / ".hidden");
  fs::create_directory(root() / "dir");
  // A literal name is not filtered: .hidden is found although is_hidden() calls it hidden.
  EXPECT_EQ(run(root() / ".hidden"), std::vector<std::string>{(root() / ".hidden").string()});
  EXPECT_EQ(run(root() / "missing"), std::vector<std::string>{});
  // A trailing slash asks for a directory and is kept in the result; after a file it gives
  // nothing.
  EXPECT_EQ(run(root().string() + "/dir/"), std::vector<std::string>{root().string() + "/dir/"});
  EXPECT_EQ(run(root().string() + "/.hidden/"), std::vector<std::string>{}); // not a directory
}

TEST_F(glob_directory, a_status_that_fails_for_another_reason_than_absence_raises) {
  // loop is a link to itself, so resolving it fails with too many levels of links; 300 characters
  // exceed a single name's limit on common filesystems.
  fs::create_symlink("loop", root() / "loop");
  fs::create_directory(root() / "d");
  fs::create_symlink("loop", root() / "d/loop");
  touch(root() / "file");
  const std::string too_long(300, 'n');

  const struct {
    const char* name;
    fs::path pattern;
    std::optional<std::errc> raised;
  } cases[] = {
      {"a loop of links in a literal path", root() / "loop/x", std::errc::too_many_symbolic_link_levels},
      {"a literal path that is the loop", root() / "loop", std::errc::too_many_symbolic_link_levels},
      {"a loop under a wildcard directory", root() / "*/loop/x", std::errc::too_many_symbolic_link_levels},
      {"a name too long", root() / too_long, std::errc::filename_too_long},
      {"a name too long under a wildcard directory", root() / "*" / too_long, std::errc::filename_too_long},
      // Absence, and listings, raise nothing.
      {"a folder that is a file", root() / "file/x", std::nullopt},
      {"a missing folder", root() / "missing/x", std::nullopt},
      {"listing a loop", root() / "loop/*", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case passes either by returning nothing without raising, when raised is empty, or by
    // raising exactly the expected error code.
    try {
      EXPECT_EQ(run(c.pattern), std::vector<std::string>{});
      EXPECT_FALSE(c.raised) << "nothing raised";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(std::optional(error.code()), c.raised ? std::optional(std::make_error_code(*c.raised)) : std::nullopt);
    }
  }
}

// Search permission holds for the superuser only once it gives up its override, which cannot be
// undone: the check runs in the child of a death test.
TEST(glob_death_test, a_folder_that_may_not_be_searched_raises) {
  const auto check = [] {
    const hbd_test::temporary_directory directory;
    // Mode 0600 on locked keeps read and write but drops search, so nothing inside can be reached.
    touch(directory.path() / "locked/f");
    ::chmod((directory.path() / "locked").c_str(), 0600);
    // Exits 1 when file permissions cannot be made to apply, which the failure message reports.
    if (!hbd_test::obey_file_permissions()) {
      std::exit(1);
    }
    int code = 0;
    // Both a literal path and a wildcard folder must raise permission_denied. A pattern that
    // returns sets 2 and any other error sets 3; a later pattern overwrites an earlier code.
    for (const auto* pattern : {"locked/f", "*/f"}) {
      try {
        glob::glob((directory.path() / pattern).string());
        code = 2;
      } catch (const fs::filesystem_error& error) {
        if (error.code() != std::make_error_code(std::errc::permission_denied)) {
          code = 3;
        }
      }
    }
    ::chmod((directory.path() / "locked").c_str(), 0700);
    std::exit(code);
  };
  // The child's exit code is the answer; 0 means both patterns raised the expected error.
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
      << "1: capabilities unchanged, 2: nothing raised, 3: another error";
}

TEST_F(glob_directory, glob0_with_dironly_answers_whether_the_name_exists) {
  touch(root() / "file");
  fs::create_directory(root() / "dir");
  fs::create_symlink("dir", root() / "directory_link");
  fs::create_symlink("file", root() / "file_link");
  fs::create_symlink("missing", root() / "dangling");

  // dironly makes no difference to a name given without wildcards. Links are followed, so a
  // dangling one counts as missing.
  for (const bool dironly : {false, true}) {
    SCOPED_TRACE(dironly);
    for (const std::string name : {"file", "dir", "directory_link", "file_link"}) {
      EXPECT_EQ(strings(glob::glob0(root(), name, dironly)), std::vector<std::string>{name}) << name;
    }
    for (const std::string name : {"dangling", "missing"}) {
      EXPECT_EQ(strings(glob::glob0(root(), name, dironly)), std::vector<std::string>{}) << name;
    }
  }
}

TEST_F(glob_directory, question_marks_and_brackets) {
  // Three names differ only in the length of their middle part, 7, 8 and 9 characters, so eight
  // question marks take exactly one.
  for (const char* name :
       {"hobbard_20240102.json", "hobbard_2024010.json", "hobbard_202401021.json", "xbc", "abc", "[ab", "a"}) {
    touch(root() / name);
  }
  EXPECT_EQ(run(root() / "hobbard_????????.json"),
            std::vector<std::string>{(root() / "hobbard_20240102.json").string()});
  EXPECT_EQ(run(root() / "[!a]bc"), std::vector<std::string>{(root() / "xbc").string()});
  EXPECT_EQ(run(root() / "[ab"), std::vector<std::string>{(root() / "[ab").string()});
}

TEST_F(glob_directory, wildcard_directories) {
  // x and z hold f; .h is hidden and file is no folder, so neither is entered.
  touch(root() / "a/x/f");
  touch(root() / "a/y/g");
  touch(root() / "a/z/f");
  touch(root() / "a/.h/f");
  touch(root() / "a/file");
  EXPECT_EQ(sorted(run(root() / "a/*/f")),
            (std::vector<std::string>{(root() / "a/x/f").string(), (root() / "a/z/f").string()}));
  // A trailing slash after the wildcard keeps folders only, each with its slash.
  EXPECT_EQ(
      sorted(run(root().string() + "/a/*/")),
      (std::vector<std::string>{root().string() + "/a/x/", root().string() + "/a/y/", root().string() + "/a/z/"}));
  EXPECT_EQ(sorted(run(root() / "*/?/[fg]")),
            (std::vector<std::string>{(root() / "a/x/f").string(), (root() / "a/y/g").string(),
                                      (root() / "a/z/f").string()}));
  EXPECT_EQ(run(root() / "missing/*.sock"), std::vector<std::string>{});
  EXPECT_EQ(run(root() / "missing/*/f"), std::vector<std::string>{});
  // A missing folder, or a file where a folder should be, yields nothing and raises nothing.
  EXPECT_EQ(run(root() / "a/file/*"), std::vector<std::string>{});
}

TEST_F(glob_directory, relative_patterns_yield_relative_paths) {
  touch(root() / "one.sock");
  touch(root() / "sub/two.sock");
  // Relative patterns resolve against the working directory, set here for the rest of the test.
  const working_directory_guard cwd(root());
  EXPECT_EQ(run("*.sock"), std::vector<std::string>{"one.sock"});
  EXPECT_EQ(run("*/*.sock"), std::vector<std::string>{"sub/two.sock"});
  EXPECT_EQ(run("sub/*.sock"), std::vector<std::string>{"sub/two.sock"});
}

TEST_F(glob_directory, recursive_double_star) {
  touch(root() / "r/a.json");
  touch(root() / "r/d/b.json");
  touch(root() / "r/d/e/c.json");
  touch(root() / "r/.h/hidden.json");
  touch(root() / "r/d/notes.txt");
  fs::create_directory_symlink(root() / "r", root() / "r/d/cycle");
  EXPECT_EQ(sorted(strings(glob::glob((root() / "r/**/*.json").string(), true))),
            (std::vector<std::string>{(root() / "r/a.json").string(), (root() / "r/d/b.json").string(),
                                      (root() / "r/d/cycle/a.json").string(), (root() / "r/d/e/c.json").string()}));
  // Without the flag "**" is one level, like "*".
  EXPECT_EQ(sorted(run(root() / "r/**/*.json")), (std::vector<std::string>{(root() / "r/d/b.json").string()}));
}

TEST_F(glob_directory, home_expansion) {
  // Restores HOME when the test ends; setenv and unsetenv below change it for the whole process.
  const hbd_test::environment_guard home_guard("HOME");
  touch(root() / "home/s.sock");
  touch(root() / "~user/s.sock");
  setenv("HOME", (root() / "home").c_str(), 1);
  EXPECT_EQ(run("~/*.sock"), std::vector<std::string>{(root() / "home/s.sock").string()});
  EXPECT_EQ(run("~"), std::vector<std::string>{(root() / "home").string()});

  // Another user's home is not looked up; the name stays literal.
  const working_directory_guard cwd(root());
  // ~user is never looked up: the pattern finds the folder literally named ~user under the working
  // directory.
  EXPECT_EQ(run("~user/*.sock"), std::vector<std::string>{"~user/s.sock"});

  // With HOME unset, a pattern starting with ~ raises invalid_argument, while ~user still passes
  // as a plain name.
  unsetenv("HOME");
  try {
    glob::glob("~/*.sock");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "error: Unable to expand `~` - HOME environment variable not set.");
  }
  EXPECT_THROW(glob::glob("~"), std::invalid_argument);
  EXPECT_EQ(run("~user/*.sock"), std::vector<std::string>{"~user/s.sock"});
}

TEST_F(glob_directory, runs_on_several_threads_at_once) {
  for (const char* name : {"a.sock", "b.sock", "c.txt"}) {
    touch(root() / name);
  }
  // The single-thread answer is the result each thread must reproduce.
  const auto expected = sorted(run(root() / "[ab].sock"));
  ASSERT_EQ(expected.size(), 2u);
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    // Each thread writes only its own slot of results, which is sized before the threads start and
    // never resized, so the references stay valid.
    threads.emplace_back([&] { result = sorted(run(root() / "[ab].sock")); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& result : results) {
    EXPECT_EQ(result, expected);
  }
}
