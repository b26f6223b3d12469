// Scripted input queues through a basic manipulator, checked against the output entries.

#include "hbd/manipulator/manipulators/basic/basic.hpp"

#include "support/manipulator_harness.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using hbd::event_type;
using hbd::manipulator::manipulate_result;
using hbd::manipulator::manipulators::basic::basic;
using lines = std::vector<std::string>;
using nlohmann::json;

// HID keyboard usages fed to the harness. The output lines name them a, b, c and left_shift.
constexpr std::int32_t a = 4;
constexpr std::int32_t b = 5;
constexpr std::int32_t c = 6;
constexpr std::int32_t left_shift = 225;

// One harness at a time: each holds the library's dispatchers.
class basic_test : public testing::Test {
protected:
  // The manipulator gets parameters_ at construction, so each test sets its parameters before
  // calling make.
  std::unique_ptr<hbd_test::manipulator_harness> make(const json& manipulator) {
    auto harness = std::make_unique<hbd_test::manipulator_harness>();
    harness->set_manipulator(std::make_shared<basic>(manipulator, parameters_));
    return harness;
  }

  hbd::core_configuration::details::complex_modifications_parameters parameters_;
};

// A from part with a and b pressed together, shared by the simultaneous tests.
const json simultaneous_ab = {{"simultaneous", {{{"key_code", "a"}}, {{"key_code", "b"}}}}};

TEST_F(basic_test, simultaneous_keys_inside_and_outside_the_threshold) {
  parameters_.set_value("basic.simultaneous_threshold_milliseconds", 50);
  auto harness = make({{"from", simultaneous_ab}, {"to", {{"key_code", "c"}}}});
  // b comes 30 ms after a, inside the 50 ms threshold, so the pair becomes a single c down.
  harness->key(a, event_type::key_down, 0);
  harness->key(b, event_type::key_down, 30);
  harness->process(100);
  EXPECT_EQ(harness->output(), (lines{"c down"}));

  // key_up_when any: the first release ends it, the second posts nothing more.
  harness->key(a, event_type::key_up, 200);
  harness->key(b, event_type::key_up, 210);
  // Processing at 300 handles both queued releases.
  harness->process(300);
  EXPECT_EQ(harness->output(), (lines{"c down", "c up"}));
}

TEST_F(basic_test, a_key_counts_up_to_the_threshold_s_end_and_not_past_it) {
  parameters_.set_value("basic.simultaneous_threshold_milliseconds", 50);
  // With a at 0 and a 50 ms threshold, b at 50 still gives c down, while b at 51 or 80 lets each
  // key pass as itself.
  const struct {
    std::int64_t second_key;
    lines expected;
  } rows[] = {
      {50, {"c down"}},
      {51, {"a down", "b down"}},
      {80, {"a down", "b down"}},
  };
  for (const auto& r : rows) {
    // The previous row's harness is destroyed when the loop body ends, before this one is made.
    auto harness = make({{"from", simultaneous_ab}, {"to", {{"key_code", "c"}}}});
    harness->key(a, event_type::key_down, 0);
    harness->key(b, event_type::key_down, r.second_key);
    harness->process(200);
    EXPECT_EQ(harness->output(), r.expected) << r.second_key;
  }
}

TEST_F(basic_test, waits_inside_the_threshold_then_passes) {
  parameters_.set_value("basic.simultaneous_threshold_milliseconds", 50);
  auto harness = make({{"from", simultaneous_ab}, {"to", {{"key_code", "c"}}}});
  harness->key(a, event_type::key_down, 0);
  // At 10 ms the 50 ms threshold is still open, so the result is wait and only a lazy wait marker
  // is output.
  EXPECT_EQ(harness->process(10), manipulate_result::wait);
  EXPECT_EQ(harness->output(), (lines{"wait single lazy"}));
  // The marker stands at the key's own time, held back as long as the key now is.
  harness->run([&] {
    // Entry 0 is the wait marker. Its input delay equals the full 50 ms threshold in absolute
    // time.
    const auto& marker = harness->output_queue()->get_entries().at(0).get_event_time_stamp();
    EXPECT_EQ(marker.get_time_stamp(), hbd_test::manipulator_harness::at(0));
    EXPECT_EQ(marker.get_input_delay().count(),
              (hbd_test::manipulator_harness::at(50) - hbd_test::manipulator_harness::at(0)).count());
  });
  // At the threshold's end the wait is over.
  EXPECT_EQ(harness->process(50), manipulate_result::passed);
  // The a down follows the marker.
  EXPECT_EQ(harness->output(), (lines{"wait single lazy", "a down"}));
}

TEST_F(basic_test, key_order_and_interruptions) {
  struct row {
    json options;
    std::vector<std::int32_t> keys;
    lines expected;
  };
  // strict needs a before b and strict_inverse needs b before a; out of order, each key passes.
  // With no options, c pressed between a and b breaks the pair. With
  // detect_key_down_uninterruptedly, the pair still becomes c, and the pressed c passes too,
  // giving two c downs.
  const row rows[] = {
      {{{"key_down_order", "strict"}}, {b, a}, {"b down", "a down"}},
      {{{"key_down_order", "strict"}}, {a, b}, {"c down"}},
      {{{"key_down_order", "strict_inverse"}}, {b, a}, {"c down"}},
      {json::object(), {a, c, b}, {"a down", "c down", "b down"}},
      {{{"detect_key_down_uninterruptedly", true}}, {a, c, b}, {"c down", "c down"}},
  };
  for (const auto& r : rows) {
    json from = simultaneous_ab;
    from["simultaneous_options"] = r.options;
    auto harness = make({{"from", from}, {"to", {{"key_code", "c"}}}});
    // parameters_ is left unchanged here, and the keys come at 5, 10 and 15 ms.
    std::int64_t time = 0;
    for (const auto key : r.keys) {
      harness->key(key, event_type::key_down, time += 5);
    }
    harness->process(1000);
    EXPECT_EQ(harness->output(), r.expected) << r.options.dump();
  }
}

TEST_F(basic_test, a_strict_key_up_order_decides_once_the_releases_it_needs_are_queued) {
  parameters_.set_value("basic.simultaneous_threshold_milliseconds", 50);
  struct row {
    const char* name;
    std::vector<std::pair<std::int32_t, event_type>> keys;
    lines expected;
  };
  // Of two keys, the first release settles the order.
  const row rows[] = {
      {"a released first",
       {{a, event_type::key_down}, {b, event_type::key_down}, {a, event_type::key_up}},
       {"c down", "c up"}},
      {"both released in order",
       {{a, event_type::key_down}, {b, event_type::key_down}, {a, event_type::key_up}, {b, event_type::key_up}},
       {"c down", "c up"}},
      {"b released first",
       {{a, event_type::key_down}, {b, event_type::key_down}, {b, event_type::key_up}},
       {"a down", "b down", "b up"}},
      {"none released yet", {{a, event_type::key_down}, {b, event_type::key_down}}, {"wait single lazy"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    json from = simultaneous_ab;
    // key_up_order strict needs a released before b.
    from["simultaneous_options"] = {{"key_up_order", "strict"}};
    auto harness = make({{"from", from}, {"to", {{"key_code", "c"}}}});
    std::int64_t time = 0;
    for (const auto& [key, type] : r.keys) {
      harness->key(key, type, time += 5);
    }
    // Still inside the threshold.
    harness->process(30);
    // With no release queued, the order is still open and only the wait marker appears. One queued
    // release already settles it: a first gives c, and b first makes the keys pass.
    EXPECT_EQ(harness->output(), r.expected);
  }
}

TEST_F(basic_test, key_up_when_all_posts_at_the_last_release) {
  json from = simultaneous_ab;
  // With key_up_when all, c up and then the escape from to_after_key_up come only after both a and
  // b are released.
  from["simultaneous_options"] = {{"key_up_when", "all"}, {"to_after_key_up", {{"key_code", "escape"}}}};
  auto harness = make({{"from", from}, {"to", {{"key_code", "c"}}}});
  harness->key(a, event_type::key_down, 0);
  harness->key(b, event_type::key_down, 10);
  harness->process(1000);
  harness->key(a, event_type::key_up, 1100);
  harness->process(1200);
  // After only a is released at 1100, c stays down.
  EXPECT_EQ(harness->output(), (lines{"c down"}));
  harness->key(b, event_type::key_up, 1300);
  harness->process(1400);
  EXPECT_EQ(harness->output(), (lines{"c down", "c up", "escape down", "escape up"}));
}

TEST_F(basic_test, to_if_alone_needs_a_short_lonely_press) {
  struct row {
    std::int64_t release;
    bool other_key;
    lines expected;
  };
  // The b press at 50 ms in the last row means a is no longer alone, so b passes in between and no
  // escape follows.
  const row rows[] = {
      {100, false, {"left_shift down", "left_shift up", "escape down", "escape up"}},
      // The timeout is 1000 ms: a press held that long is not alone any more.
      {999, false, {"left_shift down", "left_shift up", "escape down", "escape up"}},
      {1000, false, {"left_shift down", "left_shift up"}},
      {2000, false, {"left_shift down", "left_shift up"}},
      {100, true, {"left_shift down", "b down", "left_shift up"}},
  };
  for (const auto& r : rows) {
    auto harness = make({{"from", {{"key_code", "a"}}},
                         {"to", {{"key_code", "left_shift"}}},
                         {"to_if_alone", {{"key_code", "escape"}}}});
    harness->key(a, event_type::key_down, 0);
    if (r.other_key) {
      harness->key(b, event_type::key_down, 50);
    }
    harness->key(a, event_type::key_up, r.release);
    // Processing 1 ms after the release handles everything queued so far.
    harness->process(r.release + 1);
    EXPECT_EQ(harness->output(), r.expected) << r.release << " " << r.other_key;
  }
}

TEST_F(basic_test, mandatory_modifiers_are_lifted_around_the_output) {
  auto harness =
      make({{"from", {{"key_code", "a"}, {"modifiers", {{"mandatory", {"shift"}}}}}}, {"to", {{"key_code", "b"}}}});
  // Shift is processed first so its state is known when a arrives.
  harness->key(left_shift, event_type::key_down, 0);
  harness->process(1);
  // The output queue sees the shift through the passed entry.
  harness->key(a, event_type::key_down, 10);
  harness->process(20);
  // The manipulator lifts left_shift with a lazy up before b and restores it with a lazy down
  // after, so b is posted without shift.
  EXPECT_EQ(harness->output(), (lines{"left_shift down", "left_shift up lazy", "b down", "left_shift down lazy"}));

  // The first harness ends here, before plain is made.
  harness.reset();

  // Without the modifier the key passes.
  auto plain =
      make({{"from", {{"key_code", "a"}, {"modifiers", {{"mandatory", {"shift"}}}}}}, {"to", {{"key_code", "b"}}}});
  plain->key(a, event_type::key_down, 10);
  plain->process(20);
  EXPECT_EQ(plain->output(), (lines{"a down"}));
}

TEST_F(basic_test, hold_down_time_and_halt) {
  // b is held for 100 ms and then released. halt suppresses to_after_key_up, so no c appears even
  // after a is released.
  auto harness =
      make({{"from", {{"key_code", "a"}}},
            {"to", {{{"key_code", "b"}, {"repeat", false}, {"hold_down_milliseconds", 100}, {"halt", true}}}},
            {"to_after_key_up", {{"key_code", "c"}}}});
  harness->key(a, event_type::key_down, 0);
  harness->key(a, event_type::key_up, 500);
  harness->process(600);
  EXPECT_EQ(harness->output(), (lines{"b down", "b up"}));
  harness->run([&] {
    const auto& entries = harness->output_queue()->get_entries();
    // The time between b down and b up is 100 ms plus one absolute-time tick.
    const auto held =
        entries[1].get_event_time_stamp().get_time_stamp() - entries[0].get_event_time_stamp().get_time_stamp();
    EXPECT_EQ(held, hbd_test::manipulator_harness::at(100) - hbd_test::manipulator_harness::at(0) +
                        zunto::osx::chrono::absolute_time_duration(1));
  });
}

TEST_F(basic_test, a_lazy_caps_lock_becomes_a_sticky_modifier) {
  // caps_lock as a to-modifier is posted as lazy sticky on and off markers, and the off marker
  // comes before b up.
  auto harness = make({{"from", {{"key_code", "a"}}}, {"to", {{"key_code", "b"}, {"modifiers", {"caps_lock"}}}}});
  harness->key(a, event_type::key_down, 0);
  harness->key(a, event_type::key_up, 10);
  harness->process(20);
  EXPECT_EQ(harness->output(),
            (lines{"sticky caps_lock on single lazy", "b down", "sticky caps_lock off single lazy", "b up"}));
}

TEST_F(basic_test, held_down_fires_after_the_threshold_and_is_disarmed_by_a_release) {
  parameters_.set_value("basic.to_if_held_down_threshold_milliseconds", 50);
  const json manipulator = {
      {"from", {{"key_code", "a"}}}, {"to", {{"key_code", "b"}}}, {"to_if_held_down", {{"key_code", "c"}}}};
  auto harness = make(manipulator);
  harness->key(a, event_type::key_down, 0);
  harness->process(1);
  // While a is held past the 50 ms threshold, to_if_held_down releases b and then posts c down.
  harness->wait_for(100);
  EXPECT_EQ(harness->output(), (lines{"b down", "b up", "c down"}));
  harness->key(a, event_type::key_up, 200);
  harness->process(201);
  // The release of a then posts c up.
  EXPECT_EQ(harness->output(), (lines{"b down", "b up", "c down", "c up"}));

  harness.reset();

  auto released = make(manipulator);
  // Released at 10 ms, before the threshold, the held-down action never fires.
  released->key(a, event_type::key_down, 0);
  released->key(a, event_type::key_up, 10);
  released->process(11);
  released->wait_for(100);
  EXPECT_EQ(released->output(), (lines{"b down", "b up"}));
}

TEST_F(basic_test, delayed_action_is_invoked_or_cancelled_once) {
  parameters_.set_value("basic.to_delayed_action_delay_milliseconds", 50);
  const json manipulator = {
      {"from", {{"key_code", "a"}}},
      {"to_delayed_action", {{"to_if_invoked", {{"key_code", "b"}}}, {"to_if_canceled", {{"key_code", "c"}}}}}};

  // Released before the delay: still invoked.
  auto harness = make(manipulator);
  harness->key(a, event_type::key_down, 0);
  harness->key(a, event_type::key_up, 10);
  harness->process(11);
  // Waiting past the 50 ms delay invokes to_if_invoked, giving b down and b up.
  harness->wait_for(100);
  EXPECT_EQ(harness->output(), (lines{"b down", "b up"}));

  // Another key within the delay cancels it, once; the timer then posts nothing.
  harness.reset();

  auto cancelled = make(manipulator);
  cancelled->key(a, event_type::key_down, 0);
  cancelled->process(1);
  cancelled->key(b, event_type::key_down, 20);
  cancelled->key(c, event_type::key_down, 30);
  cancelled->process(31);
  cancelled->wait_for(100);
  // b at 20 ms cancels the action, posting c down and c up from to_if_canceled. b and then the
  // real c at 30 ms pass through, and c does not cancel a second time.
  EXPECT_EQ(cancelled->output(), (lines{"c down", "c up", "b down", "c down"}));
}

TEST_F(basic_test, already_manipulated_and_ungrabbed_devices) {
  // Built by hand to keep a pointer to the manipulator for direct calls.
  auto harness = std::make_unique<hbd_test::manipulator_harness>();
  auto manipulator =
      std::make_shared<basic>(json{{"from", {{"key_code", "a"}}}, {"to", {{"key_code", "b"}}}}, parameters_);
  harness->set_manipulator(manipulator);
  harness->key(a, event_type::key_down, 0);
  harness->run([&] {
    // Before processing, the queued a down is not marked as already manipulated.
    const auto front = harness->input_queue()->get_front_entry();
    EXPECT_FALSE(manipulator->already_manipulated(front));
  });
  harness->process(1);
  harness->run([&] {
    // Once active, a down of a from device 1 counts as already manipulated, but the matching
    // key-up does not.
    EXPECT_TRUE(manipulator->active());
    const hbd::event_queue::event e(
        hbd::momentary_switch_event(zunto::hid::usage_page::keyboard_or_keypad, zunto::hid::usage::value_t{a}));
    const hbd::event_queue::entry down(zunto::osx::iokit_registry_entry_id::value_t{1}, {}, e, event_type::key_down, e,
                                       hbd::event_origin::grabbed_device, hbd::event_queue::state::original);
    const hbd::event_queue::entry up(zunto::osx::iokit_registry_entry_id::value_t{1}, {}, e, event_type::key_up, e,
                                     hbd::event_origin::grabbed_device, hbd::event_queue::state::original);
    EXPECT_TRUE(manipulator->already_manipulated(down));
    EXPECT_FALSE(manipulator->already_manipulated(up));
    // Ungrabbing device 1 drops the manipulator's held state, so it is no longer active.
    manipulator->handle_device_ungrabbed_event(zunto::osx::iokit_registry_entry_id::value_t{1},
                                               *harness->output_queue(), {});
    EXPECT_FALSE(manipulator->active());
  });
}

} // namespace

namespace {

// The event path and the timed actions both run on the dispatcher's thread; here a test thread
// feeds keys while held-down and delayed timers keep firing.
TEST_F(basic_test, timed_actions_and_the_event_path_never_race) {
  // 1 ms timers keep the held-down and delayed actions firing throughout the 200 press and release
  // pairs.
  parameters_.set_value("basic.to_if_held_down_threshold_milliseconds", 1);
  parameters_.set_value("basic.to_delayed_action_delay_milliseconds", 1);
  auto harness =
      make({{"from", {{"key_code", "a"}}},
            {"to", {{"key_code", "b"}}},
            {"to_if_held_down", {{"key_code", "c"}}},
            {"to_delayed_action", {{"to_if_invoked", {{"key_code", "d"}}}, {"to_if_canceled", {{"key_code", "e"}}}}}});
  for (std::int64_t i = 0; i < 200; ++i) {
    harness->key(a, event_type::key_down, i * 10);
    harness->process(i * 10);
    harness->key(a, event_type::key_up, i * 10 + 5);
    harness->process(i * 10 + 5);
  }
  harness->wait_for(10);
  const auto output = harness->output();
  // Each pair yields at least b down and b up, hence 400 lines or more.
  EXPECT_GE(output.size(), 400u);
  EXPECT_EQ(output.front(), "b down");
}

} // namespace
