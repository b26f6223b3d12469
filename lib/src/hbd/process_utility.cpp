#include "hbd/process_utility.hpp"

#include "hbd/constants.hpp"
#include "zunto/filesystem/filesystem.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace hbd {
namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::runtime_error foreign_link_error(const std::string& link) {
  return std::runtime_error(link + " is a symbolic link of another user, which is not followed");
}

// Only the holder may empty the file, so a refused attempt never wipes the holder's pid.
void write_pid(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0) {
    return;
  }
  (void)::pwrite(fd, text.data(), text.size(), 0);
}

// Locks the pid file `name` in the folder opened, keeping its descriptor among `descriptors`.
bool lock_in(const zunto::filesystem::folder_opening& opening, const std::string& name, std::vector<int>& descriptors,
             pid_t& holder) {
  if (!opening.foreign_link.empty()) {
    throw foreign_link_error(opening.foreign_link);
  }
  if (!opening.folder) {
    throw std::runtime_error(opening.error == EXDEV ? "invalid pid file name" : "failed to create pid directory");
  }
  // Every step below is taken in the folder opened, not by its name.
  const int folder = opening.folder->fd();

  // A file this process already holds would refuse a second descriptor's lock.
  if (struct stat named{}; ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
    for (const int held : descriptors) {
      if (struct stat status{}; ::fstat(held, &status) == 0 && same_file(status, named)) {
        write_pid(held);
        return true;
      }
    }
  }

  // Without blocking: a FIFO planted at the path would wait for a reader. Without following a
  // link: the pid would overwrite whatever file it names. Only a regular file is a pid file; a
  // device, a FIFO or a link is refused like a path that cannot be opened. Only its user may open
  // it: flock needs no write permission, so anyone who could read the file could take the lock.
  const int opened =
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0600);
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
  holder = ::getpid();
  write_pid(opened);
  return true;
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
  const auto directory = pid_file_path.parent_path();
  if (directory.empty()) {
    throw std::runtime_error("failed to get user pid directory");
  }
  std::lock_guard lock(get_mutex());
  forget_inherited_descriptors();
  return lock_in(zunto::filesystem::open_folder(directory.string(), zunto::filesystem::folder_making{0755}),
                 pid_file_path.filename().string(), get_single_application_lock_pid_file_descriptors(),
                 get_single_application_lock_holder());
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
  std::lock_guard lock(get_mutex());
  forget_inherited_descriptors();
  // Nor may a folder of the name be a link that leads out: the folders of the name are opened beneath
  // the pid folder opened, whatever is swapped on the way meanwhile.
  auto pid_folder = zunto::filesystem::open_folder(directory.string(), zunto::filesystem::folder_making{0755, false});
  if (!pid_folder.foreign_link.empty()) {
    throw foreign_link_error(pid_folder.foreign_link);
  }
  if (!pid_folder.folder) {
    throw std::runtime_error("failed to create pid directory");
  }
  const auto folders = pid_file_name.parent_path();
  return lock_in(zunto::filesystem::open_folder(folders.empty() ? "." : folders.string(),
                                                zunto::filesystem::folder_making{0755}, &*pid_folder.folder),
                 pid_file_name.filename().string(), get_single_application_lock_pid_file_descriptors(),
                 get_single_application_lock_holder());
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
