#pragma once

#include "hbd/core_configuration/details/complex_modifications_rule.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hbd {

// One file of ready-made rules: a title and a list of rules.
class complex_modifications_assets_file final {
public:
  // Asset files are small; anything near this is not one, and is refused before it is read.
  static constexpr std::size_t maximum_file_size = std::size_t{32} * 1024 * 1024;

  // Reads the file. Throws std::exception subclasses: a file that cannot be opened, is not a
  // regular file or is too large, does not parse, or holds a member of the wrong kind or a bad rule.
  explicit complex_modifications_assets_file(const std::string& file_path);

  const std::string& get_file_path() const { return file_path_; }
  const std::string& get_title() const { return title_; }
  const std::vector<core_configuration::details::complex_modifications_rule>& get_rules() const { return rules_; }

  // A file's modification time as stat gives it: whole seconds since the Unix epoch, rounded down
  // (half a second before 1970 is -1 s and 500000000 ns), and the nanoseconds past them. Unlike a
  // 64-bit count of nanoseconds it holds any time a file carries, before 1678 and after 2262 too.
  struct write_time final {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
  };
  // The file's modification time; empty (and logged) on error.
  std::optional<write_time> last_write_time() const;

  // Whether the file lies inside the user's assets folder, compared component by component;
  // false while that folder is unknown.
  bool user_file() const;

private:
  std::string file_path_;
  std::string title_;
  std::vector<core_configuration::details::complex_modifications_rule> rules_;
};

} // namespace hbd
