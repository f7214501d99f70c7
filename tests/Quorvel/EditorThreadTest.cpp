// The editor on a host's threads (also run under ThreadSanitizer: the name holds
// "Thread"): the audio thread processes blocks across the bar and automates
// parameters while the user-interface thread idles, redraws and clicks. The
// step lights and the controls end up showing what the plug-in holds.

#include <gtest/gtest.h>

#include <thread>

#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tests/Quorvel/EditorExpectations.h"
#include "tests/Quorvel/EditorImages.h"
#include "tools/snapshot/EditorSession.h"

namespace qvtest
{
namespace
{

constexpr int kBlocks = 400;
constexpr int kUIRounds = 200;
constexpr int kCutoff = 8;
constexpr int kStep9 = 28;

TEST(QuorvelEditorThreads, ProcessingAutomationIdleAndRedrawTogether)
{
  snapshot::EditorSession session;
  ASSERT_TRUE(session.Create());
  IGraphicsHeadless* editor = session.Editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(session.OpenEditor());
  const float stepWasOn = session.GetParameter(kStep9);

  std::thread audio(
      [&]
      {
        // 64-frame blocks, one after the other (about a bar and a half), the host
        // automating the cutoff as it goes.
        for (int b = 0; b < kBlocks; ++b)
        {
          session.PlayAt(b * 64 / 22050.0);
          session.SetParameter(kCutoff, static_cast<float>(b % 100) / 100.0f);
        }
      });
  // Meanwhile the user-interface thread: idle calls, timer ticks and now and
  // then a click on a step switch.
  int clicks = 0;
  for (int round = 0; round < kUIRounds; ++round)
  {
    session.Idle();
    editor->Tick();
    if (round % 40 == 0)
    {
      snapshot::Gesture g;
      g.kind = snapshot::Gesture::kClick;
      g.x = LightX(8) + 5;  // above "Step Seq 9"
      g.y = 435;
      session.Play(g);
      ++clicks;
    }
  }
  audio.join();

  // Everything settled: the picture is what the final values make of the artwork.
  session.Idle();
  session.Redraw();
  EXPECT_NEAR(editor->GetControl(kFirstParamControl + kCutoff)->GetValue(), session.GetParameter(kCutoff), 1e-6);
  const float stepIsOn = clicks % 2 ? 1.0f - stepWasOn : stepWasOn;
  EXPECT_EQ(editor->GetControl(kFirstParamControl + kStep9)->GetValue(), stepIsOn);
  EXPECT_EQ(session.GetParameter(kStep9), stepIsOn);
  int lit = 0;
  for (int i = 0; i < kLights; ++i) lit += editor->GetControl(kFirstLight + i)->GetValue() == 1.0;
  EXPECT_EQ(lit, 1);
  std::unique_ptr<RAS_MemBitmap> shown = Presented(editor);
  ASSERT_NE(shown, nullptr);
  std::unique_ptr<RAS_MemBitmap> expected = ComposeExpected(editor);
  EXPECT_EQ(DifferingPixels(shown.get(), expected.get()), 0);
}

}  // namespace
}  // namespace qvtest
