/*
 * File helpers for tests: reading and writing whole files, replacing them by rename, making files
 * a reader must not read whole, and naming, listing, timing and masking files. Several of them
 * report trouble as gtest failures.
 */
#include "support/files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace hbd_test {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream content;
  // When the file cannot be opened, nothing is copied and the result is empty.
  content << input.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

void make_hostile_file(const std::filesystem::path& path, hostile_file kind, std::uintmax_t size) {
  switch (kind) {
    case hostile_file::fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      break;
    case hostile_file::endless_device:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case hostile_file::sparse: {
      // The temporary stream creates the empty file and closes at the brace, before resize_file
      // extends it to `size` bytes without writing them.
      std::ofstream(path, std::ios::binary);
    }
      std::filesystem::resize_file(path, size);
      break;
  }
}

void replace_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  auto temporary = path;
  temporary += ".tmp";
  write_file(temporary, content);
  // The temporary file is in the same folder, so rename replaces the file in one step.
  std::filesystem::rename(temporary, path);
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // 07777 keeps the set-user-id, set-group-id and sticky bits along with the permissions.
  return status.st_mode & 07777;
}

std::filesystem::path stale_temporary_file(const std::filesystem::path& target) {
  const auto pid_max = read_file("/proc/sys/kernel/pid_max");
  EXPECT_FALSE(pid_max.empty()) << "cannot read the pid limit";
  auto path = target;
  // With a pid_max reading "4194304\n", "file.json" becomes "file.json.tmp.4194304.0".
  path += ".tmp." + pid_max.substr(0, pid_max.find('\n')) + ".0";
  return path;
}

std::set<std::string> entry_names(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::map<std::string, std::string> entry_contents(const std::filesystem::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // operator[] adds the name first, so a directory or other entry keeps empty content. Links are
    // tested first because is_regular_file follows them.
    auto& content = contents[entry.path().filename().string()];
    if (entry.is_symlink()) {
      content = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      content = read_file(entry.path());
    }
  }
  return contents;
}

scoped_umask::scoped_umask(mode_t mask) : previous_(::umask(mask)) {}

scoped_umask::~scoped_umask() { ::umask(previous_); }

bool set_modification_time(const std::filesystem::path& path, const timespec& time) {
  const timespec times[2] = {time, time};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  struct stat status {};
  // Reading the time back tells whether the file system kept it to the nanosecond.
  return ::stat(path.c_str(), &status) == 0 && status.st_mtim.tv_sec == time.tv_sec &&
         status.st_mtim.tv_nsec == time.tv_nsec;
}

} // namespace hbd_test
