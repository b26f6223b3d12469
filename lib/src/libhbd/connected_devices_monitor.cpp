/*
 * Lets a C application watch connected devices through hbd::connected_devices_monitor and read the
 * device lists it publishes through opaque void* handles. Enabling builds a
 * libhbd_connected_devices_monitor and puts it into its component manager slot, where it is
 * started. Each published list is copied onto the heap and handed to the callback, and the
 * application owns that copy until it calls libhbd_connected_devices_terminate. The getters cast
 * the handle back, look up one device by index and read one field; a null handle or an
 * out-of-range index yields "", 0 or false.
 */
#include "connected_devices_monitor.hpp"

#include "components_manager.hpp"
#include "entry_point.hpp"
#include "hbd/constants.hpp"
#include "hbd/logger.hpp"

namespace {

using hbd::connected_devices::connected_devices;

// The handles given to the application are the connected_devices objects that the monitor callback
// allocates; a null handle casts to null.
const connected_devices* as_connected_devices(void* handle) { return static_cast<const connected_devices*>(handle); }

// The device at index, or null for a null handle or an index out of range.
const hbd::connected_devices::details::device* find_device(void* handle, size_t index) {
  const auto* list = as_connected_devices(handle);
  // With three devices, indexes 0 to 2 are found, and index 3 returns null because it is not below
  // the size.
  if (list == nullptr || index >= list->get_devices().size()) {
    return nullptr;
  }
  return &list->get_devices()[index];
}

// The fallback's type fixes Result: "" makes it const char*, which is why the integer getters
// write uint64_t{0}, since a plain 0 would make Result int. The same fallback goes to
// guard_entry_point and covers the null-device case, so an unknown handle and an unknown index
// read alike.
template <typename Result, typename Read>
Result read_device(const char* entry_point, void* handle, size_t index, Result fallback, Read read) {
  return libhbd::guard_entry_point(entry_point, fallback, [&]() -> Result {
    const auto* device = find_device(handle, index);
    return device == nullptr ? fallback : read(*device);
  });
}

} // namespace

// Only builds the monitor on the devices JSON path and connects the signal; nothing is reported
// until async_start runs.
libhbd_connected_devices_monitor::libhbd_connected_devices_monitor(libhbd_connected_devices_monitor_callback callback,
                                                                   void* context) {
  hbd::logger::get_logger()->info("libhbd_connected_devices_monitor");

  monitor_ = std::make_unique<hbd::connected_devices_monitor>(hbd::constants::get_devices_json_file_path().string());
  // The slot holds copies only: this object may be destroyed from inside the callback.
  monitor_->connected_devices_updated.connect(
      [callback, context](const std::weak_ptr<const connected_devices>& weak_connected_devices) {
        // The monitor passes a weak reference; if the list is already gone, that update is dropped
        // and the callback is not called.
        auto list = weak_connected_devices.lock();
        if (list && callback != nullptr) {
          // A fresh copy per update, so each handle stays valid however the monitor's own list
          // changes later; with a null callback no copy is made, so nothing leaks.
          callback(new connected_devices(*list), context);
        }
      });
}

libhbd_connected_devices_monitor::~libhbd_connected_devices_monitor() {
  hbd::logger::get_logger()->info("~libhbd_connected_devices_monitor");
  monitor_ = nullptr;
}

// enable_member calls this while holding the slot's lock, once the object is in its slot.
void libhbd_connected_devices_monitor::async_start() { monitor_->async_start(); }

void libhbd_enable_connected_devices_monitor(libhbd_connected_devices_monitor_callback callback, void* context) {
  libhbd::guard_entry_point("libhbd_enable_connected_devices_monitor", [&] {
    // A second enable replaces the running monitor, so only the newest callback keeps receiving
    // lists.
    libhbd::enable_member(&libhbd_components_manager::connected_devices_monitor,
                          [&] { return std::make_shared<libhbd_connected_devices_monitor>(callback, context); });
  });
}

void libhbd_disable_connected_devices_monitor(void) {
  // With no monitor enabled, the slot just stays empty.
  libhbd::guard_entry_point("libhbd_disable_connected_devices_monitor",
                            [] { libhbd::disable_member(&libhbd_components_manager::connected_devices_monitor); });
}

// A null pointer-to-handle is ignored and a null handle deletes nothing; the caller's variable is
// set to null, so calling this twice on it is harmless.
void libhbd_connected_devices_terminate(void** connected_devices_handle) {
  if (connected_devices_handle != nullptr) {
    delete as_connected_devices(*connected_devices_handle);
    *connected_devices_handle = nullptr;
  }
}

bool libhbd_connected_devices_is_loaded(void* connected_devices_handle) {
  const auto* list = as_connected_devices(connected_devices_handle);
  return list != nullptr && list->is_loaded();
}

size_t libhbd_connected_devices_get_size(void* connected_devices_handle) {
  const auto* list = as_connected_devices(connected_devices_handle);
  // Returns 0 for a null handle, so a loop bounded by this size reads nothing.
  return list == nullptr ? 0 : list->get_devices().size();
}

const char* libhbd_connected_devices_get_descriptions_manufacturer(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_descriptions_manufacturer", connected_devices_handle, index, "",
                     [](const auto& d) { return d.get_descriptions().get_manufacturer().c_str(); });
}

const char* libhbd_connected_devices_get_descriptions_product(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_descriptions_product", connected_devices_handle, index, "",
                     [](const auto& d) { return d.get_descriptions().get_product().c_str(); });
}

const char* libhbd_connected_devices_get_descriptions_transport(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_descriptions_transport", connected_devices_handle, index, "",
                     [](const auto& d) { return d.get_descriptions().get_transport().c_str(); });
}

uint64_t libhbd_connected_devices_get_vendor_id(void* connected_devices_handle, size_t index) {
  // The identifier is widened to uint64_t; an unknown device reads as 0.
  return read_device("libhbd_connected_devices_get_vendor_id", connected_devices_handle, index, uint64_t{0},
                     [](const auto& d) { return static_cast<uint64_t>(d.get_identifiers().get_vendor_id()); });
}

uint64_t libhbd_connected_devices_get_product_id(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_product_id", connected_devices_handle, index, uint64_t{0},
                     [](const auto& d) { return static_cast<uint64_t>(d.get_identifiers().get_product_id()); });
}

bool libhbd_connected_devices_get_is_keyboard(void* connected_devices_handle, size_t index) {
  // False also stands for an unknown handle or index, which cannot be told apart from a device
  // that is not a keyboard.
  return read_device("libhbd_connected_devices_get_is_keyboard", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_identifiers().get_is_keyboard(); });
}

bool libhbd_connected_devices_get_is_pointing_device(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_is_pointing_device", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_identifiers().get_is_pointing_device(); });
}

bool libhbd_connected_devices_get_is_game_pad(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_is_game_pad", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_identifiers().get_is_game_pad(); });
}

const char* libhbd_connected_devices_get_device_address(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_device_address", connected_devices_handle, index, "",
                     [](const auto& d) { return d.get_identifiers().get_device_address().c_str(); });
}

bool libhbd_connected_devices_get_is_built_in_keyboard(void* connected_devices_handle, size_t index) {
  // The built-in flags are read from the device itself, not from its identifiers as the other
  // flags are.
  return read_device("libhbd_connected_devices_get_is_built_in_keyboard", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_is_built_in_keyboard(); });
}

bool libhbd_connected_devices_get_is_built_in_trackpad(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_is_built_in_trackpad", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_is_built_in_trackpad(); });
}

bool libhbd_connected_devices_get_is_built_in_touch_bar(void* connected_devices_handle, size_t index) {
  return read_device("libhbd_connected_devices_get_is_built_in_touch_bar", connected_devices_handle, index, false,
                     [](const auto& d) { return d.get_is_built_in_touch_bar(); });
}
