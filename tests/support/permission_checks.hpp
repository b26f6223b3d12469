#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>

namespace hbd_test {

// Makes the calling thread meet file permissions even when it runs as the superuser, as tests run
// in CI: a folder without write or search permission then refuses it. For the child of a death
// test, since it cannot be undone. False when the capabilities could not be changed.
bool obey_file_permissions();

// The user and group that tests take for another user's: nobody's.
inline constexpr uid_t another_user = 65534;
inline constexpr gid_t another_group = 65534;

// Makes the whole process another_user, in another_group alone, from now on: an unprivileged
// caller. For the child of a death test, since it cannot be undone. False when the ids could not
// be changed.
bool become_another_user();

// From now on these system calls fail with `error` on this thread and the threads it starts later:
// failures that a test running as root cannot cause otherwise. There is no way back, so only a death
// test's child calls it; it exits with 3 when the filter cannot be set.
void refuse_system_calls(std::initializer_list<long> numbers, int error);

// From now on a pread of `fd` at `offset` or past it fails with `error`, as a disk's read error
// does; other reads go on. As above, for a death test's child.
void refuse_reads_from(int fd, std::uint32_t offset, int error);

} // namespace hbd_test
