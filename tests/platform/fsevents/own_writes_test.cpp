#include "platform/fsevents/own_writes.hpp"

#include "support/file_writer_process.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <fstream>

namespace {

using platform::fsevents::is_own_write;
using platform::fsevents::note_own_write;

TEST(platform_fsevents_own_writes, a_noted_file_is_own_until_someone_else_replaces_it) {
  hbd_test::temporary_directory directory;
  const auto file = (directory.path() / "file").string();
  const auto temporary = file + ".tmp";

  EXPECT_FALSE(is_own_write(file));
  note_own_write(file); // missing: ignored
  EXPECT_FALSE(is_own_write(file));

  std::ofstream(temporary) << "mine";
  note_own_write(temporary);
  std::filesystem::rename(temporary, file);
  EXPECT_TRUE(is_own_write(file));

  // The same bytes put in place by someone else are another file.
  ASSERT_TRUE(hbd_test::file_writer_process::run({"replace", file, "mine"}));
  EXPECT_FALSE(is_own_write(file));

  note_own_write(file);
  ASSERT_TRUE(hbd_test::file_writer_process::run({"write", file, "theirs"}));
  EXPECT_FALSE(is_own_write(file));
}

// Each file this process wrote stays its own while it is unchanged, not only the latest one.
TEST(platform_fsevents_own_writes, every_file_written_is_remembered) {
  hbd_test::temporary_directory directory;
  const auto first = (directory.path() / "first").string();
  const auto second = (directory.path() / "second").string();
  std::ofstream(first) << "one";
  std::ofstream(second) << "two";
  note_own_write(first);
  note_own_write(second);
  EXPECT_TRUE(is_own_write(first));
  EXPECT_TRUE(is_own_write(second));
}

// Another process rewriting the file in place to the same size within the same second is told
// apart by the nanoseconds of its modification time; both times are set, so that the test does not
// depend on when the second turns.
TEST(platform_fsevents_own_writes, a_same_size_rewrite_within_the_same_second_is_not_own) {
  hbd_test::temporary_directory directory;
  const auto file = (directory.path() / "file").string();
  const auto set_modified = [&](long nanoseconds) {
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  std::ofstream(file) << "mine";
  set_modified(100);
  note_own_write(file);
  ASSERT_TRUE(is_own_write(file));

  ASSERT_TRUE(hbd_test::file_writer_process::run({"write", file, "them"}));
  set_modified(200);
  EXPECT_FALSE(is_own_write(file));
}

} // namespace
