/*
 * Builds the folders home/data and roots, then on the first matching create runs the swap: data
 * moves to moved, a link to roots takes its place, and the link is given to another user.
 */
#include "support/swapped_folder.hpp"

#include "support/permission_checks.hpp"

#include <unistd.h>

#include <system_error>

namespace hbd_test {

swapped_folder::swapped_folder(const std::string& prefix)
    : swap_(prefix, [this] {
        std::error_code error;
        std::filesystem::rename(data(), moved(), error);
        if (!error) {
          std::filesystem::create_symlink(roots(), data(), error);
        }
        // Holds only if every step worked; lchown changes the link itself, not roots.
        done_ = !error && ::lchown(data().c_str(), another_user, another_group) == 0;
      }) {
  std::filesystem::create_directories(data());
  std::filesystem::create_directory(roots());
}

} // namespace hbd_test
