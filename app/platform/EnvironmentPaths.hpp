#pragma once

#include <QString>

namespace grellan {

// The folder under which grellan keeps its own configuration files (grellan/grellan.conf,
// grellan/engine.json, autostart/grellan.desktop): Qt's, which follows XDG_CONFIG_HOME, except where a
// Qt path cannot take that value as given: relative (the base-directory rules say to ignore it) or not
// UTF-8 (a Qt path cannot name its bytes). Then $HOME/.config, with one warning for that value. The
// environment is left as it came: the backend library and the programs grellan starts read its bytes.
QString configurationFolder();

// The folder for grellan's temporary files: Qt's, which follows TMPDIR, except where TMPDIR is no
// existing absolute folder (Qt would put them at the file system's root); then /tmp, with one warning
// for that value. The environment is left as it came, for the programs grellan starts.
QString temporaryFolder();

} // namespace grellan
