// Quorvel's editor as pictures: at its initial values, at two factory programs
// and after gestures, compared with the golden images in tests/Quorvel/golden,
// and what the gestures send to the plug-in and the host.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tests/Quorvel/EditorExpectations.h"
#include "tests/Quorvel/EditorImages.h"
#include "tools/snapshot/EditorSession.h"

namespace qvtest
{
namespace
{

using snapshot::Gesture;
using snapshot::HostNotice;

constexpr int kFilterType = 17;
constexpr int kPush = 16;
constexpr int kStep4 = 23;
constexpr int kDryWet = 41;
constexpr int kEmptyProgram = 27;

class EditorGolden : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(session.Create());
    editor = session.Editor();
    ASSERT_NE(editor, nullptr);
  }

  // Recalls the program, opens the editor and draws it as a host's idle call and
  // the timer would.
  void Show(int program)
  {
    ASSERT_TRUE(session.SetProgram(program));
    ASSERT_TRUE(session.OpenEditor());
    session.Idle();
    session.Redraw();
    session.ClearNotices();
  }
  void Play(Gesture::EKind kind, int x, int y, int mods = Gesture::kNone)
  {
    Gesture g;
    g.kind = kind;
    g.x = x;
    g.y = y;
    g.mods = mods;
    ASSERT_TRUE(session.Play(g));
    session.Redraw();
  }
  std::unique_ptr<RAS_MemBitmap> Shown() { return Presented(editor); }
  // The picture is the golden one, and what the controls' values make of the
  // artwork.
  void ExpectPicture(const std::string& golden, bool rewrite = true)
  {
    std::unique_ptr<RAS_MemBitmap> shown = Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(CompareWithGolden(shown.get(), golden, rewrite), "");
    std::unique_ptr<RAS_MemBitmap> composed = ComposeExpected(editor);
    EXPECT_EQ(DifferingPixels(shown.get(), composed.get()), 0);
  }
  // Back where InitialValues began.
  void ExpectInitialPicture() { ExpectPicture("editor_initial.png", false); }
  // The middle of a parameter's control.
  int CX(int p) { return editor->GetControl(kFirstParamControl + p)->GetRECT()->MW(); }
  int CY(int p) { return editor->GetControl(kFirstParamControl + p)->GetRECT()->MH(); }

  snapshot::EditorSession session;
  IGraphicsHeadless* editor = nullptr;
};

struct Notice
{
  HostNotice::EKind kind;
  int index;
  float value;
};
void ExpectNotices(const std::vector<HostNotice>& got, const std::vector<Notice>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_EQ(got[i].kind, want[i].kind) << "notice " << i;
    EXPECT_EQ(got[i].index, want[i].index) << "notice " << i;
    EXPECT_FLOAT_EQ(got[i].value, want[i].value) << "notice " << i;
  }
}

TEST_F(EditorGolden, InitialValues)
{
  Show(kEmptyProgram);
  ExpectPicture("editor_initial.png");
}

TEST_F(EditorGolden, FactoryPrograms)
{
  Show(session.FindProgram("Tranceizer"));
  ExpectPicture("editor_tranceizer.png");
  ASSERT_TRUE(session.SetProgram(session.FindProgram("Electro Resonance")));
  session.Redraw();
  ExpectPicture("editor_electro_resonance.png");
}

TEST_F(EditorGolden, ADragOnFilterTypeSweepsItsThreeFrames)
{
  Show(kEmptyProgram);
  const int x = CX(kFilterType), y = CY(kFilterType);
  const int h = editor->GetControl(kFirstParamControl + kFilterType)->GetRECT()->H();
  ASSERT_EQ(h % 2, 0);
  ASSERT_EQ(session.GetParameter(kFilterType), 0.0f);
  Play(Gesture::kPress, x, y);
  Play(Gesture::kDrag, x, y - h / 2);  // half its height: the middle position
  EXPECT_EQ(session.GetParameter(kFilterType), 0.5f);
  ExpectPicture("editor_filter_type_2.png");
  Play(Gesture::kDrag, x, y - h);  // its whole height: the top
  EXPECT_EQ(session.GetParameter(kFilterType), 1.0f);
  ExpectPicture("editor_filter_type_3.png");
  Play(Gesture::kDrag, x, y - 2 * h);  // beyond: held at the top
  Play(Gesture::kRelease, x, y - 2 * h);
  EXPECT_EQ(session.GetParameter(kFilterType), 1.0f);
  ExpectNotices(session.Notices(), {{HostNotice::kBeginEdit, kFilterType, 0.0f},
                                    {HostNotice::kAutomate, kFilterType, 0.5f},
                                    {HostNotice::kAutomate, kFilterType, 1.0f},
                                    {HostNotice::kAutomate, kFilterType, 1.0f},
                                    {HostNotice::kEndEdit, kFilterType, 0.0f}});
}

TEST_F(EditorGolden, AStepSwitchToggles)
{
  Show(kEmptyProgram);
  ASSERT_EQ(session.GetParameter(kStep4), 0.0f);
  Play(Gesture::kClick, CX(kStep4), CY(kStep4));
  EXPECT_EQ(session.GetParameter(kStep4), 1.0f);
  ExpectPicture("editor_step4_on.png");
  Play(Gesture::kClick, CX(kStep4), CY(kStep4));
  EXPECT_EQ(session.GetParameter(kStep4), 0.0f);
  ExpectInitialPicture();
  ExpectNotices(session.Notices(), {{HostNotice::kBeginEdit, kStep4, 0.0f},
                                    {HostNotice::kAutomate, kStep4, 1.0f},
                                    {HostNotice::kEndEdit, kStep4, 0.0f},
                                    {HostNotice::kBeginEdit, kStep4, 0.0f},
                                    {HostNotice::kAutomate, kStep4, 0.0f},
                                    {HostNotice::kEndEdit, kStep4, 0.0f}});
}

TEST_F(EditorGolden, PushIsOnWhilePressedAndOffAfterTheRelease)
{
  Show(kEmptyProgram);
  Play(Gesture::kPress, CX(kPush), CY(kPush));
  EXPECT_EQ(session.GetParameter(kPush), 1.0f);
  ExpectPicture("editor_push_pressed.png");
  Play(Gesture::kRelease, CX(kPush), CY(kPush));
  EXPECT_EQ(session.GetParameter(kPush), 0.0f);
  ExpectInitialPicture();
  ExpectNotices(session.Notices(), {{HostNotice::kBeginEdit, kPush, 0.0f},
                                    {HostNotice::kAutomate, kPush, 1.0f},
                                    {HostNotice::kAutomate, kPush, 0.0f},
                                    {HostNotice::kEndEdit, kPush, 0.0f}});
}

TEST_F(EditorGolden, ADoubleClickRestoresAKnob)
{
  Show(kEmptyProgram);
  const int x = CX(kDryWet), y = CY(kDryWet);
  const int h = editor->GetControl(kFirstParamControl + kDryWet)->GetRECT()->H();
  Play(Gesture::kPress, x, y);
  Play(Gesture::kDrag, x, y + h);  // down by its height: a quarter of the range
  Play(Gesture::kRelease, x, y + h);
  EXPECT_FLOAT_EQ(session.GetParameter(kDryWet), 0.75f);
  ExpectPicture("editor_dry_wet_turned.png");
  session.ClearNotices();
  Play(Gesture::kDoubleClick, x, y);
  EXPECT_EQ(session.GetParameter(kDryWet), 1.0f);
  ExpectInitialPicture();
  // The restored value reaches the host (once: the double click's first click
  // is a press and release that change nothing).
  int restored = 0;
  for (const HostNotice& n : session.Notices())
    if (n.kind == HostNotice::kAutomate)
    {
      EXPECT_EQ(n.index, kDryWet);
      EXPECT_EQ(n.value, 1.0f);
      ++restored;
    }
  EXPECT_EQ(restored, 1);
}

TEST_F(EditorGolden, StepLightAndSwitchesAfterPlaying)
{
  Show(kEmptyProgram);
  session.PlayAt(1.25);  // the start of step 6 (index 5)
  session.Idle();
  session.Redraw();
  ExpectPicture("editor_step6_lit.png");
}

}  // namespace
}  // namespace qvtest
