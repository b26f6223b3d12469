/*
 * Tests the scripting commands three ways: run directly as MyCommands objects, sent over the
 * session bus by a dbus-send process, and sent as a burst from a second in-process bus connection.
 * The fixture swaps in a recording sound player and collects every "changeIndicator" notification,
 * so each test can check what a command posted and what it played. The bus tests register a
 * ScriptingService first and need a session bus, as under dbus-run-session.
 */
#include "shell/ScriptCommands.hpp"

#include "indicator/IndicatorWindow.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/SoundPlayer.hpp"
#include "support/app/platform/held_sounds.hpp"
#include "support/app/platform/indicator_fixture.hpp"
#include "support/app/platform/wait.hpp"
#include "support/watchdog.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using grellan::MyCommands;
using grellan::ScriptingService;

class ScriptCommandsTest : public grellan_test::IndicatorFixture {
protected:
  ScriptCommandsTest() {
    auto player = std::make_unique<grellan::RecordingSoundPlayer>();
    // The raw pointer stays usable while the shared player owns the recorder, that is until the
    // destructor puts the previous player back.
    sounds_ = player.get();
    previousPlayer_ = grellan::SoundPlayer::setShared(std::move(player));
    // Every object posted under "changeIndicator" is appended to posted_; the token is kept as a
    // member so the observation spans the whole test.
    token_ = grellan::NotificationCenter::defaultCenter().addObserver(
        "changeIndicator", [this](const QVariant& object) { posted_.push_back(object); });
  }
  // Restores the player that was shared before this test, so later tests do not record into this
  // one.
  ~ScriptCommandsTest() override { grellan::SoundPlayer::setShared(std::move(previousPlayer_)); }

  std::vector<QVariant> posted_;
  grellan::RecordingSoundPlayer* sounds_ = nullptr;

private:
  std::unique_ptr<grellan::SoundPlayer> previousPlayer_;
  grellan::ObservationToken token_;
};

TEST_F(ScriptCommandsTest, commands_post_play_or_fail_with_error_50) {
  // Each case lists what one command must do: its error number, the objects it posts and the
  // sounds it plays. A parameter under another key, like "state", counts as absent, and "open" is
  // not a known command yet must neither fail nor act.
  const struct {
    const char* name;
    QString command;
    QVariantMap arguments;
    int error;
    std::vector<QVariant> posted;
    QStringList played;
  } cases[] = {
      {"indicator 1", "indicator", {{"", 1}}, 0, {QVariant(1)}, {}},
      {"indicator with text", "indicator", {{"", "vim"}}, 0, {QVariant("vim")}, {}},
      {"indicator without arguments", "indicator", {}, 50, {}, {}},
      {"indicator with another argument only", "indicator", {{"state", 1}}, 50, {}, {}},
      {"play sound", "play sound", {{"", 0}}, 0, {}, {"Pop"}},
      {"play sound without arguments", "play sound", {}, 50, {}, {}},
      {"unknown", "open", {{"", 1}}, 0, {}, {}},
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command.name);
    posted_.clear();
    // posted_ is cleared per case, but the recorder's list only grows, so its length before the
    // command marks where this case's sounds begin.
    const QStringList playedBefore = sounds_->played();
    MyCommands script(command.command, command.arguments);
    script.performDefaultImplementation();
    EXPECT_EQ(script.scriptErrorNumber(), command.error);
    // Both failing commands, the indicator and the play sound without a parameter, carry the same
    // message.
    EXPECT_EQ(script.scriptErrorString(), command.error == 0 ? "" : "Need an indicator type");
    EXPECT_EQ(posted_, command.posted);
    // For the "play sound" case the list grows from n to n+1 entries and mid(n) is {"Pop"}.
    EXPECT_EQ(sounds_->played().mid(playedBefore.size()), command.played);
  }
}

// What dbus-send reported: its exit code and its standard output and error merged.
struct SendOutcome {
  int exitCode;
  QString output;
};

// A real D-Bus client: dbus-send, run while the event loop serves the bus.
SendOutcome dbusSend(const QStringList& call) {
  QProcess process;
  // Merged so that dbus-send's error text, printed on failure, is part of the returned output.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("dbus-send",
                QStringList{"--session", "--print-reply", "--dest=org.grellan.Grellan", "/org/grellan/Grellan"} + call);
  // Polling keeps this process's event loop running, so its ScriptingService can answer while
  // dbus-send waits for the reply; a timeout is recorded as a failure and whatever was read is
  // still returned.
  EXPECT_TRUE(grellan_test::waitUntil([&] { return process.state() == QProcess::NotRunning; }));
  return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

TEST_F(ScriptCommandsTest, dbus_send_switches_the_indicator_and_gets_error_50_without_a_parameter) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
  // Counts calls of the reopen callback, which only the Reopen request at the end should make.
  int reopened = 0;
  ScriptingService service([&] { ++reopened; });
  ASSERT_EQ(service.registerOnSessionBus(), ScriptingService::Registration::registered);
  grellan::IndicatorWindow window;
  auto& view = *window.imageView();

  // The cases run in order against one window, so each expected letter is the state after every
  // call before it: 1 gives "v", 2 gives "n", 3 and a string leave "n", byte 0 gives "i", and the
  // failing, unknown and sound calls leave "i".
  const struct {
    const char* name;
    QStringList call;
    int exitCode;
    QString letter;
  } cases[] = {
      {"visual", {"org.grellan.Grellan.Scripting.indicator", "int32:1"}, 0, "v"},
      {"vim as a variant", {"org.grellan.Grellan.Scripting.indicator", "variant:int32:2"}, 0, "n"},
      {"3 is ignored", {"org.grellan.Grellan.Scripting.indicator", "int32:3"}, 0, "n"},
      {"a text is ignored", {"org.grellan.Grellan.Scripting.indicator", "string:0"}, 0, "n"},
      {"insert", {"org.grellan.Grellan.Scripting.indicator", "byte:0"}, 0, "i"},
      {"no parameter", {"org.grellan.Grellan.Scripting.indicator"}, 1, "i"},
      {"unknown command", {"org.grellan.Grellan.Scripting.close", "int32:2"}, 0, "i"},
      {"play sound", {"org.grellan.Grellan.Scripting.playSound", "string:Pop"}, 0, "i"},
  };
  for (const auto& call : cases) {
    SCOPED_TRACE(call.name);
    const auto outcome = dbusSend(call.call);
    // The output is printed on a mismatch to show dbus-send's reply or error.
    EXPECT_EQ(outcome.exitCode, call.exitCode) << outcome.output.toStdString();
    EXPECT_EQ(view.indicatorText().string, call.letter);
    if (call.exitCode != 0) {
      // Error 50 reaches the client as a D-Bus error named after its number, carrying the script's
      // message.
      EXPECT_TRUE(outcome.output.contains("org.grellan.Grellan.Error.ScriptError50")) << outcome.output.toStdString();
      EXPECT_TRUE(outcome.output.contains("Need an indicator type")) << outcome.output.toStdString();
    }
  }
  // Only the "play sound" case plays, so the recorder holds exactly one sound.
  EXPECT_EQ(sounds_->played(), QStringList{"Pop"});

  // A second start finds the name taken and asks this instance to reopen.
  ScriptingService second(nullptr);
  // The name is already owned by the first service, so registering again reports it held by
  // another.
  EXPECT_EQ(second.registerOnSessionBus(), ScriptingService::Registration::heldByAnother);
  bool answered = false;
  QProcess secondStart;
  // The call blocks its caller, so it comes from another process, like a second start would.
  secondStart.start("dbus-send", {"--session", "--print-reply", "--dest=org.grellan.Grellan", "/org/grellan/Grellan",
                                  "org.grellan.Grellan.Application.Reopen"});
  answered = grellan_test::waitUntil([&] { return secondStart.state() == QProcess::NotRunning; });
  EXPECT_TRUE(answered);
  EXPECT_EQ(secondStart.exitCode(), 0);
  // The Reopen request must reach the first service and run the callback given at its construction
  // exactly once.
  EXPECT_EQ(reopened, 1);
}

TEST_F(ScriptCommandsTest, an_indicator_command_after_a_burst_of_sounds_is_answered_while_they_wait) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
  const hbd_test::watchdog guard("script commands held by the sounds before them");
  grellan_test::HeldSounds sounds;
  // While held, the library takes none of the sounds, so they stay waiting in the player.
  sounds.hold(true);
  // The desktop player over the held library replaces the fixture's recorder, which is kept in
  // recording to be put back at the end.
  auto recording = grellan::SoundPlayer::setShared(grellan::SoundPlayer::desktop(grellan_test::HeldSounds::library()));
  ScriptingService service(nullptr);
  ASSERT_EQ(service.registerOnSessionBus(), ScriptingService::Registration::registered);
  grellan::IndicatorWindow window;

  // Another connection, so that every call goes through the bus as a script's would.
  QDBusConnection script = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "script");
  // Builds each call as a script would, with one int parameter, and sends it without waiting for
  // the answer.
  const auto command = [&](const char* name, int parameter) {
    QDBusMessage call = QDBusMessage::createMethodCall(ScriptingService::serviceName, ScriptingService::objectPath,
                                                       ScriptingService::scriptingInterface, name);
    call << parameter;
    return script.asyncCall(call);
  };
  std::vector<QDBusPendingCall> burst;
  // 2000 sounds are queued ahead of the indicator; calls from one connection reach the service in
  // order, so the indicator is handled only after all of them.
  for (int sound = 0; sound < 2000; ++sound) {
    burst.push_back(command("playSound", 0));
  }
  QDBusPendingCall indicator = command("indicator", 1);
  // The indicator's answer must come while the sounds are still held, and by then every call of
  // the burst must be answered as well.
  ASSERT_TRUE(grellan_test::waitUntil([&] { return indicator.isFinished(); }));
  EXPECT_FALSE(indicator.isError()) << indicator.error().message().toStdString();
  EXPECT_EQ(window.imageView()->indicatorText().string, "v");
  EXPECT_TRUE(std::all_of(burst.begin(), burst.end(), [](const QDBusPendingCall& call) { return call.isFinished(); }));

  // The sounds still play once the library takes them.
  const int before = sounds.played();
  sounds.hold(false);
  grellan::SoundPlayer::setShared(std::move(recording));
  EXPECT_GT(sounds.played(), before);
  // Closes the extra connection opened under the name "script".
  QDBusConnection::disconnectFromBus("script");
}

} // namespace
