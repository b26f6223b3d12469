#include "zunto/spdlog/read_log_files.hpp"

#include "zunto/spdlog/log_files.hpp"

#include <spdlog/sinks/rotating_file_sink.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace zunto::spdlog {

std::optional<std::int64_t> find_date_number(std::string_view line) {
  // [2024-01-02 03:04:05.678]
  constexpr std::size_t length = 25;
  constexpr std::array<std::pair<std::size_t, char>, 8> separators = {{
      {0, '['},
      {5, '-'},
      {8, '-'},
      {11, ' '},
      {14, ':'},
      {17, ':'},
      {20, '.'},
      {24, ']'},
  }};
  constexpr std::array<std::pair<std::size_t, std::size_t>, 7> digits = {{
      {1, 4},
      {6, 2},
      {9, 2},
      {12, 2},
      {15, 2},
      {18, 2},
      {21, 3},
  }};

  if (line.size() < length) {
    return std::nullopt;
  }
  for (const auto& [position, character] : separators) {
    if (line[position] != character) {
      return std::nullopt;
    }
  }
  // 17 characters and a terminating null.
  std::array<char, 18> joined{};
  std::size_t size = 0;
  bool only_digits = true;
  std::int64_t number = 0;
  for (const auto& [position, count] : digits) {
    for (const char character : line.substr(position, count)) {
      joined.at(size++) = character;
      if (character >= '0' && character <= '9') {
        number = (number * 10) + (character - '0');
      } else {
        only_digits = false;
      }
    }
  }
  // The usual line, without the general conversion's cost; 17 digits always fit.
  if (only_digits) {
    return number;
  }
  // What std::stoll takes: white space, a sign, and digits up to the first other character.
  char* end = nullptr;
  errno = 0;
  const long long converted = std::strtoll(joined.data(), &end, 10);
  if (end == joined.data() || errno == ERANGE) {
    return std::nullopt;
  }
  return converted;
}

std::string rotated_log_file_path(const std::string& path) {
  return ::spdlog::sinks::rotating_file_sink_mt::calc_filename(path, 1);
}

std::shared_ptr<std::deque<std::string>> read_log_files(const std::vector<std::string>& paths,
                                                        std::size_t max_line_count) {
  return log_files().merge(paths, max_line_count);
}

} // namespace zunto::spdlog
