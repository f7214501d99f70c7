// The X11 editor against the host's other threads: processing and automation
// on an "audio" thread and idle requests on another, while the editor's own
// thread draws and real input plays it, and while the host closes and opens
// it. These tests also run under ThreadSanitizer (their names hold "Thread").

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

// The host's audio and idle threads, running until stopped.
class HostThreads
{
public:
  explicit HostThreads(qvtest::VstTestHost* pHost) : mHost(pHost)
  {
    mAudio = std::thread(
        [this]
        {
          qvtest::AudioBuffers<float> in(2, 64), out(2, 64);
          in.Fill(0.25f);
          for (int i = 0; !mStop; ++i)
          {
            mHost->ProcessReplacing(in, out);
            // Automation of a knob the editor shows, and of the slow block now
            // and then, so the editor is often in the middle of a long draw.
            mHost->SetParameter(kOffset, (float)((i * 37) % 101) / 100.0f);
            if (i % 50 == 0) mHost->SetParameter(kSlowDraw, (i / 50) % 2 ? 1.0f : 0.0f);
            (void)mHost->GetParameter(kLevel);
            ++mBlocks;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
          }
        });
    mIdle = std::thread(
        [this]
        {
          while (!mStop)
          {
            mHost->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        });
  }
  ~HostThreads() { Stop(); }
  void Stop()
  {
    mStop = true;
    if (mAudio.joinable()) mAudio.join();
    if (mIdle.joinable()) mIdle.join();
  }
  int Blocks() const { return mBlocks.load(); }

private:
  qvtest::VstTestHost* mHost;
  std::atomic<bool> mStop{false};
  std::atomic<int> mBlocks{0};
  std::thread mAudio, mIdle;
};

TEST_F(X11Test, ThreadsProcessingAutomationAndIdleRunWhileTheEditorDrawsAndIsPlayed)
{
  auto host = LoadEffect();
  host->SetRecording(false);
  const Window parent = mDisplay.MakeWindow(400, 300);
  Window editor = OpenEditor(host.get(), parent);
  ASSERT_NE(editor, 0u);
  HostThreads threads(host.get());

  const int cx = kLevelX + kKnobSize / 2, cy = kLevelY + kKnobSize / 2;
  for (int round = 0; round < 6; ++round)
  {
    // The knob down to 0 then up by its height, the button pressed, and last
    // the switch: once the switch has toggled, everything before it was
    // handled too (the editor takes its events in order).
    mDisplay.Drag(editor, cx, cy, cx, cy + 4 * kKnobSize, 6);
    mDisplay.Drag(editor, cx + 1, cy + 20, cx + 1, cy + 20 - kKnobSize, 6);
    mDisplay.Click(editor, kPushX + 10, kPushY + 10);
    mDisplay.Click(editor, kStepX + 4 + round % 2, kStepY + 4);
    const float step = round % 2 ? 0.0f : 1.0f;
    ASSERT_TRUE(WaitFor([&] { return host->GetParameter(kStep) == step; })) << "round " << round;
    EXPECT_NEAR(host->GetParameter(kLevel), 0.25f, 1e-6f);
    EXPECT_EQ(host->GetParameter(kPush), 0.0f);
    if (round == 2)
    {
      // The host hides and shows the editor as Bitwig does, processing going on.
      ASSERT_EQ(host->Dispatch(effEditClose), 1);
      editor = OpenEditor(host.get(), parent);
      ASSERT_NE(editor, 0u);
    }
    // The clicks are far enough apart not to be a double click.
    ASSERT_TRUE(WaitTicks(host.get(), 12));
  }
  EXPECT_GT(threads.Blocks(), 0);
  ASSERT_EQ(host->Dispatch(effEditClose), 1);
  threads.Stop();
  EXPECT_EQ(DiagInt(host.get(), kDiagLocked), 0);
}

TEST_F(X11Test, ThreadsOpenAndCloseOverAndOverWhileTheHostProcessesAndAutomates)
{
  auto host = LoadEffect();
  host->SetRecording(false);
  const Window parent = mDisplay.MakeWindow(400, 300);
  HostThreads threads(host.get());
  for (int i = 0; i < 20; ++i)
  {
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << "cycle " << i;
    if (i % 3 == 0)
    {
      ASSERT_TRUE(WaitTicks(host.get(), 2)) << "cycle " << i;
    }
    ASSERT_EQ(host->Dispatch(effEditClose), 1);
  }
  threads.Stop();
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
  EXPECT_EQ(DiagInt(host.get(), kDiagLocked), 0);
}

}  // namespace
}  // namespace x11test
