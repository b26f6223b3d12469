#include "hbd/core_configuration/backup_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <utility>

namespace hbd::core_configuration::backup_names {

namespace {

constexpr std::string_view prefix = "hobbard_";
constexpr std::size_t date_size = std::string_view("YYYYMMDD").size();
constexpr std::size_t date_time_size = std::string_view("YYYYMMDD_HHMMSS").size();

bool digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view text) {
  int value = 0;
  (void)std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The date and time a day after `now`, in the same form, when `now` is of that form. Both count
// local time as it reads, so a day is 24 hours of the clock's face whatever the zone does.
std::optional<std::string> a_day_after(std::string_view now) {
  if (now.size() != date_time_size || now[date_size] != '_' || !digits(now.substr(0, date_size)) ||
      !digits(now.substr(date_size + 1))) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{year(number(now.substr(0, 4))), month(static_cast<unsigned>(number(now.substr(4, 2)))),
                            day(static_cast<unsigned>(number(now.substr(6, 2))))};
  if (!date.ok()) {
    return std::nullopt;
  }
  const auto time_of_day =
      hours(number(now.substr(9, 2))) + minutes(number(now.substr(11, 2))) + seconds(number(now.substr(13, 2)));
  const auto later = sys_days(date) + days(1) + time_of_day;
  const auto later_day = floor<days>(later);
  const year_month_day later_date(later_day);
  const hh_mm_ss later_time(later - later_day);
  return fmt::format("{0:04d}{1:02d}{2:02d}_{3:02d}{4:02d}{5:02d}", static_cast<int>(later_date.year()),
                     static_cast<unsigned>(later_date.month()), static_cast<unsigned>(later_date.day()),
                     later_time.hours().count(), later_time.minutes().count(), later_time.seconds().count());
}

// The date (and time) that a name of the form "hobbard_<date>..." carries, `size` characters of
// the shape of `shape`; empty for a name of another shape.
std::optional<std::string_view> carried_date(std::string_view name, std::string_view shape) {
  if (name.size() < prefix.size() + shape.size()) {
    return std::nullopt;
  }
  const auto date = name.substr(prefix.size(), shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = date[i] >= '0' && date[i] <= '9';
    if (shape[i] == '_' ? date[i] != '_' : !digit) {
      return std::nullopt;
    }
  }
  return date;
}

// A changed copy's place among the others: its date and time, then its number among those of one
// second (none is the first), compared as numbers of any length. By name alone "_10" would come
// before "_2".
struct changed_copy_order {
  std::string_view stem;
  std::string_view number;

  explicit changed_copy_order(std::string_view name) {
    constexpr std::size_t time_end = prefix.size() + date_time_size;
    constexpr std::size_t number_start = time_end + std::string_view("_changed_").size();
    stem = name.substr(0, time_end);
    number = "1";
    if (name.size() > number_start && name.substr(time_end) != "_changed.json") {
      auto rest = name.substr(number_start);
      const auto end = std::min(rest.size(), rest.find_first_not_of("0123456789"));
      if (end > 0) {
        rest = rest.substr(0, end);
        const auto first = rest.find_first_not_of('0');
        number = first == std::string_view::npos ? rest.substr(rest.size() - 1) : rest.substr(first);
      }
    }
  }

  friend bool operator<(const changed_copy_order& a, const changed_copy_order& b) {
    if (a.stem != b.stem) {
      return a.stem < b.stem;
    }
    if (a.number.size() != b.number.size()) {
      return a.number.size() < b.number.size();
    }
    return a.number < b.number;
  }
};

// The decimal number one above `number` (digits without leading zeros).
std::string one_above(std::string_view number) {
  std::string result(number);
  for (auto it = result.rbegin(); it != result.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return result;
    }
    *it = '0';
  }
  return "1" + result;
}

template <typename Older>
std::vector<std::string> to_remove(std::vector<std::string> names, std::string_view now,
                                   std::span<const std::string> made, std::string_view shape, Older older) {
  if (names.size() <= maximum_kept) {
    return {};
  }
  const auto limit = a_day_after(now);
  const auto far_ahead = [&](std::string_view name) {
    const auto date = carried_date(name, shape);
    return limit && date && *date > std::string_view(*limit).substr(0, shape.size());
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const bool a_far = far_ahead(a);
    if (a_far != far_ahead(b)) {
      return a_far;
    }
    return a_far ? older(b, a) : older(a, b);
  });

  std::vector<std::string> result;
  const std::size_t excess = names.size() - maximum_kept;
  for (auto& name : names) {
    if (result.size() == excess) {
      break;
    }
    if (std::find(made.begin(), made.end(), name) == made.end()) {
      result.push_back(std::move(name));
    }
  }
  return result;
}

} // namespace

std::string local_date_time(std::time_t time) {
  // localtime_r keeps the zone it first read; tzset reads TZ or /etc/localtime again.
  ::tzset();
  std::tm local{};
  ::localtime_r(&time, &local);
  return fmt::format("{0:04d}{1:02d}{2:02d}_{3:02d}{4:02d}{5:02d}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string daily_backup(std::string_view date_time) {
  return fmt::format("{0}{1}.json", prefix, date_time.substr(0, date_size));
}

std::string next_changed_copy(std::string_view date_time, std::span<const std::string> existing) {
  const auto stem = fmt::format("{0}{1}_changed", prefix, date_time);
  std::optional<changed_copy_order> highest;
  for (const auto& name : existing) {
    if (name.starts_with(stem) && name.ends_with(".json")) {
      const changed_copy_order order(name);
      if (!highest || *highest < order) {
        highest = order;
      }
    }
  }
  const auto named = [&](std::string_view number) {
    return number == "1" ? stem + ".json" : fmt::format("{0}_{1}.json", stem, number);
  };
  auto name = named(highest ? one_above(highest->number) : "1");
  if (name.size() <= NAME_MAX) {
    return name;
  }
  // Only a planted name is this long: the lowest number free still lets the copy be made.
  std::vector<std::string_view> taken;
  for (const auto& other : existing) {
    if (other.starts_with(stem) && other.ends_with(".json")) {
      taken.push_back(changed_copy_order(other).number);
    }
  }
  for (std::size_t number = 1;; ++number) {
    const auto text = std::to_string(number);
    if (std::find(taken.begin(), taken.end(), text) == taken.end()) {
      return named(text);
    }
  }
}

std::vector<std::string> daily_backups_to_remove(std::vector<std::string> names, std::string_view now,
                                                 std::span<const std::string> made) {
  return to_remove(std::move(names), now, made, "YYYYMMDD", std::less<std::string>());
}

std::vector<std::string> changed_copies_to_remove(std::vector<std::string> names, std::string_view now,
                                                  std::span<const std::string> made) {
  return to_remove(std::move(names), now, made, "YYYYMMDD_HHMMSS", [](const std::string& a, const std::string& b) {
    return changed_copy_order(a) < changed_copy_order(b);
  });
}

} // namespace hbd::core_configuration::backup_names
