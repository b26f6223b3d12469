#include "zunto/bounded_regex.hpp"

#include "support/watchdog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <regex>
#include <string>
#include <string_view>

namespace {

using zunto::bounded_regex;

// Runs `work` on a thread of its own with a stack of `bytes`, and returns once it ran.
void run_on_stack_of(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

} // namespace

TEST(bounded_regex, searches_anywhere_with_the_ecmascript_grammar) {
  const struct {
    const char* pattern;
    const char* text;
    bool found;
  } cases[] = {
      {"example", "com.example.editor", true},
      {"^example", "com.example.editor", false},
      {"^com\\.", "com.example.editor", true},
      {"editor$", "com.example.editor", true},
      {"example$", "com.example.editor", false},
      {"x|editor$", "com.example.editor", true},
      {"^x|^c", "com.example.editor", true},
      {"", "anything", true},
      {"", "", true},
      {"a*", "", true},
      {"\\bexample", "com.example", true},
      {"\\bxample", "com.example", false},
      {"ex(?=am)", "example", true},
      {"ex(?!am)", "example", false},
      {"[^a-z]", "abc", false},
      {"\\.", "a\nb.", true},
      {"^b", "a\nb", false},
      {"b$", "a\r\nb", true},
      {"a.b", "a\nb", false},

      {"(a|b)+c", "xxababc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
    EXPECT_EQ(bounded_regex(c.pattern).search(c.text), c.found);
  }
  // Every character may come before a match, a NUL and line ends included.
  EXPECT_TRUE(bounded_regex("x$").search(std::string_view("\0\n\r\xffx", 5)));
}

TEST(bounded_regex, refuses_back_references_when_the_pattern_is_read) {
  for (const char* pattern :
       {"(a*)*\\1b", "^(a|a)*\\1$", "(a)\\1", "(a)(?:\\1)", "(x)(x)(x)(x)(x)(x)(x)(x)(x)(x)\\10"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THAT([&] { bounded_regex{pattern}; },
                testing::ThrowsMessage<bounded_regex::back_reference>(
                    testing::StrEq("The regular expression holds a back-reference, which rules do not support.")));
  }
  // However long its number, and before the fault of a group left open.
  EXPECT_THROW(bounded_regex("(a)\\18446744073709551616"), bounded_regex::back_reference);
  EXPECT_THROW(bounded_regex("(a\\18446744073709551616"), bounded_regex::back_reference);
  // Errors of the pattern itself come first, as the library reports them.
  EXPECT_THROW(bounded_regex("([a)\\1"), std::regex_error);
  // An escaped NUL is no back-reference.
  EXPECT_TRUE(bounded_regex("a\\0").search(std::string("a\0", 2)));
}

// Texts of a thousand characters, against patterns that take a backtracking matcher exponential or
// cubic time: each search ends promptly.
TEST(bounded_regex, pathological_patterns_answer_promptly) {
  const std::string as(1024, 'a');
  const std::string as_then_b = as.substr(1) + "b";
  const struct {
    std::string pattern;
    std::string text;
    bool found;
  } cases[] = {
      {"(a*)*b", as, false},
      {"(a|a)*b", as, false},
      {"^(a|aa)*$", as_then_b, false},
      {"^(a|aa)*$", as, true},
      {"(a+)+$", as_then_b, false},
      {"(.*a){20}c", as, false},
      {repeated("(a*)*", 200) + "b", as, false},
      {repeated("(a*)*", 200) + "b", as_then_b, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.substr(0, 40));
    hbd_test::watchdog watchdog(c.pattern.substr(0, 40));
    EXPECT_EQ(bounded_regex(c.pattern).search(c.text), c.found);
  }
}

// The library reads a repeat count into an int without a check: a count past its range would wrap
// round to another, so it is refused where the library reads it. Counts that are merely too large to
// build are the library's own error.
TEST(bounded_regex, refuses_repeat_counts_that_overflow) {
  for (const char* pattern : {"a{2147483648}", "a{1,18446744073709551616}", "a{0,2147483648}", "a{5}{99999999999}",
                              "a{0000000002147483648}", "(a|b){18446744073709551616,}?",
                              // "\cX" takes X as it is: here "[" opens no bracket expression.
                              "\\c[a{18446744073709551616}"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THAT([&] { bounded_regex{pattern}; }, testing::ThrowsMessage<std::regex_error>(testing::StrEq(
                                                     std::regex_error(std::regex_constants::error_badbrace).what())));
  }
  for (const char* pattern : {"a{2147483647}", "a{0,1000000000}", "a{1000000}", "(a|b){50000}"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THAT([&] { bounded_regex{pattern}; }, testing::Throws<std::regex_error>(testing::Property(
                                                     &std::regex_error::code, std::regex_constants::error_space)));
  }
  EXPECT_TRUE(bounded_regex("^a{2,3}$").search("aaa"));
  EXPECT_FALSE(bounded_regex("^a{2,3}$").search("aaaa"));
  EXPECT_TRUE(bounded_regex("^a{00000000000000000002}$").search("aa"));
}

// Digits the library never reads as a number are what it makes of them, however many: plain text,
// a member of a bracket expression, or a fault of the pattern that it reports in its own words.
TEST(bounded_regex, long_numbers_elsewhere_are_left_to_the_library) {
  const struct {
    const char* pattern;
    const char* text;
  } found[] = {
      {"[{1234567890]", "0"},
      {"[{1234567890]", "{"},
      {"[x{1,18446744073709551616]", ","},
      {"[[:digit:]{18446744073709551616]", "{"},
      {"/x,18446744073709551616\\{1\\}", "/x,18446744073709551616{1}"},
  };
  for (const auto& c : found) {
    SCOPED_TRACE(c.pattern);
    EXPECT_TRUE(bounded_regex(c.pattern).search(c.text));
  }
  EXPECT_TRUE(bounded_regex("a\\018446744073709551616")
                  .search(std::string_view("a\0"
                                           "18446744073709551616",
                                           22)));

  // Each fails as its twin with a short number fails in the library.
  const struct {
    const char* pattern;
    const char* twin;
  } refused[] = {
      {"{18446744073709551616}", "{1}"},
      {"(?x)a{18446744073709551616}", "(?x)a{1}"},
      {"a{5,6,18446744073709551616}", "a{5,6,1}"},
      {"[\\18446744073709551616]", "[\\1]"},
      {"[[:digit:]a{18446744073709551616}", "[[:digit:]a{1}"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.pattern);
    std::string expected;
    try {
      std::regex twin(c.twin, std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      expected = e.what();
    }
    ASSERT_NE(expected, "");
    EXPECT_THAT([&] { bounded_regex{c.pattern}; }, testing::ThrowsMessage<std::regex_error>(testing::StrEq(expected)));
  }
}

// The matcher recurses as deep as the pattern asks, not the text: a long text is searched whole,
// even on a thread with a small stack.
TEST(bounded_regex, searches_texts_of_any_length) {
  const std::string text = std::string(100 * 1024, 'a') + "b";
  const struct {
    const char* pattern;
    bool found;
  } cases[] = {{"b$", true}, {"^a+b$", true}, {"(a|a)*c", false}, {"^b", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const bounded_regex regex(c.pattern);
    bool found = !c.found;
    run_on_stack_of(512 * 1024, [&] { found = regex.search(text); });
    EXPECT_EQ(found, c.found);
  }
}

TEST(bounded_regex, bounds_patterns) {
  EXPECT_NO_THROW(bounded_regex(std::string(bounded_regex::max_pattern_size, 'x')));
  EXPECT_THAT([] { bounded_regex{std::string(bounded_regex::max_pattern_size + 1, 'x')}; },
              testing::ThrowsMessage<bounded_regex::pattern_too_long>(
                  testing::StrEq("The regular expression is longer than 4096 bytes.")));
}
