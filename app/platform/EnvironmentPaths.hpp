#pragma once

#include <QString>

namespace grellan {

// The folder under which grellan keeps its own configuration files (grellan/grellan.conf,
// grellan/engine.json, autostart/grellan.desktop): Qt's, which follows XDG_CONFIG_HOME, except where a
// Qt path cannot take that value as given: relative (the base-directory rules say to ignore it) or not
// UTF-8 (a Qt path cannot name its bytes). Then $HOME/.config, with one warning for that value. The
// environment is left as it came: the backend library and the programs grellan starts read its bytes.
QString configurationFolder();

// Removes a TMPDIR that is no existing absolute folder (Qt would put its temporary files at the file
// system's root), with a warning. Call it first in main, before any thread starts.
void dropUnusableTemporaryFolder();

} // namespace grellan
