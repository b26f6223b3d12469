#include "platform/files/new_name.hpp"

#include "support/files.hpp"
#include "support/rename_flags_refused.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

// Where the file system takes rename flags and where it refuses them (NFS, FUSE without rename2), a file gets
// a free name and never takes one that is taken, whose file stays as it was.
TEST(new_name, a_file_takes_only_a_free_name_also_where_rename_flags_are_refused) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "rename flags refused" : "rename flags taken");
    std::optional<hbd_test::rename_flags_refused> refusing;
    if (refused) {
      refusing.emplace();
    }
    const hbd_test::temporary_directory folder;
    const auto from = folder.path() / "new";
    const auto to = folder.path() / "name";
    hbd_test::write_file(from, "new");
    EXPECT_TRUE(platform::files::rename_without_replacing(AT_FDCWD, from, AT_FDCWD, to));
    EXPECT_EQ(hbd_test::entry_names(folder.path()), std::set<std::string>{"name"});
    EXPECT_EQ(hbd_test::read_file(to), "new");

    hbd_test::write_file(from, "other");
    errno = 0;
    EXPECT_FALSE(platform::files::rename_without_replacing(AT_FDCWD, from, AT_FDCWD, to));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(hbd_test::read_file(to), "new");
    EXPECT_EQ(hbd_test::read_file(from), "other");

    errno = 0;
    EXPECT_FALSE(platform::files::rename_without_replacing(AT_FDCWD, folder.path() / "missing", AT_FDCWD,
                                                           folder.path() / "free"));
    EXPECT_EQ(errno, ENOENT);
  }
}

} // namespace
