/*
 * Checks that complex_modifications_parameters fills its five values with defaults (50, 1000, 500,
 * 500, 100) and reads numbers from a JSON object. Out-of-range numbers are clamped to each
 * parameter's bounds, with one warn-level log line per clamp, while non-number values keep the
 * default without a warning. Other tests check that unknown members survive to_json, that
 * get_value/set_value/update/make_map work by name, and what a moved-from record reads and writes.
 * Each case opens its own log_capture, so it compares only the warnings it caused.
 */
#include "hbd/core_configuration/details/complex_modifications_parameters.hpp"

#include "support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using hbd::core_configuration::details::complex_modifications_parameters;
using nlohmann::json;
using entry = hbd_test::log_capture::entry;

// The five parameter names serve both as JSON keys and as the names that get_value and set_value
// accept; values() reads them in this same order.
constexpr const char* simultaneous = "basic.simultaneous_threshold_milliseconds";
constexpr const char* alone = "basic.to_if_alone_timeout_milliseconds";
constexpr const char* held_down = "basic.to_if_held_down_threshold_milliseconds";
constexpr const char* delayed = "basic.to_delayed_action_delay_milliseconds";
constexpr const char* speed = "mouse_motion_to_scroll.speed";

// Collects all five getters in the order of the constants above, so one vector comparison checks
// every value; expected vectors are positional and must keep that order.
std::vector<std::int32_t> values(const complex_modifications_parameters& p) {
  return {p.get_basic_simultaneous_threshold_milliseconds(), p.get_basic_to_if_alone_timeout_milliseconds(),
          p.get_basic_to_if_held_down_threshold_milliseconds(), p.get_basic_to_delayed_action_delay_milliseconds(),
          p.get_mouse_motion_to_scroll_speed()};
}

} // namespace

TEST(complex_modifications_parameters, defaults_and_writing_all_five) {
  const auto expected_json = json{{simultaneous, 50}, {alone, 1000}, {held_down, 500}, {delayed, 500}, {speed, 100}};
  // A default-constructed record and one read from an empty object must agree, so a missing key
  // reads as its default, not zero, and to_json writes all five keys either way.
  for (const auto& p : {complex_modifications_parameters(), complex_modifications_parameters(json::object())}) {
    EXPECT_EQ(values(p), (std::vector<std::int32_t>{50, 1000, 500, 500, 100}));
    EXPECT_EQ(p.to_json(), expected_json);
  }
}

TEST(complex_modifications_parameters, reads_numbers_and_clamps_with_a_warning) {
  // Held as int64 so that int32_max + 1 + 50 = 2147483698 does not overflow while the case is
  // built; the record must saturate it to 2147483647.
  const std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
  // Each case gives a name, a JSON value, the stored result and the warnings. For example,
  // simultaneous 5000 becomes 1000 with the "<= 1000" warning, and 250.9 becomes 250. true reads
  // as 1, and strings, null and arrays leave 500 silently. alone 100000 stays because alone has
  // only a lower bound, which is also why the huge alone values get no warning, while -1e300 ends
  // at 0 with one.
  const struct {
    const char* name;
    json value;
    std::int32_t expected;
    std::vector<std::string> warnings;
  } cases[] = {
      {simultaneous, 5000, 1000, {"basic.simultaneous_threshold_milliseconds should be <= 1000."}},
      {speed, 0, 1, {"mouse_motion_to_scroll.speed should be >= 1."}},
      {speed, 20000, 10000, {"mouse_motion_to_scroll.speed should be <= 10000."}},
      {alone, -5, 0, {"basic.to_if_alone_timeout_milliseconds should be >= 0."}},
      {alone, 100000, 100000, {}},
      {delayed, 250.9, 250, {}},
      {delayed, true, 1, {}},
      {held_down, "300", 500, {}},
      {held_down, nullptr, 500, {}},
      {held_down, json::array(), 500, {}},
      // Out of 32-bit range: saturates instead of wrapping or undefined behaviour.
      {alone, 1e300, std::numeric_limits<std::int32_t>::max(), {}},
      {alone, int32_max + 1 + 50, std::numeric_limits<std::int32_t>::max(), {}},
      {alone, std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int32_t>::max(), {}},
      {alone, -1e300, 0, {"basic.to_if_alone_timeout_milliseconds should be >= 0."}},
      {simultaneous, 1e300, 1000, {"basic.simultaneous_threshold_milliseconds should be <= 1000."}},
  };
  for (const auto& c : cases) {
    // The loop body is shared, so the trace labels a failure with the case's name and dumped
    // value.
    SCOPED_TRACE(std::string(c.name) + " = " + c.value.dump());
    // A fresh capture per case keeps warnings from earlier cases out of this comparison.
    hbd_test::log_capture capture;
    complex_modifications_parameters p(json{{c.name, c.value}});
    EXPECT_EQ(p.get_value(c.name), c.expected);
    EXPECT_EQ(capture.texts(), c.warnings);
    // Every captured entry must be at warn level; for cases with no warnings this loop runs zero
    // times.
    for (const auto& e : capture.entries()) {
      EXPECT_EQ(e.level, spdlog::level::warn);
    }
  }
}

// Each entry has a bound and whether it is a minimum. Only the bounded sides are listed, so alone,
// held_down and delayed have only lower bounds here.
TEST(complex_modifications_parameters, a_value_at_a_bound_stays_and_one_past_it_is_clamped) {
  const struct {
    const char* name;
    std::int32_t bound;
    bool lower;
  } bounds[] = {
      {simultaneous, 0, true}, {simultaneous, 1000, false}, {alone, 0, true}, {held_down, 0, true}, {delayed, 0, true},
      {speed, 1, true},        {speed, 10000, false},
  };
  for (const auto& b : bounds) {
    // One step outside the bound: lower bound 0 gives -1, upper bound 1000 gives 1001.
    const auto past = b.lower ? b.bound - 1 : b.bound + 1;
    // Built in the same format the record logs, e.g. "mouse_motion_to_scroll.speed should be >=
    // 1.".
    const auto warning =
        std::string(b.name) + (b.lower ? " should be >= " : " should be <= ") + std::to_string(b.bound) + ".";
    // The value at the bound must pass without a warning, and the value one past it must clamp
    // back to the bound with exactly one warning.
    for (const auto& [value, warnings] :
         {std::pair{b.bound, std::vector<std::string>{}}, std::pair{past, std::vector<std::string>{warning}}}) {
      SCOPED_TRACE(std::string(b.name) + " = " + std::to_string(value));
      hbd_test::log_capture capture;
      // Reading from JSON and set_value must clamp the same way, so both paths are checked against
      // the same bound inside one capture.
      complex_modifications_parameters read(json{{b.name, value}});
      EXPECT_EQ(read.get_value(b.name), b.bound);
      complex_modifications_parameters set;
      set.set_value(b.name, value);
      EXPECT_EQ(set.get_value(b.name), b.bound);
      // Once for the read, once for the set.
      auto twice = warnings;
      twice.insert(twice.end(), warnings.begin(), warnings.end());
      EXPECT_EQ(capture.texts(), twice);
    }
  }
}

// The unknown "extra" array is written back unchanged, speed keeps the 300 that was read, and the
// other four keys are filled with defaults.
TEST(complex_modifications_parameters, keeps_unknown_members_and_writes_over_them) {
  complex_modifications_parameters p(json::parse(R"({"extra": [1, 2], "mouse_motion_to_scroll.speed": 300})"));
  EXPECT_EQ(p.to_json(), json::parse(R"({"extra": [1, 2],
    "basic.simultaneous_threshold_milliseconds": 50, "basic.to_if_alone_timeout_milliseconds": 1000,
    "basic.to_if_held_down_threshold_milliseconds": 500, "basic.to_delayed_action_delay_milliseconds": 500,
    "mouse_motion_to_scroll.speed": 300})"));
}

// Non-object input (a number, null, an array) reads nothing, and to_json must equal a default
// record's output, so none of the raw value leaks into what is written.
TEST(complex_modifications_parameters, a_value_that_is_not_an_object_reads_nothing_and_saves_as_an_object) {
  for (const auto& value : {json(5), json(nullptr), json::array({1})}) {
    complex_modifications_parameters p(value);
    EXPECT_EQ(values(p), (std::vector<std::int32_t>{50, 1000, 500, 500, 100}));
    EXPECT_EQ(p.to_json(), complex_modifications_parameters().to_json());
  }
}

TEST(complex_modifications_parameters, get_set_and_update_by_name) {
  complex_modifications_parameters p;
  // An unknown name gives nullopt rather than a value.
  EXPECT_EQ(p.get_value("basic.unknown"), std::nullopt);

  {
    hbd_test::log_capture capture;
    // set_value clamps like reading: 20000 becomes 10000 and logs the same warning.
    p.set_value(speed, 20000);
    EXPECT_EQ(p.get_value(speed), 10000);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"mouse_motion_to_scroll.speed should be <= 10000."});
  }

  const auto before = values(p);
  // An unknown name in set_value changes none of the five values.
  p.set_value("basic.unknown", 5);
  EXPECT_EQ(values(p), before);

  // update merges over the current values and keeps the kept JSON.
  p.update(json{{alone, 300}, {"other", 1}});
  // Only names present in the update change; speed keeps the clamped 10000 from before, and the
  // unknown "other" is not added to what is written.
  EXPECT_EQ(p.get_value(alone), 300);
  EXPECT_EQ(p.get_value(speed), 10000);
  EXPECT_FALSE(p.to_json().contains("other"));

  // The map's five entries refer into the record itself, so writing 42 through held_down's entry
  // changes what get_value returns.
  auto map = p.make_map();
  EXPECT_EQ(map.size(), 5u);
  map.at(held_down).get() = 42;
  EXPECT_EQ(p.get_value(held_down), 42);
}

// A moved-from record keeps no JSON: it reads as null and still writes its five parameters.
TEST(complex_modifications_parameters, a_moved_from_record_reads_as_null) {
  complex_modifications_parameters constructed_from(json{{simultaneous, 30}, {"x", 1}});
  complex_modifications_parameters constructed(std::move(constructed_from));
  complex_modifications_parameters assigned_from(json{{simultaneous, 30}, {"x", 1}});
  constructed = std::move(assigned_from);
  // Both the move-constructed and the move-assigned source are checked.
  for (const auto* moved : {&constructed_from, &assigned_from}) {
    EXPECT_TRUE(moved->get_json().is_null());
    const auto written = moved->to_json();
    EXPECT_EQ(written.size(), 5u);
    EXPECT_TRUE(written.contains(simultaneous));
  }
  // The unknown "x" of the assigned source reaches the target, so move assignment carries the kept
  // JSON over.
  EXPECT_EQ(constructed.to_json()["x"], 1);
}
