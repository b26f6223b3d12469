/*
 * Tests the connected-devices monitor through the C API. A helper process writes the grabber's
 * devices file, the monitor hands each newly published list to record_list, and record_list
 * flattens it into one line of an event log and releases it. The tests then compare those lines
 * and the captured library log. Further tests read a null handle, and a list loaded straight from
 * a temporary file, to check that a missing list or an index past the end reads as empty strings,
 * zeros and false.
 */
#include "libhbd.h"
#include "support/event_log.hpp"
#include "support/file_writer_process.hpp"
#include "support/files.hpp"
#include "support/log_capture.hpp"
#include "support/temporary_directory.hpp"

#include "hbd/connected_devices/connected_devices.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// This is the file the monitor loads, as the log's "Load <path>..." lines confirm; it lies under
// the root named by HBD_SYSTEM_ROOT.
std::filesystem::path devices_file() {
  return std::filesystem::path(std::getenv("HBD_SYSTEM_ROOT")) /
         "Library/Application Support/org.zunto/tmp/hobbard_grabber_devices.json";
}

// What every getter gives for the device at index, in one part.
std::string device_text(void* connected_devices, size_t i) {
  // Bools print as 1 or 0, so the keyboard written below becomes "M/K/USB:1452,631,100,,100":
  // manufacturer/product/transport, the two ids, the three type flags, the address and the three
  // built-in flags.
  return std::string(libhbd_connected_devices_get_descriptions_manufacturer(connected_devices, i)) + "/" +
         libhbd_connected_devices_get_descriptions_product(connected_devices, i) + "/" +
         libhbd_connected_devices_get_descriptions_transport(connected_devices, i) + ":" +
         std::to_string(libhbd_connected_devices_get_vendor_id(connected_devices, i)) + "," +
         std::to_string(libhbd_connected_devices_get_product_id(connected_devices, i)) + "," +
         std::to_string(libhbd_connected_devices_get_is_keyboard(connected_devices, i)) +
         std::to_string(libhbd_connected_devices_get_is_pointing_device(connected_devices, i)) +
         std::to_string(libhbd_connected_devices_get_is_game_pad(connected_devices, i)) + "," +
         libhbd_connected_devices_get_device_address(connected_devices, i) + "," +
         std::to_string(libhbd_connected_devices_get_is_built_in_keyboard(connected_devices, i)) +
         std::to_string(libhbd_connected_devices_get_is_built_in_trackpad(connected_devices, i)) +
         std::to_string(libhbd_connected_devices_get_is_built_in_touch_bar(connected_devices, i));
}

// Reads each list handed over into one line ("loaded" or "not loaded", then one part per device)
// and releases it, as its owner must.
void record_list(void* connected_devices, void* context) {
  // The whole text is built before terminate, because the handle may not be read once it has been
  // released.
  std::string text = libhbd_connected_devices_is_loaded(connected_devices) ? "loaded" : "not loaded";
  for (size_t i = 0; i < libhbd_connected_devices_get_size(connected_devices); ++i) {
    text += " " + device_text(connected_devices, i);
  }
  libhbd_connected_devices_terminate(&connected_devices);
  static_cast<hbd_test::event_log*>(context)->push(text);
}

// Rewrites the file in place through the helper process, so the change comes from another process.
bool write(const std::string& text) { return hbd_test::file_writer_process::run({"write", devices_file(), text}); }

// Puts the text in place whole, for a step the monitor may meet while still reading for the one before.
bool replace(const std::string& text) { return hbd_test::file_writer_process::run({"replace", devices_file(), text}); }

class libhbd_connected_devices_monitor_test : public testing::Test {
protected:
  // The log is cleared after initialize, so the test's log starts with the monitor's own
  // constructor line.
  void SetUp() override {
    std::filesystem::create_directories(devices_file().parent_path());
    libhbd_initialize();
    log_.clear();
  }

  // Terminate runs before the directory is removed, so the monitor is stopped before its file
  // goes.
  void TearDown() override {
    libhbd_terminate();
    std::filesystem::remove_all(devices_file().parent_path());
  }

  hbd_test::log_capture log_;
  hbd_test::event_log lists_;
};

} // namespace

TEST_F(libhbd_connected_devices_monitor_test,
       publishes_each_list_another_process_writes_and_keeps_it_over_broken_ones) {
  libhbd_enable_connected_devices_monitor(record_list, &lists_);
  // No file exists yet, so the first list is "not loaded" with no devices.
  ASSERT_TRUE(lists_.wait_for_size(1));

  const std::string keyboard = R"(// written by the grabber
    [{"descriptions": {"manufacturer": "M", "product": "K", "transport": "USB"},
      "identifiers": {"vendor_id": 1452, "product_id": 631, "is_keyboard": true, "is_pointing_device": false},
      "is_built_in_keyboard": true}])";
  ASSERT_TRUE(write(keyboard));
  // Only the keyboard list arrives here; missing flags and the missing address read as 0 and
  // empty.
  ASSERT_TRUE(lists_.wait_for_size(2));
  // The same bytes again, then a broken file, then a new list: only the last is published.
  ASSERT_TRUE(write(keyboard));
  // The file is cut off at column 19, so it fails to parse and nothing is published. The test
  // therefore waits on the log line, not on a list.
  ASSERT_TRUE(replace(R"([{"descriptions": )"));
  const auto path = devices_file().string();
  ASSERT_TRUE(log_.wait_for_text("parse error in " + path +
                                 ": [json.exception.parse_error.101] parse error at line 1, "
                                 "column 19: syntax error while parsing value - unexpected end of input; expected '[', "
                                 "'{', or a literal"));
  // Missing members default to empty text and zero, so the empty object {} yields a device of all
  // zeros.
  ASSERT_TRUE(write(R"([{"identifiers": {"is_game_pad": true, "device_address": "ec-ba"}}, {}])"));
  ASSERT_TRUE(lists_.wait_for_size(3));
  libhbd_disable_connected_devices_monitor();

  // The repeated bytes and the broken file add no entries: there are exactly three lists.
  EXPECT_EQ(lists_.texts(), (std::vector<std::string>{
                                "not loaded",
                                "loaded M/K/USB:1452,631,100,,100",
                                "loaded //:0,0,001,ec-ba,000 //:0,0,000,,000",
                            }));
  const auto texts = log_.texts();
  EXPECT_EQ(texts.front(), "libhbd_connected_devices_monitor");
  EXPECT_EQ(texts.back(), "~libhbd_connected_devices_monitor");
  // One update per published list: the initial one, the keyboard and the last.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "connected_devices are updated."), 3);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Load " + path + "..."), 3);
}

TEST(libhbd_connected_devices, reading_a_null_list_or_past_its_end_gives_nothing) {
  // A null handle behaves as an empty, unloaded list at any index, and terminate accepts both a
  // null handle and a pointer to one.
  EXPECT_FALSE(libhbd_connected_devices_is_loaded(nullptr));
  EXPECT_EQ(libhbd_connected_devices_get_size(nullptr), 0u);
  EXPECT_STREQ(libhbd_connected_devices_get_descriptions_product(nullptr, 0), "");
  EXPECT_STREQ(libhbd_connected_devices_get_device_address(nullptr, 3), "");
  EXPECT_EQ(libhbd_connected_devices_get_vendor_id(nullptr, 0), 0u);
  EXPECT_FALSE(libhbd_connected_devices_get_is_built_in_keyboard(nullptr, 0));
  libhbd_connected_devices_terminate(nullptr);
  void* none = nullptr;
  libhbd_connected_devices_terminate(&none);

  // Enabling without a component manager builds nothing.
  hbd_test::event_log lists;
  // Without libhbd_initialize there is no component manager, so no monitor is built. The zero wait
  // checks that no list was ever delivered.
  libhbd_enable_connected_devices_monitor(record_list, &lists);
  libhbd_disable_connected_devices_monitor();
  EXPECT_FALSE(lists.wait_for_size(1, std::chrono::milliseconds(0)));
}

TEST(libhbd_connected_devices, reading_past_the_end_of_a_loaded_list_gives_nothing) {
  // Every value set, so that a read of the last device shows what a read past it must not give.
  const std::string device = R"({"descriptions": {"manufacturer": "M", "product": "P", "transport": "T"},
      "identifiers": {"vendor_id": 1, "product_id": 2, "is_keyboard": true, "is_pointing_device": true,
                      "is_game_pad": true, "device_address": "A"},
      "is_built_in_keyboard": true, "is_built_in_trackpad": true, "is_built_in_touch_bar": true})";
  hbd_test::temporary_directory directory;
  const auto path = directory.path() / "devices.json";
  // Three devices: the list's storage then holds room for a fourth.
  hbd_test::write_file(path, "[" + device + "," + device + "," + device + "]");
  // The list is built straight from the file, bypassing the monitor; its address serves as the C
  // handle.
  hbd::connected_devices::connected_devices list(path);
  void* handle = &list;
  ASSERT_TRUE(libhbd_connected_devices_is_loaded(handle));
  const size_t size = libhbd_connected_devices_get_size(handle);
  ASSERT_EQ(size, 3u);

  EXPECT_EQ(device_text(handle, size - 1), "M/P/T:1,2,111,A,111");
  // Indexes one and two past the end, and the largest size_t, must all read as the empty device.
  for (const size_t index : {size, size + 1, std::numeric_limits<size_t>::max()}) {
    EXPECT_EQ(device_text(handle, index), "//:0,0,000,,000") << index;
  }
}
