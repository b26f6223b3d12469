#pragma once

#include <cstddef>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How daily backups ("hobbard_YYYYMMDD.json") and changed files kept aside
// ("hobbard_YYYYMMDD_HHMMSS_changed[_<n>].json") are named and which of them pruning removes: by
// their names and the time of now alone, so that listing, copying and removing stay with the caller.
namespace hbd::core_configuration::backup_names {

// How many of each kind a prune leaves.
constexpr std::size_t maximum_kept = 20;

// The local time as names carry it: "YYYYMMDD_HHMMSS", in the machine's zone as it is now (read
// anew each call, so a zone changed while the program runs names what follows). The zone is
// process-wide state, which glibc guards with a lock of its own, so saves may name on any threads
// at once; a program that sets TZ while the library saves on another thread races in setenv.
std::string local_date_time(std::time_t time);

// The daily backup's name for a local date and time ("YYYYMMDD_HHMMSS").
std::string daily_backup(std::string_view date_time);

// The name of the next changed file kept aside at date_time: numbered above every copy of that
// second among `existing` (names in the folder), however high their numbers are, so that it
// sorts newest. The first copy of a second has no number. Where that number would make the name
// longer than a folder takes (NAME_MAX), the lowest number free is taken instead.
std::string next_changed_copy(std::string_view date_time, std::span<const std::string> existing);

// Of the names (daily backups, or changed copies: one kind), those to remove so that at most
// maximum_kept stay, in the order to remove them. Names dated after `now` ("YYYYMMDD_HHMMSS") by
// more than a day go first, the furthest ahead first: a clock that once ran far ahead gave them
// names that would outlast every copy made since. The rest go oldest first; names dated ahead by a
// day at most (a clock set back a little, the hour repeated in autumn, a writer in a zone further
// east) count as the newest. A name of another shape is never ahead and sorts by its text (letters
// after every date).
// Names in `made` (what this save made) are never removed.
std::vector<std::string> daily_backups_to_remove(std::vector<std::string> names, std::string_view now,
                                                 std::span<const std::string> made);
std::vector<std::string> changed_copies_to_remove(std::vector<std::string> names, std::string_view now,
                                                  std::span<const std::string> made);

} // namespace hbd::core_configuration::backup_names
