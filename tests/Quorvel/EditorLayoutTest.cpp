// Quorvel's editor as built with the instance: the plug-in runs in this process
// (entered through its VST 2 entry point and driven through its effect record,
// as a host drives it) with the headless editor, so the controls, their values
// and the pictures they draw can be looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tests/Quorvel/EditorExpectations.h"
#include "tests/Quorvel/EditorImages.h"
#include "tools/snapshot/EditorSession.h"

namespace qvtest
{
namespace
{

constexpr int kEmptyProgram = 27;  // holds the initial values

class EditorLayout : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(session.Create());
    editor = session.Editor();
    ASSERT_NE(editor, nullptr) << "the instance has no headless editor";
  }

  IControl* Light(int i) { return editor->GetControl(kFirstLight + i); }
  IControl* ParamControl(int p) { return editor->GetControl(kFirstParamControl + p); }
  const IBitmap* BitmapOf(IControl* c)
  {
    if (auto* k = dynamic_cast<IKnobMultiControl*>(c)) return k->GetBitmap();
    if (auto* b = dynamic_cast<IBitmapControl*>(c)) return b->GetBitmap();
    return nullptr;
  }
  // The bitmap the cache holds under this resource id (the name is not looked at).
  RAS_IBitmap* CachedBitmap(int id) { return editor->LoadIBitmap(id, "any.png").mData; }
  // Plays into step s of a bar: a block in the middle of the step before, then
  // one at the step's start (the sequencer takes a step when a block starts
  // there; a start that only jumps from one step start to another counts as a
  // host's rounding and keeps the step).
  void PlayIntoStep(int s)
  {
    const double start = s == 0 ? 4.0 : 0.25 * s;
    session.PlayAt(start - 0.1);
    session.PlayAt(start);
  }
  std::vector<int> LitLights()
  {
    std::vector<int> lit;
    for (int i = 0; i < kLights; ++i)
      if (Light(i)->GetValue() == 1.0)
        lit.push_back(i);
      else
        EXPECT_EQ(Light(i)->GetValue(), 0.0) << "light " << i;
    return lit;
  }

  snapshot::EditorSession session;
  IGraphicsHeadless* editor = nullptr;
};

TEST_F(EditorLayout, TheHostSeesAnEditorOfItsSize)
{
  // Replacing and double-precision processing, mono, and the editor.
  EXPECT_EQ(session.Effect()->flags, 0x1019);
  ERect* rect = nullptr;
  ASSERT_EQ(session.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, kEditorH);
  EXPECT_EQ(rect->right, kEditorW);
  EXPECT_EQ(editor->Width(), kEditorW);
  EXPECT_EQ(editor->Height(), kEditorH);
  EXPECT_EQ(editor->FPS(), 25);
  EXPECT_STREQ(editor->GetBundleID(), "com.Havrik.vst.Quorvel");
  EXPECT_TRUE(editor->GetStrictDrawing());
  EXPECT_EQ(editor->GetKeyCatcher(), nullptr);
}

TEST_F(EditorLayout, EveryBitmapIsLoadedUnderItsIdWithItsFrames)
{
  for (const ExpectedBitmap& b : kExpectedBitmaps)
  {
    RAS_IBitmap* bmp = CachedBitmap(b.id);
    ASSERT_NE(bmp, nullptr) << b.file;
    EXPECT_EQ(bmp->getHeight() % b.frames, 0) << b.file;
  }
}

TEST_F(EditorLayout, BackgroundThenStepLightsThenOneControlPerParameter)
{
  ASSERT_EQ(editor->NControls(), kControls);

  IControl* background = editor->GetControl(0);
  ASSERT_EQ(typeid(*background), typeid(IBitmapControl));
  EXPECT_EQ(*background->GetRECT(), IRECT(0, 0, kEditorW, kEditorH));
  EXPECT_EQ(background->ParamIdx(), -1);
  EXPECT_EQ(background->GetBlend()->mMethod, IChannelBlend::kBlendClobber);
  EXPECT_EQ(BitmapOf(background)->mData, CachedBitmap(kBackgroundId));

  for (int i = 0; i < kLights; ++i)
  {
    SCOPED_TRACE("step light " + std::to_string(i));
    IControl* light = Light(i);
    ASSERT_EQ(typeid(*light), typeid(IBitmapControl));
    EXPECT_EQ(light->ParamIdx(), kParams + i);
    EXPECT_EQ(BitmapOf(light)->mData, CachedBitmap(kLightId));
    EXPECT_EQ(BitmapOf(light)->N, 2);
    const IRECT* r = light->GetRECT();
    EXPECT_EQ(r->L, LightX(i));
    EXPECT_EQ(r->T, kLightY);
    EXPECT_EQ(r->W(), BitmapOf(light)->W);
    EXPECT_EQ(r->H(), BitmapOf(light)->H / 2);
    EXPECT_EQ(light->GetBlend()->mMethod, IChannelBlend::kBlendNone);
  }

  for (int p = 0; p < kParams; ++p)
  {
    const ExpectedControl& e = kExpectedControls[p];
    SCOPED_TRACE(e.name);
    IControl* c = ParamControl(p);
    EXPECT_STREQ(session.Plug()->GetParam(p)->GetNameForHost(), e.name);
    EXPECT_EQ(c->ParamIdx(), p);
    switch (e.cls)
    {
      case kKnobMulti:
      {
        ASSERT_EQ(typeid(*c), typeid(IKnobMultiControl));
        auto* knob = static_cast<IKnobMultiControl*>(c);
        EXPECT_EQ(knob->GetGearing(), e.gearing);
        EXPECT_EQ(knob->GetDirection(), kVertical);
        break;
      }
      case kSwitch:
        ASSERT_EQ(typeid(*c), typeid(ISwitchControl));
        break;
      case kContact:
        ASSERT_EQ(typeid(*c), typeid(IContactControl));
        break;
    }
    const IBitmap* bmp = BitmapOf(c);
    EXPECT_EQ(bmp->mData, CachedBitmap(e.bitmapId));
    EXPECT_EQ(bmp->N, BitmapById(e.bitmapId)->frames);
    EXPECT_FALSE(bmp->mFramesAreHorizontal);
    EXPECT_EQ(*c->GetRECT(), IRECT(e.x, e.y, e.x + bmp->W, e.y + bmp->H / bmp->N));
    EXPECT_EQ(*c->GetTargetRECT(), *c->GetRECT());
    EXPECT_EQ(c->GetBlend()->mMethod, IChannelBlend::kBlendNone);
    EXPECT_TRUE(c->PromptDisabled());
  }
}

TEST_F(EditorLayout, ControlsShowTheParametersAndADoubleClickRestoresTheInitialValues)
{
  // The entry point recalled the first program after the editor was attached:
  // the controls show its values, while what a double click restores is what
  // they received at attach time, the initial values.
  ASSERT_EQ(session.ProgramName(0), "Falling Drops");
  ASSERT_TRUE(session.SetProgram(kEmptyProgram));
  std::vector<float> initial(kParams);
  for (int p = 0; p < kParams; ++p) initial[p] = session.GetParameter(p);
  ASSERT_TRUE(session.SetProgram(0));
  int differing = 0;
  for (int p = 0; p < kParams; ++p)
  {
    SCOPED_TRACE(kExpectedControls[p].name);
    IControl* c = ParamControl(p);
    EXPECT_NEAR(c->GetValue(), session.GetParameter(p), 1e-6);
    EXPECT_NEAR(c->GetDefaultValue(), initial[p], 1e-6);
    if (std::fabs(session.GetParameter(p) - initial[p]) > 1e-6) ++differing;
  }
  EXPECT_GT(differing, 5) << "the first program should differ from the initial values";
}

TEST_F(EditorLayout, TheFirstOpenDrawsTheWholeEditorBackgroundLightsThenControls)
{
  EXPECT_EQ(editor->PresentedFrames(), 0);
  ASSERT_TRUE(session.OpenEditor());
  IRECT drawn;
  ASSERT_TRUE(editor->Tick(&drawn));
  EXPECT_EQ(drawn, IRECT(0, 0, kEditorW, kEditorH));
  EXPECT_EQ(editor->PresentedFrames(), 1);
  // The controls are drawn in list order; the picture is the background, then
  // the lights, then the controls, composed from the artwork files.
  std::unique_ptr<RAS_MemBitmap> shown = Presented(editor);
  std::unique_ptr<RAS_MemBitmap> expected = ComposeExpected(editor);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(DifferingPixels(shown.get(), expected.get()), 0);
}

TEST_F(EditorLayout, ExactlyTheShownStepIsLitAfterARenderedBlock)
{
  ASSERT_TRUE(session.OpenEditor());
  // At 120 BPM and the default speed a step is a sixteenth note: a block that
  // starts at step s's start moves the sequencer there.
  for (int step : {5, 0, 15, 1, 8})
  {
    SCOPED_TRACE("step " + std::to_string(step));
    PlayIntoStep(step);
    session.Idle();
    EXPECT_EQ(LitLights(), std::vector<int>{step});
    EXPECT_GT(session.Redraw(), 0);
    std::unique_ptr<RAS_MemBitmap> shown = Presented(editor);
    std::unique_ptr<RAS_MemBitmap> expected = ComposeExpected(editor);
    EXPECT_EQ(DifferingPixels(shown.get(), expected.get()), 0);
  }
  // Step 5: control index 6.
  PlayIntoStep(5);
  session.Idle();
  EXPECT_EQ(editor->GetControl(6)->GetValue(), 1.0);
}

TEST_F(EditorLayout, TheLightsFollowTheHostsIdleCallsOnly)
{
  session.Idle();
  EXPECT_EQ(LitLights(), std::vector<int>{0});
  session.PlayAt(0.75);
  EXPECT_EQ(LitLights(), std::vector<int>{0}) << "a block alone changes no light";
  session.Idle();
  EXPECT_EQ(LitLights(), std::vector<int>{3});
}

TEST_F(EditorLayout, StepLightsTakeNoGestures)
{
  ASSERT_TRUE(session.OpenEditor());
  session.Idle();
  session.Redraw();
  session.ClearNotices();
  const int x = LightX(0) + 10, y = kLightY + 9;
  for (const snapshot::Gesture& g :
       {snapshot::Gesture{snapshot::Gesture::kPress, x, y}, snapshot::Gesture{snapshot::Gesture::kDrag, x, y - 40},
        snapshot::Gesture{snapshot::Gesture::kRelease, x, y - 40},
        snapshot::Gesture{snapshot::Gesture::kDoubleClick, x, y}, snapshot::Gesture{snapshot::Gesture::kWheel, x, y, 3},
        snapshot::Gesture{snapshot::Gesture::kClick, x, y, 0, snapshot::Gesture::kRight}})
    ASSERT_TRUE(session.Play(g));
  EXPECT_TRUE(session.Notices().empty());
  EXPECT_EQ(LitLights(), std::vector<int>{0});
  EXPECT_EQ(editor->GetParamIdxForPTAutomation(x, y), -1);
}

}  // namespace
}  // namespace qvtest
