#include "platform/Accessibility.hpp"

#include "platform/LoadedLibrary.hpp"
#include "platform/ThreadOwnDefaultContext.hpp"
#include "platform/WorkerThread.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>

#include <atspi/atspi.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace grellan {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.accessibility")

const QString focusedElementAttribute = "AXFocusedUIElement";

// No more than this many elements are visited, and no more than this time spent, looking for the
// focus in one application, so a huge or slow tree cannot stall the counts for long.
constexpr int searchLimit = 4000;
constexpr std::chrono::milliseconds searchTime(1000);
// How long one call waits for an application's answer.
constexpr int callTimeoutMilliseconds = 500;
// Queries waiting for the accessibility thread beside the one it runs.
constexpr std::size_t queuedQueryLimit = 4;

// AT-SPI's functions, typed as its header declares them. GObject's and GLib's come through it, as
// its dependencies.
struct Atspi {
  explicit Atspi(const QString& fileName) : library(fileName) {
    complete =
        library.resolve(init, "atspi_init") && library.resolve(bus, "atspi_get_a11y_bus") &&
        library.resolve(setTimeout, "atspi_set_timeout") && library.resolve(setMainContext, "atspi_set_main_context") &&
        library.resolve(newContext, "g_main_context_new") &&
        library.resolve(pushThreadDefault, "g_main_context_push_thread_default") &&
        library.resolve(iterateContext, "g_main_context_iteration") &&
        library.resolve(wakeContext, "g_main_context_wakeup") && library.resolve(getDesktop, "atspi_get_desktop") &&
        library.resolve(childCount, "atspi_accessible_get_child_count") &&
        library.resolve(childAtIndex, "atspi_accessible_get_child_at_index") &&
        library.resolve(stateSet, "atspi_accessible_get_state_set") &&
        library.resolve(stateSetContains, "atspi_state_set_contains") &&
        library.resolve(processId, "atspi_accessible_get_process_id") &&
        library.resolve(textInterface, "atspi_accessible_get_text_iface") &&
        library.resolve(selectionCount, "atspi_text_get_n_selections") &&
        library.resolve(selection, "atspi_text_get_selection") && library.resolve(text, "atspi_text_get_text") &&
        library.resolve(objectUnref, "g_object_unref") && library.resolve(freeMemory, "g_free");
  }

  LoadedLibrary library;
  decltype(atspi_init)* init = nullptr;
  decltype(atspi_get_a11y_bus)* bus = nullptr;
  decltype(atspi_set_timeout)* setTimeout = nullptr;
  decltype(atspi_set_main_context)* setMainContext = nullptr;
  decltype(g_main_context_new)* newContext = nullptr;
  decltype(g_main_context_push_thread_default)* pushThreadDefault = nullptr;
  decltype(g_main_context_iteration)* iterateContext = nullptr;
  decltype(g_main_context_wakeup)* wakeContext = nullptr;
  decltype(atspi_get_desktop)* getDesktop = nullptr;
  decltype(atspi_accessible_get_child_count)* childCount = nullptr;
  decltype(atspi_accessible_get_child_at_index)* childAtIndex = nullptr;
  decltype(atspi_accessible_get_state_set)* stateSet = nullptr;
  decltype(atspi_state_set_contains)* stateSetContains = nullptr;
  decltype(atspi_accessible_get_process_id)* processId = nullptr;
  decltype(atspi_accessible_get_text_iface)* textInterface = nullptr;
  decltype(atspi_text_get_n_selections)* selectionCount = nullptr;
  decltype(atspi_text_get_selection)* selection = nullptr;
  decltype(atspi_text_get_text)* text = nullptr;
  decltype(g_object_unref)* objectUnref = nullptr;
  decltype(g_free)* freeMemory = nullptr;
  bool complete = false;
};

// Owns one reference of an AT-SPI object.
struct Unref {
  decltype(g_object_unref)* unref;
  void operator()(AtspiAccessible* accessible) const { unref(accessible); }
};
using AccessiblePtr = std::unique_ptr<AtspiAccessible, Unref>;

AccessiblePtr own(const Atspi& atspi, AtspiAccessible* accessible) {
  return AccessiblePtr(accessible, Unref{atspi.objectUnref});
}

bool hasState(const Atspi& atspi, AtspiAccessible* accessible, AtspiStateType state) {
  AtspiStateSet* states = atspi.stateSet(accessible);
  if (states == nullptr) {
    return false;
  }
  const bool result = atspi.stateSetContains(states, state) != FALSE;
  atspi.objectUnref(states);
  return result;
}

// Depth first below `accessible`, not descending into what is not showing.
AccessiblePtr findFocused(const Atspi& atspi, AtspiAccessible* accessible, int& budget,
                          std::chrono::steady_clock::time_point deadline) {
  const gint count = atspi.childCount(accessible, nullptr);
  for (gint index = 0; index < count && budget > 0 && std::chrono::steady_clock::now() < deadline; ++index, --budget) {
    AccessiblePtr child = own(atspi, atspi.childAtIndex(accessible, index, nullptr));
    if (!child) {
      continue;
    }
    if (hasState(atspi, child.get(), ATSPI_STATE_FOCUSED)) {
      return child;
    }
    if (hasState(atspi, child.get(), ATSPI_STATE_SHOWING)) {
      if (auto found = findFocused(atspi, child.get(), budget, deadline)) {
        return found;
      }
    }
  }
  return own(atspi, nullptr);
}

// An application's focus counts only in its active window: a shell keeps a focused element on its
// stage while the user works elsewhere (GNOME Shell does), and an inactive window keeps its last one.
AccessiblePtr findFocusedInActiveWindow(const Atspi& atspi, AtspiAccessible* application, int& budget,
                                        std::chrono::steady_clock::time_point deadline) {
  const gint count = atspi.childCount(application, nullptr);
  for (gint index = 0; index < count && budget > 0 && std::chrono::steady_clock::now() < deadline; ++index, --budget) {
    AccessiblePtr window = own(atspi, atspi.childAtIndex(application, index, nullptr));
    if (window && hasState(atspi, window.get(), ATSPI_STATE_ACTIVE)) {
      return hasState(atspi, window.get(), ATSPI_STATE_FOCUSED) ? std::move(window)
                                                                : findFocused(atspi, window.get(), budget, deadline);
    }
  }
  return own(atspi, nullptr);
}

std::optional<QString> selectionOf(const Atspi& atspi, AtspiAccessible* accessible) {
  AtspiText* text = atspi.textInterface(accessible);
  if (text == nullptr) {
    return std::nullopt;
  }
  QString result;
  const gint selections = atspi.selectionCount(text, nullptr);
  for (gint index = 0; index < selections; ++index) {
    AtspiRange* range = atspi.selection(text, index, nullptr);
    if (range == nullptr) {
      continue;
    }
    if (gchar* part = atspi.text(text, range->start_offset, range->end_offset, nullptr)) {
      result += QString::fromUtf8(part);
      atspi.freeMemory(part);
    }
    atspi.freeMemory(range);
  }
  atspi.objectUnref(text);
  return result;
}

class AtspiElement final : public AccessibilityElement {
public:
  AtspiElement(std::shared_ptr<const Atspi> atspi, AccessiblePtr accessible)
      : atspi_(std::move(atspi)), accessible_(std::move(accessible)) {}

  std::shared_ptr<AccessibilityElement> element(const QString& attribute) const override {
    if (attribute != focusedElementAttribute) {
      return nullptr;
    }
    int budget = searchLimit;
    AccessiblePtr found =
        findFocusedInActiveWindow(*atspi_, accessible_.get(), budget, std::chrono::steady_clock::now() + searchTime);
    return found ? std::make_shared<AtspiElement>(atspi_, std::move(found)) : nullptr;
  }

  std::optional<QString> selectedText() const override { return selectionOf(*atspi_, accessible_.get()); }

  // AT-SPI has no per-application switch of an enhanced interface: applications built on Chromium
  // expose their tree once an assistive client such as this one is on the accessibility bus.
  void setAttribute(const QString&, bool) override {}

private:
  // Kept by every element, so the functions outlive a tree that was replaced.
  std::shared_ptr<const Atspi> atspi_;
  AccessiblePtr accessible_;
};

// Where AT-SPI's messages arrive once it is loaded. It receives events and cache updates from every
// application on the bus whether it is asked or not, so the accessibility thread handles them
// whenever no query runs; unread, they would pile up for as long as the process runs.
struct MessageContext {
  std::shared_ptr<const Atspi> atspi;
  GMainContext* context;
};

// Never destroyed, as the context it names.
std::atomic<const MessageContext*>& messageContext() {
  static auto* const context = new std::atomic<const MessageContext*>(nullptr);
  return *context;
}

// GTK's accessibility bridge, which the GTK platform theme brings into the process, answers on AT-SPI's one
// connection to the bus and is started on the main thread; moving that connection to the accessibility
// thread would run GTK's handlers there, beside GTK. Says so once when it is loaded.
bool besideToolkitBridge() {
  static const bool beside = [] {
    void* bridge = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (bridge == nullptr) {
      return false;
    }
    dlclose(bridge);
    qCWarning(logger, "GTK's accessibility bridge shares AT-SPI's connection in this grellan (the GTK platform "
                      "theme loads it): the count widgets count no selected text");
    return true;
  }();
  return beside;
}

// Used on the accessibility thread only: AT-SPI's client library is not thread-safe.
class AtspiTree final : public AccessibilityTree {
public:
  explicit AtspiTree(QString library) : libraryName_(std::move(library)) {}

  std::vector<AccessibleApplication> applications() override {
    std::vector<AccessibleApplication> result;
    if (!available()) {
      return result;
    }
    const Atspi& atspi = *atspi_;
    AccessiblePtr desktop = own(atspi, atspi.getDesktop(0));
    const gint count = desktop ? atspi.childCount(desktop.get(), nullptr) : 0;
    for (gint index = 0; index < count; ++index) {
      AccessiblePtr application = own(atspi, atspi.childAtIndex(desktop.get(), index, nullptr));
      if (application) {
        // The bus answers this, not the application.
        const qint64 processIdentifier = atspi.processId(application.get(), nullptr);
        result.push_back({processIdentifier, std::make_shared<AtspiElement>(atspi_, std::move(application))});
      }
    }
    return result;
  }

  // Nothing to switch (see `AtspiElement::setAttribute`), so no application is looked up.
  std::shared_ptr<AccessibilityElement> application(qint64) override { return nullptr; }

private:
  // Asks for the accessibility bus once; without one (or without a session bus) AT-SPI is neither
  // loaded nor started, since it would wait for a bus that does not come. Nor is it where its
  // connections would reach GLib's default context instead of this thread's own, or where GTK's bridge
  // shares them.
  bool available() {
    if (!checked_) {
      checked_ = true;
      if (!ThreadOwnDefaultContext::reachedByLibraries() || besideToolkitBridge()) {
        return false;
      }
      const QDBusConnection bus = QDBusConnection::sessionBus();
      if (bus.isConnected() && bus.interface()->isServiceRegistered("org.a11y.Bus").value()) {
        atspi_ = start(std::make_shared<const Atspi>(libraryName_));
      }
    }
    return atspi_ != nullptr;
  }

  // Null when the library is incomplete or reaches no bus.
  static std::shared_ptr<const Atspi> start(std::shared_ptr<const Atspi> atspi) {
    if (!atspi->complete) {
      return nullptr;
    }
    // Off the process's default context, which Qt's main thread dispatches: the library's messages, and
    // those of the connections it opens to each application it asks, are handled on this thread alone,
    // from its start on for as long as the thread lives.
    GMainContext* context = ThreadOwnDefaultContext::current();
    if (context == nullptr) {
      context = atspi->newContext();
      ThreadOwnDefaultContext::adopt(context, atspi->pushThreadDefault);
    }
    // The library aborts the process when it is used after failing to reach the bus.
    if (atspi->init() < 0 || atspi->bus() == nullptr) {
      return nullptr;
    }
    atspi->setTimeout(callTimeoutMilliseconds, callTimeoutMilliseconds);
    atspi->setMainContext(context);
    messageContext().store(new MessageContext{atspi, context});
    return atspi;
  }

  QString libraryName_;
  bool checked_ = false;
  std::shared_ptr<const Atspi> atspi_;
};

class FakeElement final : public AccessibilityElement {
public:
  using Resolver = std::function<std::shared_ptr<AccessibilityElement>(const QString&)>;
  using Setter = std::function<void(const QString&, bool)>;

  FakeElement(Resolver resolve, std::optional<QString> selection, Setter set)
      : resolve_(std::move(resolve)), selection_(std::move(selection)), set_(std::move(set)) {}

  std::shared_ptr<AccessibilityElement> element(const QString& attribute) const override {
    return resolve_ ? resolve_(attribute) : nullptr;
  }
  std::optional<QString> selectedText() const override { return selection_; }
  void setAttribute(const QString& attribute, bool value) override {
    if (set_) {
      set_(attribute, value);
    }
  }

private:
  Resolver resolve_;
  std::optional<QString> selection_;
  Setter set_;
};

// Never destroyed: a query may still wait on another application while the process exits.
std::unique_ptr<AccessibilityTree>& installedTree() {
  static auto* const tree = new std::unique_ptr<AccessibilityTree>();
  return *tree;
}

// Held while a query runs and while the tree is replaced.
std::mutex& treeMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

// Between queries the thread waits on AT-SPI's messages once the library is loaded.
bool handleMessages() {
  const MessageContext* messages = messageContext().load();
  if (messages == nullptr) {
    return false;
  }
  messages->atspi->iterateContext(messages->context, TRUE);
  return true;
}

void wakeMessageHandling() {
  if (const MessageContext* messages = messageContext().load()) {
    messages->atspi->wakeContext(messages->context);
  }
}

WorkerThread& accessibilityThread() {
  static auto* const thread = new WorkerThread(queuedQueryLimit, {handleMessages, wakeMessageHandling});
  return *thread;
}

} // namespace

AccessibilityTree& AccessibilityTree::shared() {
  auto& tree = installedTree();
  if (!tree) {
    tree = atspi("libatspi.so.0");
  }
  return *tree;
}

std::unique_ptr<AccessibilityTree> AccessibilityTree::atspi(const QString& library) {
  return std::make_unique<AtspiTree>(library);
}

std::unique_ptr<AccessibilityTree> AccessibilityTree::setShared(std::unique_ptr<AccessibilityTree> replacement) {
  const std::lock_guard lock(treeMutex());
  return std::exchange(installedTree(), std::move(replacement));
}

bool AccessibilityTree::query(std::function<void(AccessibilityTree&)> job) {
  // Made here, where trees are installed, so the accessibility thread only reads which one is.
  shared();
  return accessibilityThread().post([job = std::move(job)] {
    const std::lock_guard lock(treeMutex());
    job(shared());
  });
}

struct FakeAccessibilityTree::State {
  mutable std::mutex mutex;
  std::condition_variable released;
  bool focused = false;
  std::optional<QString> selection;
  qint64 processIdentifier = otherProcess;
  bool held = false;
  std::vector<qint64> asked;
  std::vector<AttributeSet> attributeSets;
};

FakeAccessibilityTree::FakeAccessibilityTree() : state_(std::make_shared<State>()) {}

FakeAccessibilityTree::~FakeAccessibilityTree() = default;

void FakeAccessibilityTree::setFocusedElement(bool focused, std::optional<QString> selection,
                                              qint64 processIdentifier) {
  const std::lock_guard lock(state_->mutex);
  state_->focused = focused;
  state_->selection = std::move(selection);
  state_->processIdentifier = processIdentifier;
}

void FakeAccessibilityTree::holdQueries(bool held) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->held = held;
  }
  state_->released.notify_all();
}

std::vector<qint64> FakeAccessibilityTree::askedApplications() const {
  const std::lock_guard lock(state_->mutex);
  return state_->asked;
}

std::vector<FakeAccessibilityTree::AttributeSet> FakeAccessibilityTree::attributeSets() const {
  const std::lock_guard lock(state_->mutex);
  return state_->attributeSets;
}

std::vector<AccessibleApplication> FakeAccessibilityTree::applications() {
  std::shared_ptr<State> state = state_;
  const std::lock_guard lock(state->mutex);
  const qint64 processIdentifier = state->processIdentifier;
  auto resolve = [state, processIdentifier](const QString& attribute) -> std::shared_ptr<AccessibilityElement> {
    std::unique_lock asking(state->mutex);
    state->asked.push_back(processIdentifier);
    state->released.wait(asking, [&] { return !state->held; });
    if (attribute != focusedElementAttribute || !state->focused) {
      return nullptr;
    }
    return std::make_shared<FakeElement>(nullptr, state->selection, nullptr);
  };
  return {{processIdentifier, std::make_shared<FakeElement>(std::move(resolve), std::nullopt, nullptr)}};
}

std::shared_ptr<AccessibilityElement> FakeAccessibilityTree::application(qint64 processIdentifier) {
  std::shared_ptr<State> state = state_;
  return std::make_shared<FakeElement>(nullptr, std::nullopt,
                                       [state, processIdentifier](const QString& attribute, bool value) {
                                         const std::lock_guard lock(state->mutex);
                                         state->attributeSets.push_back({processIdentifier, attribute, value});
                                       });
}

} // namespace grellan
