#include "zunto/bounded_regex.hpp"

#ifndef __GLIBCXX__
#error "bounded_regex needs the polynomial matcher of the GNU C++ library"
#endif

#include <charconv>
#include <optional>
#include <system_error>

namespace zunto {

namespace {

// The breadth-first matcher runs in polynomial time and does not recurse per character.
constexpr auto polynomial = std::regex::ECMAScript | std::regex_constants::__polynomial;

// The pattern as the matcher takes it; the matcher refuses a back-reference (and nothing else) as
// too complex.
void check(const std::string& pattern) {
  try {
    (void)std::regex(pattern, polynomial);
  } catch (const std::regex_error& e) {
    if (e.code() == std::regex_constants::error_complexity) {
      throw bounded_regex::back_reference();
    }
    throw;
  }
}

// The library reads a repeat count, and the number of a back-reference, into an int without a
// check: a larger one wraps round to another number, or overflows a long on the way. Scanning the
// pattern as the library does, this finds the first such number it would read, and returns the
// length of the pattern up to where the library starts on it: through the brace of a count, or
// through the first digit of a back-reference. Digits anywhere else (a member of a bracket
// expression, a third number in braces) are never read as a number.
std::optional<std::size_t> where_an_overflowing_number_is_read(const std::string& pattern) {
  const auto digits_end = [&](std::size_t start) {
    std::size_t end = start;
    while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9') {
      ++end;
    }
    return end;
  };
  const auto overflows = [&](std::size_t start, std::size_t end) {
    int value = 0;
    return std::from_chars(pattern.data() + start, pattern.data() + end, value).ec == std::errc::result_out_of_range;
  };

  enum class state { normal, bracket, brace };
  auto s = state::normal;
  std::size_t brace = 0;
  // Counts and commas since the brace opened: the library reads the first and the third.
  std::size_t brace_tokens = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (s == state::brace) {
      if (c == '}') {
        s = state::normal;
        ++i;
        continue;
      }
      if (c >= '0' && c <= '9') {
        const auto end = digits_end(i);
        if ((brace_tokens == 0 || brace_tokens == 2) && overflows(i, end)) {
          return brace + 1;
        }
        i = end;
      } else if (c == ',') {
        ++i;
      } else {
        // Anything else in braces stops the library.
        return std::nullopt;
      }
      ++brace_tokens;
    } else if (c == '\\') {
      if (i + 1 == pattern.size()) {
        return std::nullopt;
      }
      const char escaped = pattern[i + 1];
      if (escaped >= '1' && escaped <= '9') {
        const auto end = digits_end(i + 1);
        if (s == state::normal && overflows(i + 1, end)) {
          return i + 2;
        }
        i = end;
      } else {
        // "\cX" takes X as it is, whatever it is.
        i += escaped == 'c' ? std::size_t{3} : std::size_t{2};
      }
    } else if (s == state::bracket) {
      if (c == ']') {
        s = state::normal;
        ++i;
      } else if (c == '[' && i + 1 < pattern.size() &&
                 (pattern[i + 1] == '.' || pattern[i + 1] == ':' || pattern[i + 1] == '=')) {
        // A class name runs to its first closing mark, which "]" must follow.
        const auto mark = pattern.find(pattern[i + 1], i + 2);
        if (mark == std::string::npos || mark + 1 == pattern.size() || pattern[mark + 1] != ']') {
          return std::nullopt;
        }
        i = mark + 2;
      } else {
        ++i;
      }
    } else if (c == '[') {
      s = state::bracket;
      i += i + 1 < pattern.size() && pattern[i + 1] == '^' ? std::size_t{2} : std::size_t{1};
    } else if (c == '{') {
      s = state::brace;
      brace = i;
      brace_tokens = 0;
      ++i;
    } else {
      ++i;
    }
  }
  return std::nullopt;
}

std::regex compile(const std::string& pattern) {
  if (pattern.size() > bounded_regex::max_pattern_size) {
    throw bounded_regex::pattern_too_long();
  }
  // The pattern on its own first: its errors are the ones reported. Where the library would read
  // an overflowing number, the pattern is cut: the library then stops at the first fault, an
  // earlier one or the cut itself (a brace without a count, a back-reference), as it would in the
  // whole pattern, short of taking the number wrong.
  check(pattern.substr(0, where_an_overflowing_number_is_read(pattern).value_or(pattern.size())));
  // A search tries every start in turn, a pass over the text each; a leading run of any characters
  // lets one pass try them all. The group captures nothing, and "^" still holds only at the start.
  // (Alternatives rather than a bracket: a bracket costs twenty times as much to compile.)
  // Only whether it matches is asked: without submatches the matcher carries no copy of every
  // group's bounds along each path, which made a pattern of many groups take seconds.
  return std::regex("(?:.|\\n|\\r)*(?:" + pattern + ")", polynomial | std::regex::nosubs);
}

} // namespace

bounded_regex::pattern_too_long::pattern_too_long()
    : std::length_error("The regular expression is longer than " + std::to_string(max_pattern_size) + " bytes.") {}

bounded_regex::back_reference::back_reference()
    : std::invalid_argument("The regular expression holds a back-reference, which rules do not support.") {}

bounded_regex::bounded_regex(const std::string& pattern) : regex_(compile(pattern)) {}

bool bounded_regex::search(std::string_view text) const {
  return std::regex_search(text.begin(), text.end(), regex_, std::regex_constants::match_continuous);
}

} // namespace zunto
