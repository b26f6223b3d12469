#include "shell/AfterFirstFrame.hpp"

#include "support/app/platform/wait.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The job runs once, after the first frame or at the bound, and never once its AfterFirstFrame is gone: not from
// the run queued by a frame, not from the bound's timer.
TEST(AfterFirstFrame, runs_its_job_once_after_the_first_frame_or_at_the_bound_and_never_once_gone) {
  constexpr auto bound = 200ms;
  enum class Frame { drawn, drawnBefore, none };
  const struct {
    const char* name;
    Frame frame;
    bool gone;
    int runs;
  } cases[] = {
      {"a window is drawn", Frame::drawn, false, 1},
      {"no window is drawn", Frame::none, false, 1},
      {"gone after a frame, before the job's turn", Frame::drawnBefore, true, 0},
      {"gone before the bound", Frame::none, true, 0},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    QWidget window;
    if (entry.frame == Frame::drawnBefore) {
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QElapsedTimer since;
    since.start();
    int runs = 0;
    auto afterFirstFrame = std::make_unique<grellan::AfterFirstFrame>([&runs] { ++runs; }, bound);
    if (entry.frame == Frame::drawn) {
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(runs, 1);
    } else if (entry.frame == Frame::drawnBefore) {
      // Another frame of the exposed window, handled here and now: the job's run waits in the queue.
      QExposeEvent expose(QRegion(0, 0, window.width(), window.height()));
      QCoreApplication::sendEvent(window.windowHandle(), &expose);
    }
    if (entry.gone) {
      afterFirstFrame.reset();
    }
    // Well past the bound: a run left queued or a timer left running would have come by now.
    EXPECT_TRUE(grellan_test::waitUntil([&since, bound] { return since.elapsed() > 3 * bound.count(); }));
    EXPECT_EQ(runs, entry.runs);
  }
}

} // namespace
