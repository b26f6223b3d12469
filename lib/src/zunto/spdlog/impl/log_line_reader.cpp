/*
 * Reads the lines of one file between a start offset and an end offset with pread, 64 KiB at a
 * time, into a buffer made on the first fill. read_line appends a line's bytes, without its line
 * feed, to the given string, or passes over them when given null. It tells whether a line feed,
 * the range's end or nothing ended the line. A read that brings nothing marks the file cut.
 */
#include "zunto/spdlog/impl/log_line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zunto::spdlog::impl {
namespace {

constexpr std::size_t read_size = std::size_t{64} * 1024;

} // namespace

log_line_reader::log_line_reader(int fd, off_t offset, off_t end) : fd_(fd), offset_(offset), end_(end) {}

log_line_reader::line_end log_line_reader::read_line(std::string* raw) {
  bool started = false;
  for (;;) {
    if (buffered_.empty() && !fill_buffer()) {
      // A last line without a line feed still counts.
      return started ? line_end::end : line_end::none;
    }
    started = true;
    const auto line_feed = buffered_.find('\n');
    if (raw != nullptr) {
      raw->append(buffered_.substr(0, line_feed));
    }
    if (line_feed != std::string_view::npos) {
      buffered_.remove_prefix(line_feed + 1);
      return line_end::line_feed;
    }
    buffered_ = {};
  }
}

bool log_line_reader::fill_buffer() {
  if (offset_ >= end_) {
    return false;
  }
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(read_size);
  }
  const auto length = static_cast<std::size_t>(std::min<off_t>(end_ - offset_, static_cast<off_t>(read_size)));
  ssize_t read = 0;
  do {
    read = ::pread(fd_, buffer_.get(), length, offset_);
  } while (read < 0 && errno == EINTR);
  // Nothing where the file had bytes: it was cut meanwhile, and nothing more is to come.
  if (read <= 0) {
    cut_ = true;
    // Later calls then find the range done at once.
    end_ = offset_;
    return false;
  }
  buffered_ = std::string_view(buffer_.get(), static_cast<std::size_t>(read));
  offset_ += read;
  return true;
}

} // namespace zunto::spdlog::impl
