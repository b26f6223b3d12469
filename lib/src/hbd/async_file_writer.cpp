#include "hbd/async_file_writer.hpp"

#include "hbd/dispatcher_utility/file_writer_holder.hpp"
#include "hbd/logger.hpp"
#include "platform/files/checked_replacement.hpp"
#include "platform/fsevents/own_writes.hpp"
#include "zunto/filesystem/filesystem.hpp"
#include "zunto/filesystem/temporary_file.hpp"
#include "zunto/thread_wait.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace hbd {
namespace {

std::string describe_errno(int error) { return std::generic_category().message(error); }

std::string failure(std::string_view step, const std::string& path, int error) {
  return fmt::format("async_file_writer failed to {0}: {1}: {2}", step, path, describe_errno(error));
}

// The last component of a path, on its text.
std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a write left: the identity of the file put in place, or what went wrong (logged already).
struct outcome final {
  zunto::filesystem::file_identity identity;
  std::optional<std::string> error;
};

outcome failed(std::string message) { return outcome{{}, std::move(message)}; }

// What judges, at the rename, the file that a write replaces; null for a plain rename.
using replaced_check = std::function<bool(const struct stat&, int)>;

// Writes `name` in the opened folder, `path` naming it for messages. Runs on the file-writer
// dispatcher. Never throws.
outcome write_in(const zunto::filesystem::folder_opening& opening, const std::string& path, const std::string& name,
                 const std::string& body, std::uint16_t file_mode, bool sync_to_disk,
                 const replaced_check& replaceable) noexcept {
  try {
    const auto& folder = *opening.folder;

    // Temporary files of writers killed part way; the plain ".tmp" name is what earlier versions
    // wrote through, so one left at it is always stale.
    zunto::filesystem::remove_stale_temporary_files(folder, [&](std::string_view target) { return target == name; });
    ::unlinkat(folder.fd(), (name + ".tmp").c_str(), 0);

    // A file of this write's own, created with no more than its final mode.
    // Its lock, held until the rename is done, tells writers elsewhere that the file is in use.
    auto [file, lock, temporary_name] = zunto::filesystem::temporary_file::create_in(folder, name, file_mode);
    // The temporary file's name beside the target, for messages and for file monitors.
    const auto temporary_path = path + temporary_name.substr(name.size());
    if (!file) {
      const int error = errno;
      logger::get_logger()->error("async_file_writer failed to open: {0}", path);
      // Names the file that could not be made: the target is not at fault when every name beside it
      // is taken.
      return failed(failure("open", temporary_path, error));
    }
    const int fd = file.get();

    // The umask may have taken bits away at creation. A file system without modes refuses this,
    // and the file already has no more than its mode, so the write goes on.
    if (::fchmod(fd, file_mode) != 0) {
      logger::get_logger()->warn(failure("set the mode of", path, errno));
    }

    // The failed step and its errno; formatted only once the descriptor is closed.
    std::optional<std::string> message;
    const auto fail = [&](const char* step) {
      if (!message) {
        message = failure(step, path, errno);
      }
    };
    if (!zunto::filesystem::write_all(fd, body)) {
      fail("write");
    } else if (sync_to_disk && ::fsync(fd) != 0) {
      fail("sync");
    }
    // Delayed write errors (a full disk on some file systems) surface here.
    if (!file.reset()) {
      fail("close");
    }
    bool placed = false;
    if (!message) {
      // File monitors skip this process's own writes; the rename keeps what is noted here.
      platform::fsevents::note_own_write(temporary_path);
      // The rename replaces the target in one step; until then the old file stays whole.
      if (!replaceable) {
        placed = ::renameat(folder.fd(), temporary_name.c_str(), folder.fd(), name.c_str()) == 0;
        if (!placed) {
          fail("rename");
        }
      } else {
        try {
          switch (platform::files::replace_checked(folder.fd(), temporary_name, name, replaceable)) {
            case platform::files::replacement::placed:
              placed = true;
              break;
            case platform::files::replacement::changed:
              message = fmt::format(
                  "async_file_writer did not replace {0}: other programs kept replacing it while it was written", path);
              break;
            case platform::files::replacement::failed:
              fail("rename");
              break;
          }
        } catch (const std::exception& e) {
          // The caller's judgement failed (a file it could not keep aside): its reason is the message.
          message = e.what();
        }
      }
    }

    if (placed) {
      // The rename changed the file's change time: its identity is taken in place.
      auto identity = lock ? zunto::filesystem::file_identity::of(lock.get()) : std::nullopt;
      if (struct stat status{}; !identity && ::fstatat(folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        identity = zunto::filesystem::file_identity::of(status);
      }
      if (sync_to_disk) {
        // The new file is in place: what is left can only make it durable, never fail the save.
        zunto::filesystem::sync_after_rename(opening, [&](const std::string&, int sync_error) {
          logger::get_logger()->warn(failure("sync the folder of", path, sync_error));
        });
      }
      return outcome{identity.value_or(zunto::filesystem::file_identity{}), std::nullopt};
    }
    ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
    logger::get_logger()->error(*message);
    return failed(std::move(*message));
  } catch (const std::exception& e) {
    auto message = fmt::format("async_file_writer error: {0}", e.what());
    logger::get_logger()->error(message);
    return failed(std::move(message));
  } catch (...) {
    return failed("async_file_writer error: unknown exception");
  }
}

// Opens the folder of `path`, making what is missing, and writes the file in it. Never throws.
outcome write_file(const std::string& path, const std::string& body, std::uint16_t directory_mode,
                   std::uint16_t file_mode, bool sync_to_disk) noexcept {
  try {
    if (path.empty()) {
      auto message = fmt::format("async_file_writer error: {0}", "the file path is empty");
      logger::get_logger()->error(message);
      return failed(std::move(message));
    }

    const auto directory = zunto::filesystem::parent_directory(path);
    const auto name = file_name(path);
    if (name.empty() || name == "." || name == "..") {
      logger::get_logger()->error("async_file_writer failed to open: {0}", path);
      return failed(failure("open", path, EISDIR));
    }
    // The steps below act in the folder opened here, not by its name: a component swapped for a link
    // meanwhile leads nowhere else. A link of another user on the way stops it before anything is
    // made, not even a leftover is removed.
    auto opening = zunto::filesystem::open_folder(directory, zunto::filesystem::folder_making{directory_mode});
    if (!opening.foreign_link.empty()) {
      auto message = fmt::format("async_file_writer refuses to write {0}: {1} is a symbolic link of another user", path,
                                 opening.foreign_link);
      logger::get_logger()->error(message);
      return failed(std::move(message));
    }
    if (!opening.folder) {
      logger::get_logger()->error("async_file_writer failed to open: {0}", path);
      return failed(failure("create the folder of", path, opening.error));
    }
    return write_in(opening, path, name, body, file_mode, sync_to_disk, nullptr);
  } catch (const std::exception& e) {
    auto message = fmt::format("async_file_writer error: {0}", e.what());
    logger::get_logger()->error(message);
    return failed(std::move(message));
  } catch (...) {
    return failed("async_file_writer error: unknown exception");
  }
}

// Runs `write` on the file-writer dispatcher behind every earlier write and waits for it; on the
// calling thread when there is no file writer. Throws what the write failed with.
zunto::filesystem::file_identity run_waiting(const std::string& path, const std::function<outcome()>& write) {
  auto promise = std::make_shared<std::promise<outcome>>();
  auto future = promise->get_future();

  // The caller waits, so the job may use what the caller holds.
  outcome result;
  if (dispatcher_utility::enqueue_to_file_writer_dispatcher([promise, &write] { promise->set_value(write()); })) {
    try {
      result = future.get();
    } catch (const std::future_error&) {
      // The job was destroyed without running.
      throw std::runtime_error(fmt::format("async_file_writer cannot write {0}: the write was dropped", path));
    }
  } else {
    // Without a file writer no write is queued before this one, and the caller waits anyway.
    result = write();
  }
  if (result.error) {
    throw std::runtime_error(*result.error);
  }
  return result.identity;
}

} // namespace

void async_file_writer::enqueue(std::string path, std::string body, std::uint16_t directory_mode,
                                std::uint16_t file_mode) {
  dispatcher_utility::enqueue_to_file_writer_dispatcher(
      [path = std::move(path), body = std::move(body), directory_mode, file_mode] {
        write_file(path, body, directory_mode, file_mode, false);
      });
}

zunto::filesystem::file_identity async_file_writer::sync_save(std::string path, const std::string& body,
                                                              std::uint16_t directory_mode, std::uint16_t file_mode) {
  // The caller waits for the data, so it also goes to the disk before it replaces the old file.
  return run_waiting(path, [&] { return write_file(path, body, directory_mode, file_mode, true); });
}

zunto::filesystem::file_identity async_file_writer::sync_save_in(
    const zunto::filesystem::folder_opening& opening, const std::string& name, const std::string& body,
    std::uint16_t file_mode, const std::function<bool(const struct stat&, int)>& replaceable) {
  const auto& folder = opening.folder.value();
  const auto path = folder.path() == "/" ? "/" + name : folder.path() + "/" + name;
  return run_waiting(path, [&] { return write_in(opening, path, name, body, file_mode, true, replaceable); });
}

void async_file_writer::wait() {
  auto wait = zunto::make_thread_wait();
  // Without a file writer nothing is queued, so nothing is left to wait for.
  if (!dispatcher_utility::enqueue_to_file_writer_dispatcher([wait] { wait->notify(); })) {
    return;
  }
  wait->wait_notice();
}

} // namespace hbd
