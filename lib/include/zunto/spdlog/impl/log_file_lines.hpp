#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zunto::spdlog::impl {

// The lines one log file gave the merge, kept between merges: a file that grew is read on from where
// its last line feed was, one whose size, modification and change times stay is not read again, and
// one that shrank or changed otherwise is read again whole. Each line is valid UTF-8 with its date;
// a run of undated lines is held as one line of date 0 without text, to be picked and passed over.
// The caller keeps one per file identity (device and inode).
class log_file_lines final {
public:
  // A log is written by other programs and may be anything: of a larger file only its newest bytes
  // up to this bound are read, from the first line that begins inside them, so one without line
  // feeds, or an endless one, costs bounded memory and time. Far more than any real log holds
  // before it is rotated.
  static constexpr std::size_t max_read_size = std::size_t{16} * 1024 * 1024;

  struct line {
    std::int64_t date_number;
    // Where the line begins in the file; for a run of undated lines, where its last line begins.
    off_t start;
    // Where the text lies in the kept text, counted from the first byte ever kept.
    std::size_t text_position;
    // 0 for an undated line.
    std::size_t text_size;
  };

  // Brings the lines up to the file as the descriptor and its status show it now. Bytes the file
  // gains after the status was taken are left for the next update.
  void update(int fd, const struct stat& status);

  const line* begin() const { return lines_.data() + first_; }
  const line* end() const { return lines_.data() + lines_.size(); }
  std::string_view text(const line& kept) const;

private:
  bool unchanged(const struct stat& status) const;
  // Grown by appending: larger, by no more than the bound since the resume offset, and the bytes
  // before that offset are still those read.
  bool appended(int fd, const struct stat& status) const;
  void clear();
  void read(int fd, off_t offset, off_t end);
  // The line whose raw bytes the kept text holds from `text_position` on; open when it has no line
  // feed yet.
  void add_line(off_t start, std::size_t text_position, bool open);
  void drop_lines_before(off_t offset);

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
  // The last line had no line feed yet: it is read again with what the file gains.
  bool last_line_open_ = false;
  std::string bytes_before_resume_;
  std::vector<line> lines_;
  // The lines before it were dropped; they are erased once they are the larger part.
  std::size_t first_ = 0;
  std::string text_;
  // The position of the kept text's first byte.
  std::size_t text_base_ = 0;
};

} // namespace zunto::spdlog::impl
