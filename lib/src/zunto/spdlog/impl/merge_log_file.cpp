#include "zunto/spdlog/impl/merge_log_file.hpp"

#include "platform/files/regular_file.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>

namespace zunto::spdlog::impl {
namespace {

constexpr std::size_t read_size = std::size_t{64} * 1024;

} // namespace

merge_log_file::merge_log_file(const std::string& path) : fd_(platform::files::open_regular_file(path)) {
  struct stat status {};
  if (fd_ && ::fstat(fd_.get(), &status) == 0) {
    end_ = status.st_size;
    // One byte more than the bound: when it is a line feed, the first line read is whole; otherwise
    // the line that began before the bound is passed over.
    const auto bound = static_cast<off_t>(max_read_size) + 1;
    if (end_ > bound) {
      offset_ = end_ - bound;
      read_raw_line(nullptr);
    }
  }
  read_next_line();
}

void merge_log_file::read_next_line() {
  if (!read_raw_line(&raw_)) {
    line_.clear();
    date_number_ = std::nullopt;
    return;
  }
  // Most lines are ASCII, which a plain scan finds faster than the decoder.
  const bool ascii = std::all_of(raw_.begin(), raw_.end(),
                                 [](char character) { return static_cast<unsigned char>(character) < 0x80; });
  if (ascii || utf8::is_valid(raw_.begin(), raw_.end())) {
    line_.swap(raw_);
  } else {
    line_.clear();
    utf8::replace_invalid(raw_.begin(), raw_.end(), std::back_inserter(line_), 0xfffd);
  }
  date_number_ = find_date_number(line_);
  if (!date_number_) {
    line_.clear();
    date_number_ = 0;
  }
}

bool merge_log_file::read_raw_line(std::string* raw) {
  if (raw != nullptr) {
    raw->clear();
  }
  bool started = false;
  for (;;) {
    if (buffered_.empty() && !fill_buffer()) {
      // A last line without a line feed still counts.
      return started;
    }
    started = true;
    const auto line_feed = buffered_.find('\n');
    if (raw != nullptr) {
      raw->append(buffered_.substr(0, line_feed));
    }
    if (line_feed != std::string_view::npos) {
      buffered_.remove_prefix(line_feed + 1);
      return true;
    }
    buffered_ = {};
  }
}

bool merge_log_file::fill_buffer() {
  if (!fd_ || offset_ >= end_) {
    return false;
  }
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(read_size);
  }
  const auto length = static_cast<std::size_t>(std::min<off_t>(end_ - offset_, static_cast<off_t>(read_size)));
  ssize_t read = 0;
  do {
    read = ::pread(fd_.get(), buffer_.get(), length, offset_);
  } while (read < 0 && errno == EINTR);
  // Nothing where the file had bytes: it was cut meanwhile.
  if (read <= 0) {
    fd_.reset();
    return false;
  }
  buffered_ = std::string_view(buffer_.get(), static_cast<std::size_t>(read));
  offset_ += read;
  return true;
}

} // namespace zunto::spdlog::impl
