#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunto::spdlog::impl {

// What one log file gives the merge, kept between merges: a file that grew is read on from where its
// last line feed was, one whose size, modification and change times stay is not read again, and one
// that shrank or changed otherwise is read again whole.
//
// The merge picks the reader with the smallest date at hand, an undated line counting as date 0. It
// gives each line in the order of its sort key: the largest date the file showed up to that line
// (undated lines included), then the file's place among the readers, then the line's place in the
// file. Of the lines a merge can keep, each file gives a run of its newest dated lines, so a file
// keeps that many with their dates and, for the lines before them, only what their largest date is.
// The caller keeps one per file identity (device and inode).
class log_file_lines final {
public:
  // A log is written by other programs and may be anything: of a larger file only its newest bytes
  // up to this bound are read, from the first line that begins inside them, so one without line
  // feeds, or an endless one, costs bounded memory and time. Far more than any real log holds
  // before it is rotated.
  static constexpr std::size_t max_read_size = std::size_t{16} * 1024 * 1024;

  struct keyed_line {
    std::int64_t sort_key;
    // Invalid UTF-8 after the timestamp is still in it: it is replaced when the line is handed over.
    std::string_view text;
  };

  // Keeps the newest `max_line_count` dated lines; 0 keeps every line.
  explicit log_file_lines(std::size_t max_line_count);

  // Brings the lines up to the file as the descriptor and its status show it now. Bytes the file
  // gains after the status was taken are left for the next update.
  void update(int fd, const struct stat& status);

  // Appends the kept dated lines, oldest first, with their sort keys.
  void append_keyed_lines(std::vector<keyed_line>& lines) const;

private:
  struct line {
    std::int64_t date_number;
    // Where the line begins in the file.
    off_t start;
    // Where the last of the undated lines between this line and the dated line before it begins;
    // -1 when there are none.
    off_t undated_start;
    std::string text;
  };

  bool unchanged(const struct stat& status) const;
  // Grown by appending: larger, by no more than the bound since the resume offset, and the bytes
  // before that offset (and before the end of an open line read on), and the first bytes, are still
  // those read.
  bool appended(int fd, const struct stat& status) const;
  // The first bytes of the open line read on: a log cut and written again past its old size with
  // an open line that ends alike shows another time here.
  std::string open_first_bytes(int fd) const;
  void clear();
  void read(int fd, off_t offset, off_t end);
  // Takes the line read into `line_` (its raw bytes in its text); an open one has no line feed yet.
  void add_line(off_t start, bool open);
  // Takes the dated line read into `line_` among the kept ones.
  void keep();
  void note_earlier_date(off_t start, std::int64_t date_number);
  // Lets go of what begins before the offset, as a read of the newest bytes from there would.
  void drop_before(off_t offset);

  std::size_t max_line_count_;
  // -1 when the lines do not show the file whole (it was cut while it was read).
  off_t size_ = -1;
  struct timespec modification_time_ {};
  // A copy of the times (a restore, `cp -p`) cannot set it: a file of the same size and times that
  // took a freed inode number over differs here.
  struct timespec change_time_ {};
  // Where reading goes on when the file grew: just after the last line feed read.
  off_t resume_offset_ = 0;
  // The bytes from the resume offset on continue a line that is passed over.
  bool skipping_ = false;
  std::string bytes_before_resume_;
  std::string first_bytes_;

  // The newest dated lines, oldest first.
  std::deque<line> lines_;
  // Where the last of the undated lines after the newest dated line begins; -1 when there are none.
  off_t undated_start_ = -1;
  // The last line when it has no line feed yet, if it is dated.
  std::optional<line> open_line_;
  // When the last line has no line feed yet and its first bytes tell its date whatever follows them
  // (they are ASCII), the end of what was read of it: what the file gains is read on from there,
  // not from the line's start, so a long line still being written costs no more each time than
  // its new bytes. -1 otherwise.
  off_t open_end_ = -1;
  // The bytes of such an open line that open_line_ does not hold: an undated one too short for a
  // date yet. Empty for one long enough to stay undated, whose bytes are not needed.
  std::string open_head_;
  std::string bytes_before_open_end_;
  std::string open_first_bytes_;
  // The lines let go of by the ring that are still inside the bound, as (start, date): each later
  // than the one before and with a smaller date, so that the first holds the largest date of them.
  std::deque<std::pair<off_t, std::int64_t>> earlier_dates_;
  // The line being read; its buffer is traded with the line whose place it takes.
  line line_{};
};

} // namespace zunto::spdlog::impl
