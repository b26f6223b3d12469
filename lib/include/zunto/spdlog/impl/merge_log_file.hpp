#pragma once

#include "zunto/filesystem/scoped_descriptor.hpp"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zunto::spdlog::impl {

// Reads one log file for the merge, a line at a time from its start. The current line is valid
// UTF-8 with its date; an undated line is held as an empty line of date 0, to be picked and passed
// over; no date at all means the reader is exhausted.
class merge_log_file final {
public:
  // A log is written by other programs and may be anything: of a larger file only its newest bytes
  // up to this bound are read, from the first line that begins inside them, so one without line
  // feeds, or an endless one, costs bounded memory and time. Far more than any real log holds
  // before it is rotated.
  static constexpr std::size_t max_read_size = std::size_t{16} * 1024 * 1024;

  // A file that cannot be opened, or is no regular file (a FIFO, a device, a folder), gives a reader
  // exhausted at once. Bytes the file gains after this are left for the next reading.
  explicit merge_log_file(const std::string& path);

  const std::string& get_line() const { return line_; }
  const std::optional<std::int64_t>& get_date_number() const { return date_number_; }

  void read_next_line();

private:
  // The next line's bytes, without its line feed, into `raw` (dropped when null); false when the
  // file has no more.
  bool read_raw_line(std::string* raw);
  // Reads the next bytes of the file into the buffer; false at the end, after which nothing more is
  // read.
  bool fill_buffer();

  filesystem::scoped_descriptor fd_;
  // Where the next bytes are read from, and how far.
  off_t offset_ = 0;
  off_t end_ = 0;
  std::unique_ptr<char[]> buffer_;
  // What the buffer holds that was not taken yet.
  std::string_view buffered_;
  std::string raw_;
  std::string line_;
  std::optional<std::int64_t> date_number_;
};

} // namespace zunto::spdlog::impl
