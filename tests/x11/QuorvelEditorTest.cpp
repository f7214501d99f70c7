// Quorvel's own editor on the X11 backend, end to end: the built Quorvel.so
// in a host's window, played with real X input at the positions of its
// layout; the host sees the parameters change and the window shows it.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/x11/X11Fixture.h"

namespace x11test
{
namespace
{

constexpr int kEditorW = 664, kEditorH = 472;
constexpr int kStepSeq1 = 20, kStepX = 23, kStepY = 420, kStepW = 28, kStepH = 30;
constexpr int kAmpAttack = 0, kKnobX = 58, kKnobY = 177, kKnobSize = 64;
constexpr int kPushParam = 16, kPushX = 372, kPushY = 26, kPushSize = 64;
const char* const kStepBitmap = "Prophet 5 Button mini .png";

std::unique_ptr<qvtest::VstTestHost> LoadQuorvel()
{
  auto host = std::make_unique<qvtest::VstTestHost>();
  if (!host->Load(QV_QUORVEL_PATH))
  {
    ADD_FAILURE() << host->LastError();
    return nullptr;
  }
  host->Start();
  return host;
}

std::pair<int, int> EditsOf(qvtest::VstTestHost* pHost, int idx)
{
  int begins = 0, ends = 0;
  for (const auto& e : pHost->EditNotices())
    if (e.index == idx) ++(e.begin ? begins : ends);
  return {begins, ends};
}

bool StepShows(TestDisplay* d, Window editor, int frame)
{
  ExpectedControl expected;
  Screenshot shot;
  return ComposeControl(QV_QUORVEL_IMG_DIR, "QuorvelGUI10.png", kStepBitmap, 2, frame, kStepX, kStepY, &expected) &&
         d->Grab(editor, &shot) && Mismatches(shot, kStepX, kStepY, expected) == 0;
}

// The editor in the host's window once it is mapped (its only child); 0 before.
Window ShownEditor(TestDisplay* d, Window parent)
{
  const std::vector<Window> children = d->Children(parent);
  return children.size() == 1 && d->Viewable(children[0]) ? children[0] : 0;
}

TEST_F(X11Test, QuorvelsEditorInAHostWindowPlaysItsStepSwitchKnobAndPushButton)
{
  auto host = LoadQuorvel();
  ASSERT_TRUE(host);
  ERect* rect = nullptr;
  ASSERT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_EQ(rect->right - rect->left, kEditorW);
  EXPECT_EQ(rect->bottom - rect->top, kEditorH);

  // The program the plug-in starts with decides where the step begins.
  const float stepBefore = host->GetParameter(kStepSeq1);
  const float stepAfter = stepBefore > 0.5f ? 0.0f : 1.0f;
  const Window parent = mDisplay.MakeWindow(700, 500);
  ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
  Window editor = 0;
  ASSERT_TRUE(WaitFor(
      [&]
      {
        const std::vector<Window> children = mDisplay.Children(parent);
        if (children.size() != 1) return false;
        editor = children[0];
        return StepShows(&mDisplay, editor, stepBefore > 0.5f ? 2 : 1);
      }));
  int w = 0, h = 0;
  ASSERT_TRUE(mDisplay.Geometry(editor, nullptr, nullptr, &w, &h));
  EXPECT_EQ(w, kEditorW);
  EXPECT_EQ(h, kEditorH);
  host->ClearRecords();

  // "Step Seq 1": switched over, as the host sees it and on the screen.
  mDisplay.Click(editor, kStepX + kStepW / 2, kStepY + kStepH / 2);
  ASSERT_TRUE(WaitFor(
      [&] { return host->GetParameter(kStepSeq1) == stepAfter && EditsOf(host.get(), kStepSeq1).second == 1; }));
  EXPECT_EQ(EditsOf(host.get(), kStepSeq1), std::make_pair(1, 1));
  bool automated = false;
  for (const auto& a : host->Automation()) automated |= a.index == kStepSeq1 && a.value == stepAfter;
  EXPECT_TRUE(automated);
  EXPECT_TRUE(WaitFor([&] { return StepShows(&mDisplay, editor, stepAfter > 0.5f ? 2 : 1); }));

  // "Amplitude Attack": a drag by the knob's height moves it a quarter (gearing 4).
  const float before = host->GetParameter(kAmpAttack);
  const int dir = before > 0.5f ? 1 : -1;  // down from a high value, up from a low one
  const int cx = kKnobX + kKnobSize / 2, cy = kKnobY + kKnobSize / 2;
  mDisplay.Drag(mDisplay.Children(parent)[0], cx, cy, cx, cy + dir * kKnobSize, 8);
  const float expected = before - dir * 0.25f;
  EXPECT_TRUE(WaitFor([&] { return std::fabs(host->GetParameter(kAmpAttack) - expected) < 1e-6f; }))
      << before << " -> " << host->GetParameter(kAmpAttack);
  EXPECT_TRUE(WaitFor([&] { return EditsOf(host.get(), kAmpAttack) == std::make_pair(1, 1); }));

  // "Push!!": 1 while held, 0 once released.
  mDisplay.MoveTo(editor, kPushX + kPushSize / 2, kPushY + kPushSize / 2);
  mDisplay.Button(1, true);
  EXPECT_TRUE(WaitFor([&] { return host->GetParameter(kPushParam) == 1.0f; }));
  mDisplay.Button(1, false);
  EXPECT_TRUE(
      WaitFor([&] { return host->GetParameter(kPushParam) == 0.0f && EditsOf(host.get(), kPushParam).second == 1; }));

  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
}

void PlayBlock(qvtest::VstTestHost* pHost, double quarters)
{
  VstTimeInfo t = qvtest::VstTestHost::MakeTime(120.0, 4, 4, quarters * 22050.0, quarters);
  t.flags |= kVstTransportPlaying;
  pHost->SetTime(t);
  qvtest::AudioBuffers<float> in(2, 512), out(2, 512);
  in.Fill(0.25f);
  pHost->ProcessReplacing(in, out);
}

TEST_F(X11Test, QuorvelsEditorOpensIdlesAndClosesAroundProcessing)
{
  auto host = LoadQuorvel();
  ASSERT_TRUE(host);
  const Window parent = mDisplay.MakeWindow(700, 500);
  ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
  for (int step = 0; step < 16; ++step)
  {
    PlayBlock(host.get(), 0.25 * step);
    EXPECT_EQ(host->Dispatch(effEditIdle), 0);
  }
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).size() == 1; }));
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).empty(); }));
  // Idle calls with the window closed, and a second opening.
  PlayBlock(host.get(), 0.0);
  host->Dispatch(effEditIdle);
  host->Dispatch(effIdle);
  ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent).size() == 1; }));
  EXPECT_EQ(host->Dispatch(effEditClose), 1);
}

TEST_F(X11Test, TwoQuorvelEditorsRunAtOnceAndAnInstanceClosesWithItsEditorOpen)
{
  auto first = LoadQuorvel();
  auto second = LoadQuorvel();
  ASSERT_TRUE(first && second);
  const Window parent1 = mDisplay.MakeWindow(700, 500), parent2 = mDisplay.MakeWindow(700, 500, 20, 20);
  ASSERT_EQ(first->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent1)), 1);
  ASSERT_EQ(second->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent2)), 1);
  // The editor's thread maps its window once it has drawn the whole editor:
  // until then a click would land on the host's window.
  ASSERT_TRUE(WaitFor([&] { return ShownEditor(&mDisplay, parent1) && ShownEditor(&mDisplay, parent2); }));
  PlayBlock(first.get(), 1.25);
  first->Dispatch(effEditIdle);
  second->Dispatch(effEditIdle);
  // effClose with the editor open: the window goes with the instance.
  first->Close();
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(parent1).empty(); }));
  // The other one is still played.
  const Window editor = ShownEditor(&mDisplay, parent2);
  ASSERT_NE(editor, 0u);
  const float before = second->GetParameter(kStepSeq1);
  ASSERT_TRUE(WaitFor([&] { return StepShows(&mDisplay, editor, before > 0.5f ? 2 : 1); }));
  mDisplay.Click(editor, kStepX + kStepW / 2, kStepY + kStepH / 2);
  EXPECT_TRUE(WaitFor([&] { return second->GetParameter(kStepSeq1) != before; }));
  EXPECT_EQ(second->Dispatch(effEditClose), 1);
}

}  // namespace
}  // namespace x11test
