#include "platform/files/opened_folder.hpp"

#include "walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::files {
namespace {

using walk::append;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A link of /proc may lead elsewhere than what it reads: to a folder since removed ("... (deleted)"),
// or one of another mount namespace. Like the one call above, the walk follows none of them.
bool in_proc(int fd) {
  struct statfs status {};
  return ::fstatfs(fd, &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

opened_folder open_root() { return opened_folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/"); }

opened_folder duplicate(const opened_folder& folder) {
  return opened_folder(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0), folder.path());
}

// Where no component is a link, one call opens the whole way. Empty, with errno set, when the way
// holds a link, a missing folder or a ".." that leads out, or where the kernel has no openat2: the
// walk below then takes it step by step.
std::optional<opened_folder> open_without_links(const std::string& path, const opened_folder* beneath) {
  opened_folder root(-1, {});
  int start = beneath ? beneath->fd() : AT_FDCWD;
  auto rest = std::string_view(path);
  if (rest.starts_with('/')) {
    root = open_root();
    start = root.fd();
    const auto first = rest.find_first_not_of('/');
    rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
  }
  const std::string relative = rest.empty() ? std::string(".") : std::string(rest);
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const auto fd = ::syscall(SYS_openat2, start, relative.c_str(), &how, sizeof how);
  if (fd < 0) {
    return std::nullopt;
  }
  auto text = beneath ? beneath->path() : std::string();
  append(text, path);
  return opened_folder(static_cast<int>(fd), beneath ? std::move(text) : std::string(path));
}

// Walks the way component by component, each opened beneath the one before without following it,
// and follows a link only when its owner may be followed, by the link opened (what was checked is
// what is read).
class folder_walk final {
public:
  folder_walk(const std::string& path, const std::optional<folder_making>& making, const opened_folder* beneath,
              folder_opening& opening)
      : making_(making), opening_(opening), bounded_(beneath != nullptr), current_(-1, {}) {
    const bool absolute = path.starts_with('/');
    if (beneath) {
      struct stat status {};
      if (::fstat(beneath->fd(), &status) == 0) {
        base_ = status;
      }
    }
    enter(absolute  ? open_root()
          : beneath ? duplicate(*beneath)
                    : opened_folder(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC), ""),
          absolute ? std::nullopt : std::optional(0));
    walk::push_components(pending_, path);
    own_ = pending_.size();
  }

  std::optional<opened_folder> run() {
    if (current_.fd() < 0 || (bounded_ && !base_)) {
      return std::nullopt;
    }
    int links = 0;
    while (!pending_.empty()) {
      const auto name = std::move(pending_.back());
      pending_.pop_back();
      const bool from_link = pending_.size() >= own_;
      if (!from_link) {
        own_ = pending_.size();
      }
      if (name == "..") {
        const int parent = ::openat(current_.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) {
          return std::nullopt;
        }
        auto path = current_.path();
        walk::go_up(path);
        enter(opened_folder(parent, std::move(path)),
              depth_ && *depth_ > 0 ? std::optional(*depth_ - 1) : std::nullopt);
        continue;
      }
      auto next = open_component(name, from_link);
      if (!next) {
        return std::nullopt;
      }
      struct stat status {};
      if (::fstat(next->fd(), &status) != 0) {
        return std::nullopt;
      }
      if (S_ISDIR(status.st_mode)) {
        enter(std::move(*next), depth_ ? std::optional(*depth_ + 1) : std::nullopt);
        continue;
      }
      if (!S_ISLNK(status.st_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
      }
      if (!walk::may_follow(status)) {
        opening_.foreign_link = next->path();
        errno = EACCES;
        return std::nullopt;
      }
      if (in_proc(next->fd())) {
        errno = ELOOP;
        return std::nullopt;
      }
      if (++links > walk::maximum_links) {
        errno = ELOOP;
        return std::nullopt;
      }
      const auto target = walk::read_link(next->fd(), "");
      if (!target) {
        return std::nullopt;
      }
      if (target->starts_with('/')) {
        enter(open_root(), std::nullopt);
        if (current_.fd() < 0) {
          return std::nullopt;
        }
      }
      walk::push_components(pending_, *target);
    }
    if (bounded_ && !depth_) {
      errno = EXDEV;
      return std::nullopt;
    }
    return std::move(current_);
  }

private:
  // The component opened as it is, a link included; a missing one is made when folders are made,
  // but only where the path itself is missing: a link's missing target is left alone, as mkdir -p
  // leaves it, since it is most likely a volume not mounted yet.
  std::optional<opened_folder> open_component(const std::string& name, bool from_link) {
    auto path = current_.path();
    append(path, name);
    int fd = ::openat(current_.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && making_ && !from_link) {
      // Outside the folder the way must stay beneath, nothing is made.
      if (bounded_ && !depth_) {
        errno = EXDEV;
        return std::nullopt;
      }
      // Another process making the same folder at the same time is no failure.
      if (::mkdirat(current_.fd(), name.c_str(), making_->mode) == 0) {
        opening_.made_in.push_back(duplicate(current_));
      } else if (errno != EEXIST) {
        return std::nullopt;
      }
      fd = ::openat(current_.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      return std::nullopt;
    }
    return opened_folder(fd, std::move(path));
  }

  // Moves on to `folder`, which lies `depth` folders beneath the base (none: outside it, unless it is
  // the base itself, as a link or ".." may lead back). A ".." leads back beneath only to the very
  // folder passed on the way down: one moved out of the base meanwhile has another parent.
  void enter(opened_folder folder, std::optional<int> depth) {
    current_ = std::move(folder);
    if (!base_) {
      return;
    }
    struct stat status {};
    if (::fstat(current_.fd(), &status) != 0) {
      depth_ = std::nullopt;
      return;
    }
    depth_ = same_file(status, *base_) ? std::optional(0) : depth;
    if (depth_ && static_cast<std::size_t>(*depth_) < passed_.size() &&
        !same_file(status, passed_[static_cast<std::size_t>(*depth_)])) {
      depth_ = std::nullopt;
    }
    if (depth_) {
      passed_.resize(static_cast<std::size_t>(*depth_));
      passed_.push_back(status);
    }
  }

  const std::optional<folder_making>& making_;
  folder_opening& opening_;
  const bool bounded_;
  opened_folder current_;
  std::vector<std::string> pending_;
  // The components below this place on the stack are the path's own; those above came from links.
  std::size_t own_ = 0;
  std::optional<struct stat> base_;
  std::optional<int> depth_;
  // The folders beneath the base on the way to the current one, the base first.
  std::vector<struct stat> passed_;
};

// An O_PATH descriptor changes no mode: the folder opened to read does.
int give_mode(const opened_folder& folder, mode_t mode) {
  struct stat status {};
  if (::fstat(folder.fd(), &status) != 0) {
    return errno;
  }
  // Never another user's folder: the superuser could change it, as an ordinary caller cannot.
  if (status.st_uid != ::geteuid()) {
    return EPERM;
  }
  const int fd = folder.open_for_reading();
  if (fd < 0) {
    // One's own folder that may not be read is given its mode through the descriptor held.
    const auto held = "/proc/self/fd/" + std::to_string(folder.fd());
    return errno == EACCES && ::chmod(held.c_str(), mode) == 0 ? 0 : errno;
  }
  const int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

} // namespace

opened_folder::~opened_folder() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

opened_folder::opened_folder(opened_folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

opened_folder& opened_folder::operator=(opened_folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int opened_folder::open_for_reading() const { return ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool opened_folder::sync() const {
  const int fd = open_for_reading();
  return fd >= 0 && walk::sync_and_close(fd);
}

std::vector<std::string> opened_folder::names() const {
  std::vector<std::string> names;
  const int fd = open_for_reading();
  DIR* const listing = fd < 0 ? nullptr : ::fdopendir(fd);
  if (listing == nullptr) {
    if (fd >= 0) {
      ::close(fd);
    }
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  const int error = errno;
  ::closedir(listing);
  errno = error;
  return names;
}

folder_opening open_folder(const std::string& path, const std::optional<folder_making>& making,
                           const opened_folder* beneath) {
  folder_opening opening;
  // An empty path names no folder, not the current one.
  if (path.empty()) {
    opening.error = errno = ENOENT;
    return opening;
  }
  // An absolute way that must lead beneath a folder is told by the walk alone.
  auto folder = beneath && path.starts_with('/') ? std::nullopt : open_without_links(path, beneath);
  if (!folder) {
    folder_walk walk(path, making, beneath, opening);
    folder = walk.run();
    if (!folder) {
      opening.error = errno;
      return opening;
    }
  }
  if (making && making->exact) {
    opening.mode_error = give_mode(*folder, making->mode);
  }
  opening.folder = std::move(folder);
  return opening;
}

folder_opening open_folder_of(const std::string& path, std::string& name) {
  auto rest = std::string_view(path);
  if (rest.size() > 1 && rest.ends_with('/')) {
    rest.remove_suffix(1);
  }
  const auto slash = rest.rfind('/');
  name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  if (name.empty() || name == "..") {
    name = ".";
  }
  return open_folder(slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(rest.substr(0, slash)));
}

void sync_after_rename(const folder_opening& opening,
                       const std::function<void(const std::string& folder, int error)>& warn) {
  const auto sync = [&](const opened_folder& folder) {
    if (!folder.sync()) {
      warn(folder.path(), errno);
    }
  };
  if (opening.folder) {
    sync(*opening.folder);
  }
  for (auto it = opening.made_in.rbegin(); it != opening.made_in.rend(); ++it) {
    sync(*it);
  }
}

} // namespace platform::files
