#pragma once

#include <cstddef>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zunto {

// An ECMAScript regular expression from a rule, searched for anywhere in a text. The standard
// engine backtracks: a long text can overflow the stack and some patterns take exponential time.
// So every pattern runs on the engine's polynomial matcher, in one pass over the text, however
// long, whose recursion the pattern bounds, not the text; back-references, which that matcher cannot
// run and which alone can make a search exponential, are refused when the pattern is read.
class bounded_regex final {
public:
  static constexpr std::size_t max_pattern_size = 4096;

  // Thrown for a pattern longer than max_pattern_size.
  class pattern_too_long : public std::length_error {
  public:
    pattern_too_long();
  };

  // Thrown for a pattern that holds a back-reference.
  class back_reference : public std::invalid_argument {
  public:
    back_reference();
  };

  // Throws std::regex_error when the pattern does not compile or holds a repeat count past an
  // int's range, pattern_too_long and back_reference.
  explicit bounded_regex(const std::string& pattern);

  bool search(std::string_view text) const;

private:
  std::regex regex_;
};

} // namespace zunto
