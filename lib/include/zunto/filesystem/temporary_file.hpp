#pragma once

#include "platform/files/temporary_file.hpp"
#include "zunto/filesystem/scoped_descriptor.hpp"

#include <sys/types.h>

#include <string>

namespace zunto::filesystem {

// A new file beside a target, written and then renamed over it, named and made as
// platform::files::create_temporary_file_beside makes it.
struct temporary_file final {
  scoped_descriptor descriptor;
  // Another descriptor of the file, which keeps its lock once `descriptor` is closed (to hear the
  // close's errors) until the rename is done; kept until it goes. Empty when none could be made.
  scoped_descriptor lock;
  std::string path;

  // Made with no more than `mode` (less the umask). An empty descriptor, with errno set, when no
  // file could be made.
  static temporary_file create_beside(const std::string& target, mode_t mode);
  // The same beside the file `target_name` of an opened folder; `path` is then the name in it.
  static temporary_file create_in(const platform::files::opened_folder& folder, const std::string& target_name,
                                  mode_t mode);
};

using platform::files::remove_stale_temporary_files;

} // namespace zunto::filesystem
