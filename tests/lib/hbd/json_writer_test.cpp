/*
 * Checks the JSON writer's two save paths: a queued save that is only complete after
 * async_file_writer::wait(), and a waited save that has written the file when it returns. Each
 * test gets a fresh temporary directory and a scoped dispatcher manager for the queued path to run
 * on. The tests cover the text layout, the file mode, the errors a waited save throws, and the
 * refusal to write through a symbolic link owned by another user.
 */
#include "hbd/json_writer.hpp"

#include "hbd/async_file_writer.hpp"
#include "hbd/dispatcher_utility/scoped_dispatcher_manager.hpp"
#include "support/files.hpp"
#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using hbd::json_writer;
using hbd_test::mode_of;
using hbd_test::read_file;

// Members are destroyed in reverse order, so manager_ goes before directory_ is removed.
class json_writer_test : public testing::Test {
protected:
  hbd_test::temporary_directory directory_;
  hbd::dispatcher_utility::scoped_dispatcher_manager manager_;
};

TEST_F(json_writer_test, writes_utf8_with_four_space_indent_and_skips_invalid_utf8) {
  const nlohmann::json json = {
      {"name", "caf\xc3\xa9 \xe6\x97\xa5\xff!"}, // the lone 0xff is not UTF-8
      {"list", {1, 2}},
      {"empty", nlohmann::json::object()},
  };
  // Keys come out sorted (empty, list, name) because nlohmann::json objects are ordered maps.
  // There is no trailing newline, and the lone 0xff byte is missing from the name.
  const std::string expected = "{\n"
                               "    \"empty\": {},\n"
                               "    \"list\": [\n"
                               "        1,\n"
                               "        2\n"
                               "    ],\n"
                               "    \"name\": \"caf\xc3\xa9 \xe6\x97\xa5!\"\n"
                               "}";

  // The queued/ parent does not exist yet, so the save must create it. The mode checked on the
  // file is the last argument.
  const auto queued = directory_.path() / "queued/file.json";
  json_writer::async_save_to_file(json, queued.string(), 0755, 0644);
  // wait() blocks until the queued write has run. Reading before it could find no file.
  hbd::async_file_writer::wait();
  EXPECT_EQ(read_file(queued), expected);
  EXPECT_EQ(mode_of(queued), 0644u);

  const auto saved = directory_.path() / "saved/file.json";
  // No wait() is needed here because the file is complete when the call returns.
  json_writer::sync_save_to_file(json, saved.string(), 0700, 0600);
  EXPECT_EQ(read_file(saved), expected);
  EXPECT_EQ(mode_of(saved), 0600u);
}

TEST_F(json_writer_test, sync_save_throws_when_the_file_cannot_be_written) {
  // A regular file named blocker stands where a parent directory is needed, so writing
  // blocker/file.json must fail.
  hbd_test::write_file(directory_.path() / "blocker", "blocker");
  const auto blocked = (directory_.path() / "blocker/file.json").string();

  // The thrown message must contain the full path that could not be written.
  EXPECT_THAT(
      [&] {
        json_writer::sync_save_to_file({{"a", 1}}, blocked, 0700, 0600);
      },
      testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(blocked)));
  // An empty path throws as well.
  EXPECT_THROW(json_writer::sync_save_to_file({{"a", 1}}, "", 0700, 0600), std::runtime_error);
}

// As under "sudo -E": the superuser saves through the JSON writer into a home whose links another
// user made. The writer checks the way itself, whoever calls it: neither a waited nor a queued save
// follows such a link, not even to remove a leftover there.
TEST_F(json_writer_test, the_superuser_writes_through_no_link_of_another_user) {
  // Giving a link to another uid with lchown needs root, so the test is skipped for any other
  // user.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  const auto roots = directory_.path() / "roots";
  std::filesystem::create_directory(roots);
  // The mode is set explicitly so that the check at the end shows the writer left the directory's
  // mode alone, whatever the umask.
  ASSERT_EQ(::chmod(roots.c_str(), 0755), 0);
  // The leftover sits beside the target. It must survive, which shows the writer did not even
  // clean up through the link.
  const auto leftover = hbd_test::stale_temporary_file(roots / "file.json");
  hbd_test::write_file(leftover, "left");
  const auto link = directory_.path() / "home";
  std::filesystem::create_symlink(roots, link);
  // Only the link changes owner, not roots, so the refusal comes from checking the owner of each
  // step of the path.
  ASSERT_EQ(::lchown(link.c_str(), hbd_test::another_user, hbd_test::another_group), 0);

  // An existing parent and a parent that would need creating are refused the same way. The message
  // names the link, not the file.
  for (const auto& path : {link / "file.json", link / "new/file.json"}) {
    SCOPED_TRACE(path);
    EXPECT_THAT(
        [&] {
          json_writer::sync_save_to_file({{"a", 1}}, path.string(), 0700, 0600);
        },
        testing::ThrowsMessage<std::runtime_error>(testing::StrEq("async_file_writer refuses to write " +
                                                                  path.string() + ": " + link.string() +
                                                                  " is a symbolic link of another user")));
    // The queued save throws nothing here. Its refusal shows only in roots being unchanged below.
    json_writer::async_save_to_file({{"a", 1}}, path.string(), 0700, 0600);
    hbd::async_file_writer::wait();
  }
  // Only the leftover remains: neither file.json nor a new/ directory was made.
  EXPECT_EQ(hbd_test::entry_names(roots), std::set<std::string>{leftover.filename().string()});
  EXPECT_EQ(mode_of(roots), 0755u);
}

} // namespace
