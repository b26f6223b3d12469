// Another program at the settings file, as the tests need one in a process of its own:
//   in_place_writer rewrite <file> <rounds> <content>
//     rewrites the file in place each round, as programs that save by truncating do: truncated, then the
//     content in two parts with a pause between, so a reader may find it empty or cut in the middle;
//   in_place_writer lock <folder> <milliseconds> <ready file>
//     holds the folder's exclusive flock that long, having made the ready file once it holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int rewrite(const char* file, int rounds, const std::string& content) {
  const std::size_t half = content.size() / 2;
  for (int round = 0; round < rounds; ++round) {
    const int fd = ::open(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      std::perror(file);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool written = writeAll(fd, content.data(), half);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    written = written && writeAll(fd, content.data() + half, content.size() - half);
    ::close(fd);
    if (!written) {
      std::perror(file);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return 0;
}

int lock(const char* folder, int milliseconds, const char* ready) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    std::perror(folder);
    return 1;
  }
  const int made = ::open(ready, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (made < 0) {
    std::perror(ready);
    return 1;
  }
  ::close(made);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "rewrite" && argc == 5) {
    return rewrite(argv[2], std::atoi(argv[3]), argv[4]);
  }
  if (mode == "lock" && argc == 5) {
    return lock(argv[2], std::atoi(argv[3]), argv[4]);
  }
  std::fprintf(stderr, "usage: %s rewrite <file> <rounds> <content> | lock <folder> <milliseconds> <ready file>\n",
               argv[0]);
  return 2;
}
