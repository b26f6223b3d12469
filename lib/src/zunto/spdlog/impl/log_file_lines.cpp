#include "zunto/spdlog/impl/log_file_lines.hpp"

#include "zunto/spdlog/impl/log_line_reader.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <unistd.h>

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>

namespace zunto::spdlog::impl {
namespace {

// Enough to tell a log that was cut and written again past its old size from one that grew.
constexpr off_t compared_size = 64;

// The bytes of a timestamp at the head of a line: "[2024-01-02 03:04:05.678]".
constexpr std::size_t timestamp_size = 25;

std::string bytes_at(int fd, off_t offset, off_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ssize_t read = 0;
  do {
    read = ::pread(fd, bytes.data(), bytes.size(), offset);
  } while (read < 0 && errno == EINTR);
  bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
  return bytes;
}

std::string bytes_before(int fd, off_t offset) {
  const auto size = std::min(offset, compared_size);
  return bytes_at(fd, offset - size, size);
}

// Lines of one length that end alike leave the bytes before the resume offset as they were when the
// log was cut and written again; its first line, of another time, does not.
std::string first_bytes(int fd, off_t resume_offset) { return bytes_at(fd, 0, std::min(resume_offset, compared_size)); }

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char character) { return static_cast<unsigned char>(character) < 0x80; });
}

} // namespace

log_file_lines::log_file_lines(std::size_t max_line_count) : max_line_count_(max_line_count) {}

void log_file_lines::update(int fd, const struct stat& status) {
  if (unchanged(status)) {
    return;
  }
  const off_t size = status.st_size;
  const auto bound = static_cast<off_t>(max_read_size);
  if (appended(fd, status)) {
    size_ = size;
    read(fd, open_end_ >= 0 ? open_end_ : resume_offset_, size);
    if (size > bound) {
      drop_before(size - bound);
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
  first_bytes_ = first_bytes(fd, resume_offset_);
  bytes_before_open_end_ = open_end_ >= 0 ? bytes_before(fd, open_end_) : std::string();
  open_first_bytes_ = open_end_ >= 0 ? open_first_bytes(fd) : std::string();
}

void log_file_lines::append_keyed_lines(std::vector<keyed_line>& lines) const {
  auto largest = earlier_dates_.empty() ? std::numeric_limits<std::int64_t>::min() : earlier_dates_.front().second;
  const auto append = [&](const line& kept) {
    if (kept.undated_start >= 0) {
      largest = std::max<std::int64_t>(largest, 0);
    }
    largest = std::max(largest, kept.date_number);
    lines.push_back({largest, kept.text});
  };
  for (const auto& kept : lines_) {
    append(kept);
  }
  if (open_line_) {
    append(*open_line_);
  }
}

bool log_file_lines::unchanged(const struct stat& status) const {
  const auto same = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return status.st_size == size_ && same(status.st_mtim, modification_time_) && same(status.st_ctim, change_time_);
}

bool log_file_lines::appended(int fd, const struct stat& status) const {
  return size_ >= 0 && status.st_size > size_ && status.st_size - resume_offset_ <= static_cast<off_t>(max_read_size) &&
         bytes_before(fd, resume_offset_) == bytes_before_resume_ && first_bytes(fd, resume_offset_) == first_bytes_ &&
         (open_end_ < 0 ||
          (bytes_before(fd, open_end_) == bytes_before_open_end_ && open_first_bytes(fd) == open_first_bytes_));
}

std::string log_file_lines::open_first_bytes(int fd) const {
  return bytes_at(fd, resume_offset_, std::min(open_end_ - resume_offset_, compared_size));
}

void log_file_lines::clear() {
  resume_offset_ = 0;
  skipping_ = false;
  lines_.clear();
  undated_start_ = -1;
  open_line_.reset();
  open_end_ = -1;
  open_head_.clear();
  earlier_dates_.clear();
}

void log_file_lines::read(int fd, off_t offset, off_t end) {
  log_line_reader reader(fd, offset, end);
  if (skipping_ && reader.read_line(nullptr) == log_line_reader::line_end::line_feed) {
    skipping_ = false;
  }
  if (skipping_) {
    resume_offset_ = reader.position();
  } else {
    // The open line read before goes on where its reading ended.
    bool read_on = open_end_ >= 0 && offset == open_end_;
    if (!read_on) {
      open_line_.reset();
      open_head_.clear();
    }
    open_end_ = -1;
    for (;;) {
      const auto start = read_on ? resume_offset_ : reader.position();
      line_.text.clear();
      if (read_on) {
        line_.text = open_line_ ? std::move(open_line_->text) : std::move(open_head_);
        open_line_.reset();
        open_head_.clear();
      }
      // One long enough to stay undated has no bytes kept, and needs none.
      const bool passed_over = read_on && line_.text.empty();
      auto line_end = reader.read_line(passed_over ? nullptr : &line_.text);
      if (line_end == log_line_reader::line_end::none) {
        if (!read_on) {
          break;
        }
        line_end = log_line_reader::line_end::end;
      }
      read_on = false;
      const bool open = line_end == log_line_reader::line_end::end;
      if (open && ascii(std::string_view(line_.text).substr(0, timestamp_size))) {
        open_end_ = reader.position();
        if (!passed_over && line_.text.size() < timestamp_size) {
          open_head_ = line_.text;
        }
      }
      add_line(start, open);
      if (!open) {
        resume_offset_ = reader.position();
      }
    }
  }
  if (reader.cut()) {
    size_ = -1;
  }
}

void log_file_lines::add_line(off_t start, bool open) {
  auto& text = line_.text;
  // Replacing invalid UTF-8 leaves an ASCII timestamp where it is; the rest of a line is replaced
  // when it is handed over, which few lines are.
  if (!ascii(std::string_view(text).substr(0, timestamp_size))) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xfffd);
    text = std::move(valid);
  }
  const auto date_number = find_date_number(text);
  if (!date_number) {
    // Undated lines in a row are picked one after another: the last one's place stands for them.
    if (!open) {
      undated_start_ = start;
    }
    return;
  }
  line_.date_number = *date_number;
  line_.start = start;
  line_.undated_start = undated_start_;
  if (open) {
    open_line_ = std::move(line_);
    line_ = {};
    return;
  }
  undated_start_ = -1;
  keep();
}

void log_file_lines::keep() {
  std::string buffer;
  if (max_line_count_ != 0 && lines_.size() == max_line_count_) {
    auto& oldest = lines_.front();
    if (oldest.undated_start >= 0) {
      note_earlier_date(oldest.undated_start, 0);
    }
    note_earlier_date(oldest.start, oldest.date_number);
    buffer = std::move(oldest.text);
    lines_.pop_front();
  }
  lines_.push_back(std::move(line_));
  line_.text = std::move(buffer);
}

void log_file_lines::note_earlier_date(off_t start, std::int64_t date_number) {
  // A date no larger than a later one's is never the largest again while the later one stays.
  while (!earlier_dates_.empty() && earlier_dates_.back().second <= date_number) {
    earlier_dates_.pop_back();
  }
  earlier_dates_.emplace_back(start, date_number);
}

void log_file_lines::drop_before(off_t offset) {
  while (!earlier_dates_.empty() && earlier_dates_.front().first < offset) {
    earlier_dates_.pop_front();
  }
  while (!lines_.empty() && lines_.front().start < offset) {
    lines_.pop_front();
  }
  if (open_line_ && open_line_->start < offset) {
    open_line_.reset();
  }
  // Only the first line's undated ones can begin before it.
  for (auto* undated_start : {lines_.empty() ? nullptr : &lines_.front().undated_start,
                              open_line_ ? &open_line_->undated_start : nullptr, &undated_start_}) {
    if (undated_start != nullptr && *undated_start < offset) {
      *undated_start = -1;
    }
  }
}

} // namespace zunto::spdlog::impl
