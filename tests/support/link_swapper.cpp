/*
 * Starts HBD_LINK_SWAPPER as a spawned_program. Its arguments are computed in the member
 * initializer, so the folder and its parent already belong to another_user and another_group when
 * the program starts.
 */
#include "support/link_swapper.hpp"

#include "support/permission_checks.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace hbd_test {
namespace {

std::vector<std::string> arguments_once_given_away(const std::filesystem::path& folder,
                                                   const std::filesystem::path& target,
                                                   std::chrono::milliseconds duration) {
  // The parent is changed first, then the folder. A failed chown is reported but does not stop the
  // test.
  for (const auto& path : {folder.parent_path(), folder}) {
    EXPECT_EQ(::chown(path.c_str(), another_user, another_group), 0) << path;
  }
  // The order is parent, folder name, target, uid, gid, duration in milliseconds; two seconds, for
  // example, becomes "2000".
  return {folder.parent_path().string(), folder.filename().string(),    target.string(),
          std::to_string(another_user),  std::to_string(another_group), std::to_string(duration.count())};
}

} // namespace

link_swapper::link_swapper(const std::filesystem::path& folder, const std::filesystem::path& target,
                           std::chrono::milliseconds duration)
    : program_(HBD_LINK_SWAPPER, arguments_once_given_away(folder, target, duration)) {}

} // namespace hbd_test
