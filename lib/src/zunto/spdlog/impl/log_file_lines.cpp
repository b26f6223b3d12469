#include "zunto/spdlog/impl/log_file_lines.hpp"

#include "zunto/spdlog/impl/log_line_reader.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <unistd.h>

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace zunto::spdlog::impl {
namespace {

// Enough to tell a log that was cut and written again past its old size from one that grew.
constexpr off_t compared_size = 64;

std::string bytes_before(int fd, off_t offset) {
  const auto size = std::min(offset, compared_size);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ssize_t read = 0;
  do {
    read = ::pread(fd, bytes.data(), bytes.size(), offset - size);
  } while (read < 0 && errno == EINTR);
  bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
  return bytes;
}

} // namespace

void log_file_lines::update(int fd, const struct stat& status) {
  if (unchanged(status)) {
    return;
  }
  const off_t size = status.st_size;
  const auto bound = static_cast<off_t>(max_read_size);
  if (appended(fd, status)) {
    if (last_line_open_) {
      text_.resize(lines_.back().text_position - text_base_);
      lines_.pop_back();
      last_line_open_ = false;
    }
    size_ = size;
    read(fd, resume_offset_, size);
    if (size > bound) {
      drop_lines_before(size - bound);
    }
  } else {
    clear();
    size_ = size;
    // From one byte before the newest bytes: when it is a line feed, the first line read is whole;
    // otherwise the line that began before them is passed over.
    if (size > bound) {
      skipping_ = true;
      read(fd, size - bound - 1, size);
    } else {
      read(fd, 0, size);
    }
  }
  modification_time_ = status.st_mtim;
  change_time_ = status.st_ctim;
  bytes_before_resume_ = bytes_before(fd, resume_offset_);
}

std::string_view log_file_lines::text(const line& kept) const {
  return std::string_view(text_).substr(kept.text_position - text_base_, kept.text_size);
}

bool log_file_lines::unchanged(const struct stat& status) const {
  const auto same = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return status.st_size == size_ && same(status.st_mtim, modification_time_) && same(status.st_ctim, change_time_);
}

bool log_file_lines::appended(int fd, const struct stat& status) const {
  return size_ >= 0 && status.st_size > size_ && status.st_size - resume_offset_ <= static_cast<off_t>(max_read_size) &&
         bytes_before(fd, resume_offset_) == bytes_before_resume_;
}

void log_file_lines::clear() {
  resume_offset_ = 0;
  skipping_ = false;
  last_line_open_ = false;
  lines_.clear();
  first_ = 0;
  // The buffers stay for the lines read next.
  text_.clear();
  text_base_ = 0;
}

void log_file_lines::read(int fd, off_t offset, off_t end) {
  log_line_reader reader(fd, offset, end);
  if (skipping_ && reader.read_line(nullptr) == log_line_reader::line_end::line_feed) {
    skipping_ = false;
  }
  if (skipping_) {
    resume_offset_ = reader.position();
  } else {
    for (;;) {
      const auto start = reader.position();
      const auto text_position = text_base_ + text_.size();
      const auto line_end = reader.read_line(&text_);
      if (line_end == log_line_reader::line_end::none) {
        break;
      }
      add_line(start, text_position, line_end == log_line_reader::line_end::end);
      if (line_end == log_line_reader::line_end::line_feed) {
        resume_offset_ = reader.position();
      } else {
        last_line_open_ = true;
      }
    }
  }
  if (reader.cut()) {
    size_ = -1;
  }
}

void log_file_lines::add_line(off_t start, std::size_t text_position, bool open) {
  const auto offset = text_position - text_base_;
  const auto raw = text_.begin() + static_cast<std::ptrdiff_t>(offset);
  // Most lines are ASCII, which a plain scan finds faster than the decoder.
  const bool ascii =
      std::all_of(raw, text_.end(), [](char character) { return static_cast<unsigned char>(character) < 0x80; });
  if (!ascii && !utf8::is_valid(raw, text_.end())) {
    const std::string invalid(raw, text_.end());
    text_.resize(offset);
    utf8::replace_invalid(invalid.begin(), invalid.end(), std::back_inserter(text_), 0xfffd);
  }
  if (const auto date_number = find_date_number(std::string_view(text_).substr(offset))) {
    lines_.push_back({*date_number, start, text_position, text_.size() - offset});
    return;
  }
  text_.resize(offset);
  // Undated lines in a row are picked one after another, so one stands for them all; an open line
  // stays apart, since it is taken back when it is read again.
  if (!open && first_ < lines_.size() && lines_.back().text_size == 0) {
    lines_.back().start = start;
    return;
  }
  lines_.push_back({0, start, text_position, 0});
}

void log_file_lines::drop_lines_before(off_t offset) {
  while (first_ < lines_.size() && lines_[first_].start < offset) {
    ++first_;
  }
  if (first_ == lines_.size()) {
    lines_.clear();
    first_ = 0;
    text_base_ += text_.size();
    text_.clear();
    last_line_open_ = false;
    return;
  }
  if (first_ > lines_.size() / 2) {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }
  if (const auto dropped = begin()->text_position - text_base_; dropped > text_.size() / 2) {
    text_.erase(0, dropped);
    text_base_ += dropped;
  }
}

} // namespace zunto::spdlog::impl
