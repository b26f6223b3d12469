/*
 * Exposes the complex modifications assets manager to C callers, each entry point run under
 * libhbd::guard_entry_point. Every query goes through with_manager, which holds a
 * components_manager_use for the call so that terminate, which waits for all uses to end, cannot
 * destroy the components manager meanwhile. It then hands the body to the member's own
 * with_manager, and with_file adds an index check on top. A missing components manager, a disabled
 * member or an index out of range yield the caller's fallback: 0, nullptr or false. The member
 * must be enabled before any call returns data, and reload fills its list from the user's assets
 * folder.
 */
#include "complex_modifications_assets_manager.hpp"

#include "components_manager.hpp"
#include "core_configuration_editing.hpp"
#include "entry_point.hpp"
#include "hbd/constants.hpp"
#include "hbd/logger.hpp"
#include "libhbd.h"
#include "zunto/filesystem/filesystem.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

libhbd_complex_modifications_assets_manager::libhbd_complex_modifications_assets_manager() {
  hbd::logger::get_logger()->info("libhbd_complex_modifications_assets_manager");
}

libhbd_complex_modifications_assets_manager::~libhbd_complex_modifications_assets_manager() {
  hbd::logger::get_logger()->info("~libhbd_complex_modifications_assets_manager");
}

namespace {

using hbd::complex_modifications_assets_file;

// Runs an entry point's body on the manager's asset list, with the member kept alive for the call;
// `fallback` without a component manager or with an empty slot.
template <typename Result, typename Function>
Result with_manager(std::string_view entry_point, Result fallback, Function&& function) noexcept {
  return libhbd::guard_entry_point(entry_point, fallback, [&]() -> Result {
    // The use raises the shared count that terminate waits on, and lowers it when this lambda
    // returns.
    libhbd::components_manager_use use;
    if (!use) {
      return fallback;
    }
    const auto member = (*use).complex_modifications_assets_manager.get();
    if (!member) {
      return fallback;
    }
    return member->with_manager(function);
  });
}

// The same on the file at the index; `fallback` also when it is out of range.
template <typename Result, typename Function>
Result with_file(std::string_view entry_point, std::size_t file_index, Result fallback, Function&& function) noexcept {
  return with_manager(entry_point, fallback, [&](const hbd::complex_modifications_assets_manager& manager) -> Result {
    const auto& files = manager.get_files();
    // With three files, indexes 0 to 2 reach the function, and index 3 or above returns the
    // fallback without touching the list.
    return file_index < files.size() ? function(files[file_index]) : fallback;
  });
}

} // namespace

void libhbd_enable_complex_modifications_assets_manager(void) {
  libhbd::guard_entry_point(__func__, [] {
    libhbd::enable_member(&libhbd_components_manager::complex_modifications_assets_manager,
                          [] { return std::make_shared<libhbd_complex_modifications_assets_manager>(); });
  });
}

void libhbd_disable_complex_modifications_assets_manager(void) {
  libhbd::guard_entry_point(
      __func__, [] { libhbd::disable_member(&libhbd_components_manager::complex_modifications_assets_manager); });
}

void libhbd_complex_modifications_assets_manager_reload(void) {
  // The body returns true only so that the template has a bool Result matching the fallback; the
  // void entry point drops it.
  with_manager(__func__, false, [](hbd::complex_modifications_assets_manager& manager) {
    manager.reload(hbd::constants::get_user_complex_modifications_assets_directory().string(), true);
    return true;
  });
}

size_t libhbd_complex_modifications_assets_manager_get_files_size(void) {
  return with_manager(__func__, std::size_t{0}, [](const hbd::complex_modifications_assets_manager& manager) {
    return manager.get_files().size();
  });
}

const char* libhbd_complex_modifications_assets_manager_get_file_title(size_t index) {
  return with_file(__func__, index, static_cast<const char*>(nullptr),
                   [](const complex_modifications_assets_file& file) { return file.get_title().c_str(); });
}

int64_t libhbd_complex_modifications_assets_manager_get_file_last_write_time(size_t index) {
  // A file without a known write time reports 0, the same value as an index out of range, so
  // callers cannot tell the two apart.
  return with_file(__func__, index, std::int64_t{0}, [](const complex_modifications_assets_file& file) -> std::int64_t {
    const auto time = file.last_write_time();
    return time ? time->seconds : 0;
  });
}

size_t libhbd_complex_modifications_assets_manager_get_rules_size(size_t file_index) {
  return with_file(__func__, file_index, std::size_t{0},
                   [](const complex_modifications_assets_file& file) { return file.get_rules().size(); });
}

const char* libhbd_complex_modifications_assets_manager_get_rule_description(size_t file_index, size_t index) {
  return with_file(__func__, file_index, static_cast<const char*>(nullptr),
                   [&](const complex_modifications_assets_file& file) -> const char* {
                     const auto& rules = file.get_rules();
                     // The rule index gets its own bounds check, since with_file checks only the
                     // file index.
                     return index < rules.size() ? rules[index].get_description().c_str() : nullptr;
                   });
}

void libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(
    size_t file_index, size_t index, void* core_configuration_handle) {
  // An out-of-range rule index does nothing, and the call still returns true; the void entry point
  // ignores the result either way.
  with_file(__func__, file_index, false, [&](const complex_modifications_assets_file& file) {
    const auto& rules = file.get_rules();
    if (index < rules.size()) {
      // The rule is pushed to the front, so the most recently added rule comes first in the
      // selected profile's list.
      libhbd_cpp::core_configuration_push_front_selected_profile_complex_modifications_rule(core_configuration_handle,
                                                                                            rules[index]);
    }
    return true;
  });
}

bool libhbd_complex_modifications_assets_manager_user_file(size_t file_index) {
  return with_file(__func__, file_index, false,
                   [](const complex_modifications_assets_file& file) { return file.user_file(); });
}

void libhbd_complex_modifications_assets_manager_erase_file(size_t file_index) {
  with_file(__func__, file_index, false, [](const complex_modifications_assets_file& file) {
    // Only the user's own files: the example and other system files belong to the backend.
    if (!file.user_file()) {
      return false;
    }
    // A folder another user's link leads to is not the user's (a process of root given a user's HOME).
    // The file goes from the folder opened, so a folder swapped for a link meanwhile leads nowhere else.
    std::string name;
    // Fills `name` with the file's name within the folder it opens, which the unlink below uses
    // relative to that folder's descriptor.
    const auto opening = zunto::filesystem::open_folder_of(file.get_file_path(), name);
    if (!opening.foreign_link.empty()) {
      hbd::logger::get_logger()->error(
          "failed to erase {0}: {1} is a symbolic link of another user, which is not followed", file.get_file_path(),
          opening.foreign_link);
      return false;
    }
    // A folder that failed to open and an unlink that failed are logged the same way, with the
    // text of the current errno.
    if (!opening.folder || ::unlinkat(opening.folder->fd(), name.c_str(), 0) != 0) {
      hbd::logger::get_logger()->error("failed to erase {0}: {1}", file.get_file_path(), std::strerror(errno));
      return false;
    }
    return true;
  });
}
