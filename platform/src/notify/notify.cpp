/*
 * Records every posted notification in each live recorder. A recorder's constructor puts its
 * shared state into one process-wide list, and its destructor takes it out again. Posting copies
 * that list under the list's lock, then appends to each state under the state's own lock. A
 * recorder destroyed during a post leaves its state alive until the post lets go of the copied
 * pointer.
 */
#include "platform/notify/notify.hpp"

#include <algorithm>
#include <mutex>

namespace platform::notify {

struct recorder_state {
  mutable std::mutex mutex;
  std::vector<notification> notifications;
};

namespace {

// Never freed: a library thread may post while the process exits.
struct recorders {
  std::mutex mutex;
  std::vector<std::shared_ptr<recorder_state>> observers;
};

recorders& get_recorders() {
  static auto* const instance = new recorders();
  return *instance;
}

} // namespace

void post_distributed_notification(const notification& posted) {
  std::vector<std::shared_ptr<recorder_state>> current;
  {
    auto& all = get_recorders();
    std::lock_guard lock(all.mutex);
    // Copying lets the appends run without the list's lock, so recorders can be made or destroyed
    // meanwhile.
    current = all.observers;
  }
  for (const auto& observer : current) {
    std::lock_guard lock(observer->mutex);
    observer->notifications.push_back(posted);
  }
}

recorder::recorder() : state_(std::make_shared<recorder_state>()) {
  auto& all = get_recorders();
  std::lock_guard lock(all.mutex);
  all.observers.push_back(state_);
}

recorder::~recorder() {
  auto& all = get_recorders();
  std::lock_guard lock(all.mutex);
  // States are matched by pointer, so only this recorder's entry goes.
  all.observers.erase(std::remove(all.observers.begin(), all.observers.end(), state_), all.observers.end());
}

std::vector<notification> recorder::notifications() const {
  std::lock_guard lock(state_->mutex);
  return state_->notifications;
}

} // namespace platform::notify
