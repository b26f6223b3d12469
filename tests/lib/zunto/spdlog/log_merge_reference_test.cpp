/*
 * Checks log_files' incremental merge and read_log_files against a small reference merge, for
 * thirty seeds and three line caps, each over twelve random changes to three logs.
 * reference_reader reads one file line by line with getline, and reference_merge keeps taking the
 * reader with the smallest date at hand, so the expected lines always come from whole files.
 * log_text_source draws every random choice from one seeded generator, so a failing sequence
 * number gives the same files again. One log_files object lives through all twelve steps of a run,
 * so each merge after the first must account for what changed since the one before.
 */
#include "zunto/spdlog/log_files.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include "support/temporary_directory.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A plain merge to hold the monitor against: every file read whole with getline, each reader holding
// its current line, the reader with the smallest date at hand picked (the first on equal dates), an
// undated line held as date 0 and read past.
std::optional<std::int64_t> reference_date(const std::string& line) {
  // The bracketed timestamp has a fixed 25-byte shape: '[' first, dashes at 5 and 8, a space at
  // 11, colons at 14 and 17, a dot at 20 and ']' at 24; a line of any other shape is undated.
  if (line.size() < 25 || line[0] != '[' || line[5] != '-' || line[8] != '-' || line[11] != ' ' || line[14] != ':' ||
      line[17] != ':' || line[20] != '.' || line[24] != ']') {
    return std::nullopt;
  }
  // The 17 positions are the digits of year, month, day, hour, minute, second and millisecond in
  // order, so "[2024-01-02 03:04:05.678]" joins to "20240102030405678".
  std::string joined;
  for (const std::size_t position :
       std::array<std::size_t, 17>{1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 23}) {
    joined += line[position];
  }
  try {
    // stoll skips leading whitespace, takes a sign and stops at the first non-digit: "[2024-01-01
    // 00:00:00.0x0]" joins to "202401010000000x0" and gives 202401010000000, and a year written
    // "-002" gives a date below 0.
    return std::stoll(joined);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// A date of nullopt means the reader is spent; a date of 0 with an empty line means an undated
// line waiting to be read past.
class reference_reader final {
public:
  // The first line is read at once, so a reader whose file does not open is spent from the start
  // and a missing rotated file adds nothing.
  explicit reference_reader(const std::string& path) : stream_(path, std::ios::binary) { next(); }

  void next() {
    // A last line without a line feed is still returned by getline with eofbit set; the eof check
    // ends the reader on the following call.
    if (!stream_ || stream_.eof() || !std::getline(stream_, line_)) {
      line_.clear();
      date_.reset();
      return;
    }
    std::string valid;
    // Invalid UTF-8 becomes U+FFFD before the date is read; getline leaves the carriage return of
    // a CRLF line at its end.
    utf8::replace_invalid(line_.begin(), line_.end(), std::back_inserter(valid), 0xfffd);
    line_ = std::move(valid);
    date_ = reference_date(line_);
    // Blank and undated lines are emptied and held as date 0, so they never reach the output but
    // still take part in the order: 0 sorts after every date below 0 and before every positive
    // one.
    if (!date_) {
      line_.clear();
      date_ = 0;
    }
  }

  const std::string& line() const { return line_; }
  const std::optional<std::int64_t>& date() const { return date_; }

private:
  std::ifstream stream_;
  std::string line_;
  std::optional<std::int64_t> date_;
};

// Each path's reader comes before its rotated file's reader, and the pick below switches only on a
// strictly smaller date, so equal dates go to the file before its rotated file and to earlier
// paths before later ones. A path listed twice gets two readers, so its lines come out twice.
std::vector<std::string> reference_merge(const std::vector<std::string>& paths, std::size_t max_line_count) {
  std::vector<std::unique_ptr<reference_reader>> readers;
  for (const auto& path : paths) {
    readers.push_back(std::make_unique<reference_reader>(path));
    readers.push_back(std::make_unique<reference_reader>(zunto::spdlog::rotated_log_file_path(path)));
  }
  std::vector<std::string> result;
  for (;;) {
    reference_reader* picked = nullptr;
    for (auto& reader : readers) {
      if (reader->date() && (picked == nullptr || *reader->date() < *picked->date())) {
        picked = reader.get();
      }
    }
    if (picked == nullptr) {
      break;
    }
    if (!picked->line().empty()) {
      result.push_back(picked->line());
    }
    picked->next();
  }
  // A max_line_count of 0 keeps everything; otherwise only the newest lines stay, e.g. 270 lines
  // with a cap of 250 lose their first 20.
  if (max_line_count != 0 && result.size() > max_line_count) {
    result.erase(result.begin(), result.end() - static_cast<std::ptrdiff_t>(max_line_count));
  }
  return result;
}

// Log text of many kinds: dates in and out of order, equal ones, below 0, malformed or of other
// widths; undated and blank lines; CRLF; invalid UTF-8; long lines.
class log_text_source final {
public:
  // The seed is the run's sequence number, so the same run writes the same text every time.
  explicit log_text_source(std::uint32_t sequence) : random_(sequence) {}

  std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += line();
    }
    return text;
  }

  // Dated lines of one length whose last bytes are the same, as a log of one message repeated has.
  std::string lines_that_end_alike(int count) {
    // The millisecond field is always three digits, 000 to 999, so every line has one length and
    // they differ only inside the timestamp.
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += fmt::format("[2024-01-01 00:00:00.{0:03}] [info] device connected: built-in keyboard and trackpad, "
                          "vendor 1452, product 641\n",
                          pick(1000));
    }
    return text;
  }

  std::string line() {
    std::string text;
    // Picks 6 to 11, half of them, give a dated line; 0 to 5 give the undated, blank and oddly
    // dated kinds.
    switch (pick(12)) {
      case 0:
        text = "  undated continuation line of some length";
        break;
      case 1:
        text = "";
        break;
      case 2:
        text = fmt::format("[-{0:03}-01-01 00:00:00.000] below 0", pick(10));
        break;
      case 3:
        text = fmt::format("[ +{0:02}-01-01 00:00:00.000] other width", pick(10));
        break;
      case 4:
        text = fmt::format("[2024/01/01 00:00:00.{0:03}] malformed", pick(10));
        break;
      case 5:
        text = "[2024-01-01 00:00:00.0x0] up to a letter";
        break;
      default:
        // Mostly forwards, sometimes back; few distinct values, so that dates are often equal.
        clock_ += static_cast<int>(pick(5)) - 1;
        if (pick(20) == 0) {
          clock_ -= 30;
        }
        // Division and % truncate toward zero, so the +60 and +1000 keep each field non-negative
        // once clock_ falls below 0; a clock_ of 1234 prints as "00:01.234".
        text = fmt::format("[2024-01-01 00:{0:02}:{1:02}.{2:03}] line {3}", (clock_ / 60000 + 60) % 60,
                           (clock_ / 1000 + 60) % 60, (clock_ % 1000 + 1000) % 1000, serial_++);
        break;
    }
    // One line in ten gets bytes that are not valid UTF-8, one in fifty a 5000-byte tail, one in
    // eight a carriage return before its line feed.
    if (pick(10) == 0) {
      text += "\xff caf\xc3";
    }
    if (pick(50) == 0) {
      text += std::string(5000, 'x');
    }
    if (pick(8) == 0) {
      text += "\r";
    }
    return text + "\n";
  }

  // Every call advances the one generator, so the order of calls fixes the whole text of a run.
  std::uint32_t pick(std::uint32_t count) {
    return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random_);
  }

private:
  std::mt19937 random_;
  int clock_ = 1000;
  int serial_ = 0;
};

void append(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, so the bytes are in
  // the file before the next merge.
  std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

TEST(zunto_spdlog_log_merge, gives_what_a_plain_merge_of_the_whole_files_gives) {
  for (std::uint32_t sequence = 1; sequence <= 30; ++sequence) {
    for (const std::size_t max_line_count : {std::size_t{0}, std::size_t{3}, std::size_t{250}}) {
      SCOPED_TRACE(fmt::format("sequence {0}, at most {1} lines", sequence, max_line_count));
      hbd_test::temporary_directory directory;
      log_text_source source(sequence);
      const auto path = [&](const std::string& name) { return (directory.path() / name).string(); };
      std::vector<std::string> paths = {path("a.log"), path("b.log"), path("c.log")};
      // Every third seed lists a.log twice and every fourth seed adds link.log, a hard link made
      // in case 3, so two paths name one file.
      if (sequence % 3 == 0) {
        paths.push_back(path("a.log")); // the same path twice
      }
      if (sequence % 4 == 0) {
        paths.push_back(path("link.log"));
      }
      zunto::spdlog::log_files files(max_line_count);
      for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(fmt::format("step {0}", step));
        const auto name = std::string(1, static_cast<char>('a' + source.pick(3))) + ".log";
        const auto rotated = zunto::spdlog::rotated_log_file_path(path(name));
        // The first step always takes case 1, which, with no file there yet, only writes lines
        // that end alike and so creates the file.
        switch (step == 0 ? 1 : source.pick(8)) {
          case 0: // rotation by rename
            std::filesystem::remove(rotated);
            if (std::filesystem::exists(path(name))) {
              std::filesystem::rename(path(name), rotated);
            }
            append(path(name), source.lines(static_cast<int>(source.pick(5))));
            break;
          case 1: // rotation by copy and truncation, then written again
            if (std::filesystem::exists(path(name))) {
              std::filesystem::copy_file(path(name), rotated, std::filesystem::copy_options::overwrite_existing);
              std::filesystem::resize_file(path(name), 0);
            }
            // Lines that end alike leave the bytes where the last read stopped as they were.
            append(path(name), source.lines_that_end_alike(1 + static_cast<int>(source.pick(40))));
            break;
          case 2: // an open last line, finished or not later
            // The unfinished timestamp is under 25 bytes and has no line feed, so it stays an open
            // last line until a later append carries it on.
            append(path(name), source.line() + "[2024-01-01 00:00:0");
            break;
          case 3:
            // The link is made only once, and only to a file that already exists.
            if (sequence % 4 == 0 && std::filesystem::exists(path(name)) &&
                !std::filesystem::exists(path("link.log"))) {
              std::filesystem::create_hard_link(path(name), path("link.log"));
            }
            append(path(name), source.lines(static_cast<int>(source.pick(5))));
            break;
          default:
            append(path(name), source.lines(static_cast<int>(source.pick(step == 0 ? 600 : 300))));
            break;
        }
        // merge runs first, on the state log_files kept from the previous step; the whole read and
        // the reference start from nothing.
        const auto merged = files.merge(paths);
        const auto whole = zunto::spdlog::read_log_files(paths, max_line_count);
        const auto expected = reference_merge(paths, max_line_count);
        ASSERT_EQ(std::vector<std::string>(whole->begin(), whole->end()), expected);
        ASSERT_EQ(std::vector<std::string>(merged->begin(), merged->end()), expected);
      }
    }
  }
}

} // namespace
