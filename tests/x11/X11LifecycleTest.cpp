// The X11 editor's life in the ways real hosts handle it: opened and closed
// over and over, several at once, with and without idle calls, opened off the
// main thread, closed in the middle of a redraw, its window destroyed by the
// host first, its server gone.

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/x11/X11Fixture.h"

namespace x11test
{
namespace
{

using namespace x11effect;

int CountEntries(const char* dir)
{
  DIR* d = opendir(dir);
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

int OpenDescriptors()
{
  return CountEntries("/proc/self/fd");
}

int Threads()
{
  return CountEntries("/proc/self/task");
}

TEST_F(X11Test, AHundredOpenCloseCyclesLeaveNoWindowThreadOrDescriptorBehind)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  // One cycle first: the libraries' own first-use state is not a leak.
  ASSERT_NE(OpenEditor(host.get(), parent), 0u);
  host->Dispatch(effEditClose);
  const int fds = OpenDescriptors(), threads = Threads();

  for (int i = 0; i < 100; ++i)
  {
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << "cycle " << i;
    // Every other cycle closes at once, before the editor even showed.
    if (i % 2)
    {
      ASSERT_TRUE(WaitFor([&] { return Editor(host.get()).mPresentations > 0; })) << "cycle " << i;
    }
    ASSERT_EQ(host->Dispatch(effEditClose), 1);
    ASSERT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); })) << "cycle " << i;
    ASSERT_FALSE(Editor(host.get()).mOpen);
  }
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_EQ(Threads(), threads);

  // And it still works: the values set while it was closed show.
  host->SetParameter(kStep, 1.0f);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  ExpectedControl on;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 2, kStepX, kStepY, &on));
  Screenshot shot;
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(editor, &shot) && Mismatches(shot, kStepX, kStepY, on) == 0; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, EditorsOfSeveralInstancesRunAtOnceEachInItsOwnWindow)
{
  constexpr int kInstances = 3;
  std::unique_ptr<qvtest::VstTestHost> hosts[kInstances];
  Window parents[kInstances], editors[kInstances];
  for (int i = 0; i < kInstances; ++i)
  {
    hosts[i] = LoadEffect();
    ASSERT_TRUE(hosts[i]);
    parents[i] = mDisplay.MakeWindow(330, 250, 340 * i, 0);
    editors[i] = OpenEditor(hosts[i].get(), parents[i]);
    ASSERT_NE(editors[i], 0u);
  }
  // A click in the middle editor changes only its own instance.
  mDisplay.Click(editors[1], kStepX + 4, kStepY + 4);
  ASSERT_TRUE(WaitFor([&] { return hosts[1]->GetParameter(kStep) == 1.0f; }));
  for (int i = 0; i < kInstances; ++i)
  {
    ASSERT_TRUE(WaitTicks(hosts[i].get(), 2)) << "instance " << i;
    EXPECT_EQ(hosts[i]->GetParameter(kStep), i == 1 ? 1.0f : 0.0f);
  }
  // Each window shows its own instance.
  ExpectedControl on, off;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 2, kStepX, kStepY, &on));
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 1, kStepX, kStepY, &off));
  Screenshot shot;
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(editors[1], &shot) && Mismatches(shot, kStepX, kStepY, on) == 0; }));
  ASSERT_TRUE(mDisplay.Grab(editors[0], &shot));
  EXPECT_EQ(Mismatches(shot, kStepX, kStepY, off), 0);
  // Closed in another order than opened; the others go on.
  EXPECT_EQ(hosts[1]->Dispatch(effEditClose), 1);
  EXPECT_TRUE(WaitTicks(hosts[0].get(), 3));
  EXPECT_TRUE(WaitTicks(hosts[2].get(), 3));
  EXPECT_EQ(hosts[2]->Dispatch(effEditClose), 1);
  EXPECT_EQ(hosts[0]->Dispatch(effEditClose), 1);
  for (Window p : parents) EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(p).empty(); }));
}

// The step lights of the test effect: which one is lit in a screenshot.
int LitLight(const Screenshot& shot)
{
  ExpectedControl lit;
  for (int i = 0; i < kLights; ++i)
  {
    if (!ComposeControl("led2.png", 2, 2, kLightX + kLightStep * i, kLightY, &lit)) return -2;
    if (Mismatches(shot, kLightX + kLightStep * i, kLightY, lit) == 0) return i;
  }
  return -1;
}

TEST_F(X11Test, WithoutHostIdleCallsTheEditorsTimerCallsOnIdleAndTheLightsMove)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  // The host never sends effIdle or effEditIdle.
  const int idle = DiagInt(host.get(), kDiagIdle);
  ASSERT_TRUE(WaitFor([&] { return DiagInt(host.get(), kDiagIdle) >= idle + 8; }));
  // Every light comes on in turn on the screen.
  bool seen[kLights] = {};
  Screenshot shot;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        if (mDisplay.Grab(editor, &shot))
        {
          const int lit = LitLight(shot);
          if (lit >= 0) seen[lit] = true;
        }
        return seen[0] && seen[1] && seen[2] && seen[3];
      }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, AHostPumpingEditIdleAt15HzDrivesOnIdleAndTheEditorStaysPlayable)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  const int idleBefore = DiagInt(host.get(), kDiagIdle);
  // As Qtractor does: the editor's idle from the host's user-interface thread.
  std::thread pump(
      [&]
      {
        while (!stop)
        {
          host->Dispatch(effEditIdle);
          ++calls;
          std::this_thread::sleep_for(std::chrono::milliseconds(66));
        }
      });
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  const int cx = kLevelX + kKnobSize / 2, cy = kLevelY + kKnobSize / 2;
  mDisplay.Drag(editor, cx, cy + 20, cx, cy + 20 - kKnobSize, 4);
  const bool played = WaitFor(
      [&] { return host->GetParameter(kStep) == 1.0f && std::fabs(host->GetParameter(kLevel) - 0.75f) < 1e-6f; });
  const bool ticking = WaitTicks(host.get(), 10);
  ASSERT_TRUE(WaitFor([&] { return calls >= 5; }));
  stop = true;
  pump.join();
  EXPECT_TRUE(played) << host->GetParameter(kStep) << " " << host->GetParameter(kLevel);
  EXPECT_TRUE(ticking);
  // Every idle request of the host reached the plug-in.
  EXPECT_GE(DiagInt(host.get(), kDiagIdle) - idleBefore, calls.load());
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, TheEditorOpensFromAThreadThatIsNotTheMainThread)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  intptr_t opened = 0;
  std::thread other([&] { opened = host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)); });
  other.join();
  ASSERT_EQ(opened, 1);
  ASSERT_TRUE(WaitFor([&] { return mDisplay.Children(parent).size() == 1 && Editor(host.get()).mPresentations > 0; }));
  const Window editor = mDisplay.Children(parent)[0];
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 1.0f; }));
  // Closed from yet another thread.
  std::thread closer([&] { host->Dispatch(effEditClose); });
  closer.join();
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
}

TEST_F(X11Test, ClosingWhileARedrawIsUnderWayLetsItFinishFirst)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  ASSERT_NE(OpenEditor(host.get(), parent), 0u);
  for (int round = 0; round < 5; ++round)
  {
    host->SetParameter(kSlowDraw, 1.0f);
    ASSERT_TRUE(WaitFor([&] { return Diag(host.get(), kDiagDraw)[0] == '1'; })) << "round " << round;
    int finished = 0, inDraw = 0;
    std::sscanf(Diag(host.get(), kDiagDraw).c_str(), "%d %d", &inDraw, &finished);
    ASSERT_EQ(host->Dispatch(effEditClose), 1);
    int after = 0;
    std::sscanf(Diag(host.get(), kDiagDraw).c_str(), "%d %d", &inDraw, &after);
    // The draw under way finished before the close returned.
    EXPECT_EQ(inDraw, 0);
    EXPECT_GE(after, finished + 1);
    EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
    host->SetParameter(kSlowDraw, 0.0f);
    ASSERT_NE(OpenEditor(host.get(), parent), 0u) << "round " << round;
  }
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, AHostThatDestroysItsWindowBeforeClosingTheEditorIsSurvived)
{
  auto host = LoadEffect();
  const Window parent = mDisplay.MakeWindow(400, 300);
  ASSERT_NE(OpenEditor(host.get(), parent), 0u);
  mDisplay.DestroyWindow(parent);
  // The editor notices its window went with the host's.
  EXPECT_TRUE(WaitFor([&] { return !Editor(host.get()).mOpen; }));
  host->Dispatch(effEditIdle);
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  // A new window of the host works as the first did.
  const Window parent2 = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent2);
  ASSERT_NE(editor, 0u);
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 1.0f; }));
  host->Dispatch(effEditClose);
}

TEST_F(X11Test, NoParentOrAWindowThatDoesNotExistOpensNothing)
{
  auto host = LoadEffect();
  const int threads = Threads();
  EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 0);
  EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)0x3ffffff)), 0);
  EXPECT_EQ(Threads(), threads);
  EXPECT_FALSE(Editor(host.get()).mOpen);
  // Closing what never opened is harmless.
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
}

TEST_F(X11Test, TheServerGoingAwayLeavesTheHostRunningAndALaterOpenConnectsAfresh)
{
  auto host = LoadEffect();
  // A second server that the test's own connection does not use when it goes.
  XvfbServer doomed;
  ASSERT_TRUE(doomed.Start());
  doomed.Export();
  Window parent = 0;
  {
    TestDisplay d;
    ASSERT_TRUE(d.Open(doomed.Display().c_str()));
    parent = d.MakeWindow(400, 300);
    // The host's window stays when its connection closes.
    XSetCloseDownMode(d.Dpy(), RetainPermanent);
  }
  ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
  ASSERT_TRUE(WaitFor([&] { return Editor(host.get()).mPresentations > 0; }));
  host->SetParameter(kSlowDraw, 1.0f);  // drawing when the server goes

  doomed.Kill();
  EXPECT_TRUE(WaitFor([&] { return !Editor(host.get()).mOpen; }));
  // The host goes on talking to the plug-in.
  host->Dispatch(effEditIdle);
  qvtest::AudioBuffers<float> in(2, 64), out(2, 64);
  host->ProcessReplacing(in, out);
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 0);

  // Back on the first server the editor opens as before.
  host->SetParameter(kSlowDraw, 0.0f);
  mServer.Export();
  const Window parent2 = mDisplay.MakeWindow(400, 300);
  const Window editor = OpenEditor(host.get(), parent2);
  ASSERT_NE(editor, 0u);
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == 1.0f; }));
  host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace x11test
