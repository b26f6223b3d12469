/*
 * The owner of a home at work while a process of root uses it: swaps one of their folders for a
 * link of their own and back, again and again, for a while. Usage:
 *   link_swapper FOLDER NAME TARGET UID GID MILLISECONDS
 * In FOLDER, as the user UID (group GID alone), makes the link NAME.swap to TARGET and exchanges it
 * with NAME in one step each time, until MILLISECONDS have passed; then leaves NAME as it found it
 * and removes the link. Exits 0 when it swapped at least once and put everything back, else 1 with
 * what went wrong on standard error.
 */

/* renameat2 and setgroups */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_milliseconds(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (long long)time.tv_sec * 1000 + time.tv_nsec / 1000000;
}

static int fail(const char* step) {
  fprintf(stderr, "link_swapper: %s: %s\n", step, strerror(errno));
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: link_swapper FOLDER NAME TARGET UID GID MILLISECONDS\n");
    return 1;
  }
  const char* name = argv[2];
  const char* target = argv[3];
  const uid_t uid = (uid_t)strtoul(argv[4], NULL, 10);
  const gid_t gid = (gid_t)strtoul(argv[5], NULL, 10);
  const long long deadline = now_milliseconds() + strtoll(argv[6], NULL, 10);

  /* The folders above may be closed to the user: the folder is entered first. */
  if (chdir(argv[1]) != 0) {
    return fail("chdir");
  }
  if (setgroups(0, NULL) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
    return fail("drop to the user");
  }
  char link[4096];
  if (snprintf(link, sizeof link, "%s.swap", name) >= (int)sizeof link) {
    fprintf(stderr, "link_swapper: the name is too long\n");
    return 1;
  }
  if (symlink(target, link) != 0) {
    return fail("symlink");
  }
  unsigned long long swaps = 0;
  while (now_milliseconds() < deadline) {
    if (renameat2(AT_FDCWD, name, AT_FDCWD, link, RENAME_EXCHANGE) != 0) {
      return fail("exchange");
    }
    ++swaps;
  }
  if (swaps % 2 == 1 && renameat2(AT_FDCWD, name, AT_FDCWD, link, RENAME_EXCHANGE) != 0) {
    return fail("exchange back");
  }
  if (unlink(link) != 0) {
    return fail("unlink");
  }
  return swaps > 0 ? 0 : 1;
}
