// The grellan executable as a user starts it: a termination signal ends it cleanly, a second start
// hands over to the running one, and a start where something is missing or hangs (display, session
// bus, the reader of its output, the running instance) ends or goes on with a clear message.

#include "support/app/platform/wait.hpp"
#include "support/environment_guard.hpp"
#include "support/files.hpp"
#include "support/temporary_directory.hpp"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

using grellan_test::waitUntil;

// Started on the tests' offscreen platform, folders and session bus.
class Application final {
public:
  // `inChild` runs in the new process before grellan does, its descriptors set up.
  explicit Application(const QStringList& arguments = {},
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                       const std::function<void()>& inChild = {}) {
    // Merged channels: readAll returns standard output and error together, so a message is found
    // whichever one it was written to.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setProcessEnvironment(environment);
    if (inChild) {
      // The modifier runs in the child after fork and before exec, so its descriptor and limit
      // changes hold for grellan alone.
      process_.setChildProcessModifier(inChild);
    }
    process_.start(GRELLAN_PROGRAM, arguments);
  }
  ~Application() {
    // A program still running is killed and waited for, so no process outlives its test.
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  bool waitForOutput(const QString& text) {
    return waitWhileProgressing([&] {
      // Output is added to output_ on each poll, and the text is searched across everything read
      // so far, since it may arrive over several reads.
      output_ += QString::fromUtf8(process_.readAll());
      return output_.contains(text);
    });
  }
  bool waitForExit() {
    return waitWhileProgressing([&] { return process_.state() == QProcess::NotRunning; });
  }
  QString output() {
    // Drains what has arrived and returns everything read so far, so repeated calls lose nothing.
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
  }
  QProcess& process() { return process_; }

private:
  // A loaded machine can take many times a quiet one's time for a run, so the wait gives up only when
  // the program has had no processor time and written nothing for a while: it hangs, or waits on
  // something that never comes.
  bool waitWhileProgressing(const std::function<bool()>& condition) {
    // A program that keeps using processor time or writing is waited on for up to five minutes.
    // One showing no new ticks and no new bytes for twenty seconds counts as hung.
    constexpr auto idle = std::chrono::seconds(20);
    constexpr auto longest = std::chrono::minutes(5);
    const auto start = std::chrono::steady_clock::now();
    auto lastProgress = start;
    auto lastWork = work();
    // Each round polls the condition for up to half a second, then checks whether the program made
    // progress.
    while (!waitUntil(condition, std::chrono::milliseconds(500))) {
      const auto now = std::chrono::steady_clock::now();
      // Any change in ticks or bytes restarts the idle clock.
      if (const auto done = work(); done != lastWork) {
        lastWork = done;
        lastProgress = now;
      }
      // Gives up at whichever comes first: more than 20 seconds idle, or more than 5 minutes in
      // all.
      if (now - lastProgress > idle || now - start > longest) {
        return false;
      }
    }
    return true;
  }
  // The processor time the program used and the bytes it wrote so far.
  std::pair<unsigned long long, qint64> work() {
    unsigned long long ticks = 0;
    // Once the process has gone, processId() is 0, the file fails to open and ticks stay 0.
    std::ifstream stat("/proc/" + std::to_string(process_.processId()) + "/stat");
    std::string line;
    if (std::getline(stat, line)) {
      // Fields after the name, which may hold spaces: the 14th and 15th of the line are user and system time.
      std::istringstream fields(line.substr(line.rfind(')') + 1));
      std::string field;
      // Counting starts at 3 because the text after ')' begins with the third field. Fields 14 and
      // 15 are summed, and reading stops after field 15.
      for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
          ticks += std::stoull(field);
        }
      }
    }
    // Unread bytes in the pipe plus the characters already moved into output_, so draining the
    // pipe does not lower the total.
    return {ticks, process_.bytesAvailable() + output_.size()};
  }

  QProcess process_;
  QString output_;
};

TEST(ApplicationProcess, a_termination_signal_ends_the_application_through_its_shutdown) {
  // Both SIGTERM and SIGINT must end the program normally with code 0, after libhbd_terminate
  // shows in its output.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    Application application;
    // Launching has finished once both state files were read.
    ASSERT_TRUE(application.waitForOutput("inputMonitoringNotPermitted: false\n") &&
                application.waitForOutput("grabber_state.json"));
    // Sent through ::kill so the same path serves both signals.
    ASSERT_EQ(::kill(static_cast<pid_t>(application.process().processId()), signal), 0);
    ASSERT_TRUE(application.waitForExit());
    EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.process().exitCode(), 0);
    EXPECT_TRUE(application.output().contains("libhbd_terminate")) << application.output().toStdString();
  }
}

TEST(ApplicationProcess, a_second_start_asks_the_running_one_to_reopen_and_ends) {
  Application first;
  ASSERT_TRUE(first.waitForOutput("grabber_state.json"));
  // Finding the first one running, the second must exit 0 without initializing the library, and
  // the first must keep running.
  Application second;
  ASSERT_TRUE(second.waitForExit());
  EXPECT_EQ(second.process().exitCode(), 0);
  EXPECT_FALSE(second.output().contains("libhbd_initialize")) << second.output().toStdString();
  EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(ApplicationProcess, a_second_start_ends_with_an_error_when_the_running_one_does_not_answer) {
  Application first;
  ASSERT_TRUE(first.waitForOutput("grabber_state.json"));
  const auto firstProcess = static_cast<pid_t>(first.process().processId());
  // A stopped process keeps its place but cannot answer.
  ASSERT_EQ(::kill(firstProcess, SIGSTOP), 0);
  Application second;
  const bool ended = second.waitForExit();
  ::kill(firstProcess, SIGCONT);
  ASSERT_TRUE(ended);
  EXPECT_EQ(second.process().exitCode(), 1);
  EXPECT_TRUE(second.output().contains("does not answer; not starting another")) << second.output().toStdString();
  EXPECT_FALSE(second.output().contains("libhbd_initialize")) << second.output().toStdString();
}

TEST(ApplicationProcess, a_session_bus_that_takes_connections_and_never_answers_does_not_hold_up_the_start) {
  hbd_test::temporary_directory directory;
  const std::string path = (directory.path() / "bus").string();
  // SOCK_CLOEXEC keeps the socket out of the started program.
  const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bus, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path has fixed room. A path shorter than it leaves at least one zero byte from address{}
  // to end the name.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  path.copy(address.sun_path, path.size());
  // Listening without accepting: the connection is taken, and nothing ever comes back.
  ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // With a backlog of 16 the kernel completes the connection, although it is never accepted.
  ASSERT_EQ(::listen(bus, 16), 0);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + path));
  Application application({"--quit-after-launch"}, environment);
  const bool ended = application.waitForExit();
  ::close(bus);
  ASSERT_TRUE(ended);
  EXPECT_EQ(application.process().exitCode(), 0);
  const QString output = application.output();
  EXPECT_TRUE(output.contains("launched")) << output.toStdString();
  EXPECT_EQ(output.count("the session bus does not answer"), 1) << output.toStdString();
}

TEST(ApplicationProcess, a_reader_of_the_output_that_went_away_does_not_end_the_application) {
  // output[0] is the read end and output[1] the write end.
  int output[2];
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  // Nobody reads: every write to standard output fails.
  ::close(output[0]);
  Application application({"--quit-after-launch"}, QProcessEnvironment::systemEnvironment(),
                          [writeEnd = output[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
  const bool ended = application.waitForExit();
  ::close(output[1]);
  ASSERT_TRUE(ended);
  EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(application.process().exitCode(), 0);
}

TEST(ApplicationProcess, without_a_display_it_says_so_and_ends_with_1_unless_it_takes_pictures) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  hbd_test::temporary_directory directory;
  const QString pictures = QString::fromStdString(directory.path().string());
  const struct {
    QStringList arguments;
    int exitCode;
    QStringList answers;
  } cases[] = {
      {{}, 1, {"no display found", "\"grellan --snapshot DIR\" writes pictures"}},
      {{"--bogus"}, 1, {"Unknown option 'bogus'"}},
      {{"--snapshot", pictures}, 0, {"tutorial-0-welcome.png"}},
  };
  for (const auto& c : cases) {
    // Each case is traced by its first expected answer.
    SCOPED_TRACE(c.answers.constFirst().toStdString());
    Application application(c.arguments, environment);
    ASSERT_TRUE(application.waitForExit());
    EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.process().exitCode(), c.exitCode);
    for (const QString& answer : c.answers) {
      EXPECT_TRUE(application.output().contains(answer)) << application.output().toStdString();
    }
  }
}

TEST(ApplicationProcess, a_display_that_does_not_answer_ends_it_with_1_and_a_plain_message) {
  hbd_test::temporary_directory directory;
  const struct {
    const char* variable;
    const char* value;
  } cases[] = {{"DISPLAY", ":65533"}, {"WAYLAND_DISPLAY", "wayland-65533"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert(c.variable, c.value);
    // Its scratch folder for pictures goes with it.
    environment.insert("TMPDIR", QString::fromStdString(directory.path().string()));
    const QString pictures = QString::fromStdString((directory.path() / "pictures").string());
    for (const QStringList& arguments : {QStringList{}, QStringList{"--snapshot", pictures}}) {
      Application application(arguments, environment);
      ASSERT_TRUE(application.waitForExit());
      EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(application.process().exitCode(), 1);
      EXPECT_TRUE(application.output().contains(QString("the display could not be opened")))
          << application.output().toStdString();
      // The whole folder, holding TMPDIR and the pictures path, must be empty afterwards: no
      // scratch files are left and no pictures folder is made.
      EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
    }
  }
}

TEST(ApplicationProcess, a_platform_plugin_that_is_not_installed_is_named_not_the_display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.insert("WAYLAND_DISPLAY", "wayland-65533");
  // The plugin is named through the variable or through -platform. Even with WAYLAND_DISPLAY set,
  // the message must name the plugin and not blame the display.
  for (const bool inTheEnvironment : {true, false}) {
    SCOPED_TRACE(inTheEnvironment ? "QT_QPA_PLATFORM" : "-platform");
    // Cleared each round, so the -platform case runs without the variable.
    environment.remove("QT_QPA_PLATFORM");
    QStringList arguments{"-platform", "missing-plugin"};
    if (inTheEnvironment) {
      environment.insert("QT_QPA_PLATFORM", "missing-plugin");
      arguments.clear();
    }
    Application application(arguments, environment);
    ASSERT_TRUE(application.waitForExit());
    EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.process().exitCode(), 1);
    EXPECT_TRUE(application.output().contains("Qt's platform plugin \"missing-plugin\" is not installed"))
        << application.output().toStdString();
    EXPECT_FALSE(application.output().contains("the display could not be opened"))
        << application.output().toStdString();
  }
}

TEST(ApplicationProcess, help_and_version_need_no_display) {
  // The X11 platform without a display: the GUI application cannot start here.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  const struct {
    const char* option;
    const char* answer;
  } cases[] = {{"--help", "--snapshot <DIR>"}, {"-h", "--quit-after-launch"}, {"--version", "grellan 1.0.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Application application({c.option}, environment);
    ASSERT_TRUE(application.waitForExit());
    EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.process().exitCode(), 0);
    EXPECT_TRUE(application.output().contains(c.answer)) << application.output().toStdString();
  }
}

TEST(ApplicationProcess, snapshots_that_cannot_be_written_fail_naming_the_folder) {
  hbd_test::temporary_directory directory;
  const QString file = QString::fromStdString((directory.path() / "file").string());
  std::ofstream(file.toStdString()) << "not a folder";
  // A regular file used as the folder, and a folder under that file: both must fail non-zero with
  // a message naming the path as given.
  for (const QString& folder : {file, file + "/pictures"}) {
    SCOPED_TRACE(folder.toStdString());
    Application application({"--snapshot", folder});
    ASSERT_TRUE(application.waitForExit());
    EXPECT_EQ(application.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(application.process().exitCode(), 0);
    EXPECT_TRUE(application.output().contains("cannot write pictures into " + folder))
        << application.output().toStdString();
  }
}

// Every file under `folder` with its bytes.
std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& folder) {
  // Kept in a map sorted by path, so two results compare equal only with the same files and the
  // same bytes.
  std::map<std::filesystem::path, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path()] = hbd_test::read_file(entry.path());
    }
  }
  return files;
}

TEST(ApplicationProcess, taking_pictures_leaves_the_user_s_files_as_they_were) {
  hbd_test::temporary_directory user;
  const std::filesystem::path config = user.path() / "config";
  const std::filesystem::path data = user.path() / "data";
  std::filesystem::create_directories(config / "grellan");
  std::filesystem::create_directories(config / "hobbard");
  std::filesystem::create_directories(data);
  // A backend configuration without grellan's rules, which a launch adds and saves.
  std::ofstream(config / "hobbard" / "hobbard.json") << R"({"profiles":[{"name":"Mine","selected":true}]})";
  std::ofstream(config / "grellan" / "engine.json") << R"({"vimKey":"caps_lock","ignoredApps":["vim"]})";
  std::ofstream(config / "grellan" / "grellan.conf") << "[General]\ntutorialPassed=true\nvimKey=fn\n";
  // Taken before the run. An equal map afterwards means no file under config or data was added,
  // changed or removed.
  const auto before = filesUnder(user.path());

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both XDG folders point into the temporary user, so only its files are at stake.
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
  hbd_test::temporary_directory pictures;
  Application application({"--snapshot", QString::fromStdString(pictures.path().string())}, environment);
  ASSERT_TRUE(application.waitForExit());
  ASSERT_EQ(application.process().exitCode(), 0) << application.output().toStdString();
  EXPECT_TRUE(std::filesystem::exists(pictures.path() / "tutorial-0-welcome.png"));
  EXPECT_EQ(filesUnder(user.path()), before);
}

TEST(ApplicationProcess, a_disk_that_fills_up_while_taking_pictures_leaves_no_half_picture) {
  hbd_test::temporary_directory pictures;
  // Room for the small pictures, not for the large ones.
  Application application({"--snapshot", QString::fromStdString(pictures.path().string())},
                          QProcessEnvironment::systemEnvironment(), [] {
                            // Ignoring SIGXFSZ makes a write past the limit fail with an error
                            // instead of ending the program.
                            std::signal(SIGXFSZ, SIG_IGN);
                            // 20000 bytes per file, as both the soft and the hard limit, kept by
                            // the program across exec.
                            const rlimit limit{20000, 20000};
                            ::setrlimit(RLIMIT_FSIZE, &limit);
                          });
  ASSERT_TRUE(application.waitForExit());
  EXPECT_NE(application.process().exitCode(), 0);
  EXPECT_TRUE(application.output().contains("cannot write pictures into")) << application.output().toStdString();
  // Every file left must load as a picture; a partly written one would load as null.
  for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) {
    EXPECT_FALSE(QImage(QString::fromStdString(entry.path().string())).isNull()) << entry.path();
  }
}

TEST(ApplicationProcess, a_start_with_the_backend_missing_logs_it_once_without_the_shell_s_messages) {
  // Skipped where the command is installed, since the test needs it missing.
  if (QFile::exists("/bin/launchctl")) {
    GTEST_SKIP() << "launchctl is installed here";
  }
  // A later launch, which starts the backend's agents through launchctl.
  const std::filesystem::path settings = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "grellan";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "grellan.conf") << "[General]\ntutorialPassed=true\n";

  Application application({"--quit-after-launch"});
  ASSERT_TRUE(application.waitForExit());
  // Removed right after the run, before any check can stop the test, so later tests find no passed
  // tutorial and no saved backend file.
  std::filesystem::remove_all(settings);
  std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard");
  const QString output = application.output();
  EXPECT_TRUE(output.contains("launched")) << output.toStdString();
  EXPECT_FALSE(output.contains("not found")) << output.toStdString();
  // Exactly one report of the missing command, and no shell "not found" message.
  EXPECT_EQ(output.count("/bin/launchctl is missing"), 1) << output.toStdString();
}

TEST(ApplicationProcess, the_backend_s_file_goes_under_a_config_home_that_qt_cannot_name) {
  hbd_test::temporary_directory user;
  // A folder name holding a non-UTF-8 byte.
  const std::filesystem::path configHome = user.path() / "caf\xe9";
  const std::filesystem::path home = user.path() / "home";
  std::filesystem::create_directories(home);
  // The guards put both variables back when the test ends.
  const hbd_test::environment_guard configGuard("XDG_CONFIG_HOME");
  const hbd_test::environment_guard homeGuard("HOME");
  ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);

  // systemEnvironment() is read after the setenv calls, so the child gets the new values.
  Application application({"--quit-after-launch"}, QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(application.waitForExit());
  const QString output = application.output();
  EXPECT_EQ(application.process().exitCode(), 0) << output.toStdString();
  // The backend reads its file where the environment's bytes say; only grellan's own files move.
  EXPECT_TRUE(std::filesystem::exists(configHome / "hobbard" / "hobbard.json"));
  // Nothing for the backend under HOME's .config; only grellan's own files go there, as the single
  // message reports.
  EXPECT_FALSE(std::filesystem::exists(home / ".config" / "hobbard"));
  EXPECT_EQ(output.count("grellan keeps its own files in " + QString::fromStdString((home / ".config").string())), 1)
      << output.toStdString();
}

} // namespace
