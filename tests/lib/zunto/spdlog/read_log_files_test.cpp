#include "zunto/spdlog/read_log_files.hpp"

#include "zunto/spdlog/impl/merge_log_file.hpp"

#include "support/temporary_directory.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zunto::spdlog::find_date_number;
using zunto::spdlog::read_log_files;

TEST(zunto_spdlog_find_date_number, reads_the_seventeen_digits_of_a_bracketed_timestamp) {
  struct date_case {
    std::string line;
    std::optional<std::int64_t> expected;
  };
  const std::vector<date_case> cases = {
      {"[2024-01-02 03:04:05.678] [info] started", 20240102030405678},
      {"[2024-01-02 03:04:05.678]", 20240102030405678}, // exactly 25 bytes
      {"[2024/01/02 03:04:05.678] [info] slashes", std::nullopt},
      {"[2024-01-02 03:04:05.678", std::nullopt}, // 24 bytes
      {"[2024-01-02 03:04:05.678 [info] no closing bracket", std::nullopt},
      {"[2024-01-02T03:04:05.678] [info] no space", std::nullopt},
      {"[2024-01-02 03:04:05,678] [info] comma", std::nullopt},
      {"[abcd-01-02 03:04:05.678] [info] letters", std::nullopt},
      // The digits are read as a string-to-integer conversion reads them.
      {"[ +24-01-02 03:04:05.678] [info] space and sign", 240102030405678},
      {"[-024-01-02 03:04:05.678] [info] below 0", -240102030405678},
      {"[2024-0x-02 03:04:05.678] [info] up to a letter", 20240},
      {"  continuation line without a date, long enough", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_date_number(c.line), c.expected) << c.line;
  }
}

TEST(zunto_spdlog_rotated_log_file_path, inserts_the_index_before_the_extension) {
  EXPECT_EQ(zunto::spdlog::rotated_log_file_path("/var/log/hobbard/grabber.log"), "/var/log/hobbard/grabber.1.log");
  EXPECT_EQ(zunto::spdlog::rotated_log_file_path("/var/log/hobbard/session_monitor.501.log"),
            "/var/log/hobbard/session_monitor.501.1.log");
}

class zunto_spdlog_read_log_files : public testing::Test {
protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = (directory_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  hbd_test::temporary_directory directory_;
};

TEST_F(zunto_spdlog_read_log_files, merges_files_and_rotated_files_in_time_order) {
  const auto a = write("a.log", "[2024-01-01 00:00:00.003] a3\n"
                                "  continuation of a3\n"
                                "\n"
                                "[2024-01-01 00:00:00.005] a5\n");
  write("a.1.log", "[2024-01-01 00:00:00.001] a1 rotated\n"
                   "[2024-01-01 00:00:00.005] a5 rotated\n");
  const auto b = write("b.log", "[2024-01-01 00:00:00.002] b2\n"
                                "[2024-01-01 00:00:00.005] b5\n"
                                "[2024-01-01 00:00:00.006] b6 \xff tail");
  const auto missing = (directory_.path() / "missing.log").string();

  const auto lines = read_log_files({a, missing, b}, 0);
  const std::vector<std::string> expected = {
      "[2024-01-01 00:00:00.001] a1 rotated",
      "[2024-01-01 00:00:00.002] b2",
      "[2024-01-01 00:00:00.003] a3",
      // Equal times: the file before its rotated file, earlier paths before later ones.
      "[2024-01-01 00:00:00.005] a5",
      "[2024-01-01 00:00:00.005] a5 rotated",
      "[2024-01-01 00:00:00.005] b5",
      "[2024-01-01 00:00:00.006] b6 \xef\xbf\xbd tail",
  };
  EXPECT_EQ(std::vector<std::string>(lines->begin(), lines->end()), expected);
}

TEST_F(zunto_spdlog_read_log_files, keeps_the_newest_lines_up_to_the_maximum) {
  std::string first;
  std::string second;
  for (int i = 0; i < 300; ++i) {
    (i % 2 == 0 ? first : second) += fmt::format("[2024-01-01 00:00:{0:02}.{1:03}] line {2}\n", i / 100, i % 100, i);
  }
  const auto lines = read_log_files({write("first.log", first), write("second.log", second)}, 250);
  ASSERT_EQ(lines->size(), 250u);
  EXPECT_EQ(lines->front(), "[2024-01-01 00:00:00.050] line 50");
  EXPECT_EQ(lines->back(), "[2024-01-01 00:00:02.099] line 299");
}

// `count` lines at hh:mm, a millisecond apart.
std::string lines_at(const char* time, int count, const char* text) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += fmt::format("[2024-01-01 {0}:00.{1:03}] {2} {3}\n", time, i, text, i);
  }
  return lines;
}

TEST_F(zunto_spdlog_read_log_files, merges_whole_files_by_the_smallest_date_at_hand_and_then_keeps_the_last_lines) {
  const auto to_vector = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(line);
    }
    return lines;
  };
  const struct {
    const char* name;
    std::vector<std::string> contents;
    std::size_t max_line_count;
    std::vector<std::string> expected;
  } cases[] = {
      // The newest lines by date would be the observer's and the grabber's first ten; the merge
      // ends with the grabber's lines after its clock went back.
      {"a clock set back",
       {lines_at("10:50", 10, "grabber") + lines_at("10:10", 250, "grabber after the step"),
        lines_at("10:30", 10, "observer")},
       250,
       to_vector(lines_at("10:10", 250, "grabber after the step"))},
      // An undated line is held as date 0 until picked: a date that converts below 0 comes first.
      {"an undated line before a date below 0",
       {"undated\n[-002-01-01 00:00:00.000] first file", "[-001-01-01 00:00:00.000] second file"},
       0,
       {"[-001-01-01 00:00:00.000] second file", "[-002-01-01 00:00:00.000] first file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (const auto& content : c.contents) {
      paths.push_back(write(fmt::format("{0}.log", paths.size()), content));
    }
    const auto lines = read_log_files(paths, c.max_line_count);
    EXPECT_EQ(std::vector<std::string>(lines->begin(), lines->end()), c.expected);
  }
}

// Each line's length and head: a failure names the lines without printing megabytes of them.
std::vector<std::string> summary(const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  for (const auto& line : lines) {
    result.push_back(fmt::format("{0} bytes: {1}", line.size(), line.substr(0, 40)));
  }
  return result;
}

// A dated line of `length` bytes whose time is `millisecond` milliseconds into the day.
std::string dated_line(int millisecond, std::size_t length) {
  std::string line = fmt::format("[2024-01-01 00:00:{0:02}.{1:03}] ", millisecond / 1000, millisecond % 1000);
  line.resize(length, static_cast<char>('a' + millisecond % 26));
  return line;
}

TEST_F(zunto_spdlog_read_log_files, hands_over_the_newest_lines_each_whole) {
  std::string long_lines;
  std::vector<std::string> newest_long_lines;
  for (int i = 100; i < 400; ++i) {
    long_lines += dated_line(i, 5000) + "\n";
    if (i >= 150) {
      newest_long_lines.push_back(dated_line(i, 5000));
    }
  }
  std::string older_short_lines;
  for (int i = 0; i < 50; ++i) {
    older_short_lines += dated_line(i, 40) + "\n";
  }
  const std::string huge_line = dated_line(1, std::size_t{300} * 1024);

  const struct {
    const char* name;
    std::vector<std::string> contents;
    std::vector<std::string> expected;
  } cases[] = {
      {"long lines in one file, older short ones in another", {long_lines, older_short_lines}, newest_long_lines},
      {"a line far longer than a read", {huge_line + "\n" + dated_line(2, 30)}, {huge_line, dated_line(2, 30)}},
      {"a first line without a line feed", {huge_line}, {huge_line}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (const auto& content : c.contents) {
      paths.push_back(write(fmt::format("{0}.log", paths.size()), content));
    }
    const auto lines = read_log_files(paths, 250);
    const std::vector<std::string> actual(lines->begin(), lines->end());
    EXPECT_EQ(summary(actual), summary(c.expected));
    EXPECT_TRUE(actual == c.expected);
  }
}

TEST_F(zunto_spdlog_read_log_files, reads_no_more_of_a_file_than_its_newest_bytes_up_to_the_bound) {
  using zunto::spdlog::impl::merge_log_file;
  const std::string newest = dated_line(3, 40);
  // Lines that reach past the bound are left out whole.
  const std::string too_long = dated_line(1, merge_log_file::max_read_size + 1) + "\n";
  const std::string kept = dated_line(2, 40);
  const std::string filler(merge_log_file::max_read_size - kept.size() - newest.size() - 2, '\n');

  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
  } cases[] = {
      {"a file larger than the bound", too_long + kept + "\n" + filler + newest + "\n", {kept, newest}},
      {"a single line larger than the bound", too_long, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = read_log_files({write("bound.log", c.content)}, 0);
    const std::vector<std::string> actual(lines->begin(), lines->end());
    EXPECT_EQ(summary(actual), summary(c.expected));
    EXPECT_TRUE(actual == c.expected);
  }
}

} // namespace
