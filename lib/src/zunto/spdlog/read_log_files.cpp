/*
 * Turns the timestamp at a line's head into a sortable number, names a log's first rotated file as
 * spdlog's rotating sink does, and merges log files in one call that keeps nothing for the next.
 */
#include "zunto/spdlog/read_log_files.hpp"

#include "zunto/spdlog/log_files.hpp"

#include <spdlog/sinks/rotating_file_sink.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

namespace zunto::spdlog {

std::optional<std::int64_t> find_date_number(std::string_view line) {
  // [2024-01-02 03:04:05.678]
  static constexpr std::size_t length = 25;
  // The 17 digit places, joined in order: "[2024-01-02 03:04:05.678]" gives 20240102030405678.
  static constexpr std::array<std::size_t, 17> digits = {1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 23};

  if (line.size() < length || line[0] != '[' || line[5] != '-' || line[8] != '-' || line[11] != ' ' ||
      line[14] != ':' || line[17] != ':' || line[20] != '.' || line[24] != ']') {
    return std::nullopt;
  }
  // The usual line, without the general conversion's cost; 17 digits always fit.
  std::int64_t number = 0;
  bool only_digits = true;
  for (const auto position : digits) {
    // Characters below '0' wrap to large unsigned values, so one test refuses both sides.
    const unsigned digit = static_cast<unsigned char>(line[position]) - unsigned{'0'};
    if (digit > 9) {
      only_digits = false;
      break;
    }
    number = (number * 10) + digit;
  }
  if (only_digits) {
    return number;
  }
  // What std::stoll takes: white space, a sign, and digits up to the first other character.
  std::array<char, digits.size() + 1> joined{};
  std::transform(digits.begin(), digits.end(), joined.begin(), [&](std::size_t position) { return line[position]; });
  char* end = nullptr;
  errno = 0;
  const long long converted = std::strtoll(joined.data(), &end, 10);
  // No digits at the start, or a value out of range, gives no date.
  if (end == joined.data() || errno == ERANGE) {
    return std::nullopt;
  }
  return converted;
}

std::string rotated_log_file_path(const std::string& path) {
  // Index 1: "app.log" becomes "app.1.log".
  return ::spdlog::sinks::rotating_file_sink_mt::calc_filename(path, 1);
}

std::shared_ptr<std::deque<std::string>> read_log_files(const std::vector<std::string>& paths,
                                                        std::size_t max_line_count) {
  return log_files(max_line_count).merge(paths);
}

} // namespace zunto::spdlog
