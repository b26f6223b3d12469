/*
 * Checks how the display platform is chosen from the environment and the command line, and what
 * message explains a start that failed. The first test gives DISPLAY, WAYLAND_DISPLAY,
 * QT_QPA_PLATFORM and arguments to chooseDisplayPlatform and compares the source and plugin list
 * it returns. The second gives displayFailureMessage Qt's last message, the plugins tried and both
 * displays, and checks how its message begins. Both run a table of cases in a loop, each traced by
 * its name.
 */
#include "shell/DisplayFailureExit.hpp"
#include "shell/DisplayPlatform.hpp"

#include <gtest/gtest.h>

namespace {

using grellan::DisplayPlatform;
using Source = grellan::DisplayPlatform::Source;

// The list's order is the order of trial: X first whenever DISPLAY is set, Wayland after it. A
// platform from QT_QPA_PLATFORM or a platform option is marked Source::user and replaces the
// program's own choice; the option beats the variable, and of several options the last wins.
TEST(DisplayPlatform, x_comes_first_wherever_there_is_one_and_a_platform_the_user_names_is_theirs) {
  const struct {
    const char* name;
    const char* display;
    const char* waylandDisplay;
    const char* qpaPlatform;
    QStringList arguments;
    DisplayPlatform platform;
  } cases[] = {
      {"X alone", ":0", "", "", {}, {Source::grellan, {"xcb"}}},
      // A Wayland session with XWayland: X, and Wayland should its display not answer.
      {"both", ":0", "wayland-0", "", {}, {Source::grellan, {"xcb", "wayland"}}},
      {"Wayland alone", "", "wayland-0", "", {}, {Source::grellan, {"wayland"}}},
      {"no display", "", "", "", {}, {Source::none, {}}},
      {"the user's variable", ":0", "wayland-0", "wayland", {}, {Source::user, {"wayland"}}},
      {"the variable's list and arguments",
       "",
       "wayland-0",
       "wayland-egl:nograb;offscreen",
       {},
       {Source::user, {"wayland-egl", "offscreen"}}},
      {"the user's option", ":0", "", "", {"-platform", "wayland"}, {Source::user, {"wayland"}}},
      {"the option with two dashes, last one wins",
       "",
       "",
       "",
       {"--platform", "xcb", "-platform", "offscreen"},
       {Source::user, {"offscreen"}}},
      {"the option over the variable", ":0", "", "xcb", {"-platform", "vnc"}, {Source::user, {"vnc"}}},
      // Qt then takes the variable or its default: still the user's doing.
      {"an option without value", "", "", "", {"--platform"}, {Source::user, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment environment;
    for (const auto& [variable, value] :
         {std::pair{"DISPLAY", c.display}, std::pair{"WAYLAND_DISPLAY", c.waylandDisplay},
          std::pair{"QT_QPA_PLATFORM", c.qpaPlatform}}) {
      // Set but empty counts as not set.
      environment.insert(variable, value);
    }
    // The first element stands for the program's name, so only the entries after it are read as
    // options.
    const DisplayPlatform platform = grellan::chooseDisplayPlatform(environment, QStringList{"grellan"} + c.arguments);
    EXPECT_EQ(platform, c.platform) << platform.option().toStdString();
  }
  // option() joins the names with semicolons, the form QT_QPA_PLATFORM itself takes.
  EXPECT_EQ((DisplayPlatform{Source::grellan, {"xcb", "wayland"}}).option(), "xcb;wayland");
}

TEST(DisplayPlatform, a_missing_plugin_is_named_and_a_display_that_fails_is_the_display) {
  // Qt's last words when no platform could start.
  const QString qtMessage = "This application failed to start because no Qt platform plugin could be initialized. "
                            "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
                            "minimal, offscreen, xcb, vnc.\n";
  // One message, with both displays quoted, serves every case where the display is blamed instead
  // of a plugin.
  const QString displayFailed = "the display could not be opened (DISPLAY \":1\", WAYLAND_DISPLAY \"wayland-1\")";
  // A plugin tried but absent from the list Qt prints is named as missing; when xcb is tried first
  // and installed, none was tried, or Qt's words are not recognised, the display is blamed.
  const struct {
    QStringList plugins;
    QString message;
    QString qtMessage;
  } cases[] = {
      {{"wayland"},
       "Qt's platform plugin \"wayland\" (Debian package qt6-wayland) is not installed (installed: minimal, "
       "offscreen, xcb, vnc).",
       qtMessage},
      {{"nosuch", "wayland"},
       "Qt's platform plugins \"nosuch\", \"wayland\" (Debian package qt6-wayland) are not installed (installed: "
       "minimal, offscreen, xcb, vnc).",
       qtMessage},
      {{"xcb"}, displayFailed, qtMessage},
      // X is there, so its display is what failed first.
      {{"xcb", "wayland"}, displayFailed, qtMessage},
      {{}, displayFailed, qtMessage},
      // Words of another Qt.
      {{"wayland"}, displayFailed, "no platform"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plugins.join(';').toStdString());
    // Only the start is compared, so text added after it is left free.
    EXPECT_TRUE(grellan::displayFailureMessage(c.qtMessage, c.plugins, ":1", "wayland-1").startsWith(c.message))
        << grellan::displayFailureMessage(c.qtMessage, c.plugins, ":1", "wayland-1").toStdString();
  }
}

} // namespace
