/*
 * Checks the naming rules for backups without touching any folder: which changed copies and daily
 * backups a prune removes, in what order, what name the next changed copy of a second takes, and
 * how a local date and time are written. A removal call gets the names found, the current local
 * time as YYYYMMDD_HHMMSS text and the names the current save made. The lists built here hold
 * twenty names plus one, two or three more, so each expected list is exactly what goes, first to
 * last.
 */
#include "hbd/core_configuration/backup_names.hpp"

#include "support/environment_guard.hpp"
#include "support/wall_clock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace backup_names = hbd::core_configuration::backup_names;

// Twenty copies of the days of February before `now`, then `more`.
std::vector<std::string> february_copies_and(std::vector<std::string> more) {
  std::vector<std::string> names;
  for (int day = 1; day <= 20; ++day) {
    names.push_back("hobbard_202602" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "_120000_changed.json");
  }
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

} // namespace

// Where "a day ahead" ends: at 24 hours of the clock's face, across the ends of months and years.
TEST(backup_names, copies_more_than_a_day_ahead_go_first_and_the_rest_oldest_first) {
  // Each case adds names to the twenty February copies. With 21 names one goes: a copy exactly 24
  // hours ahead counts as the newest, so February 1 goes; one second more ranks it ahead, and it
  // goes first. In the leap case, 2028-02-29 12:00:01 is a day and a second after 02-28 12:00:00,
  // and 03-01 is two days after, so both go, the furthest first.
  const struct {
    const char* name;
    const char* now;
    std::vector<std::string> more;
    std::vector<std::string> removed;
  } cases[] = {
      {"a day ahead is the newest",
       "20260301_120000",
       {"hobbard_20260302_120000_changed.json"},
       {"hobbard_20260201_120000_changed.json"}},
      {"a day and a second ahead goes first",
       "20260301_120000",
       {"hobbard_20260302_120001_changed.json"},
       {"hobbard_20260302_120001_changed.json"}},
      {"into the next year",
       "20261231_235959",
       {"hobbard_20270101_235959_changed.json"},
       {"hobbard_20260201_120000_changed.json"}},
      {"a leap day",
       "20280228_120000",
       {"hobbard_20280229_120001_changed.json", "hobbard_20280301_120000_changed.json"},
       {"hobbard_20280301_120000_changed.json", "hobbard_20280229_120001_changed.json"}},
      {"the furthest ahead first",
       "20260301_120000",
       {"hobbard_20270101_120000_changed.json", "hobbard_20290101_120000_changed.json",
        "hobbard_20280101_120000_changed.json"},
       {"hobbard_20290101_120000_changed.json", "hobbard_20280101_120000_changed.json",
        "hobbard_20270101_120000_changed.json"}},
      {"numbers of one second as numbers",
       "20260301_120000",
       {"hobbard_20260201_120000_changed_10.json", "hobbard_20260201_120000_changed_9.json"},
       {"hobbard_20260201_120000_changed.json", "hobbard_20260201_120000_changed_9.json"}},
      {"numbers past 64 bits",
       "20260301_120000",
       {"hobbard_20260201_120000_changed_18446744073709551616.json",
        "hobbard_20260201_120000_changed_18446744073709551615.json"},
       {"hobbard_20260201_120000_changed.json", "hobbard_20260201_120000_changed_18446744073709551615.json"}},
      {"a time that is no time is never ahead",
       "20260301_120000",
       {"hobbard_20260301_999999_changed.json"},
       {"hobbard_20260201_120000_changed.json"}},
      {"a clock that reads no date ranks nothing ahead",
       "",
       {"hobbard_20990101_120000_changed.json"},
       {"hobbard_20260201_120000_changed.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty third argument means the save made none of these names, so any of them may go.
    EXPECT_EQ(backup_names::changed_copies_to_remove(february_copies_and(c.more), c.now, {}), c.removed);
  }
}

// Daily backups are ahead by date, not by 24 hours: at 23:59:59 on March 1 the 0302 backup is
// tomorrow's and stays, and 0303 goes first. With 22 names two go, 0303 and then the oldest date,
// February 1; the eight letters that are no date are not chosen.
TEST(backup_names, daily_backups_dated_after_tomorrow_go_first) {
  std::vector<std::string> names;
  for (int day = 1; day <= 19; ++day) {
    names.push_back("hobbard_202602" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".json");
  }
  names.insert(names.end(), {"hobbard_20260302.json", "hobbard_20260303.json", "hobbard_abcdefgh.json"});
  EXPECT_EQ(backup_names::daily_backups_to_remove(names, "20260301_235959", {}),
            (std::vector<std::string>{"hobbard_20260303.json", "hobbard_20260201.json"}));
}

// Names the save made are passed over but still count among the twenty kept. With twenty names
// nothing goes. With March 1 added one must go, and since February 1 and 2 were made by the save,
// February 3 is the oldest left to remove.
TEST(backup_names, what_a_save_made_is_never_removed) {
  std::vector<std::string> names = february_copies_and({});
  const std::vector<std::string> made = {"hobbard_20260201_120000_changed.json",
                                         "hobbard_20260202_120000_changed.json"};
  EXPECT_EQ(backup_names::changed_copies_to_remove(names, "20260301_120000", made), std::vector<std::string>{});
  names.push_back("hobbard_20260301_120000_changed.json");
  EXPECT_EQ(backup_names::changed_copies_to_remove(names, "20260301_120000", made),
            std::vector<std::string>{"hobbard_20260203_120000_changed.json"});
}

// The next copy takes the unnumbered name when no copy of its second exists. Otherwise it takes
// one above the highest number, read as a number of any length: 0099 reads as 99, so 100 follows,
// and carries run past 64 bits. The prefix up to the number is 32 bytes and .json is 5, so 218
// nines fill 255 bytes. 219 digits would not fit, so the lowest free name is taken instead:
// unnumbered, then 2 (02 counts as 2), then 3. With 217 nines, a 1 and 217 zeros make exactly 255
// bytes.
TEST(backup_names, the_next_copy_is_numbered_above_every_copy_of_its_second) {
  const struct {
    const char* name;
    std::vector<std::string> existing;
    std::string next;
  } cases[] = {
      {"the first", {"hobbard_20260301_115959_changed_7.json"}, "hobbard_20260301_120000_changed.json"},
      {"the second", {"hobbard_20260301_120000_changed.json"}, "hobbard_20260301_120000_changed_2.json"},
      {"above the highest, not the latest in name order",
       {"hobbard_20260301_120000_changed_9.json", "hobbard_20260301_120000_changed_10.json"},
       "hobbard_20260301_120000_changed_11.json"},
      {"leading zeros", {"hobbard_20260301_120000_changed_0099.json"}, "hobbard_20260301_120000_changed_100.json"},
      {"the largest 64-bit number",
       {"hobbard_20260301_120000_changed_18446744073709551615.json"},
       "hobbard_20260301_120000_changed_18446744073709551616.json"},
      {"nines of any length",
       {"hobbard_20260301_120000_changed_99999999999999999999999.json"},
       "hobbard_20260301_120000_changed_100000000000000000000000.json"},
      // A name of 255 bytes, the longest a folder takes: the number above it would not fit.
      {"no room above the longest name",
       {"hobbard_20260301_120000_changed_" + std::string(218, '9') + ".json"},
       "hobbard_20260301_120000_changed.json"},
      {"the lowest number free beside the longest name",
       {"hobbard_20260301_120000_changed_" + std::string(218, '9') + ".json", "hobbard_20260301_120000_changed.json",
        "hobbard_20260301_120000_changed_02.json", "hobbard_20260301_120000_changed_4.json"},
       "hobbard_20260301_120000_changed_3.json"},
      {"room above a name a byte shorter",
       {"hobbard_20260301_120000_changed_" + std::string(217, '9') + ".json"},
       "hobbard_20260301_120000_changed_1" + std::string(217, '0') + ".json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case asks for the name at 12:00:00 on March 1; the copy of 11:59:59 in the first case
    // belongs to another second and does not count.
    EXPECT_EQ(backup_names::next_changed_copy("20260301_120000", c.existing), c.next);
  }
}

// The autumn hour twice, and a zone changed while the program runs without a word to the C library.
TEST(backup_names, local_time_follows_the_zone_of_the_moment) {
  const hbd_test::environment_guard time_zone("TZ");
  // The POSIX rule gives UTC+1 with summer time at UTC+2, ending at 03:00 local on the last Sunday
  // of October. So 00:50 UTC is 02:50 summer time and 01:05 UTC is 02:05 winter time: the same
  // local hour twice.
  const hbd_test::wall_clock clock(0, "CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(backup_names::local_date_time(hbd_test::wall_clock::utc(2026, 10, 25, 0, 50, 0)), "20261025_025000");
  EXPECT_EQ(backup_names::local_date_time(hbd_test::wall_clock::utc(2026, 10, 25, 1, 5, 0)), "20261025_020500");
  ::setenv("TZ", "JST-9", 1);
  // TZ is set straight in the environment with no tzset call; the result must follow it, since
  // 01:05 UTC is 10:05 at UTC+9.
  EXPECT_EQ(backup_names::local_date_time(hbd_test::wall_clock::utc(2026, 10, 25, 1, 5, 0)), "20261025_100500");
}
