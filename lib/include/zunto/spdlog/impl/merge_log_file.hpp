#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zunto::spdlog::impl {

// Reads one log file for the merge: the current line is valid UTF-8 and carries a date, or the
// reader is exhausted (no date). Undated lines are passed over.
class merge_log_file final {
public:
  // A log is written by other programs and may be anything: a file is read back from its end no
  // further than this, so one without dated lines, or one endless line, costs bounded memory and
  // time. Far more than the newest lines of any real log take; a line reaching past it is left out.
  static constexpr std::size_t max_read_size = std::size_t{16} * 1024 * 1024;

  // Reads the file back from its end until it has given its newest max_line_count dated lines (all
  // of them with 0), or reached its start: older lines of a file never reach the merge's newest
  // lines. A file that cannot be opened, or is no regular file (a FIFO, a device, a folder), gives a
  // reader exhausted at once.
  merge_log_file(const std::string& path, std::size_t max_line_count);

  const std::string& get_line() const { return line_; }
  const std::optional<std::int64_t>& get_date_number() const { return date_number_; }

  void read_next_line();

private:
  // The dated lines read, newest first, so the next line is at the back.
  std::vector<std::pair<std::string, std::int64_t>> lines_;
  std::string line_;
  std::optional<std::int64_t> date_number_;
};

} // namespace zunto::spdlog::impl
