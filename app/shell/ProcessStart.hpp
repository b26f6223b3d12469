#pragma once

namespace grellan {

// The first thing main() does. Opens /dev/null on whichever of descriptors 0-2 is closed, so that no
// file or connection opened later (the display's, a settings file) becomes standard output and
// receives log lines; and catches SIGPIPE, so a reader of the output that goes away does not end the
// application, while the programs it starts get the default disposition.
void prepareProcessStart();

} // namespace grellan
