#include "zunto/spdlog/log_files.hpp"

#include "platform/files/regular_file.hpp"
#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <limits>

namespace zunto::spdlog {
namespace {

using impl::log_file_lines;

// A date above every line's: 17 digits never reach it.
constexpr auto exhausted = std::numeric_limits<std::int64_t>::max();

// Where a reader stands in one file's lines, with the date of the line it holds beside it for the
// scan for the earliest.
struct cursor {
  std::int64_t date_number;
  const log_file_lines* file;
  const log_file_lines::line* next;
  const log_file_lines::line* end;
};

} // namespace

std::shared_ptr<std::deque<std::string>> log_files::merge(const std::vector<std::string>& paths,
                                                          std::size_t max_line_count) {
  for (auto& [identity, file] : files_) {
    file.used = false;
  }
  // Every file is brought up to date before a cursor points into its lines: a rotation between two
  // opens can lead two names to one file, whose lines a second update would move.
  std::vector<const log_file_lines*> files;
  for (const auto& path : paths) {
    for (const auto& file_path : {path, rotated_log_file_path(path)}) {
      if (const auto* file = update(file_path)) {
        files.push_back(file);
      }
    }
  }
  // Files gone since the last merge.
  std::erase_if(files_, [](const auto& entry) { return !entry.second.used; });

  std::vector<cursor> cursors;
  for (const auto* file : files) {
    cursors.push_back(
        {file->begin() == file->end() ? exhausted : file->begin()->date_number, file, file->begin(), file->end()});
  }

  // The picked lines; with a maximum, the newest that many in a ring whose oldest is at `oldest`.
  std::vector<std::pair<const log_file_lines*, const log_file_lines::line*>> picked;
  std::size_t oldest = 0;
  const auto capacity = max_line_count == 0 ? std::numeric_limits<std::size_t>::max() : max_line_count;
  while (!cursors.empty()) {
    std::size_t earliest = 0;
    for (std::size_t i = 1; i < cursors.size(); ++i) {
      if (cursors[i].date_number < cursors[earliest].date_number) {
        earliest = i;
      }
    }
    auto& c = cursors[earliest];
    if (c.date_number == exhausted) {
      break;
    }
    const auto* line = c.next++;
    c.date_number = c.next == c.end ? exhausted : c.next->date_number;
    if (line->text_size == 0) {
      continue;
    }
    if (picked.size() < capacity) {
      picked.emplace_back(c.file, line);
    } else {
      picked[oldest] = {c.file, line};
      oldest = oldest + 1 == picked.size() ? 0 : oldest + 1;
    }
  }

  auto result = std::make_shared<std::deque<std::string>>();
  for (std::size_t i = 0; i < picked.size(); ++i) {
    const auto& [file, line] = picked[(oldest + i) % picked.size()];
    result->emplace_back(file->text(*line));
  }
  return result;
}

const log_file_lines* log_files::update(const std::string& path) {
  const filesystem::scoped_descriptor fd(platform::files::open_regular_file(path));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    return nullptr;
  }
  auto& file = files_[{status.st_dev, status.st_ino}];
  // A file reached by two names is read once a merge; each name gives its lines, as two reads would.
  if (!file.used) {
    file.used = true;
    file.lines.update(fd.get(), status);
  }
  return &file.lines;
}

} // namespace zunto::spdlog
