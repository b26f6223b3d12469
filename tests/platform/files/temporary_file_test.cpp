#include "platform/files/temporary_file.hpp"

#include "support/before_lock.hpp"
#include "support/files.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using hbd_test::read_file;
using hbd_test::write_file;

// A pid that names no process here: what a writer killed part way, or one in another pid namespace,
// leaves in the name of its file.
constexpr const char* gone_pid = "2147483646";

// A leftover whose name another writer takes while the remover locks it: only the file that was
// locked goes, never the new writer's.
TEST(temporary_file, a_leftover_replaced_while_it_is_locked_stays) {
  const hbd_test::temporary_directory directory;
  const auto leftover = directory.path() / (std::string("file.json.tmp.") + gone_pid + ".0");
  write_file(leftover, "left over");
  {
    const hbd_test::before_lock meanwhile(leftover.string(), [&](const std::string&) {
      write_file(directory.path() / "other", "another writer's");
      fs::rename(directory.path() / "other", leftover);
    });
    platform::files::remove_stale_temporary_files(directory.path().string(),
                                                  [](std::string_view target) { return target == "file.json"; });
  }
  EXPECT_EQ(read_file(leftover), "another writer's");
}

// A writer elsewhere may take the new file for left over and remove it before its lock is taken: the
// writer then makes its file under another name, never writes one that has no name.
TEST(temporary_file, a_new_file_removed_before_its_lock_is_given_up) {
  const hbd_test::temporary_directory directory;
  const auto target = directory.path() / "file.json";
  int removed = 0;
  std::string path;
  int fd = -1;
  {
    const hbd_test::before_lock meanwhile(target.string() + ".tmp.", [&](const std::string& locked) {
      if (removed++ == 0) {
        ::unlink(locked.c_str());
      }
    });
    fd = platform::files::create_temporary_file_beside(target.string(), 0600, path);
  }
  ASSERT_GE(fd, 0);
  struct stat opened {};
  struct stat named {};
  EXPECT_EQ(::fstat(fd, &opened), 0);
  EXPECT_EQ(::stat(path.c_str(), &named), 0);
  EXPECT_EQ(opened.st_nlink, 1u);
  EXPECT_EQ(opened.st_ino, named.st_ino);
  EXPECT_EQ(removed, 2);
  ::close(fd);
}

} // namespace
