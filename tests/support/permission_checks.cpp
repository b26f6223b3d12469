/*
 * Makes changes that cannot be undone: it drops capabilities from the effective set, switches all
 * ids, and installs classic BPF seccomp programs that compare the call number or its arguments and
 * then allow the call or return an errno. load, jump, allow and refuse each build one instruction.
 * install_filter sets no_new_privs first, which lets a caller without privileges install the
 * filter.
 */
#include "support/permission_checks.hpp"

#include <grp.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace hbd_test {

bool obey_file_permissions() {
  // A pid of 0 in the header means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
  if (::syscall(SYS_capget, &header, data.data()) != 0) {
    return false;
  }
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // The word is capability / 32 and the bit is capability % 32; CAP_FOWNER, 3, clears bit 3 of
    // word 0. Only the effective set changes, and the permitted set is kept.
    data[static_cast<std::size_t>(capability / 32)].effective &= ~(1U << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data.data()) == 0;
}

bool become_another_user() {
  // The groups and gid go first, since once the uid is dropped they can no longer be changed.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(another_group, another_group, another_group) == 0 &&
         ::setresuid(another_user, another_user, another_user) == 0;
}

namespace {

void install_filter(std::vector<sock_filter>& filter) {
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  // The kernel accepts a filter from an unprivileged caller only after no_new_privs is set.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::exit(3);
  }
}

sock_filter load(std::size_t offset) {
  return {static_cast<std::uint16_t>(BPF_LD | BPF_W | BPF_ABS), 0, 0, static_cast<std::uint32_t>(offset)};
}

// if_true and if_false count the instructions skipped after this one.
sock_filter jump(std::uint16_t comparison, std::uint32_t value, std::uint8_t if_true, std::uint8_t if_false) {
  return {static_cast<std::uint16_t>(BPF_JMP | comparison | BPF_K), if_true, if_false, value};
}

sock_filter allow() { return {static_cast<std::uint16_t>(BPF_RET | BPF_K), 0, 0, SECCOMP_RET_ALLOW}; }

sock_filter refuse(int error) {
  return {static_cast<std::uint16_t>(BPF_RET | BPF_K), 0, 0,
          SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)};
}

} // namespace

void refuse_system_calls(std::initializer_list<long> numbers, int error) {
  std::vector<sock_filter> filter{load(offsetof(seccomp_data, nr))};
  // Each test jumps to the refusal just past its own comparison when it matches.
  std::uint8_t to_refusal = static_cast<std::uint8_t>(numbers.size());
  for (const long number : numbers) {
    // With two numbers the program is load, jeq a (skip 2), jeq b (skip 1), allow, refuse, so
    // either match lands on refuse. to_refusal is 8 bits, so the number of calls is limited to
    // 255.
    filter.push_back(jump(BPF_JEQ, static_cast<std::uint32_t>(number), to_refusal--, 0));
  }
  filter.push_back(allow());
  filter.push_back(refuse(error));
  install_filter(filter);
}

void refuse_reads_from(int fd, std::uint32_t offset, int error) {
  // The arguments are 64-bit, their low word first.
  const auto argument = [](std::size_t index, bool high) {
    // args starts at byte 16 of seccomp_data, so for argument 3, pread's offset, the low word is
    // at 40 and the high word at 44.
    return offsetof(seccomp_data, args) + (index * sizeof(std::uint64_t)) + (high ? sizeof(std::uint32_t) : 0);
  };
  // Trace: a call that is not pread64, or a different fd, skips to allow. A nonzero high word
  // skips 3 to refuse, so offsets of 2^32 and above are refused. Otherwise a low word of offset or
  // more jumps 1 to refuse.
  std::vector<sock_filter> filter{
      load(offsetof(seccomp_data, nr)),
      jump(BPF_JEQ, __NR_pread64, 0, 6),
      load(argument(0, false)),
      jump(BPF_JEQ, static_cast<std::uint32_t>(fd), 0, 4),
      load(argument(3, true)),
      jump(BPF_JEQ, 0, 0, 3),
      load(argument(3, false)),
      jump(BPF_JGE, offset, 1, 0),
      allow(),
      refuse(error),
  };
  install_filter(filter);
}

} // namespace hbd_test
