/*
 * Tests read_log_files, which reads logs and their rotated files whole and merges their dated
 * lines by time, and log_files, which keeps what it read and merges again after the files change;
 * after every change the incremental result is held against a fresh whole read. find_date_number
 * and rotated_log_file_path are checked on their own first. log_folder makes the changes that
 * writers and rotation make: appends, in-place rewrites, renames over a file, rotations by rename
 * or by copy and truncation, and rewrites that keep size and times. The last two tests drive
 * impl::log_file_lines directly, with a stat taken before the file was cut or with reads that fail
 * part way.
 */
#include "zunto/spdlog/read_log_files.hpp"

#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/spdlog/impl/log_file_lines.hpp"
#include "zunto/spdlog/log_files.hpp"

#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using zunto::spdlog::find_date_number;
using zunto::spdlog::read_log_files;

// A date needs the full 25-byte bracketed shape with its separators; its 17 digits are then
// converted as a string, so "[2024-0x-02 ..." yields the digits before the letter, "20240", and "
// +24" reads as a signed 24.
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

// Only the last extension moves: "session_monitor.501.log" keeps ".501" and gets ".1" before
// ".log".
TEST(zunto_spdlog_rotated_log_file_path, inserts_the_index_before_the_extension) {
  EXPECT_EQ(zunto::spdlog::rotated_log_file_path("/var/log/hobbard/grabber.log"), "/var/log/hobbard/grabber.1.log");
  EXPECT_EQ(zunto::spdlog::rotated_log_file_path("/var/log/hobbard/session_monitor.501.log"),
            "/var/log/hobbard/session_monitor.501.1.log");
}

class zunto_spdlog_read_log_files : public testing::Test {
protected:
  std::string write(const std::string& name, const std::string& text) {
    auto path = (directory_.path() / name).string();
    // Binary mode keeps the bytes as written, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is read.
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

  // The missing path contributes nothing, and the rotated file a.1.log is found from a.log's path
  // alone.
  const auto lines = read_log_files({a, missing, b}, 0);
  // The continuation and blank lines of a.log are undated and do not appear; b's last line has no
  // line feed yet is read, its invalid byte replaced by U+FFFD.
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
    // The index is printed as the millisecond, three digits wide.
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
    // Only the first 40 bytes of each line are shown, so a mismatch of 300 KiB lines stays
    // readable.
    result.push_back(fmt::format("{0} bytes: {1}", line.size(), line.substr(0, 40)));
  }
  return result;
}

// A dated line of `length` bytes whose time is `millisecond` milliseconds into the day.
std::string dated_line(int millisecond, std::size_t length) {
  // The head "[2024-01-01 00:00:ss.mmm] " is 26 bytes; resize pads the rest with one letter chosen
  // by the millisecond.
  std::string line = fmt::format("[2024-01-01 00:00:{0:02}.{1:03}] ", millisecond / 1000, millisecond % 1000);
  line.resize(length, static_cast<char>('a' + millisecond % 26));
  return line;
}

// The texts of the lines kept of one file, oldest first.
std::vector<std::string> keyed_texts(const zunto::spdlog::impl::log_file_lines& lines) {
  std::vector<zunto::spdlog::impl::log_file_lines::keyed_line> keyed;
  // The lines come back as keyed_line records; only their text is compared.
  lines.append_keyed_lines(keyed);
  std::vector<std::string> result;
  for (const auto& line : keyed) {
    result.emplace_back(line.text);
  }
  return result;
}

TEST_F(zunto_spdlog_read_log_files, hands_over_the_newest_lines_each_whole) {
  std::string long_lines;
  std::vector<std::string> newest_long_lines;
  // 300 lines of 5000 bytes at milliseconds 100 to 399; with a cap of 250 the newest are 150 to
  // 399, all newer than the 50 short lines of the second file, which therefore drop out.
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
  // 300 KiB, far more than one read, in one line.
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
    // The summaries name the lines that differ; the full comparison then checks every byte without
    // printing them.
    EXPECT_EQ(summary(actual), summary(c.expected));
    EXPECT_TRUE(actual == c.expected);
  }
}

TEST_F(zunto_spdlog_read_log_files, reads_no_more_of_a_file_than_its_newest_bytes_up_to_the_bound) {
  using zunto::spdlog::impl::log_file_lines;
  const std::string newest = dated_line(3, 40);
  // Lines that reach past the bound are left out whole.
  const std::string too_long = dated_line(1, log_file_lines::max_read_size + 1) + "\n";
  const std::string kept = dated_line(2, 40);
  // Chosen so that kept, its line feed, the filler and newest with its line feed make exactly
  // max_read_size bytes; too_long sits wholly before them.
  const std::string filler(log_file_lines::max_read_size - kept.size() - newest.size() - 2, '\n');
  const std::string oldest = dated_line(0, 40);
  // The oldest line at the start and the newest at the end, line feeds between.
  const auto of_size = [&](std::size_t size) {
    // The empty lines between are undated and blank, so only the oldest and newest lines can
    // appear.
    return oldest + "\n" + std::string(size - oldest.size() - newest.size() - 2, '\n') + newest + "\n";
  };

  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
  } cases[] = {
      {"a file larger than the bound", too_long + kept + "\n" + filler + newest + "\n", {kept, newest}},
      {"a single line larger than the bound", too_long, {}},
      {"a file of exactly the bound, read whole", of_size(log_file_lines::max_read_size), {oldest, newest}},
      // Its first line begins one byte before the newest bytes.
      {"a file one byte larger than the bound", of_size(log_file_lines::max_read_size + 1), {newest}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = read_log_files({write("bound.log", c.content)}, 0);
    const std::vector<std::string> actual(lines->begin(), lines->end());
    EXPECT_EQ(summary(actual), summary(c.expected));
    EXPECT_TRUE(actual == c.expected);
  }
}

// Changes to the files of a folder, as the programs that write and rotate logs make them.
class log_folder final {
public:
  explicit log_folder(std::filesystem::path path) : path_(std::move(path)) {}

  std::string path(const std::string& name) const { return (path_ / name).string(); }

  void append(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::app | std::ios::binary) << text;
  }
  // In place, with a modification time of its own, so that a rewrite of the same size differs.
  void rewrite(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
    // The access time is left as it is; each rewrite gets a modification time a second later than
    // the one before, so a rewrite of the same size still looks changed.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000 + ++rewrites_, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
  }
  // By a new file renamed over it.
  void replace(const std::string& name, const std::string& text) const {
    std::ofstream(path(name + ".new"), std::ios::binary) << text;
    std::filesystem::rename(path(name + ".new"), path(name));
  }
  // Other bytes of the same size with the file's times kept, as a copy of times does: in place, or
  // by a new file renamed over it (which may take the inode number of one removed before it).
  void rewrite_keeping_times(const std::string& name, const std::string& text) const {
    // The file keeps its inode and size and its old access and modification times; only its change
    // time moves.
    keeping_times(name, [&] { std::ofstream(path(name), std::ios::binary) << text; });
  }
  void restore_keeping_times(const std::string& name, const std::string& text) const {
    // A new inode under the old name, with the old name's access and modification times.
    keeping_times(name, [&] { replace(name, text); });
  }
  // As the rotating sink does: the rotated file goes, the file becomes the rotated file.
  void rotate(const std::string& name) const {
    // Removing first lets the rename replace the rotated file, dropping the lines it held.
    std::filesystem::remove(zunto::spdlog::rotated_log_file_path(path(name)));
    std::filesystem::rename(path(name), zunto::spdlog::rotated_log_file_path(path(name)));
  }
  // As logrotate's copytruncate does: the file keeps its identity and starts again empty.
  void copy_and_truncate(const std::string& name) const {
    // Truncation in place keeps the file's inode, so only its size and content tell that it
    // started again.
    std::filesystem::copy_file(path(name), zunto::spdlog::rotated_log_file_path(path(name)),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path(name), 0);
  }
  void remove(const std::string& name) const { std::filesystem::remove(path(name)); }

private:
  void keeping_times(const std::string& name, const std::function<void()>& change) const {
    // The times are taken before the change so that they can be put back after it.
    struct stat status {};
    ASSERT_EQ(::stat(path(name).c_str(), &status), 0);
    // Past the tick of the clock that stamps files, so that the change gets a change time of its own.
    for (struct timespec now{};
         ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
         std::tie(now.tv_sec, now.tv_nsec) <= std::tie(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    change();
    // Access and modification times go back to those from before the change; the change time
    // cannot be set this way and stays the new one, past the old tick.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
  }

  std::filesystem::path path_;
  // Counts rewrites, giving each its own modification time.
  long rewrites_ = 0;
};

TEST_F(zunto_spdlog_read_log_files, a_merge_that_reads_what_files_gained_gives_what_a_whole_read_gives) {
  using step = std::function<void(log_folder&)>;
  const std::size_t bound = zunto::spdlog::impl::log_file_lines::max_read_size;
  // Each line is 41 bytes with its line feed, so lines(0, 3) is 123 bytes.
  const auto line = [](int millisecond) { return dated_line(millisecond, 40) + "\n"; };
  const auto lines = [&](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) {
      text += line(i);
    }
    return text;
  };
  // Lines of one length whose last bytes are the same.
  const auto alike = [](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) {
      text += fmt::format("[2024-01-01 00:00:00.{0:03}] [info] device connected: built-in keyboard and trackpad, "
                          "vendor 1452, product 641\n",
                          i);
    }
    return text;
  };
  // Undated lines of about `size` bytes in all.
  const auto undated = [](std::size_t size) {
    std::string text;
    // Lines of 39 spaces and a line feed while they fit, so undated(100) gives 80 bytes.
    while (text.size() + 40 <= size) {
      text += std::string(39, ' ') + "\n";
    }
    return text;
  };

  const struct {
    const char* name;
    std::vector<step> steps;
    std::size_t max_line_count = 0;
  } cases[] = {
      {"appends to files and rotated files",
       {[&](auto& f) { f.append("a.log", line(1)); },
        [&](auto& f) { f.append("b.log", line(2) + "  continuation\n\n" + line(4)); },
        [&](auto& f) { f.append("a.1.log", line(0)); }, [&](auto& f) { f.append("a.log", line(3) + "undated\n"); },
        [&](auto& f) { f.append("a.log", line(5)); }}},
      {"a last line finished by later appends",
       {[&](auto& f) { f.append("a.log", line(1) + "[2024-01-01 00:00:00.002] open"); },
        [&](auto& f) { f.append("a.log", " and finished\n  undated\n  undated, open"); },
        [&](auto& f) { f.append("a.log", " still\n[2024-01-01 00:00:00.003] caf\xc3"); },
        [&](auto& f) { f.append("a.log", "\xa9\n"); }}},
      {"open lines read on across appends: dated, undated, too short for a date, not ASCII at the head",
       {[&](auto& f) { f.append("a.log", "[2024-01-01 00:00:00.001] open"); },
        [&](auto& f) { f.append("a.log", " and more"); },
        [&](auto& f) { f.append("a.log", " and finished\n  an undated line longer than a timestamp"); },
        [&](auto& f) { f.append("a.log", ", still open"); },
        [&](auto& f) { f.append("a.log", " and finished\n[2024-01-0"); },
        [&](auto& f) { f.append("a.log", "1 00:00:00.002] dated at last"); },
        [&](auto& f) { f.append("a.log", "\n[2024\xc3"); }, [&](auto& f) { f.append("a.log", "\xa9"); },
        [&](auto& f) { f.append("a.log", "-01-01 00:00:00.003] no date\n" + line(4)); }}},
      {"an open line too short for a date after an undated one, then finished",
       {[&](auto& f) {
          f.append("a.1.log", "[-001-01-01 00:00:00.000] rotated file\n");
          // a.log ends in a one-byte open line, "[". After the next step the whole read gives the
          // rotated file's line (date -10101000000000, smaller than the undated line's 0), reads
          // past "undated", then the finished "-002" line, then b.log's line.
          f.append("a.log", "undated\n[");
        },
        [&](auto& f) { f.append("a.log", "-002-01-01 00:00:00.000] file\n"); }}},
      {"undated lines in a row across appends, before dates below 0",
       {[&](auto& f) { f.append("a.log", "undated\n"); }, [&](auto& f) { f.append("a.log", "undated\n"); },
        [&](auto& f) {
          f.append("a.log", "[-002-01-01 00:00:00.000] first file\n");
          f.append("b.log", "[-001-01-01 00:00:00.000] second file\n");
        }}},
      {"rotations by renaming",
       {[&](auto& f) { f.append("a.log", lines(0, 3)); },
        [&](auto& f) {
          // The three lines move to a.1.log and must still be merged from there.
          f.rotate("a.log");
          f.append("a.log", line(3));
        },
        [&](auto& f) { f.append("a.log", line(4)); },
        [&](auto& f) {
          f.rotate("a.log");
          f.append("a.log", line(5));
        }}},
      {"rotations by copying and truncating",
       {[&](auto& f) { f.append("a.log", lines(0, 3)); },
        [&](auto& f) {
          // a.log shrinks from 123 to 41 bytes but keeps its inode.
          f.copy_and_truncate("a.log");
          f.append("a.log", line(3));
        },
        // Written again past its old size before the next merge.
        [&](auto& f) {
          f.copy_and_truncate("a.log");
          // Five lines, 205 bytes, past the 41 seen at the last merge: by size alone the file
          // looks like it only grew.
          f.append("a.log", lines(4, 9));
        }}},
      {"rotations by copying and truncating, written again past the old size with lines that end alike",
       {[&](auto& f) { f.append("a.log", alike(0, 3)); },
        [&](auto& f) {
          f.copy_and_truncate("a.log");
          // Every alike line has one length and one tail, so the bytes where the last read stopped
          // read the same after the truncation.
          f.append("a.log", alike(10, 15));
        }}},
      {"rewrites and replacements",
       {[&](auto& f) { f.append("a.log", lines(0, 3)); },
        [&](auto& f) { f.rewrite("a.log", lines(10, 13)); }, // the same size
        [&](auto& f) { f.rewrite("a.log", lines(20, 25)); }, [&](auto& f) { f.rewrite("a.log", lines(30, 31)); },
        [&](auto& f) { f.replace("a.log", lines(40, 41)); }, [&](auto& f) { f.replace("a.log", lines(50, 53)); },
        [&](auto& f) { f.replace("a.log", lines(60, 63)); }}},
      // Its first and last bytes as they were: only a full read shows the line's new text.
      {"a line in the middle redacted in place",
       {[&](auto& f) { f.append("a.log", lines(0, 5)); },
        [&](auto& f) {
          // The redacted line is 26 bytes of head, 14 asterisks and a line feed, 41 bytes like
          // line(2), so the file's size is unchanged.
          f.rewrite("a.log", lines(0, 2) + "[2024-01-01 00:00:00.002] " + std::string(14, '*') + "\n" + lines(3, 5));
        }}},
      {"an open line too short for a date, then finished with a date below that of another file's line",
       {[&](auto& f) {
          // "-000" converts to -101000000000, a date below 0.
          f.append("b.1.log", "[-000-01-01 00:00:00.000] rotated file\n");
          // 17 bytes, too short to be dated until the next step finishes it; its date,
          // -10101000000000, then sorts before the rotated file's line.
          f.append("a.log", "[-001-01-01 00:00");
        },
        [&](auto& f) { f.append("a.log", ":00.000] first file\n"); }}},
      {"rewrites and replacements that keep the size and times",
       {[&](auto& f) { f.append("a.log", lines(0, 3)); },
        [&](auto& f) { f.rewrite_keeping_times("a.log", lines(10, 13)); },
        // The second copy can take the first file's inode number, freed by the first rename.
        [&](auto& f) {
          // Each replacement is three lines, 123 bytes, and keeps the old access and modification
          // times, so only the inode and change time differ.
          f.restore_keeping_times("a.log", lines(20, 23));
          f.restore_keeping_times("a.log", lines(30, 33));
        },
        [&](auto& f) {
          f.rotate("a.log");
          // The rotated file then gets a rewrite of the same size that keeps its times.
          f.append("a.log", line(40));
        },
        [&](auto& f) { f.rewrite_keeping_times("a.1.log", lines(50, 53)); }}},
      {"removals",
       {[&](auto& f) { f.append("a.log", line(1)); }, [&](auto& f) { f.remove("b.log"); },
        [&](auto& f) { f.remove("a.log"); }, [&](auto& f) { f.append("a.log", line(2)); }}},
      {"the newest lines of many",
       {[&](auto& f) { f.append("a.log", lines(0, 300)); }, [&](auto& f) { f.append("b.log", lines(100, 200)); },
        [&](auto& f) { f.append("a.log", lines(300, 310)); }},
       250},
      {"growth past the bound",
       {[&](auto& f) { f.append("a.log", line(0) + undated(bound - 100)); },
        [&](auto& f) { f.append("a.log", lines(1, 4)); }, // the first line falls out
        [&](auto& f) { f.append("a.log", lines(4, 6)); },
        [&](auto& f) { f.append("a.log", undated(bound / 2) + lines(6, 7)); },
        [&](auto& f) { f.append("a.log", undated(bound / 2) + lines(7, 8)); },
        // More than the bound at once.
        [&](auto& f) { f.append("a.log", undated(bound + 100) + lines(8, 9)); }}},
      {"an open line copied and truncated, then written again past its old size ending alike",
       {[&](auto& f) { f.append("a.log", "[2024-01-01 00:00:00.001] " + std::string(200, 'q')); },
        [&](auto& f) {
          // The open line, 226 bytes without a line feed, moves whole into a.1.log.
          f.copy_and_truncate("a.log");
          // The new open line starts with the same 26-byte head length and the same run of q's and
          // ends 9 bytes longer, past the old size.
          f.append("a.log", "[2024-01-01 00:00:00.002] " + std::string(200, 'q') + " and more");
        }}},
      {"UTF-8 split across appends inside an open dated line, and invalid bytes",
       {[&](auto& f) { f.append("a.log", "[2024-01-01 00:00:00.001] euro \xe2"); },
        [&](auto& f) { f.append("a.log", "\x82"); }, [&](auto& f) { f.append("a.log", "\xac and \xff\xc3"); },
        [&](auto& f) { f.append("a.log", "\n" + line(2)); }}},
      {"an open line growing past the bound by appends, dated and undated",
       {[&](auto& f) { f.append("a.log", line(1) + dated_line(2, 1000)); },
        [&](auto& f) { f.append("a.log", std::string(bound - 2000, 'x')); },
        [&](auto& f) { f.append("a.log", std::string(3000, 'y')); },
        [&](auto& f) { f.append("a.log", "\n" + line(3) + std::string(1000, ' ')); },
        [&](auto& f) { f.append("a.log", std::string(bound, 'z')); },
        [&](auto& f) { f.append("a.log", "\n" + line(4)); }}},
      {"an open line rotated away and finished in the rotated file",
       {[&](auto& f) { f.append("a.log", line(1) + "[2024-01-01 00:00:00.002] open"); },
        [&](auto& f) {
          // The open line goes with the file into a.1.log, where the next step finishes it.
          f.rotate("a.log");
          f.append("a.log", line(3));
        },
        [&](auto& f) { f.append("a.1.log", " and finished\n"); },
        [&](auto& f) {
          // This rotation removes that a.1.log, finished line and all.
          f.rotate("a.log");
          f.append("a.log", "[2024-01-01 00:00:00.004] open again");
        }}},
      {"a line longer than the bound, then more",
       {[&](auto& f) { f.append("a.log", dated_line(1, bound + 10)); }, [&](auto& f) { f.append("a.log", "x"); },
        [&](auto& f) { f.append("a.log", "\n" + line(2)); }, [&](auto& f) { f.append("a.log", line(3)); }}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hbd_test::temporary_directory directory;
    log_folder folder(directory.path());
    // Both files exist before the first merge, b.log with one line, a.log empty.
    folder.append("a.log", "");
    folder.append("b.log", line(0));
    const std::vector<std::string> paths = {folder.path("a.log"), folder.path("b.log")};
    zunto::spdlog::log_files files(c.max_line_count);
    // A first merge, so that each step below is met by a merge of what changed.
    files.merge(paths);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(fmt::format("step {0}", i + 1));
      c.steps[i](folder);
      // The same log_files object has seen every earlier step; the whole read starts fresh.
      const auto merged = files.merge(paths);
      const auto whole = read_log_files(paths, c.max_line_count);
      const std::vector<std::string> actual(merged->begin(), merged->end());
      const std::vector<std::string> expected(whole->begin(), whole->end());
      EXPECT_EQ(summary(actual), summary(expected));
      EXPECT_TRUE(actual == expected);
    }
  }
}

TEST_F(zunto_spdlog_read_log_files, a_log_cut_while_it_is_read_ends_the_read_and_is_read_whole_next_time) {
  using zunto::spdlog::impl::log_file_lines;
  hbd_test::watchdog watchdog("reading a log cut while it is read");
  std::string content;
  std::vector<std::string> before_the_cut;
  // Far more than one read, so that the reader meets the cut after reading some of it.
  for (int i = 0; content.size() < std::size_t{1024} * 1024; ++i) {
    content += dated_line(i, 60) + "\n";
    if (i < 100) {
      before_the_cut.push_back(dated_line(i, 60));
    }
  }
  const auto path = write("cut.log", content);
  const zunto::filesystem::scoped_descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);
  struct stat status {};
  ASSERT_EQ(::fstat(fd.get(), &status), 0);
  // Cut after the status was taken.
  std::filesystem::resize_file(path, before_the_cut.size() * 61);

  log_file_lines lines(0);
  // The status still holds the size from before the cut; the read ends where the file now ends,
  // keeping the 100 lines.
  lines.update(fd.get(), status);
  EXPECT_EQ(keyed_texts(lines), before_the_cut);

  std::ofstream(path, std::ios::app | std::ios::binary) << "[2024-01-01 00:00:59.999] after the cut\n";
  ASSERT_EQ(::fstat(fd.get(), &status), 0);
  // After the stale read, the next update must match a fresh reader of the same file.
  lines.update(fd.get(), status);
  log_file_lines whole(0);
  whole.update(fd.get(), status);
  EXPECT_EQ(keyed_texts(lines), keyed_texts(whole));
}

// A read that fails part way (a disk's read error) leaves the lines short of the file: the next
// update reads the file whole, though its size and times are those of the failed read.
TEST(zunto_spdlog_log_file_lines_death_test, a_log_whose_read_failed_part_way_is_read_whole_next_time) {
  using zunto::spdlog::impl::log_file_lines;
  // EXPECT_EXIT runs this in a child process; its exit code tells the result: 2 when the setup
  // fails, 4 when the first read did not stop part way, 1 on a mismatch, 0 on success.
  const auto check = [] {
    hbd_test::temporary_directory directory;
    const auto path = directory.path() / "failing.log";
    std::string content;
    // Several reads long, so that the first succeeds and a later one fails.
    for (int i = 0; content.size() < std::size_t{256} * 1024; ++i) {
      content += dated_line(i, 60) + "\n";
    }
    std::ofstream(path, std::ios::binary) << content;
    // Two descriptors to one file: reads through `failing` are refused, reads through `reading`
    // are not.
    const zunto::filesystem::scoped_descriptor failing(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const zunto::filesystem::scoped_descriptor reading(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // The status comes from `reading`, so both updates below see the same size and times.
    if (!failing || !reading || ::fstat(reading.get(), &status) != 0) {
      std::exit(2);
    }
    // refuse_reads_from gets `failing`, 64 KiB and EIO; the exit-4 check below confirms that the
    // first update kept some lines but fewer than the file holds.
    hbd_test::refuse_reads_from(failing.get(), 64 * 1024, EIO);

    log_file_lines lines(0);
    lines.update(failing.get(), status);
    const auto after_the_failure = keyed_texts(lines).size();
    // Same status as the failed read, so only a full read gives the lines a fresh reader gives.
    lines.update(reading.get(), status);
    log_file_lines whole(0);
    whole.update(reading.get(), status);
    if (after_the_failure == 0 || after_the_failure >= keyed_texts(whole).size()) {
      std::exit(4);
    }
    std::exit(keyed_texts(lines) == keyed_texts(whole) ? 0 : 1);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "1: read short of the file, 4: the read did not fail";
}

} // namespace
