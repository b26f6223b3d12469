#pragma once

#include "zunto/spdlog/impl/log_file_lines.hpp"

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zunto::spdlog {

// Merges log files as read_log_files does, keeping what each file gave between merges, so that a
// merge reads only what the files gained since the one before.
class log_files final {
public:
  // A maximum line count of 0 keeps every line.
  explicit log_files(std::size_t max_line_count);

  std::shared_ptr<std::deque<std::string>> merge(const std::vector<std::string>& paths);

private:
  struct kept_file {
    impl::log_file_lines lines;
    bool used = false;
  };

  // Null for a file that cannot be read.
  const impl::log_file_lines* update(const std::string& path);

  std::size_t max_line_count_;
  // By device and inode: a file renamed by its rotation keeps what it gave.
  std::map<std::pair<dev_t, ino_t>, kept_file> files_;
};

} // namespace zunto::spdlog
