/*
 * Backs the C interface's five state-file monitors, one component manager slot each. An enable
 * builds a libhbd_file_monitor, which wraps a zunto file monitor on the shared dispatcher watching
 * one path from hbd::constants, then puts it into its slot, where it is started. The matching
 * disable empties that slot. The callback gets only the changed path; the file contents the
 * monitor passes are ignored. libhbd_get_notification_message_body reads the notification file on
 * demand, keeping the last body process-wide and handing each thread its own copy.
 */
#include "file_monitor.hpp"

#include "components_manager.hpp"
#include "entry_point.hpp"
#include "hbd/constants.hpp"
#include "hbd/logger.hpp"
#include "thread_text.hpp"
#include "zunto/dispatcher/extra/shared_dispatcher.hpp"
#include "zunto/filesystem/filesystem.hpp"
#include "zunto/json/parse_with_depth_limit.hpp"
#include "zunto/osx/file_monitor.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

libhbd_file_monitor::libhbd_file_monitor(const std::string& path, libhbd_file_monitor_callback callback,
                                         void* context) {
  hbd::logger::get_logger()->info("{0} {1}", "libhbd_file_monitor", path);

  // Exactly one path is watched, so every report to the callback names that path.
  file_monitor_ = std::make_unique<zunto::osx::file_monitor>(
      zunto::dispatcher::extra::shared_dispatcher::get_shared_dispatcher()->get_dispatcher(),
      std::vector<std::string>{path}, hbd::logger::get_logger());
  // The slot holds copies only: this object may be destroyed from inside the callback.
  file_monitor_->file_changed.connect(
      [callback, context](const std::string& changed_file_path, const std::shared_ptr<std::vector<std::uint8_t>>&) {
        // A null callback is allowed; reports are then dropped.
        if (callback != nullptr) {
          callback(changed_file_path.c_str(), context);
        }
      });
}

libhbd_file_monitor::~libhbd_file_monitor() {
  hbd::logger::get_logger()->info("~libhbd_file_monitor");
  file_monitor_ = nullptr;
}

// Called by enable_member under the slot's lock, after the signal is connected in the constructor,
// so no report is missed.
void libhbd_file_monitor::async_start() { file_monitor_->async_start(); }

namespace {

using slot_type = libhbd_components_manager_slot<libhbd_file_monitor> libhbd_components_manager::*;

// The path is computed inside the guard: computing it allocates, and may throw.
void enable(std::string_view entry_point, slot_type slot, const std::filesystem::path& (*path)(),
            libhbd_file_monitor_callback callback, void* context) {
  libhbd::guard_entry_point(entry_point, [&] {
    // The build lambda runs only after enable_member finds a component manager, so without one no
    // path is computed and no monitor is made.
    libhbd::enable_member(slot,
                          [&] { return std::make_shared<libhbd_file_monitor>(path().string(), callback, context); });
  });
}

void disable(std::string_view entry_point, slot_type slot) {
  libhbd::guard_entry_point(entry_point, [&] { libhbd::disable_member(slot); });
}

// Selects the thread_text buffer that holds this thread's copy of the notification body.
struct notification_message_body_tag;

} // namespace

void libhbd_enable_observer_state_json_file_monitor(libhbd_file_monitor_callback callback, void* context) {
  enable("libhbd_enable_observer_state_json_file_monitor", &libhbd_components_manager::observer_state_json_file_monitor,
         &hbd::constants::get_observer_state_json_file_path, callback, context);
}

void libhbd_disable_observer_state_json_file_monitor(void) {
  disable("libhbd_disable_observer_state_json_file_monitor",
          &libhbd_components_manager::observer_state_json_file_monitor);
}

void libhbd_enable_grabber_state_json_file_monitor(libhbd_file_monitor_callback callback, void* context) {
  enable("libhbd_enable_grabber_state_json_file_monitor", &libhbd_components_manager::grabber_state_json_file_monitor,
         &hbd::constants::get_grabber_state_json_file_path, callback, context);
}

void libhbd_disable_grabber_state_json_file_monitor(void) {
  disable("libhbd_disable_grabber_state_json_file_monitor",
          &libhbd_components_manager::grabber_state_json_file_monitor);
}

void libhbd_enable_device_details_json_file_monitor(libhbd_file_monitor_callback callback, void* context) {
  enable("libhbd_enable_device_details_json_file_monitor", &libhbd_components_manager::device_details_json_file_monitor,
         &hbd::constants::get_device_details_json_file_path, callback, context);
}

void libhbd_disable_device_details_json_file_monitor(void) {
  disable("libhbd_disable_device_details_json_file_monitor",
          &libhbd_components_manager::device_details_json_file_monitor);
}

void libhbd_enable_manipulator_environment_json_file_monitor(libhbd_file_monitor_callback callback, void* context) {
  enable("libhbd_enable_manipulator_environment_json_file_monitor",
         &libhbd_components_manager::manipulator_environment_json_file_monitor,
         &hbd::constants::get_manipulator_environment_json_file_path, callback, context);
}

void libhbd_disable_manipulator_environment_json_file_monitor(void) {
  disable("libhbd_disable_manipulator_environment_json_file_monitor",
          &libhbd_components_manager::manipulator_environment_json_file_monitor);
}

void libhbd_enable_notification_message_json_file_monitor(libhbd_file_monitor_callback callback, void* context) {
  enable("libhbd_enable_notification_message_json_file_monitor",
         &libhbd_components_manager::notification_message_json_file_monitor,
         &hbd::constants::get_notification_message_file_path, callback, context);
}

void libhbd_disable_notification_message_json_file_monitor(void) {
  disable("libhbd_disable_notification_message_json_file_monitor",
          &libhbd_components_manager::notification_message_json_file_monitor);
}

const char* libhbd_get_notification_message_body(void) {
  return libhbd::guard_entry_point("libhbd_get_notification_message_body", "", [] {
    // The last body read is shared by every thread; each caller gets its own copy of it, which
    // another thread's call cannot rewrite. Never freed: a callback may read it while the process exits.
    struct shared_body {
      std::mutex mutex;
      std::string text;
    };
    // One store for all threads; each thread's copy below is what keeps the returned pointer apart
    // from other threads' calls.
    static auto* const shared = new shared_body();
    auto& copy = libhbd::thread_text<notification_message_body_tag>();

    // Read without the lock, and without blocking on a FIFO or reading a device: an unreadable
    // file leaves the last body as it was.
    std::optional<std::string> new_body;
    // The read is capped at the same maximum size the file monitor uses.
    if (const auto text = zunto::filesystem::read_regular_file(hbd::constants::get_notification_message_file_path(),
                                                               zunto::osx::file_monitor::maximum_file_size)) {
      try {
        // The body must be a string under "body". A parse error, a missing key or a non-string
        // value such as {"body": 5} is caught and stores an empty body. This differs from an
        // unreadable file, which keeps the old body.
        new_body = zunto::json::parse_with_depth_limit(*text).at("body").get<std::string>();
      } catch (const std::exception&) {
        new_body.emplace();
      }
    }

    // The lock covers only the update and the copy, so a slow read never blocks other callers.
    std::lock_guard lock(shared->mutex);
    if (new_body) {
      shared->text = std::move(*new_body);
    }
    // The copy stays until this thread calls again, whatever other threads store meanwhile.
    copy = shared->text;
    return copy.c_str();
  });
}
