/*
 * Creates a temporary folder and points XDG_CONFIG_HOME and XDG_DATA_HOME at its "config" and
 * "data" paths; if creation fails, the environment is left unchanged.
 */
#include "shell/ScratchUserFolders.hpp"

#include "platform/EnvironmentPaths.hpp"

#include <QDir>
#include <QFile>

namespace grellan {

ScratchUserFolders::ScratchUserFolders() : folder_(temporaryFolder() + "/grellan-XXXXXX") {
  if (!folder_.isValid()) {
    return;
  }
  const QDir root(folder_.path());
  for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"}}) {
    qputenv(name, QFile::encodeName(root.filePath(folder)));
  }
}

} // namespace grellan
