#include "zunto/spdlog/log_files.hpp"

#include "platform/files/regular_file.hpp"
#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <sys/stat.h>

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace zunto::spdlog {
namespace {

using impl::log_file_lines;

// Where a reader stands in one file's kept lines.
struct cursor {
  std::size_t next;
  std::size_t end;
};

std::string valid_utf8(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char character) { return static_cast<unsigned char>(character) < 0x80; });
  if (ascii || utf8::is_valid(text.begin(), text.end())) {
    return std::string(text);
  }
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xfffd);
  return valid;
}

} // namespace

log_files::log_files(std::size_t max_line_count) : max_line_count_(max_line_count) {}

std::shared_ptr<std::deque<std::string>> log_files::merge(const std::vector<std::string>& paths) {
  for (auto& [identity, file] : files_) {
    file.used = false;
  }
  // Every file is brought up to date before its lines are looked at: a rotation between two opens
  // can lead two names to one file.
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

  std::vector<log_file_lines::keyed_line> lines;
  std::vector<cursor> cursors;
  for (const auto* file : files) {
    const auto begin = lines.size();
    file->append_keyed_lines(lines);
    cursors.push_back({begin, lines.size()});
  }

  // Each file's lines come in the order of their sort keys; on equal keys the earlier file first.
  // With a maximum, the newest that many in a ring whose oldest is at `oldest`.
  std::vector<std::size_t> picked;
  std::size_t oldest = 0;
  const auto capacity = max_line_count_ == 0 ? std::numeric_limits<std::size_t>::max() : max_line_count_;
  for (;;) {
    cursor* earliest = nullptr;
    for (auto& c : cursors) {
      if (c.next != c.end && (earliest == nullptr || lines[c.next].sort_key < lines[earliest->next].sort_key)) {
        earliest = &c;
      }
    }
    if (earliest == nullptr) {
      break;
    }
    const auto line = earliest->next++;
    if (picked.size() < capacity) {
      picked.push_back(line);
    } else {
      picked[oldest] = line;
      oldest = oldest + 1 == picked.size() ? 0 : oldest + 1;
    }
  }

  auto result = std::make_shared<std::deque<std::string>>();
  for (std::size_t i = 0; i < picked.size(); ++i) {
    result->push_back(valid_utf8(lines[picked[(oldest + i) % picked.size()]].text));
  }
  return result;
}

const log_file_lines* log_files::update(const std::string& path) {
  const filesystem::scoped_descriptor fd(platform::files::open_regular_file(path));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    return nullptr;
  }
  auto it = files_.find({status.st_dev, status.st_ino});
  if (it == files_.end()) {
    it = files_.emplace(std::pair(status.st_dev, status.st_ino), kept_file{log_file_lines(max_line_count_)}).first;
  }
  auto& file = it->second;
  // A file reached by two names is read once a merge; each name gives its lines, as two reads would.
  if (!file.used) {
    file.used = true;
    file.lines.update(fd.get(), status);
  }
  return &file.lines;
}

} // namespace zunto::spdlog
