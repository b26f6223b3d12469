#include "zunto/spdlog/impl/merge_log_file.hpp"

#include "platform/files/regular_file.hpp"
#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <string_view>

namespace zunto::spdlog::impl {
namespace {

using dated_lines = std::vector<std::pair<std::string, std::int64_t>>;

bool read_at(int fd, char* buffer, std::size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t read = ::pread(fd, buffer, length, offset);
    if (read < 0 && errno == EINTR) {
      continue;
    }
    // Nothing more where the file had bytes: it was cut meanwhile.
    if (read <= 0) {
      return false;
    }
    buffer += read;
    length -= static_cast<std::size_t>(read);
    offset += read;
  }
  return true;
}

// Gathers one line from its end to its start, a piece at a time, and keeps it when it is dated.
class line_gatherer final {
public:
  explicit line_gatherer(dated_lines& lines) : lines_(lines) {}

  void add_older_piece(std::string_view piece) {
    if (!piece.empty()) {
      pieces_.emplace_back(piece);
    }
  }

  void finish_line() {
    std::string raw;
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) {
      raw += *it;
    }
    pieces_.clear();
    std::string line;
    utf8::replace_invalid(raw.begin(), raw.end(), std::back_inserter(line), 0xfffd);
    if (const auto date = find_date_number(line)) {
      lines_.emplace_back(std::move(line), *date);
    }
  }

private:
  dated_lines& lines_;
  std::vector<std::string> pieces_;
};

dated_lines read_newest_lines(const std::string& path, std::size_t max_line_count) {
  dated_lines lines;
  const filesystem::scoped_descriptor fd(platform::files::open_regular_file(path));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    return lines;
  }
  // One byte more than the bound: when it is a line feed, the oldest line read is whole.
  const auto bound = static_cast<off_t>(merge_log_file::max_read_size) + 1;
  const off_t start = status.st_size > bound ? status.st_size - bound : 0;
  const auto enough = [&] { return max_line_count != 0 && lines.size() >= max_line_count; };

  line_gatherer gatherer(lines);
  std::array<char, std::size_t{64} * 1024> buffer;
  // Bytes the file gains while it is read are left for the next reading.
  off_t end = status.st_size;
  while (end > start && !enough()) {
    const auto length = static_cast<std::size_t>(std::min<off_t>(end - start, static_cast<off_t>(buffer.size())));
    end -= static_cast<off_t>(length);
    if (!read_at(fd.get(), buffer.data(), length, end)) {
      return lines;
    }
    std::string_view chunk(buffer.data(), length);
    for (auto line_feed = chunk.rfind('\n'); line_feed != std::string_view::npos && !enough();
         line_feed = chunk.rfind('\n')) {
      gatherer.add_older_piece(chunk.substr(line_feed + 1));
      gatherer.finish_line();
      chunk = chunk.substr(0, line_feed);
    }
    gatherer.add_older_piece(chunk);
  }
  // The file's first line; a line that began before the bound is left out.
  if (end == 0 && !enough()) {
    gatherer.finish_line();
  }
  return lines;
}

} // namespace

merge_log_file::merge_log_file(const std::string& path, std::size_t max_line_count)
    : lines_(read_newest_lines(path, max_line_count)) {
  read_next_line();
}

void merge_log_file::read_next_line() {
  if (lines_.empty()) {
    line_.clear();
    date_number_ = std::nullopt;
    return;
  }
  line_ = std::move(lines_.back().first);
  date_number_ = lines_.back().second;
  lines_.pop_back();
}

} // namespace zunto::spdlog::impl
