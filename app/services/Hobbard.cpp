/*
 * Bridges the helper library to Qt. The constructor starts the library and has it watch the
 * observer and grabber state files and the configuration. Each state change is posted to the event
 * loop, where update folds it into three flags whose signals fire only when a flag flips. run
 * starts the activation app on the thread pool and brings its exit status back to the event loop.
 * terminate ends the library early and marks that it did.
 */
#include "services/Hobbard.hpp"

#include "libhbd.h"
#include "platform/ReplaceableFile.hpp"
#include "platform/command/command.hpp"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>

extern char** environ;

namespace grellan {
namespace {

// What one backend state file says; an absent key or null is no value.
struct State {
  std::optional<bool> driver_loaded;
  std::optional<bool> driver_version_matched;
  std::optional<bool> hid_device_open_permitted;
};

// False when the value is there but not a Boolean.
bool readFlag(const QJsonObject& object, const char* key, std::optional<bool>& flag) {
  const QJsonValue value = object.value(key);
  // Absent and null both leave the flag untouched and count as success, so the caller's empty
  // optional stands.
  if (value.isUndefined() || value.isNull()) {
    return true;
  }
  if (!value.isBool()) {
    return false;
  }
  flag = value.toBool();
  return true;
}

std::optional<State> decodeState(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // Bytes that do not parse, or JSON whose top level is not an object, give nothing rather than a
  // State of empty flags.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  State state;
  // One flag of the wrong type, such as "driver_loaded": 1, rejects the whole file; the chain
  // stops at the first key that fails.
  if (!readFlag(object, "driver_loaded", state.driver_loaded) ||
      !readFlag(object, "driver_version_matched", state.driver_version_matched) ||
      !readFlag(object, "hid_device_open_permitted", state.hid_device_open_permitted)) {
    return std::nullopt;
  }
  return state;
}

std::string text(const std::optional<bool>& flag) {
  if (!flag) {
    return "nil";
  }
  return *flag ? "true" : "false";
}

const char* text(bool flag) { return flag ? "true" : "false"; }

std::string dump(const std::map<std::string, State>& states) {
  if (states.empty()) {
    return "[:]";
  }
  std::string result = "[";
  for (const auto& [path, state] : states) {
    // result holds only "[" before the first entry, so the separator goes before every later one.
    if (result.size() > 1) {
      result += ", ";
    }
    result += "\"" + path + "\": State(driver_loaded: " + text(state.driver_loaded) +
              ", driver_version_matched: " + text(state.driver_version_matched) +
              ", hid_device_open_permitted: " + text(state.hid_device_open_permitted) + ")";
  }
  return result + "]";
}

// The exit status of the program, 128 plus the signal when a signal ended it, 127 when it could not
// be started at all.
std::int32_t runAndWait(const std::string& program, const std::string& argument) {
  // posix_spawn takes non-const argument strings, so both are copied into buffers it may point
  // into; the list ends with a null pointer, as it requires.
  std::string programCopy = program;
  std::string argumentCopy = argument;
  char* arguments[] = {programCopy.data(), argumentCopy.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
    return 127;
  }
  int status = 0;
  // The wait is retried while a signal interrupts it; any other failure is reported as 127, like a
  // failed start.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return 127;
    }
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  // Example: a program killed by signal 9 gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

} // namespace

Hobbard::Hobbard(std::ostream& output) : output_(output), self_(this) {
  libhbd_initialize();
  libhbd_enable_observer_state_json_file_monitor(callback, this);
  libhbd_enable_grabber_state_json_file_monitor(callback, this);
  libhbd_enable_configuration_monitor(configurationCallback, this);
}

Hobbard::~Hobbard() {
  if (!terminated_) {
    libhbd_terminate();
  }
}

QString Hobbard::activationAppPath() {
  // A relative root counts as unset, as the library takes it: it would name another folder in
  // every working folder.
  QString root = qEnvironmentVariable("HBD_SYSTEM_ROOT");
  if (!root.startsWith('/')) {
    root.clear();
  }
  return root + "/Applications/.Hobbard-VirtualHIDDevice-Manager.app/Contents/MacOS/Hobbard-VirtualHIDDevice-Manager";
}

void Hobbard::callback(const char* filePath, void* context) {
  if (filePath == nullptr || context == nullptr) {
    return;
  }
  const QString path = QString::fromUtf8(filePath);
  // The posted call carries a copy of self_, which Qt clears when the object is destroyed, so a
  // change arriving after that does nothing.
  const QPointer<Hobbard> weak = static_cast<Hobbard*>(context)->self_;
  // Queued onto the application object, so update runs on that object's thread and not inside the
  // library's callback.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak, path] {
        if (weak) {
          weak->update(path);
        }
      },
      Qt::QueuedConnection);
}

void Hobbard::configurationCallback(void* handle, void*) {
  // A configuration that did not load is not saved over the file; the library keeps that error.
  libhbd_core_configuration_save(handle);
  // The configuration is used once: no later change of the file reaches this object.
  libhbd_disable_configuration_monitor();
  libhbd_core_configuration_terminate(&handle);
}

void Hobbard::activateDriver(Completion completion) { run("activate", std::move(completion)); }

void Hobbard::deactivateDriver(Completion completion) { run("deactivate", std::move(completion)); }

void Hobbard::startServerAndMonitor() {
  libhbd_launchctl_manage_console_user_server(true);
  libhbd_launchctl_manage_session_monitor();
}

void Hobbard::restart() { libhbd_launchctl_restart_console_user_server(); }

void Hobbard::uninstall() {
  // Shell syntax: nohup and the trailing & leave the script running in the background with its
  // output discarded, so this returns without waiting.
  platform::command::run("/usr/bin/nohup osascript '/Library/Application Support/org.zunto/Hobbard-Suite/scripts/"
                         "uninstaller.applescript' >/dev/null 2>&1 &");
}

void Hobbard::terminate() {
  libhbd_launchctl_manage_console_user_server(false);
  libhbd_disable_notification_message_json_file_monitor();
  libhbd_terminate();
  // Keeps the destructor from ending the library a second time.
  terminated_ = true;
}

void Hobbard::onHobbardNotificationReceived(const QString& message) {
  output_ << "onHobbardNotificationReceived `" << message.toStdString() << "`\n" << std::flush;
}

void Hobbard::update(const QString& path) {
  // Only the file that changed is read, so the map holds at most that one entry; an unreadable or
  // rejected file leaves it empty and all three flags end up false.
  std::map<std::string, State> states;
  if (const auto state = decodeState(ReplaceableFile::read(path).bytes)) {
    states.emplace(path.toStdString(), *state);
  }

  bool notLoaded = false;
  bool versionNotMatched = false;
  bool notPermitted = false;
  for (const auto& [statePath, state] : states) {
    // Loaded and permitted count only when stated true, a version mismatch only when stated false:
    // {"driver_loaded": true} gives notLoaded false, versionNotMatched false, notPermitted true.
    notLoaded = notLoaded || !state.driver_loaded.value_or(false);
    versionNotMatched = versionNotMatched || state.driver_version_matched == false;
    notPermitted = notPermitted || !state.hid_device_open_permitted.value_or(false);
  }

  // Each signal fires only when its flag flips; the log below is written on every update.
  if (driverNotLoaded_ != notLoaded) {
    driverNotLoaded_ = notLoaded;
    emit driverNotLoadedChanged();
  }
  if (driverVersionNotMatched_ != versionNotMatched) {
    driverVersionNotMatched_ = versionNotMatched;
    emit driverVersionNotMatchedChanged();
  }
  if (inputMonitoringNotPermitted_ != notPermitted) {
    inputMonitoringNotPermitted_ = notPermitted;
    emit inputMonitoringNotPermittedChanged();
  }

  output_ << "on hobbard update: " << dump(states) << " \n driverNotLoaded: " << text(driverNotLoaded_)
          << "\n driverVersionNotMatched: " << text(driverVersionNotMatched_)
          << "\n inputMonitoringNotPermitted: " << text(inputMonitoringNotPermitted_) << "\n"
          << std::flush;
}

void Hobbard::setDriverNotLoaded(bool value) {
  // Assigned whatever it held, as the activation app's outcome always is.
  driverNotLoaded_ = value;
  emit driverNotLoadedChanged();
}

void Hobbard::run(const QString& argument, Completion completion) {
  const QPointer<Hobbard> weak = self_;
  // The app path is resolved here, on the calling thread; the worker only spawns and waits.
  const std::string program = activationAppPath().toStdString();
  QThreadPool::globalInstance()->start(
      [weak, program, argument = argument.toStdString(), completion = std::move(completion)] {
        const std::int32_t status = runAndWait(program, argument);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, status, completion] {
              if (weak) {
                // Any nonzero status, including 127 for a failed start, marks the driver as not
                // loaded; the completion still runs after the object is gone.
                weak->setDriverNotLoaded(status != 0);
              }
              if (completion) {
                completion(status);
              }
            },
            Qt::QueuedConnection);
      });
}

} // namespace grellan
