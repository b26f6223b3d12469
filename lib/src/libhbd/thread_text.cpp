#include "thread_text.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace libhbd::thread_texts {
namespace {

// The texts of one thread.
struct thread_record {
  pid_t thread_id = 0;
  std::vector<std::pair<void*, void (*)(void*)>> texts;

  thread_record() = default;
  ~thread_record() {
    for (const auto& [text, destroy] : texts) {
      destroy(text);
    }
  }
  thread_record(const thread_record&) = delete;
  thread_record& operator=(const thread_record&) = delete;
};

struct registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<thread_record>> records;
};

registry& get_registry();

// A thread's id is released only once the thread has run its last exit handler; until then no
// other thread has it.
bool ended(const thread_record& record, pid_t asking_thread_id) {
  return record.thread_id == asking_thread_id ||
         (::syscall(SYS_tgkill, ::getpid(), record.thread_id, 0) != 0 && errno == ESRCH);
}

// In a child made by fork only the forking thread lives on, under an id of its own.
void prepare_fork() { get_registry().mutex.lock(); }
void after_fork_in_parent() { get_registry().mutex.unlock(); }
void after_fork_in_child();

registry& get_registry() {
  // Never destroyed: threads may still end and ask while the process exits.
  static auto* const instance = [] {
    auto* made = new registry;
    if (::pthread_atfork(prepare_fork, after_fork_in_parent, after_fork_in_child) != 0) {
      delete made;
      throw std::bad_alloc();
    }
    return made;
  }();
  return *instance;
}

thread_local thread_record* own_record_pointer = nullptr;

void after_fork_in_child() {
  auto& r = get_registry();
  std::erase_if(r.records, [](const auto& record) { return record.get() != own_record_pointer; });
  if (own_record_pointer != nullptr) {
    own_record_pointer->thread_id = ::gettid();
  }
  r.mutex.unlock();
}

// The calling thread's record, made (and the records of ended threads freed) on its first use.
thread_record& own_record() {
  if (own_record_pointer != nullptr) {
    return *own_record_pointer;
  }
  auto record = std::make_unique<thread_record>();
  record->thread_id = ::gettid();
  std::vector<std::unique_ptr<thread_record>> ended_records; // freed once the lock is released
  auto& r = get_registry();
  std::lock_guard lock(r.mutex);
  r.records.reserve(r.records.size() + 1);
  const auto first_ended = std::partition(r.records.begin(), r.records.end(),
                                          [&](const auto& kept) { return !ended(*kept, record->thread_id); });
  ended_records.assign(std::make_move_iterator(first_ended), std::make_move_iterator(r.records.end()));
  r.records.erase(first_ended, r.records.end());
  own_record_pointer = record.get();
  r.records.push_back(std::move(record));
  return *own_record_pointer;
}

} // namespace

void keep(void* text, void (*destroy)(void*)) {
  try {
    auto& record = own_record();
    record.texts.emplace_back(text, destroy);
  } catch (...) {
    destroy(text);
    throw;
  }
}

} // namespace libhbd::thread_texts
