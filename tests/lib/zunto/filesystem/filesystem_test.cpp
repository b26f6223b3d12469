#include "zunto/filesystem/filesystem.hpp"

#include "support/before_lock.hpp"
#include "support/files.hpp"
#include "support/link_swapper.hpp"
#include "support/permission_checks.hpp"
#include "support/sync_recorder.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hbd_test::mode_of;
using hbd_test::read_file;
using hbd_test::scoped_umask;
using hbd_test::write_file;

std::size_t entry_count(const std::filesystem::path& directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
    ++count;
  }
  return count;
}

// copy_to_new_file into the folder of `destination`, opened here, with no bound on the size.
bool copy_to_new_file(const std::string& source, const std::string& destination, std::uint16_t mode) {
  std::string name;
  const auto opening = zunto::filesystem::open_folder_of(destination, name);
  return opening.folder && zunto::filesystem::copy_to_new_file(source, *opening.folder, name, mode,
                                                               std::numeric_limits<std::size_t>::max());
}

} // namespace

TEST(filesystem, parent_directory_is_found_on_the_text) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"/tmp/a/b", "/tmp/a"},
      {"/tmp/a/b/", "/tmp/a"},
      {"/tmp", "/"},
      {"/tmp/", "/"},
      {"/", "/"},
      {"//", "/"},
      {"a/b", "a"},
      {"a", "."},
      {"a/", "."},
      {"", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zunto::filesystem::parent_directory(c.path), c.parent) << "path: \"" << c.path << "\"";
  }
}

TEST(filesystem, creates_missing_parents_and_sets_only_the_innermost_to_the_exact_mode) {
  hbd_test::temporary_directory directory;
  scoped_umask mask(022);
  const auto innermost = directory.path() / "a/b/c";

  ASSERT_TRUE(zunto::filesystem::create_directory_with_intermediate_directories(innermost.string(), 0777));
  EXPECT_EQ(mode_of(directory.path() / "a"), 0755u);
  EXPECT_EQ(mode_of(directory.path() / "a/b"), 0755u);
  EXPECT_EQ(mode_of(innermost), 0777u);

  // An existing directory is still given the mode.
  ASSERT_TRUE(zunto::filesystem::create_directory_with_intermediate_directories(innermost.string(), 0700));
  EXPECT_EQ(mode_of(innermost), 0700u);
  EXPECT_EQ(mode_of(directory.path() / "a/b"), 0755u);

  // A trailing slash names the same directory.
  EXPECT_TRUE(zunto::filesystem::create_directory_with_intermediate_directories(innermost.string() + "/", 0750));
  EXPECT_EQ(mode_of(innermost), 0750u);
}

TEST(filesystem, creating_where_a_regular_file_stands_fails_and_changes_nothing) {
  hbd_test::temporary_directory directory;
  const auto file = directory.path() / "f";
  write_file(file, "content");
  ::chmod(file.c_str(), 0644);

  EXPECT_FALSE(zunto::filesystem::create_directory_with_intermediate_directories(file.string(), 0700));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(mode_of(file), 0644u);
  EXPECT_EQ(read_file(file), "content");

  EXPECT_FALSE(zunto::filesystem::create_directory_with_intermediate_directories((file / "sub").string(), 0700));
  EXPECT_FALSE(zunto::filesystem::create_directory_with_intermediate_directories((file / "sub/deeper").string(), 0700));
  EXPECT_EQ(read_file(file), "content");
}

TEST(filesystem, copy_replaces_the_destination_and_keeps_its_mode) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  const auto destination = directory.path() / "destination";
  // Larger than one read, so the copy loops.
  std::string content(std::size_t{200} * 1024, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>(i * 7);
  }
  write_file(source, content);
  write_file(destination, "old content that is longer than nothing");
  ::chmod(destination.c_str(), 0600);

  ASSERT_TRUE(zunto::filesystem::copy(source.string(), destination.string()));
  EXPECT_EQ(read_file(destination), content);
  EXPECT_EQ(mode_of(destination), 0600u);
  EXPECT_EQ(read_file(source), content);
  EXPECT_EQ(entry_count(directory.path()), 2u); // no temporary file left behind

  const auto fresh = directory.path() / "fresh";
  ASSERT_TRUE(zunto::filesystem::copy(source.string(), fresh.string()));
  EXPECT_EQ(read_file(fresh), content);
}

TEST(filesystem, copy_onto_itself_keeps_the_file_whole) {
  hbd_test::temporary_directory directory;
  const auto file = directory.path() / "file";
  write_file(file, "keep me");

  EXPECT_TRUE(zunto::filesystem::copy(file.string(), file.string()));
  EXPECT_EQ(read_file(file), "keep me");
  EXPECT_EQ(entry_count(directory.path()), 1u);
}

TEST(filesystem, copy_onto_a_link_writes_the_file_it_names_and_keeps_the_link) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  write_file(source, "new");
  std::filesystem::create_directory(directory.path() / "links");

  const struct {
    const char* name;
    std::filesystem::path link_target;
    std::filesystem::path named_file;
    bool exists_before;
  } cases[] = {
      {"absolute link", directory.path() / "absolute_target", directory.path() / "absolute_target", true},
      {"relative link", "../relative_target", directory.path() / "relative_target", true},
      {"dangling link", "../made_by_the_copy", directory.path() / "made_by_the_copy", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists_before) {
      write_file(c.named_file, "old");
    }
    const auto link = directory.path() / "links" / c.named_file.filename();
    std::filesystem::create_symlink(c.link_target, link);

    ASSERT_TRUE(zunto::filesystem::copy(source.string(), link.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.link_target);
    EXPECT_EQ(read_file(c.named_file), "new");
  }
  EXPECT_EQ(entry_count(directory.path() / "links"), 3u); // no temporary file left behind
  EXPECT_EQ(entry_count(directory.path()), 5u);
}

// Until the copy has the destination's mode it is the copier's alone: another user who opened it
// while it was written could read a private file's content from it.
TEST(filesystem, copy_keeps_its_temporary_file_private_until_it_has_the_destinations_mode) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  write_file(source, "private content");
  const struct {
    const char* name;
    mode_t umask;
    std::optional<mode_t> existing_mode; // none: no destination yet
    mode_t mode;
  } cases[] = {
      {"a private destination", 022, 0600, 0600},
      {"a destination others may read", 022, 0644, 0644},
      {"a destination others may write", 077, 0666, 0666},
      {"a new destination", 022, std::nullopt, 0644},
      {"a new destination under a strict umask", 077, std::nullopt, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scoped_umask mask(c.umask);
    const auto destination = directory.path() / "destination";
    std::filesystem::remove(destination);
    if (c.existing_mode) {
      write_file(destination, "old");
      ASSERT_EQ(::chmod(destination.c_str(), *c.existing_mode), 0);
    }
    std::optional<mode_t> temporary_mode;
    {
      const hbd_test::before_lock meanwhile(destination.string() + ".tmp.",
                                            [&](const std::string& path) { temporary_mode = mode_of(path); });
      ASSERT_TRUE(zunto::filesystem::copy(source.string(), destination.string()));
    }
    EXPECT_EQ(temporary_mode, 0600u);
    EXPECT_EQ(read_file(destination), "private content");
    EXPECT_EQ(mode_of(destination), c.mode);
  }
  EXPECT_EQ(entry_count(directory.path()), 2u); // no temporary file left behind
}

// The copy is whole on the disk before it takes the destination's place.
TEST(filesystem, copy_syncs_the_copy_before_it_takes_the_destinations_place) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  const auto destination = directory.path() / "destination";
  write_file(source, "new");
  write_file(destination, "old");

  const hbd_test::sync_recorder recorder;
  ASSERT_TRUE(zunto::filesystem::copy(source.string(), destination.string()));
  const auto copy = hbd_test::identity_of(destination.c_str());
  EXPECT_EQ(recorder.steps(), (std::vector{hbd_test::synced_step(copy), hbd_test::renamed_step(copy)}));
}

// Permissions hold for the superuser only once it gives up its override, which cannot be undone:
// the check runs in the child of a death test.
TEST(filesystem_death_test, copy_where_the_folder_takes_no_new_file_rewrites_the_destination_in_place) {
  const auto check = [] {
    const hbd_test::temporary_directory directory;
    const auto source = directory.path() / "source";
    const auto folder = directory.path() / "read_only";
    const auto destination = folder / "destination";
    write_file(source, "new");
    std::filesystem::create_directory(folder);
    write_file(destination, "old content, longer than the new");
    ::chmod(destination.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    if (!hbd_test::obey_file_permissions()) {
      std::exit(1);
    }
    int code = 0;
    if (!zunto::filesystem::copy(source.string(), destination.string()) || read_file(destination) != "new") {
      code = 2;
    } else if (!zunto::filesystem::copy(destination.string(), destination.string()) ||
               read_file(destination) != "new") {
      code = 3;
    } else if (entry_count(folder) != 1) {
      code = 4;
    }
    ::chmod(folder.c_str(), 0755);
    std::exit(code);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
      << "1: capabilities unchanged, 2: not copied, 3: copy onto itself lost it, 4: a file left in the folder";
}

// Where a file of the copier's cannot take the destination's place (a name too long for the
// temporary one, an owner the copier cannot give away, a sticky folder that keeps another user's file
// from being replaced, a refused rename), the destination itself is rewritten, keeping its owner and
// mode; set-ID bits stay too, though a write by the unprivileged copier clears them. A copy that fails
// leaves nothing beside the destination, also one it gave to another user in that user's sticky
// folder. Cases of an unprivileged copier drop to another user in a death test's child, so each case
// runs in one.
TEST(filesystem_death_test, copy_keeps_the_destinations_owner_and_mode_and_writes_in_place_where_it_must) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving files to another user needs the superuser";
  }
  enum class copier { superuser, superuser_obeying_permissions, another_user, refused_rename };
  const struct {
    const char* name;
    copier who;
    std::string destination; // in "folder"
    mode_t folder_mode;
    uid_t owner;
    mode_t mode;
    uid_t folder_owner = 0;
    bool copied = true;
  } cases[] = {
      {"a name with no room for the temporary one's", copier::superuser, std::string(250, 'n'), 0755, 0, 0640},
      {"another user's file, copied by the superuser", copier::superuser, "destination", 0755, hbd_test::another_user,
       0646},
      {"another user's set-ID file, copied by the superuser", copier::superuser, "destination", 0755,
       hbd_test::another_user, 06755},
      {"another user's file, copied by an unprivileged user", copier::another_user, "destination", 0777, 0, 0666},
      {"the copier's own set-ID file, copied by an unprivileged user", copier::another_user, "destination", 0777,
       hbd_test::another_user, 06750},
      {"another user's file in a sticky folder", copier::another_user, "destination", 01777, 0, 0666},
      {"another user's file in their sticky folder, whose mode the superuser without CAP_FOWNER cannot give",
       copier::superuser_obeying_permissions, "destination", 01777, hbd_test::another_user, 0644,
       hbd_test::another_user, false},
      {"a rename refused", copier::refused_rename, "destination", 0755, 0, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = [&c] {
      const hbd_test::temporary_directory directory;
      const auto folder = directory.path() / "folder";
      std::filesystem::create_directory(folder);
      write_file(directory.path() / "source", "new");
      const auto destination = folder / c.destination;
      const std::string old = "old content, longer than the new";
      write_file(destination, old);
      if (::chmod(directory.path().c_str(), 0755) != 0 || ::chmod((directory.path() / "source").c_str(), 0644) != 0 ||
          ::chown(folder.c_str(), c.folder_owner, c.folder_owner) != 0 || ::chmod(folder.c_str(), c.folder_mode) != 0 ||
          ::chown(destination.c_str(), c.owner, c.owner) != 0 || ::chmod(destination.c_str(), c.mode) != 0 ||
          ::chdir(directory.path().c_str()) != 0) {
        std::exit(1);
      }
      // The folders above are the superuser's alone: the copier works from within.
      if (c.who == copier::another_user && !hbd_test::become_another_user()) {
        std::exit(1);
      }
      if (c.who == copier::superuser_obeying_permissions && !hbd_test::obey_file_permissions()) {
        std::exit(1);
      }
      if (c.who == copier::refused_rename) {
        hbd_test::refuse_system_calls({__NR_rename, __NR_renameat, __NR_renameat2}, EPERM);
      }
      const auto relative = "folder/" + c.destination;
      if (zunto::filesystem::copy("source", relative) != c.copied || read_file(relative) != (c.copied ? "new" : old)) {
        std::exit(2);
      }
      struct stat status {};
      if (::stat(relative.c_str(), &status) != 0 || status.st_uid != c.owner || status.st_gid != c.owner ||
          (status.st_mode & 07777) != c.mode) {
        std::exit(4);
      }
      std::exit(entry_count("folder") == 1 ? 0 : 5);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
        << "1: no setup, 2: not copied as expected, 4: another owner or mode, 5: a file left in the folder";
  }
}

TEST(filesystem, failed_copy_reports_false_and_leaves_the_destination_untouched) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  const auto destination = directory.path() / "destination";
  const auto not_a_directory = directory.path() / "plain";
  write_file(source, "new");
  write_file(destination, "old");
  write_file(not_a_directory, "plain");
  std::filesystem::create_directory(directory.path() / "folder");

  const struct {
    const char* name;
    std::filesystem::path from;
    std::filesystem::path to;
  } cases[] = {
      {"missing source", directory.path() / "missing", destination},
      {"source is a directory", directory.path() / "folder", destination},
      {"destination folder is a regular file", source, not_a_directory / "destination"},
      {"destination folder missing", source, directory.path() / "missing/destination"},
      {"destination is a directory", source, directory.path() / "folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(zunto::filesystem::copy(c.from.string(), c.to.string()));
  }
  EXPECT_EQ(read_file(destination), "old");
  EXPECT_EQ(read_file(not_a_directory), "plain");
  EXPECT_TRUE(std::filesystem::is_empty(directory.path() / "folder"));
  EXPECT_EQ(entry_count(directory.path()), 4u); // no temporary file left behind
}

TEST(filesystem, copy_to_new_file_makes_a_file_of_exactly_the_mode_and_never_replaces_one) {
  hbd_test::temporary_directory directory;
  scoped_umask mask(022);
  const auto source = directory.path() / "source";
  write_file(source, "the bytes");

  const auto fresh = directory.path() / "fresh";
  ASSERT_TRUE(copy_to_new_file(source.string(), fresh.string(), 0600));
  EXPECT_EQ(read_file(fresh), "the bytes");
  EXPECT_EQ(mode_of(fresh), 0600u);
  ASSERT_TRUE(copy_to_new_file(source.string(), (directory.path() / "open").string(), 0644));
  EXPECT_EQ(mode_of(directory.path() / "open"), 0644u);

  const auto existing = directory.path() / "existing";
  write_file(existing, "older");
  const auto dangling = directory.path() / "dangling";
  std::filesystem::create_symlink(directory.path() / "nowhere", dangling);
  for (const auto& destination : {fresh, existing, dangling}) {
    SCOPED_TRACE(destination);
    errno = 0;
    EXPECT_FALSE(copy_to_new_file(source.string(), destination.string(), 0600));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(read_file(fresh), "the bytes");
  EXPECT_EQ(read_file(existing), "older");
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "nowhere"));
  EXPECT_FALSE(copy_to_new_file((directory.path() / "missing").string(), (directory.path() / "other").string(), 0600));
  EXPECT_EQ(entry_count(directory.path()), 5u); // no temporary file left behind
}

// Another process may make the destination after the copy found it free: its file stays.
TEST(filesystem, copy_to_new_file_never_replaces_a_file_made_while_it_copies) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  const auto destination = directory.path() / "backup";
  write_file(source, "the bytes");

  {
    const hbd_test::before_lock meanwhile(destination.string() + ".tmp.",
                                          [&](const std::string&) { write_file(destination, "theirs"); });
    errno = 0;
    EXPECT_FALSE(copy_to_new_file(source.string(), destination.string(), 0600));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(read_file(destination), "theirs");
  EXPECT_EQ(entry_count(directory.path()), 2u); // no temporary file left behind
}

// A backup or a kept-aside copy is whole on the disk before it takes its name, and its name is on
// the disk once it has: the folder is synced after, never before.
TEST(filesystem, copy_to_new_file_syncs_the_file_then_puts_it_in_place_then_syncs_the_folder) {
  hbd_test::temporary_directory directory;
  const auto source = directory.path() / "source";
  write_file(source, "the bytes");
  const auto destination = directory.path() / "backup";

  const hbd_test::sync_recorder recorder;
  ASSERT_TRUE(copy_to_new_file(source.string(), destination.string(), 0600));
  const auto copy = hbd_test::identity_of(destination.c_str());
  EXPECT_EQ(recorder.steps(), (std::vector{hbd_test::synced_step(copy), hbd_test::renamed_step(copy),
                                           hbd_test::synced_step(hbd_test::identity_of(directory.path().c_str()))}));
}

// Once the copy has its name, a folder that cannot be opened to be synced (another user's, mode 0733:
// written and entered, not read) leaves it a success; a failure there would make a second backup.
TEST(filesystem_death_test, copy_to_new_file_in_a_folder_that_cannot_be_synced_succeeds) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a folder to another user needs the superuser";
  }
  const auto check = [] {
    hbd_test::temporary_directory directory;
    const auto source = directory.path() / "source";
    write_file(source, "the bytes");
    const auto folder = directory.path() / "unreadable";
    std::filesystem::create_directory(folder);
    if (::chown(folder.c_str(), hbd_test::another_user, hbd_test::another_group) != 0 ||
        ::chmod(folder.c_str(), 0733) != 0 || !hbd_test::obey_file_permissions()) {
      std::exit(3);
    }
    const auto destination = folder / "backup";
    const bool copied = copy_to_new_file(source.string(), destination.string(), 0600);
    std::exit(copied && read_file(destination) == "the bytes" ? 0 : 1);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "1: the copy failed, 3: no setup";
}

// A file system with neither a rename that refuses to replace nor hard links (a FUSE folder, FAT)
// still takes the copy, once, under its name and mode; a file already there still stays.
TEST(filesystem_death_test, copy_to_new_file_works_without_renames_that_refuse_to_replace_and_hard_links) {
  for (const int link_error : {EPERM, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(link_error);
    const auto check = [link_error] {
      hbd_test::temporary_directory directory;
      const auto source = directory.path() / "source";
      write_file(source, "the bytes");
      write_file(directory.path() / "existing", "older");
      hbd_test::refuse_system_calls({__NR_renameat2}, EINVAL);
      hbd_test::refuse_system_calls({__NR_linkat, __NR_link}, link_error);
      const bool copied = copy_to_new_file(source.string(), (directory.path() / "backup").string(), 0640);
      errno = 0;
      const bool replaced = copy_to_new_file(source.string(), (directory.path() / "existing").string(), 0600);
      const bool refused = !replaced && errno == EEXIST;
      std::exit(!copied || read_file(directory.path() / "backup") != "the bytes" ||
                        mode_of(directory.path() / "backup") != 0640u
                    ? 1
                : !refused || read_file(directory.path() / "existing") != "older" ? 2
                : entry_count(directory.path()) != 3                              ? 4
                                                                                  : 0);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
        << "1: no copy, 2: the existing file replaced, 3: no setup, 4: a temporary file left";
  }
}

TEST(filesystem, copies_refuse_a_source_that_is_no_regular_file_without_waiting_on_it) {
  hbd_test::temporary_directory directory;
  const auto fifo = directory.path() / "fifo";
  hbd_test::make_hostile_file(fifo, hbd_test::hostile_file::fifo);
  // A device that ends at once: a copy that took it anyway would not fill the disk.
  const auto device = directory.path() / "device";
  std::filesystem::create_symlink("/dev/null", device);
  const auto destination = directory.path() / "destination";
  write_file(destination, "old");

  for (const auto& source : {fifo, device}) {
    SCOPED_TRACE(source);
    hbd_test::watchdog watchdog(source.string());
    errno = 0;
    EXPECT_FALSE(zunto::filesystem::copy(source.string(), destination.string()));
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_FALSE(copy_to_new_file(source.string(), (directory.path() / "new").string(), 0600));
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(read_file(destination), "old");
  EXPECT_EQ(entry_count(directory.path()), 3u); // no temporary file left behind, no new file
}

TEST(filesystem, resolvers_follow_the_links_of_a_path) {
  hbd_test::temporary_directory directory;
  const auto root = directory.path().string();
  write_file(directory.path() / "file", "x");
  std::filesystem::create_directory(directory.path() / "sub");
  std::filesystem::create_symlink(directory.path() / "file", directory.path() / "absolute");
  std::filesystem::create_symlink("../absolute", directory.path() / "sub/relative");
  std::filesystem::create_symlink("missing", directory.path() / "dangling");
  std::filesystem::create_symlink("sub", directory.path() / "linked_sub");
  std::filesystem::create_symlink("loop", directory.path() / "loop");
  // As many links as the kernel follows in one path, and one more: chain_<n> is n links from "file".
  std::filesystem::create_symlink("file", directory.path() / "chain_1");
  for (int links = 2; links <= 41; ++links) {
    std::filesystem::create_symlink("chain_" + std::to_string(links - 1),
                                    directory.path() / ("chain_" + std::to_string(links)));
  }

  const struct {
    std::string path;
    std::optional<std::string> resolved;
  } cases[] = {
      {root + "/file", root + "/file"},        {root + "/none", root + "/none"},
      {root + "/absolute", root + "/file"},    {root + "/sub/relative", root + "/file"},
      {root + "/dangling", root + "/missing"}, {root + "/loop", std::nullopt},
      {root + "/chain_40", root + "/file"},    {root + "/chain_41", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(zunto::filesystem::resolve_symbolic_links(c.path), c.resolved);
  }

  // resolve_links resolves every link on the way, not only those at the end.
  const struct {
    std::string path;
    std::optional<std::string> resolved;
  } every_link[] = {
      {root + "/file", root + "/file"},
      {root + "/sub/relative", root + "/file"},
      // A link in the middle; the part that does not exist stays as written.
      {root + "/linked_sub/missing/deeper", root + "/sub/missing/deeper"},
      // ".." after a link goes up from where the link leads, as the kernel goes.
      {root + "/linked_sub/../file", root + "/file"},
      {root + "/./sub//missing/..", root + "/sub"},
      {root + "/loop/x", std::nullopt},
      {"/", "/"},
      {"/..", "/"},
  };
  for (const auto& c : every_link) {
    SCOPED_TRACE(c.path);
    const auto resolution = zunto::filesystem::resolve_links(c.path);
    EXPECT_EQ(resolution.path, c.resolved);
    EXPECT_EQ(resolution.foreign_link, "");
  }
}

TEST(filesystem, the_superuser_follows_no_link_and_changes_no_folder_of_another_user) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link or a folder to another user needs the superuser";
  }
  hbd_test::temporary_directory directory;
  const auto theirs = directory.path() / "theirs";
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(::chmod(theirs.c_str(), 0750), 0);
  ASSERT_EQ(::chown(theirs.c_str(), hbd_test::another_user, hbd_test::another_group), 0);
  const auto mine = directory.path() / "mine";
  std::filesystem::create_directory(mine);
  ASSERT_EQ(::chmod(mine.c_str(), 0755), 0);
  const auto link = directory.path() / "link";
  std::filesystem::create_symlink(mine, link);
  ASSERT_EQ(::lchown(link.c_str(), hbd_test::another_user, hbd_test::another_group), 0);

  errno = 0;
  EXPECT_FALSE(zunto::filesystem::create_directory_with_intermediate_directories(theirs.string(), 0700));
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(mode_of(theirs), 0750u);
  // Inside it, a folder made now is this process's own.
  EXPECT_TRUE(zunto::filesystem::create_directory_with_intermediate_directories((theirs / "new").string(), 0700));
  EXPECT_EQ(mode_of(theirs / "new"), 0700u);

  for (const auto& path : {link, link / "new"}) {
    SCOPED_TRACE(path);
    errno = 0;
    EXPECT_FALSE(zunto::filesystem::create_directory_with_intermediate_directories(path.string(), 0700));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(zunto::filesystem::resolve_links(path.string()).foreign_link, link.string());
  }
  EXPECT_EQ(mode_of(mine), 0755u);
  EXPECT_TRUE(hbd_test::entry_names(mine).empty());

  // What the process itself or the superuser owns is followed.
  ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
  EXPECT_TRUE(zunto::filesystem::create_directory_with_intermediate_directories((link / "new").string(), 0700));
  EXPECT_EQ(mode_of(mine / "new"), 0700u);
}

TEST(filesystem, read_all_reads_to_the_end_and_refuses_more_than_the_limit) {
  hbd_test::temporary_directory directory;
  const auto path = directory.path() / "file";
  const std::string content(200 * 1024 + 7, 'x'); // several reads
  write_file(path, content);

  const auto read = [&](std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    auto result = zunto::filesystem::read_all(fd, limit);
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
  };
  EXPECT_EQ(read(content.size()), content);
  EXPECT_EQ(read(content.size() - 1), std::nullopt);
  EXPECT_EQ(errno, EFBIG);

  // A stream tells no size up front; the limit still holds.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::write(pipe_ends[1], "abcdef", 6), 6);
  ::close(pipe_ends[1]);
  EXPECT_EQ(zunto::filesystem::read_all(pipe_ends[0], 5), std::nullopt);
  EXPECT_EQ(errno, EFBIG);
  ::close(pipe_ends[0]);
}

// As under "sudo -E": links another user made lead a copy of the superuser's neither to nor from the
// superuser's own files, wherever they stand on the way.
TEST(filesystem, copies_follow_no_link_of_another_user) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  const struct {
    const char* name;
    const char* link; // another user's
    const char* leads_to;
    const char* source;
    const char* destination;
  } cases[] = {
      {"the source", "home/file", "roots/file", "home/file", "copy"},
      {"the source's folder", "home/data", "roots", "home/data/file", "copy"},
      {"the destination", "home/file", "roots/file", "source", "home/file"},
      {"the destination's folder", "home/data", "roots", "source", "home/data/file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hbd_test::temporary_directory directory;
    const auto roots = directory.path() / "roots";
    std::filesystem::create_directories(roots);
    std::filesystem::create_directories(directory.path() / "home");
    write_file(roots / "file", "the superuser's");
    write_file(directory.path() / "source", "theirs");
    const auto link = directory.path() / c.link;
    std::filesystem::create_symlink(directory.path() / c.leads_to, link);
    ASSERT_EQ(::lchown(link.c_str(), hbd_test::another_user, hbd_test::another_group), 0);
    const auto source = (directory.path() / c.source).string();

    errno = 0;
    EXPECT_FALSE(zunto::filesystem::copy(source, (directory.path() / c.destination).string()));
    EXPECT_EQ(errno, EACCES);
    if (std::string_view(c.source) != "source") {
      errno = 0;
      EXPECT_FALSE(copy_to_new_file(source, (directory.path() / "copy").string(), 0600));
      EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(hbd_test::entry_contents(roots), (std::map<std::string, std::string>{{"file", "the superuser's"}}));
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "copy"));
  }
}

// As under "sudo -E", while the owner of a home swaps a folder of theirs for a link of theirs to the
// superuser's own folder and back again and again: a copy of the superuser's reads from and writes
// to the folder it opened, never the superuser's files of the same name.
TEST(filesystem, copies_go_through_no_folder_swapped_for_a_link_of_another_user) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "acting as another user needs the superuser";
  }
  const struct {
    const char* name;
    const char* source;
    const char* destination;
  } cases[] = {
      {"the source's folder", "home/data/file", "copy"},
      {"the destination's folder", "source", "home/data/file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hbd_test::temporary_directory directory;
    const auto roots = directory.path() / "roots";
    const auto data = directory.path() / "home/data";
    std::filesystem::create_directories(roots);
    std::filesystem::create_directories(data);
    write_file(roots / "file", "the superuser's");
    write_file(data / "file", "theirs");
    write_file(directory.path() / "source", "theirs");
    write_file(directory.path() / "copy", "theirs");
    const auto source = (directory.path() / c.source).string();
    const auto destination = (directory.path() / c.destination).string();

    std::size_t leaks = 0;
    {
      hbd_test::link_swapper swapper(data, roots, std::chrono::milliseconds(2000));
      while (swapper.swapping()) {
        (void)zunto::filesystem::copy(source, destination);
        if (std::string_view(c.destination) == "copy" && read_file(destination) != "theirs") {
          ++leaks;
        }
      }
      EXPECT_TRUE(swapper.finished());
    }
    EXPECT_EQ(leaks, 0u);
    EXPECT_EQ(hbd_test::entry_contents(roots), (std::map<std::string, std::string>{{"file", "the superuser's"}}));
  }
}
