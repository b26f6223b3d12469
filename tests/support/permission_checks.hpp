#pragma once

namespace hbd_test {

// Makes the calling thread meet file permissions even when it runs as the superuser, as tests run
// in CI: a folder without write or search permission then refuses it. For the child of a death
// test, since it cannot be undone. False when the capabilities could not be changed.
bool obey_file_permissions();

} // namespace hbd_test
