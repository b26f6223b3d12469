#include "hbd/core_configuration/core_configuration.hpp"

#include "glob/glob.hpp"
#include "hbd/async_file_writer.hpp"
#include "hbd/constants.hpp"
#include "hbd/core_configuration/backup_names.hpp"
#include "hbd/logger.hpp"
#include "platform/files/file_place.hpp"
#include "platform/files/regular_file.hpp"
#include "zunto/filesystem/file_identity.hpp"
#include "zunto/filesystem/filesystem.hpp"
#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/filesystem/temporary_file.hpp"
#include "zunto/json/indented_writer.hpp"
#include "zunto/json/object_copy.hpp"
#include "zunto/json/parse_with_depth_limit.hpp"
#include "zunto/json/requires.hpp"
#include "zunto/osx/process_info.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace hbd::core_configuration {

namespace {

bool owned_by_valid_user(const struct stat& status, std::uint32_t expected_file_owner) {
  return status.st_uid == 0 || status.st_uid == expected_file_owner;
}

// A regular file of nothing but white space holds no text a user could want back. One larger than a
// configuration can be is not read to its end: it counts as the user's.
bool blank_file(const std::string& path) {
  const zunto::filesystem::scoped_descriptor fd(platform::files::open_regular_file(path));
  if (!fd) {
    return false;
  }
  std::size_t size = 0;
  return platform::files::read_chunks(fd.get(), [&](std::string_view chunk) {
    size += chunk.size();
    return size <= core_configuration::maximum_file_size &&
           chunk.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
  });
}

// Whether the path is a symbolic link whose file is not there (a link made after a read that found
// nothing: a save through it would make folders where a volume is not mounted yet).
bool dangling_link(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0 &&
         errno == ENOENT;
}

// The names of the folder's entries that match the pattern, as glob1 would find them.
std::vector<std::filesystem::path> matching(const std::vector<std::string>& names, std::string_view pattern) {
  const glob::name_pattern compiled(pattern);
  std::vector<std::filesystem::path> matches;
  for (const auto& name : names) {
    if (!name.starts_with('.') && compiled.matches(name)) {
      matches.emplace_back(name);
    }
  }
  return matches;
}

// The backups folder, opened with a link of another user on its way refused: its copies are made,
// listed and removed in the folder opened, never again by its name.
zunto::filesystem::folder_opening open_backups_folder(const std::optional<zunto::filesystem::folder_making>& making) {
  const auto& directory = constants::get_user_core_configuration_automatic_backups_directory();
  if (directory.empty()) {
    zunto::filesystem::folder_opening none;
    none.error = errno = ENOENT;
    return none;
  }
  return zunto::filesystem::open_folder(directory.string(), making);
}

// Keeps the process from being ended suddenly for as long as it lives.
class scoped_sudden_termination_disabled final {
public:
  scoped_sudden_termination_disabled() { zunto_osx_process_info_disable_sudden_termination(); }
  ~scoped_sudden_termination_disabled() { zunto_osx_process_info_enable_sudden_termination(); }
  scoped_sudden_termination_disabled(const scoped_sudden_termination_disabled&) = delete;
  scoped_sudden_termination_disabled& operator=(const scoped_sudden_termination_disabled&) = delete;
};

} // namespace

core_configuration::core_configuration(const std::string& file_path, std::uint32_t expected_file_owner)
    : global_configuration_(nlohmann::json::object()) {
  try {
    read_file(file_path, expected_file_owner);
  } catch (const std::exception& e) {
    // Whatever the file holds, the model is built: with what was read before the failure.
    logger::get_logger()->error("parse error in {0}: {1}", file_path, e.what());
    json_ = nlohmann::json::object();
    loaded_ = false;
  }

  if (profiles_.empty()) {
    profiles_.emplace_back(nlohmann::json{{"name", "Default profile"}, {"selected", true}});
  }
}

void core_configuration::read_file(const std::string& file_path, std::uint32_t expected_file_owner) {
  auto logger = logger::get_logger();

  // The owner is checked on the descriptor that is then read, so the file cannot be swapped in
  // between. O_NONBLOCK keeps a FIFO planted at the path from holding up the open.
  zunto::filesystem::scoped_descriptor fd(::open(file_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    const int error = errno;
    struct stat status {};
    if (error == ENOENT) {
      // Read without fault: a file another program makes later is no reason to refuse a save. A
      // dangling link (a dotfiles folder on a volume not mounted yet) is the user's, not an absence.
      found_no_file_ = ::lstat(file_path.c_str(), &status) != 0 && errno == ENOENT;
      return;
    }
    if (error == ENOTDIR || ::stat(file_path.c_str(), &status) != 0) {
      return; // absent, as far as can be told
    }
    // The same messages as for a file that opens: the owner first.
    if (!owned_by_valid_user(status, expected_file_owner)) {
      logger->warn("{0} is not owned by a valid user.", file_path);
    } else {
      logger->error("failed to open {0}", file_path);
    }
    return;
  }

  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    logger->error("failed to open {0}", file_path);
    return;
  }
  if (!owned_by_valid_user(status, expected_file_owner)) {
    logger->warn("{0} is not owned by a valid user.", file_path);
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    logger->error("failed to open {0}", file_path);
    return;
  }
  // A save tells by this whether the file was changed by someone else since.
  file_identity_ = zunto::filesystem::file_identity::of(status);
  auto text = zunto::filesystem::read_all(fd.get(), maximum_file_size);
  if (!text) {
    if (errno == EFBIG) {
      logger->error("parse error in {0}: larger than {1} bytes", file_path, maximum_file_size);
    } else {
      logger->error("failed to open {0}", file_path);
    }
    return;
  }

  try {
    read_json(std::move(*text));
    loaded_ = true;
  } catch (const std::exception& e) {
    logger->error("parse error in {0}: {1}", file_path, e.what());
    json_ = nlohmann::json::object();
  }
}

void core_configuration::read_json(std::string text) {
  std::size_t depth = 0;
  json_ = zunto::json::parse_with_depth_limit(text, zunto::json::default_max_depth, depth);
  // The text is not needed once parsed; a large file should not stay in memory twice.
  std::string().swap(text);

  // A file holding just null reads as empty; any other kind has no members to read or write back.
  if (json_.is_null()) {
    return;
  }
  zunto::json::requires_object(json_, "json");

  if (auto it = json_.find("global"); it != json_.end() && it->is_object()) {
    global_configuration_ = details::global_configuration(*it);
  }
  if (auto it = json_.find("profiles"); it != json_.end() && it->is_array()) {
    profiles_.reserve(it->size());
    // Each profile takes its part of the value over, so the file is never held twice.
    for (auto& p : *it) {
      profiles_.emplace_back(std::move(p));
    }
  }

  // Both are written from the records, so the raw copies would only take up memory.
  json_.erase("global");
  json_.erase("profiles");

  // A save writes some values one level deeper than they were read (a single "to" event becomes a
  // list of one), so a file at the limit could be saved into one that no longer loads.
  if (depth >= zunto::json::default_max_depth) {
    throw_when_too_deep(to_text().second);
  }
}

void core_configuration::throw_when_too_deep(std::size_t depth) {
  if (depth > zunto::json::default_max_depth) {
    throw zunto::json::depth_error(
        fmt::format("JSON is nested deeper than {0} levels once saved", zunto::json::default_max_depth));
  }
}

nlohmann::json core_configuration::to_json() const {
  auto json = zunto::json::object_copy(json_);
  json["global"] = global_configuration_.to_json();
  auto profiles = nlohmann::json::array();
  for (const auto& p : profiles_) {
    profiles.push_back(p.to_json());
  }
  json["profiles"] = std::move(profiles);
  return json;
}

std::optional<std::string> core_configuration::refusal_to_write(const std::string& file_path) const {
  if (loaded_ || saved_ || (found_no_file_ && !dangling_link(file_path))) {
    return std::nullopt;
  }
  // Anything at the path, a dangling symbolic link included, counts as the user's.
  struct stat status {};
  if (::lstat(file_path.c_str(), &status) == 0) {
    // A blank file never loads, so refusing it would refuse every save until the user deletes it.
    if (blank_file(file_path)) {
      return std::nullopt;
    }
    return fmt::format("core_configuration was not loaded, so it does not replace {0}", file_path);
  }
  const int error = errno;
  if (error == ENOENT) {
    return std::nullopt;
  }
  // The path cannot be reached, as the load found too.
  return fmt::format("core_configuration cannot be saved: failed to open {0}: {1}", file_path,
                     std::generic_category().message(error));
}

std::string core_configuration::sync_save_to_file() {
  scoped_sudden_termination_disabled sudden_termination_disabled;

  const std::string file_path = constants::get_user_core_configuration_file_path().string();
  if (file_path.empty()) {
    throw std::runtime_error("core_configuration cannot be saved: the user configuration directory is unknown");
  }
  if (const auto refusal = refusal_to_write(file_path)) {
    throw std::runtime_error(*refusal);
  }
  // A link of another user (met by a process of root given a user's HOME) could lead the save, or
  // its backups, onto any file.
  for (const auto& path : {file_path, constants::get_user_core_configuration_automatic_backups_directory().string()}) {
    if (const auto link = zunto::filesystem::foreign_link_on(path)) {
      throw std::runtime_error(fmt::format(
          "core_configuration cannot be saved: {0} is a symbolic link of another user, which is not followed", *link));
    }
  }
  // A link (a dotfiles setup) stays a link: the file it leads to is the one replaced. Its folder is
  // opened once, and the file is replaced in it by its name there, never found by path again.
  const auto place = platform::files::open_file_place(file_path, platform::files::folder_making{0700});
  if (!place.opening.foreign_link.empty()) {
    throw std::runtime_error(
        fmt::format("core_configuration cannot be saved: {0} is a symbolic link of another user, which is not followed",
                    place.opening.foreign_link));
  }
  if (!place.opening.folder) {
    const int error = place.opening.error;
    if (struct stat status{}; error == ELOOP || (::lstat(file_path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))) {
      throw std::runtime_error(
          fmt::format("core_configuration cannot be saved: the links at {0} lead nowhere", file_path));
    }
    throw std::runtime_error(fmt::format("async_file_writer failed to create the folder of: {0}: {1}", file_path,
                                         std::generic_category().message(error)));
  }

  // Edits could nest a value so deep, or make the file so large, that it would not load again: such
  // a save is refused before anything is touched.
  auto [text, depth] = to_text();
  try {
    throw_when_too_deep(depth);
  } catch (const zunto::json::depth_error& e) {
    throw std::runtime_error(fmt::format("core_configuration cannot be saved: {0}", e.what()));
  }
  if (text.size() > maximum_file_size) {
    throw std::runtime_error(
        fmt::format("core_configuration cannot be saved: the file would be larger than {0} bytes", maximum_file_size));
  }

  // The versions of the file that may be replaced: the one read or last written, and those kept aside.
  std::vector<zunto::filesystem::file_identity> known;
  if (file_identity_) {
    known.push_back(*file_identity_);
  }
  // Keeps a version not known aside. A version copied from its open file is known then; one copied
  // by path is known once it is still in place after its copy, so the copy was of it and not of one
  // that came in between.
  const auto keep_aside = [&](const std::optional<zunto::filesystem::file_identity>& found, int source_fd) {
    auto kept = keep_changed_file_aside(file_path, source_fd);
    if (found && (source_fd >= 0 || zunto::filesystem::file_identity::of(file_path) == found)) {
      known.push_back(*found);
    }
    return kept;
  };

  std::vector<std::string> made;
  if (auto backup = make_backup_file()) {
    made.push_back(std::move(*backup));
  }
  const zunto::filesystem::scoped_descriptor current(platform::files::open_regular_file(file_path));
  if (auto kept = keep_aside(current ? zunto::filesystem::file_identity::of(current.get())
                                     : zunto::filesystem::file_identity::of(file_path),
                             current.get())) {
    made.push_back(std::move(*kept));
  }
  remove_old_backup_files(made);

  // Another program's version put in place since is judged again at the rename itself, and kept
  // aside before it is replaced.
  file_identity_ =
      async_file_writer::sync_save_in(place.opening, place.name, text, 0600, [&](const struct stat& found, int fd) {
        if (!S_ISREG(found.st_mode)) {
          throw std::runtime_error(
              fmt::format("core_configuration did not replace {0}: it is no longer a regular file", file_path));
        }
        const auto identity = zunto::filesystem::file_identity::of(found);
        if (std::find(known.begin(), known.end(), identity) != known.end()) {
          return true;
        }
        (void)keep_aside(identity, fd);
        return std::find(known.begin(), known.end(), identity) != known.end();
      });
  saved_ = true;
  return text;
}

std::pair<std::string, std::size_t> core_configuration::to_text() const {
  // The text of to_json(), written record by record: building that value first would copy every
  // rule the model holds.
  std::string text;
  // About the size of the file read or last written: the text grows without copying itself. A file
  // too large to read (a sparse one can claim any size) gives no hint.
  if (file_identity_ && file_identity_->size > 0 &&
      static_cast<std::uint64_t>(file_identity_->size) <= maximum_file_size) {
    text.reserve(static_cast<std::size_t>(file_identity_->size) + static_cast<std::size_t>(file_identity_->size) / 8);
  }
  zunto::json::indented_writer writer(text);
  using zunto::json::indented_writer;
  const std::array<indented_writer::member, 2> members{{
      {"global", [&](indented_writer& w) { w.value(global_configuration_.to_json()); }},
      {"profiles",
       [&](indented_writer& w) { w.array(profiles_.size(), [&](std::size_t i) { profiles_[i].write_json(w); }); }},
  }};
  writer.object(json_, members);
  return {std::move(text), writer.depth()};
}

std::optional<std::string> core_configuration::keep_changed_file_aside(const std::string& file_path,
                                                                       int source_fd) const {
  struct stat status {};
  if ((source_fd >= 0 ? ::fstat(source_fd, &status) : ::stat(file_path.c_str(), &status)) != 0) {
    return std::nullopt;
  }
  if (file_identity_ == zunto::filesystem::file_identity::of(status)) {
    return std::nullopt;
  }

  // Someone else wrote the file since this model read it (or found none, or came from another
  // file): those bytes are the user's and are kept under a name of their own.
  const auto& directory = constants::get_user_core_configuration_automatic_backups_directory();
  const auto opening = open_backups_folder(zunto::filesystem::folder_making{0700});
  const auto date_time = backup_names::local_date_time(std::time(nullptr));
  std::vector<std::string> existing;
  for (const auto& name : matching(opening.folder ? opening.folder->names() : std::vector<std::string>(),
                                   "hobbard_" + date_time + "_changed*.json")) {
    existing.push_back(name.filename().string());
  }
  int error = opening.error;
  // A name taken meanwhile (another writer's copy of the same second) moves this one above it.
  for (int attempt = 0; opening.folder && attempt < 100; ++attempt) {
    auto name = backup_names::next_changed_copy(date_time, existing);
    const auto kept_path = (directory / name).string();
    if (source_fd >= 0
            ? zunto::filesystem::copy_descriptor_to_new_file(source_fd, *opening.folder, name, 0600, maximum_file_size)
            : zunto::filesystem::copy_to_new_file(file_path, *opening.folder, name, 0600, maximum_file_size)) {
      logger::get_logger()->warn("{0} was changed since it was read; the changed file is kept as {1}", file_path,
                                 kept_path);
      return name;
    }
    error = errno;
    if (error != EEXIST) {
      break;
    }
    existing.push_back(std::move(name));
  }
  // What stands at the path now (a FIFO, a device) may be nothing a copy can keep: it stays.
  const auto reason =
      error == EINVAL ? std::string("it is not a regular file") : std::generic_category().message(error);
  throw std::runtime_error(fmt::format(
      "core_configuration did not replace {0}: it was changed since it was read and could not be kept aside ({1})",
      file_path, reason));
}

std::optional<std::string> core_configuration::make_backup_file() {
  const auto& file_path = constants::get_user_core_configuration_file_path();
  struct stat status {};
  // No file, no backup. The copy itself refuses what is no regular file (reading it could block or
  // never end), also when the file is swapped for one after this look.
  if (file_path.empty() || ::stat(file_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  const auto opening = open_backups_folder(zunto::filesystem::folder_making{0700});
  if (!opening.folder) {
    return std::nullopt;
  }

  // Never over an existing backup: the first copy of the day is the one kept.
  auto name = backup_names::daily_backup(backup_names::local_date_time(std::time(nullptr)));
  if (zunto::filesystem::copy_to_new_file(file_path.string(), *opening.folder, name, 0600, maximum_file_size)) {
    return name;
  }
  return std::nullopt;
}

void core_configuration::remove_old_backup_files(std::span<const std::string> made) {
  const auto opening = open_backups_folder(std::nullopt);
  if (!opening.folder) {
    return;
  }
  const auto& folder = *opening.folder;

  // Copies into this folder (today's backup, a changed file kept aside) that a kill cut short.
  const glob::name_pattern copies("hobbard_*.json");
  zunto::filesystem::remove_stale_temporary_files(folder, [&](std::string_view name) { return copies.matches(name); });

  // Only the name is a pattern: characters such as "[" in the user's folder names stay literal.
  const auto now = backup_names::local_date_time(std::time(nullptr));
  const auto listed = folder.names();
  const auto names = [&](std::string_view pattern) {
    std::vector<std::string> result;
    for (const auto& path : matching(listed, pattern)) {
      result.push_back(path.filename().string());
    }
    return result;
  };
  auto removed = backup_names::daily_backups_to_remove(names("hobbard_????????.json"), now, made);
  auto changed = backup_names::changed_copies_to_remove(names("hobbard_????????_??????_changed*.json"), now, made);
  removed.insert(removed.end(), std::make_move_iterator(changed.begin()), std::make_move_iterator(changed.end()));
  // A file that cannot be removed stays.
  for (const auto& name : removed) {
    ::unlinkat(folder.fd(), name.c_str(), 0);
  }
}

std::string core_configuration::make_current_local_yyyymmdd_string() {
  return backup_names::local_date_time(std::time(nullptr)).substr(0, std::string_view("YYYYMMDD").size());
}

void core_configuration::push_back_profile() { profiles_.emplace_back(nlohmann::json{{"name", "New profile"}}); }

void core_configuration::erase_profile(std::size_t index) {
  if (profiles_.size() > 1 && index < profiles_.size()) {
    profiles_.erase(profiles_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

const details::profile& core_configuration::get_selected_profile() const {
  auto it =
      std::find_if(profiles_.begin(), profiles_.end(), [](const details::profile& p) { return p.get_selected(); });
  return it != profiles_.end() ? *it : profiles_.front();
}

details::profile& core_configuration::get_selected_profile() {
  auto it =
      std::find_if(profiles_.begin(), profiles_.end(), [](const details::profile& p) { return p.get_selected(); });
  return it != profiles_.end() ? *it : profiles_.front();
}

void core_configuration::select_profile(std::size_t index) {
  if (index >= profiles_.size()) {
    return;
  }
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    profiles_[i].set_selected(i == index);
  }
}

} // namespace hbd::core_configuration
