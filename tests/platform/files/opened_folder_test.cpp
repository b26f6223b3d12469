#include "platform/files/opened_folder.hpp"

#include "support/files.hpp"
#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool same_file(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Every way of the table opened as it should be; what differs is told on standard error.
bool ways_open_as_the_kernel_resolves_them() {
  hbd_test::temporary_directory directory;
  const auto root = directory.path();
  fs::create_directories(root / "a/b");
  fs::create_directories(root / "a-other");
  hbd_test::write_file(root / "file", "x");
  fs::create_symlink("a", root / "relative");
  fs::create_symlink(root / "a/b", root / "absolute");
  fs::create_symlink("loop", root / "loop");
  // Links inside the folder a, leading out of it and back.
  fs::create_symlink("../a-other", root / "a/sibling");
  fs::create_symlink(root / "a-other", root / "a/sibling_absolute");
  fs::create_symlink("../a/b", root / "a/back_in");
  fs::create_symlink(root / "a/b", root / "a/absolute_in");
  fs::create_symlink("missing/deeper", root / "a/dangling_in");

  // Links of /proc to a folder held open, and to one since removed.
  const int held = ::open((root / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fs::create_directory(root / "gone");
  const int removed = ::open((root / "gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fs::remove(root / "gone");
  const auto proc_link = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };

  const auto base = platform::files::open_folder((root / "a").string());
  if (held < 0 || removed < 0 || !base.folder) {
    std::fprintf(stderr, "the base does not open\n");
    return false;
  }

  const struct {
    const char* name;
    std::string path;
    bool beneath_a;
    std::optional<fs::path> reaches;
    int error;
  } cases[] = {
      {"a folder", (root / "a/b").string(), false, root / "a/b", 0},
      {"a relative link on the way", (root / "relative/b").string(), false, root / "a/b", 0},
      {"an absolute link at the end", (root / "absolute").string(), false, root / "a/b", 0},
      {"\"..\" after a link goes up from where it leads", (root / "absolute/..").string(), false, root / "a", 0},
      {"\"..\" and \".\" on the way", (root / "a/./b/../b").string(), false, root / "a/b", 0},
      {"a regular file on the way", (root / "file/x").string(), false, std::nullopt, ENOTDIR},
      {"a missing folder", (root / "missing").string(), false, std::nullopt, ENOENT},
      {"links that loop", (root / "loop").string(), false, std::nullopt, ELOOP},
      {"a link of /proc", proc_link(held), false, std::nullopt, ELOOP},
      {"a folder through a link of /proc", proc_link(held) + "/b", false, std::nullopt, ELOOP},
      {"a link of /proc to a removed folder", proc_link(removed), false, std::nullopt, ELOOP},
      {"beneath: a folder", "b", true, root / "a/b", 0},
      {"beneath: itself", ".", true, root / "a", 0},
      {"beneath: a link out to a folder whose name begins alike", "sibling", true, std::nullopt, EXDEV},
      {"beneath: an absolute link out", "sibling_absolute", true, std::nullopt, EXDEV},
      {"beneath: \"..\"", "..", true, std::nullopt, EXDEV},
      {"beneath: a link out and back in", "back_in", true, root / "a/b", 0},
      {"beneath: an absolute link that stays in", "absolute_in", true, root / "a/b", 0},
      {"beneath: an absolute path that stays in", (root / "a/b").string(), true, root / "a/b", 0},
      {"beneath: an absolute path out", (root / "a-other").string(), true, std::nullopt, EXDEV},
      {"beneath: an absolute path out and back in", (root / "a-other/../a/b").string(), true, root / "a/b", 0},
  };
  bool all = true;
  for (const auto& c : cases) {
    errno = 0;
    const auto opening = platform::files::open_folder(c.path, std::nullopt, c.beneath_a ? &*base.folder : nullptr);
    const bool as_expected = c.reaches ? opening.folder && same_file(opening.folder->fd(), *c.reaches)
                                       : !opening.folder && opening.error == c.error && errno == c.error;
    if (!as_expected) {
      std::fprintf(stderr, "%s: opened %d, error %d\n", c.name, opening.folder ? 1 : 0, opening.error);
      all = false;
    }
  }

  // Missing folders are made; the innermost gets exactly the mode; the folders that got a new one are
  // told, outermost first. Outside the folder it must stay beneath, nothing is made.
  const auto made =
      platform::files::open_folder((root / "relative/new/deeper").string(), platform::files::folder_making{0750});
  std::vector<std::string> made_in;
  for (const auto& folder : made.made_in) {
    made_in.push_back(folder.path());
  }
  if (!made.folder || !same_file(made.folder->fd(), root / "a/new/deeper") || made.mode_error != 0 ||
      hbd_test::mode_of(root / "a/new/deeper") != 0750 ||
      made_in != std::vector<std::string>{(root / "a").string(), (root / "a/new").string()}) {
    std::fprintf(stderr, "missing folders are not made as they should be\n");
    all = false;
  }
  const auto outside = platform::files::open_folder("sibling/new", platform::files::folder_making{0750}, &*base.folder);
  if (outside.folder || outside.error != EXDEV || fs::exists(root / "a-other/new")) {
    std::fprintf(stderr, "a folder is made outside the folder it must stay beneath\n");
    all = false;
  }
  // A link's missing target is not made, wherever on the way the link is (a folder of dotfiles on a
  // volume not mounted yet, whose mount point is there and empty); only the path's own missing
  // folders are.
  fs::create_directory(root / "unmounted");
  fs::create_symlink(root / "unmounted/dotfiles/hobbard", root / "dangling");
  fs::create_symlink("unmounted/hobbard", root / "dangling_last");
  fs::create_symlink("dangling", root / "to_dangling");
  for (const auto* way : {"dangling", "dangling/automatic_backups", "dangling_last", "dangling_last/pid",
                          "to_dangling/new", "relative/../dangling"}) {
    const auto opening = platform::files::open_folder((root / way).string(), platform::files::folder_making{0700});
    if (opening.folder || opening.error != ENOENT || !opening.made_in.empty() || !fs::is_empty(root / "unmounted")) {
      std::fprintf(stderr, "%s: a link's missing target is made, or refused otherwise (error %d)\n", way,
                   opening.error);
      all = false;
    }
  }
  const auto beneath_dangling =
      platform::files::open_folder("dangling_in/new", platform::files::folder_making{0700}, &*base.folder);
  if (beneath_dangling.folder || beneath_dangling.error != ENOENT || fs::exists(root / "a/missing")) {
    std::fprintf(stderr, "beneath: a link's missing target is made\n");
    all = false;
  }
  // What a link of /proc reads is not where it leads: no folder is made at the name it reads.
  const auto through_proc =
      platform::files::open_folder(proc_link(removed) + "/new", platform::files::folder_making{0750});
  if (through_proc.folder || through_proc.error != ELOOP || fs::exists(root / "gone (deleted)")) {
    std::fprintf(stderr, "a folder is made where a link of /proc reads\n");
    all = false;
  }
  return all;
}

} // namespace

// With openat2, a way without links is opened in one call and the others are walked; without it (an
// older kernel, or a filter that refuses it), every way is walked. Both reach the same folders.
TEST(opened_folder_death_test, ways_open_alike_with_and_without_openat2) {
  for (const bool without_openat2 : {false, true}) {
    SCOPED_TRACE(without_openat2 ? "without openat2" : "with openat2");
    const auto check = [without_openat2] {
      if (without_openat2) {
        hbd_test::refuse_system_calls({__NR_openat2}, ENOSYS);
      }
      std::exit(ways_open_as_the_kernel_resolves_them() ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
  }
}

// A folder on the way moved out of the base between the steps down and the steps up: its ".." leads
// outside, where nothing is made, however deep the way came. Another thread moves the folder back and
// forth while the way is opened again and again.
TEST(opened_folder_test, dot_dot_of_a_folder_moved_out_stays_outside) {
  hbd_test::temporary_directory directory;
  const auto root = directory.path();
  fs::create_directories(root / "base/a/b");
  fs::create_directories(root / "out/o");
  const auto base = platform::files::open_folder((root / "base").string());
  ASSERT_TRUE(base.folder);

  std::atomic<bool> stop{false};
  std::thread mover([&] {
    while (!stop) {
      std::rename((root / "base/a/b").c_str(), (root / "out/o/b").c_str());
      std::rename((root / "out/o/b").c_str(), (root / "base/a/b").c_str());
    }
  });
  int made_outside = 0;
  for (int attempt = 0; attempt < 2000 && made_outside == 0; ++attempt) {
    const auto opening =
        platform::files::open_folder("a/b/../../x", platform::files::folder_making{0755, false}, &*base.folder);
    if (::rmdir((root / "out/x").c_str()) == 0) {
      ++made_outside;
    }
    // Refused, or the folder beneath the base.
    if (opening.folder) {
      EXPECT_TRUE(same_file(opening.folder->fd(), root / "base/x"));
      ::rmdir((root / "base/x").c_str());
    }
  }
  stop = true;
  mover.join();
  EXPECT_EQ(made_outside, 0);
}

// One's own folder that may be written and searched but not read still gets the exact mode asked.
TEST(opened_folder_death_test, an_own_folder_that_may_not_be_read_gets_its_mode) {
  const auto check = [] {
    int code = 0;
    {
      hbd_test::temporary_directory directory;
      const auto folder = directory.path() / "unreadable";
      fs::create_directory(folder);
      ::chmod(folder.c_str(), 0300);
      if (!hbd_test::obey_file_permissions()) {
        code = 1;
      } else {
        const auto opening = platform::files::open_folder(folder.string(), platform::files::folder_making{0700});
        code = !opening.folder ? 2 : opening.mode_error != 0 ? 3 : hbd_test::mode_of(folder) != 0700 ? 4 : 0;
      }
      ::chmod(folder.c_str(), 0700);
    }
    std::exit(code);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
      << "1: capabilities unchanged, 2: not opened, 3: a mode error, 4: another mode";
}
