#include "hbd/process_utility.hpp"

#include "hbd/constants.hpp"
#include "zunto/filesystem/filesystem.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hbd {
namespace {

bool same_file(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

std::runtime_error foreign_link_error(const std::string& link) {
  return std::runtime_error(link + " is a symbolic link of another user, which is not followed");
}

// The path with its links resolved (empty when they cannot be); throws at a link of another user.
std::optional<std::string> resolve_own_links(const std::filesystem::path& path) {
  auto resolution = zunto::filesystem::resolve_links(path.string());
  if (!resolution.foreign_link.empty()) {
    throw foreign_link_error(resolution.foreign_link);
  }
  return std::move(resolution.path);
}

// Only the holder may empty the file, so a refused attempt never wipes the holder's pid.
void write_pid(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0) {
    return;
  }
  (void)::pwrite(fd, text.data(), text.size(), 0);
}

} // namespace

// Never freed, like the list below: a client may unlock from an exit handler it registered before
// its first lock, which runs after everything made since is destroyed.
std::mutex& process_utility::get_mutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

std::vector<int>& process_utility::get_single_application_lock_pid_file_descriptors() {
  static auto* const descriptors = new std::vector<int>();
  return *descriptors;
}

pid_t& process_utility::get_single_application_lock_holder() {
  static pid_t holder = 0;
  return holder;
}

void process_utility::forget_inherited_descriptors() {
  auto& descriptors = get_single_application_lock_pid_file_descriptors();
  // A child made by fork shares the parent's locks through the copied descriptors: it never held
  // them itself. Closing its copies leaves the parent's locks alone; unlocking them would not.
  if (get_single_application_lock_holder() != ::getpid()) {
    for (const int fd : descriptors) {
      ::close(fd);
    }
    descriptors.clear();
  }
}

bool process_utility::lock_single_application(const std::filesystem::path& pid_file_path) {
  std::lock_guard lock(get_mutex());
  forget_inherited_descriptors();
  auto& descriptors = get_single_application_lock_pid_file_descriptors();

  const auto directory = pid_file_path.parent_path();
  if (directory.empty()) {
    throw std::runtime_error("failed to get user pid directory");
  }

  if (const auto link = zunto::filesystem::foreign_link_on(directory.string())) {
    throw foreign_link_error(*link);
  }

  // A file this process already holds would refuse a second descriptor's lock.
  for (const int held : descriptors) {
    if (same_file(held, pid_file_path)) {
      write_pid(held);
      return true;
    }
  }

  zunto::filesystem::create_directory_with_intermediate_directories(directory.string(), 0755);
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) {
    throw std::runtime_error("failed to create pid directory");
  }

  // Without blocking: a FIFO planted at the path would wait for a reader. Without following a
  // link: the pid would overwrite whatever file it names. Only a regular file is a pid file; a
  // device, a FIFO or a link is refused like a path that cannot be opened. Only its user may open
  // it: flock needs no write permission, so anyone who could read the file could take the lock.
  const int opened =
      ::open(pid_file_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0600);
  if (opened < 0) {
    throw std::runtime_error("failed to create pid file");
  }
  struct stat status {};
  if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(opened);
    throw std::runtime_error("failed to create pid file");
  }

  int result = 0;
  do {
    result = ::flock(opened, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(opened);
    return false;
  }

  // One an earlier version made is readable by all. Where the mode cannot be changed (a file
  // system without modes), the lock holds all the same.
  (void)::fchmod(opened, 0600);
  descriptors.push_back(opened);
  get_single_application_lock_holder() = ::getpid();
  write_pid(opened);
  return true;
}

bool process_utility::lock_single_application_with_user_pid_file(const std::filesystem::path& pid_file_name) {
  const auto& directory = constants::get_user_pid_directory();
  if (directory.empty()) {
    throw std::runtime_error("failed to get user pid directory");
  }
  // A name that leads out of the pid folder would empty some other file.
  const auto leads_out = [](const std::filesystem::path& name) {
    return name.is_absolute() || std::any_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
  };
  if (leads_out(pid_file_name)) {
    throw std::runtime_error("invalid pid file name");
  }
  // Nor may a folder of the name be a link that leads out.
  const auto path = directory / pid_file_name;
  const auto folder = resolve_own_links(directory);
  const auto file = resolve_own_links(path);
  if (folder && (!file || !file->starts_with(*folder == "/" ? *folder : *folder + "/"))) {
    throw std::runtime_error("invalid pid file name");
  }
  return lock_single_application(path);
}

void process_utility::unlock_single_application() {
  std::lock_guard lock(get_mutex());
  forget_inherited_descriptors();
  auto& descriptors = get_single_application_lock_pid_file_descriptors();
  for (const int fd : descriptors) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  descriptors.clear();
}

} // namespace hbd
