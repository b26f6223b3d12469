#include "thread_text.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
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
  // Stored by the thread in its exit handlers, read by the thread that frees its texts: what the
  // thread wrote is then ordered before the freeing for the thread sanitizer too, which cannot see
  // that an ended thread's id tells the same.
  std::atomic<unsigned int> exit_rounds = 0;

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

void note_exit_round(void* value);

pthread_key_t exit_round_key() {
  static const pthread_key_t key = [] {
    pthread_key_t created{};
    if (::pthread_key_create(&created, note_exit_round) != 0) {
      throw std::bad_alloc();
    }
    return created;
  }();
  return key;
}

// A thread's id is released only once the thread has run its last exit handler; until then no
// other thread has it.
bool ended(const thread_record& record, pid_t asking_thread_id) {
  const bool gone = record.thread_id == asking_thread_id ||
                    (::syscall(SYS_tgkill, ::getpid(), record.thread_id, 0) != 0 && errno == ESRCH);
  if (gone) {
    (void)record.exit_rounds.load(std::memory_order_acquire);
  }
  return gone;
}

// Called in each round of the thread's key destructors but the last, where the thread sanitizer
// ends its own state of the thread.
void note_exit_round(void* value) {
  auto* record = static_cast<thread_record*>(value);
  if (record->exit_rounds.fetch_add(1, std::memory_order_release) + 2 < PTHREAD_DESTRUCTOR_ITERATIONS) {
    ::pthread_setspecific(exit_round_key(), record);
  }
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
  const auto key = exit_round_key();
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
  // Without it (no memory left) the texts are still freed once the thread has ended.
  (void)::pthread_setspecific(key, own_record_pointer);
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
