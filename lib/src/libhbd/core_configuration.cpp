#include "components_manager.hpp"
#include "configuration_monitor.hpp"
#include "core_configuration_handle.hpp"
#include "entry_point.hpp"
#include "libhbd.h"
#include "thread_text.hpp"

#include <fmt/format.h>

#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace libhbd {

void* make_core_configuration_handle(std::shared_ptr<hbd::core_configuration::core_configuration> configuration) {
  return new core_configuration_handle(std::move(configuration));
}

hbd::core_configuration::core_configuration* get_core_configuration(void* handle) {
  if (handle == nullptr) {
    return nullptr;
  }
  return static_cast<core_configuration_handle*>(handle)->get();
}

} // namespace libhbd

namespace {

// The outcome of the last save in the process, for threads that have not saved: an application
// saves in the configuration callback, on the library's thread, and reads the outcome on its own.
// Never freed: that thread may still save while the process exits.
struct last_save_error {
  std::mutex mutex;
  std::string message;
};

last_save_error& get_last_save_error() {
  static auto* const error = new last_save_error();
  return *error;
}

// The outcome of this thread's last save, once it has saved: two threads saving at once each see
// their own.
struct own_save_error_message_tag;
std::optional<std::string>& own_save_error_message() {
  return libhbd::thread_text<own_save_error_message_tag, std::optional<std::string>>();
}

struct given_save_error_message_tag;

// The configuration monitor compares the files it loads with what this process saved last, so
// that another process bringing back an older file is a change. The text written is handed over,
// since the monitor never reads the caller's object.
void note_saved(std::string saved_text) {
  libhbd::components_manager_use use;
  if (!use) {
    return;
  }
  (*use).configuration_monitor.with_member(
      [&](libhbd_configuration_monitor& monitor) { monitor.async_note_saved(std::move(saved_text)); });
}

} // namespace

void libhbd_core_configuration_save(void* core_configuration_handle) {
  libhbd::guard_entry_point("libhbd_core_configuration_save", [&] {
    std::string message;
    if (auto core_configuration = libhbd::get_core_configuration(core_configuration_handle)) {
      try {
        note_saved(core_configuration->sync_save_to_file());
      } catch (const std::exception& e) {
        message = fmt::format("error: {0}", e.what());
      }
    }
    {
      auto& last = get_last_save_error();
      std::lock_guard lock(last.mutex);
      last.message = message;
    }
    own_save_error_message() = std::move(message);
  });
}

const char* libhbd_core_configuration_get_save_error_message(void) {
  return libhbd::guard_entry_point("libhbd_core_configuration_get_save_error_message", "", [] {
    // A copy, so the text stays until this call comes again, whatever this thread saves meanwhile.
    auto& given = libhbd::thread_text<given_save_error_message_tag>();
    if (const auto& own = own_save_error_message()) {
      given = *own;
    } else {
      auto& last = get_last_save_error();
      std::lock_guard lock(last.mutex);
      given = last.message;
    }
    return given.c_str();
  });
}

void libhbd_core_configuration_terminate(void** core_configuration_handle) {
  libhbd::guard_entry_point("libhbd_core_configuration_terminate", [&] {
    if (core_configuration_handle == nullptr || *core_configuration_handle == nullptr) {
      return;
    }
    delete static_cast<libhbd::core_configuration_handle*>(*core_configuration_handle);
    *core_configuration_handle = nullptr;
  });
}
