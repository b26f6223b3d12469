#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace zunto::spdlog::impl {

// Reads the lines of an open log file between two offsets, a chunk at a time.
class log_line_reader final {
public:
  enum class line_end {
    // Nothing was left: the end was reached, or the file ended before it.
    none,
    line_feed,
    // A last line without its line feed.
    end,
  };

  // The descriptor stays the caller's.
  log_line_reader(int fd, off_t offset, off_t end);

  // Appends the next line's bytes, without its line feed, to `raw` (drops them when null).
  line_end read_line(std::string* raw);

  // Where the next line begins.
  off_t position() const { return offset_ - static_cast<off_t>(buffered_.size()); }
  // The file gave fewer bytes than the end given: it was cut while it was read, or a read failed.
  bool cut() const { return cut_; }

private:
  // Reads the next bytes into the buffer; false at the end, after which nothing more is read.
  bool fill_buffer();

  int fd_;
  off_t offset_;
  off_t end_;
  bool cut_ = false;
  std::unique_ptr<char[]> buffer_;
  // What the buffer holds that was not taken yet.
  std::string_view buffered_;
};

} // namespace zunto::spdlog::impl
