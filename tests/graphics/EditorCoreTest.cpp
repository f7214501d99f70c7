// The editor core on the headless backend: ownership and the control list,
// bitmap loading, parameter binding both ways, the redraw cycle, mouse and key
// dispatch, resizing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/graphics/IBitmapCache.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/ITextControls.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"
#include "tests/graphics/EditorFixture.h"

namespace gfxtest
{
namespace
{

using EditorCore = EditorFixture;

// ---- Bitmaps --------------------------------------------------------------------------

TEST_F(EditorCore, LoadingAnIdTwiceGivesTheSameBitmapWhateverTheName)
{
  // The knob image holds 30 frames stacked vertically, each 48 by 48, so the loaded bitmap is one
  // frame wide and 48 x 30 = 1440 rows high.
  const IBitmap a = gui->LoadIBitmap(101, "img/knob30.png", 30);
  ASSERT_NE(a.mData, nullptr);
  EXPECT_EQ(a.W, 48);
  EXPECT_EQ(a.H, 48 * 30);
  EXPECT_EQ(a.N, 30);
  // Same id 101 with another name and frame count: the cached image comes back by id, but N is
  // taken from this call (2), so the frame count belongs to each IBitmap, not to the cached image.
  const IBitmap b = gui->LoadIBitmap(101, "switch2.png", 2);
  EXPECT_EQ(b.mData, a.mData);  // the file is not read again
  EXPECT_EQ(b.N, 2);
}

TEST_F(EditorCore, OnlyPngNamesLoadAndTheDirectoryPlaysNoPart)
{
  struct Case
  {
    const char* name;
    bool loads;
  };
  // The extension is matched without regard to case and must be the last suffix. The two directory
  // spellings both load, so only the file name is looked up. A missing file or a null name fails.
  const Case cases[] = {
      {"resources/img/led2.png", true},
      {"resource/img/led2.PNG", true},  // any case
      {"led2.Png", true},
      {"led2", false},  // no extension
      {"led2.jpg", false},
      {"led2.png.bak", false},
      {"missing.png", false},
      {nullptr, false},
  };
  // Each case takes a fresh id from 2000 upwards, so no case can be answered from a cache entry
  // made by an earlier one.
  int id = 2000;
  for (const Case& c : cases)
  {
    const IBitmap b = gui->LoadIBitmap(id++, c.name, 2);
    EXPECT_EQ(b.mData != nullptr, c.loads) << (c.name ? c.name : "(null)");
    // A failed load gives an empty bitmap: null data and a width of 0.
    if (!c.loads)
    {
      EXPECT_EQ(b.W, 0);
    }
  }
}

TEST_F(EditorCore, RetainedBitmapsBelongToTheCacheUntilReleased)
{
  // Retain adds exactly one cache entry and Release removes it. A second Release of the same
  // bitmap finds nothing and leaves the count alone.
  BitmapStorage& cache = BitmapStorage::Get();
  const int before = cache.Count();
  IBitmap b(new RAS_MemBitmap(4, 4), 4, 4);
  gui->RetainBitmap(&b);
  EXPECT_EQ(cache.Count(), before + 1);
  gui->ReleaseBitmap(&b);
  EXPECT_EQ(cache.Count(), before);
  gui->ReleaseBitmap(&b);  // no longer there: nothing happens
  EXPECT_EQ(cache.Count(), before);
}

// ---- Control list and attach -----------------------------------------------------------------

TEST_F(EditorCore, BackgroundsGoToTheFrontOfTheList)
{
  RecordingControl* a = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  // AttachControl returns the new control's index: 1, after the control added before it.
  EXPECT_EQ(gui->AttachControl(new RecordingControl(&plug, IRECT(30, 30, 40, 40))), 1);
  // The background is inserted at index 0, which shifts the earlier controls up by one. Its
  // rectangle is the image's own size (320 by 240), not the editor's. It has no parameter (-1) and
  // draws with the clobber blend.
  gui->AttachBackground(kBackground.id, kBackground.name);
  ASSERT_EQ(gui->NControls(), 3);
  EXPECT_EQ(gui->GetControl(1), a);
  auto* bg = dynamic_cast<IBitmapControl*>(gui->GetControl(0));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(*bg->GetRECT(), IRECT(0, 0, 320, 240));
  EXPECT_EQ(bg->ParamIdx(), -1);
  EXPECT_EQ(bg->GetBlend()->mMethod, IChannelBlend::kBlendClobber);

  const IColor c = COLOR_BLUE;
  // A panel background also goes to the front and pushes the bitmap background to index 1. It
  // takes the editor's size, 200 by 150. Indices past the end or below 0 give nullptr.
  gui->AttachPanelBackground(&c);
  ASSERT_EQ(gui->NControls(), 4);
  EXPECT_NE(dynamic_cast<IPanelControl*>(gui->GetControl(0)), nullptr);
  EXPECT_EQ(*gui->GetControl(0)->GetRECT(), IRECT(0, 0, 200, 150));
  EXPECT_EQ(gui->GetControl(1), bg);
  EXPECT_EQ(gui->GetControl(4), nullptr);
  EXPECT_EQ(gui->GetControl(-1), nullptr);
}

TEST_F(EditorCore, AttachingPushesEveryValueAndFixesTheDefaults)
{
  // The plug-in's value is set before the editor is attached, so only Attach can carry it to the
  // control.
  plug.GetParam(kGain)->Set(12.0);
  IBitmap knob = Load(kKnob30);
  auto* gain = Add(new IKnobMultiControl(&plug, 0, 0, kGain, &knob));
  auto* mode = Add(new IKnobMultiControl(&plug, 50, 0, kMode, &knob));
  // Before Attach the default is negative, which marks it as not yet taken.
  EXPECT_LT(gain->GetDefaultValue(), 0.0);
  EXPECT_EQ(gui->GetDrawBitmap(), nullptr);
  // Attach normalises each bound parameter's value, so 12 becomes 0.75, and stores it as the
  // control's default. It also creates the 200 by 150 draw bitmap and registers the editor with
  // the plug-in.
  Attach();
  EXPECT_DOUBLE_EQ(gain->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(gain->GetDefaultValue(), 0.75);
  EXPECT_DOUBLE_EQ(mode->GetValue(), 0.5);
  ASSERT_NE(gui->GetDrawBitmap(), nullptr);
  EXPECT_EQ(gui->GetDrawBitmap()->getWidth(), 200);
  EXPECT_EQ(gui->GetDrawBitmap()->getHeight(), 150);
  EXPECT_EQ(plug.GetGUI(), gui);
}

TEST_F(EditorCore, HostValuesReachBoundAndAuxiliaryControls)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 10, 10), kGain));
  auto* b = Add(new RecordingControl(&plug, IRECT(20, 0, 30, 10), kGain));
  auto* c = Add(new RecordingControl(&plug, IRECT(40, 0, 50, 10), kLevel));
  // c's aux list is [kSteps, kGain], so kGain sits at aux index 1.
  c->AddAuxParam(kSteps);
  c->AddAuxParam(kGain);
  Attach();
  // With normalise false the value is in the parameter's units: -12 gives 0.25. With true, as on
  // the kSteps call below, 0.4 is taken as already normalised.
  gui->SetParameterFromPlug(kGain, -12.0, false);  // a real value: normalised by the parameter
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(c->GetAuxParam(1)->mValue, 0.25);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.5);  // its own parameter is not touched
  gui->SetParameterFromPlug(kSteps, 0.4, true);
  EXPECT_DOUBLE_EQ(c->GetAuxParam(0)->mValue, 0.4);
  EXPECT_EQ(c->AuxParamIdx(kGain), 1);
  EXPECT_EQ(c->AuxParamIdx(kMode), -1);
  // Nothing is sent back.
  EXPECT_TRUE(plug.mFromGUI.empty());
  EXPECT_TRUE(plug.mInformed.empty());
}

TEST_F(EditorCore, ControlValuesByIndexIgnoreIndicesOutsideTheList)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 10, 10)));
  Attach();
  // The first value by index also becomes the default: 0.7 for both.
  gui->SetControlFromPlug(0, 0.7);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.7);
  EXPECT_DOUBLE_EQ(a->GetDefaultValue(), 0.7);
  // Only one control exists, so 1, -1 and 1 << 30 are all out of range and are ignored.
  gui->SetControlFromPlug(1, 0.2);
  gui->SetControlFromPlug(-1, 0.2);
  gui->SetControlFromPlug(1 << 30, 0.2);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.7);
}

TEST_F(EditorCore, EditorValuesGoToEveryBoundControlAndTheirDisplays)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 10, 10), kGain));
  auto* b = Add(new RecordingControl(&plug, IRECT(20, 0, 30, 10), kGain));
  IRECT tr(0, 50, 100, 70);
  IText txt;
  auto* value = Add(new ITextControl(&plug, &tr, &txt, ""));
  auto* name = Add(new ITextControl(&plug, &tr, &txt, ""));
  a->SetValDisplayControl(value);
  a->SetNameDisplayControl(name);
  Attach();
  Settle();
  // The normalised 0.75 reaches both bound controls and sets the plug-in's parameter to 12. Only a
  // has display controls: its value display gets the formatted value with its unit and is marked
  // dirty, and its name display gets the parameter name.
  gui->SetParameterFromGUI(kGain, 0.75);
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGain)->Value(), 12.0);
  ASSERT_EQ(plug.mFromGUI.size(), 2u);  // one per control
  EXPECT_EQ(*value->GetStringPtr(), "12.0 dB");
  EXPECT_EQ(*name->GetStringPtr(), "Gain");
  EXPECT_TRUE(value->IsDirty());
}

TEST_F(EditorCore, HideGrayAndClampMatchControlsByParameter)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 10, 10), kGain));
  auto* b = Add(new RecordingControl(&plug, IRECT(20, 0, 30, 10), kLevel));
  Attach();
  Settle();
  // Hiding and graying select controls by parameter index, so only the controls bound to that
  // index change. Both states take the control out of hit testing.
  gui->HideControl(kGain, true);
  EXPECT_TRUE(a->IsHidden());
  EXPECT_FALSE(b->IsHidden());
  EXPECT_EQ(gui->GetMouseControlIdx(5, 5), -1);  // hidden: never hit
  gui->HideControl(kGain, false);
  gui->GrayOutControl(kLevel, true);
  EXPECT_TRUE(b->IsGrayed());
  // Graying drops the blend weight to 0.25, and ungraying restores 1.0.
  EXPECT_FLOAT_EQ(b->GetBlend()->mWeight, 0.25f);
  EXPECT_EQ(gui->GetMouseControlIdx(25, 5), -1);  // grayed: never hit
  gui->GrayOutControl(kLevel, false);
  EXPECT_FLOAT_EQ(b->GetBlend()->mWeight, 1.0f);
  // With normalise false the bounds are in parameter units: -12 and 12 clamp a to 0.25 and 0.75. b
  // is bound to another parameter, so its upper clamp stays 1.0.
  gui->ClampControl(kGain, -12.0, 12.0, false);
  EXPECT_DOUBLE_EQ(a->GetClampLo(), 0.25);
  EXPECT_DOUBLE_EQ(a->GetClampHi(), 0.75);
  EXPECT_DOUBLE_EQ(b->GetClampHi(), 1.0);
  // Parameter 99 has no bound control: both calls change nothing.
  gui->HideControl(99, true);  // no control bound: nothing happens
  gui->ClampControl(99, 0.0, 1.0, false);
}

TEST_F(EditorCore, ToolTipsNameTheParameters)
{
  Add(new RecordingControl(&plug, IRECT(0, 0, 10, 10), kGain));
  Add(new RecordingControl(&plug, IRECT(20, 0, 30, 10)));
  Attach();
  // Only a control bound to a parameter gets that parameter's name as its tooltip. An unbound
  // control and an empty spot both give "".
  gui->AssignParamNameToolTips();
  EXPECT_EQ(gui->GetTooltipAt(5, 5), "Gain");
  EXPECT_EQ(gui->GetTooltipAt(25, 5), "");
  EXPECT_EQ(gui->GetTooltipAt(100, 100), "");
}

// ---- Redraw cycle ----------------------------------------------------------------------------

TEST_F(EditorCore, DirtyControlsUniteAndAreDrawnOnTwoTicks)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20), kLevel));
  auto* b = Add(new RecordingControl(&plug, IRECT(50, 40, 60, 60), kGain));
  auto* c = Add(new RecordingControl(&plug, IRECT(100, 100, 110, 110), kSteps));
  Attach();
  IRECT drawn;
  // Every control starts dirty, so the first region is the union of all three rectangles, (10, 10)
  // to (110, 110).
  ASSERT_TRUE(gui->Tick(&drawn));  // everything starts dirty
  EXPECT_EQ(drawn, IRECT(10, 10, 110, 110));
  EXPECT_FALSE(gui->Tick());
  const int da = a->mDraws, db = b->mDraws, dc = c->mDraws;

  gui->SetParameterFromPlug(kLevel, 0.9, true);
  gui->SetParameterFromPlug(kGain, 0.1, true);
  // The union of a and b is (10, 10, 60, 60). c lies outside it and is not drawn.
  ASSERT_TRUE(gui->Tick(&drawn));
  EXPECT_EQ(drawn, IRECT(10, 10, 60, 60));
  EXPECT_EQ(a->mDraws, da + 1);
  EXPECT_EQ(b->mDraws, db + 1);
  EXPECT_EQ(c->mDraws, dc);  // outside the region
  // The change asked for one more redraw.
  ASSERT_TRUE(gui->Tick(&drawn));
  EXPECT_EQ(drawn, IRECT(10, 10, 60, 60));
  EXPECT_EQ(a->mDraws, da + 2);
  // After the second redraw the controls are clean. Presented frames count only the three ticks
  // that returned true.
  EXPECT_FALSE(gui->Tick());
  EXPECT_EQ(a->mDraws, da + 2);
  EXPECT_EQ(gui->PresentedFrames(), 3);
}

TEST_F(EditorCore, TheTwentyFirstCleanTickCallsOnGUIIdle)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  Attach();
  ASSERT_TRUE(gui->Tick());
  // Idle ticks are counted from the last dirty tick. Twenty clean ticks are not enough; the 21st
  // calls OnGUIIdle and resets the count to 0.
  for (int i = 1; i <= 20; ++i) EXPECT_FALSE(gui->Tick());
  EXPECT_EQ(a->mIdles, 0);
  gui->Tick();  // the 21st
  EXPECT_EQ(a->mIdles, 1);
  EXPECT_EQ(gui->GetIdleTicks(), 0);
  for (int i = 1; i <= 20; ++i) gui->Tick();
  EXPECT_EQ(a->mIdles, 1);
  gui->Tick();
  EXPECT_EQ(a->mIdles, 2);
  // A dirty tick starts the count again.
  gui->SetControlFromPlug(0, 0.5);  // the first value only becomes the default
  // After the first value these ticks stay clean and the count reaches 10. The next value makes a
  // dirty tick, which resets the count. Of the 21 ticks that follow, one is the second redraw, so
  // the clean count ends at 20 and idle is called only on the tick after them.
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(gui->Tick());
  gui->SetControlFromPlug(0, 0.8);
  EXPECT_TRUE(gui->Tick());
  for (int i = 1; i <= 21; ++i) gui->Tick();  // one of them is the second redraw
  EXPECT_EQ(a->mIdles, 2);
  gui->Tick();
  EXPECT_EQ(a->mIdles, 3);
}

TEST_F(EditorCore, TheTimerRunsOnlyWhileTheWindowIsOpen)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  // Attached with no window open: Tick draws nothing and returns false.
  Attach(false);
  EXPECT_FALSE(gui->WindowIsOpen());
  EXPECT_FALSE(gui->Tick());
  EXPECT_EQ(a->mDraws, 0);
  EXPECT_NE(gui->OpenWindow(nullptr), nullptr);
  EXPECT_TRUE(gui->WindowIsOpen());
  EXPECT_TRUE(gui->Tick());
  EXPECT_EQ(a->mDraws, 1);
  // Closing clears the window. Opening it again makes the whole editor dirty, so a is drawn again
  // with no change of its own.
  gui->CloseWindow();
  EXPECT_FALSE(gui->WindowIsOpen());
  EXPECT_EQ(gui->GetWindow(), nullptr);
  // Reopened, the whole editor is drawn again.
  gui->OpenWindow(nullptr);
  EXPECT_TRUE(gui->Tick());
  EXPECT_EQ(a->mDraws, 2);
}

TEST_F(EditorCore, StrictDrawingDrawsEveryVisibleControlMeetingTheRegion)
{
  auto* bg = Add(new RecordingControl(&plug, IRECT(0, 0, 200, 150)));
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  auto* touching = Add(new RecordingControl(&plug, IRECT(20, 10, 30, 20)));  // its left edge on a's right
  auto* hidden = Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  Attach();
  // The control is hidden after Attach, and Settle then clears everything, so the counts below
  // start from a clean editor.
  hidden->Hide(true);
  Settle();
  const int dbg = bg->mDraws, dt = touching->mDraws, dh = hidden->mDraws;
  IRECT r(10, 10, 20, 20);
  // A strict draw covers every visible control that meets the region, edges included: 'touching'
  // starts at x 20, where the region ends. The hidden control is skipped, but its dirty flag is
  // still cleared.
  gui->Draw(&r);
  EXPECT_EQ(bg->mDraws, dbg + 1);
  EXPECT_EQ(touching->mDraws, dt + 1);  // the region's right edge touches it
  EXPECT_EQ(hidden->mDraws, dh);
  EXPECT_FALSE(hidden->IsDirty());  // cleaned all the same
  EXPECT_GT(a->mDraws, 0);
}

TEST_F(EditorCore, NonStrictDrawingRedrawsEachDirtyControlsOwnRectangle)
{
  auto* bg = Add(new RecordingControl(&plug, IRECT(0, 0, 200, 150)));
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 30, 30), kLevel));
  auto* over = Add(new RecordingControl(&plug, IRECT(20, 20, 40, 40)));
  auto* far = Add(new RecordingControl(&plug, IRECT(100, 100, 120, 120)));
  Attach();
  gui->SetStrictDrawing(false);
  // The background is dirty: everything is drawn and cleaned.
  ASSERT_TRUE(gui->Tick());
  EXPECT_EQ(far->mDraws, 1);
  EXPECT_FALSE(far->IsDirty());
  Settle();
  const int dbg = bg->mDraws, da = a->mDraws, dover = over->mDraws, dfar = far->mDraws;
  // Only control 1 (a) is dirty, and its rectangle is redrawn: the background and 'over' meet it
  // and are drawn; far does not.
  gui->SetControlFromPlug(1, 0.3);
  ASSERT_TRUE(gui->Tick());
  EXPECT_EQ(bg->mDraws, dbg + 1);
  EXPECT_EQ(a->mDraws, da + 1);
  EXPECT_EQ(over->mDraws, dover + 1);
  EXPECT_EQ(far->mDraws, dfar);
  EXPECT_FALSE(over->IsDirty());
}

// ---- Mouse and keys ----------------------------------------------------------------------------

TEST_F(EditorCore, APressCapturesTheFrontControlAndBracketsTheGesture)
{
  IBitmap knob = Load(kKnob30);
  Add(new IKnobMultiControl(&plug, 0, 0, kLevel, &knob));
  // The second knob overlaps the first from x 20 to 48. A press there captures the later control
  // in the list, at index 1.
  auto* front = Add(new IKnobMultiControl(&plug, 20, 0, kGain, &knob));  // overlaps the first
  Attach();
  gui->MouseDown(30, 30);
  EXPECT_EQ(gui->GetMouseCapture(), 1);
  // Dragging up by 10 raises the value above 0.5. The later drag outside the editor still goes to
  // the captured control.
  gui->MouseDrag(30, 20);
  gui->MouseDrag(200, 10);  // outside: the capture keeps the control
  gui->MouseUp(200, 10);
  EXPECT_EQ(gui->GetMouseCapture(), -1);
  // The gesture sends one begin and one end, both for kGain. The two value messages are also all
  // for kGain, and the plug-in's normalised value ends equal to the knob's.
  EXPECT_EQ(plug.mBegins, std::vector<int>{kGain});
  EXPECT_EQ(plug.mEnds, std::vector<int>{kGain});
  ASSERT_EQ(plug.mFromGUI.size(), 2u);
  for (const auto& p : plug.mFromGUI) EXPECT_EQ(p.first, kGain);
  EXPECT_GT(front->GetValue(), 0.5);
  EXPECT_NEAR(plug.GetParam(kGain)->GetNormalized(), front->GetValue(), 1e-12);
}

TEST_F(EditorCore, APressOnTheBackgroundSendsNoEditNotices)
{
  gui->AttachBackground(kBackground.id, kBackground.name);
  Attach();
  // The background is captured like any other control, but it has parameter -1, so no begin, end
  // or value is sent.
  gui->MouseDown(5, 5);
  EXPECT_EQ(gui->GetMouseCapture(), 0);
  gui->MouseUp(5, 5);
  EXPECT_TRUE(plug.mBegins.empty());
  EXPECT_TRUE(plug.mEnds.empty());
  EXPECT_TRUE(plug.mFromGUI.empty());
}

TEST_F(EditorCore, ADragToTheSamePositionCallsNoControl)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 40, 40)));
  Attach();
  gui->MouseDown(15, 15);
  // A drag that does not move is not dispatched. The next drag reports deltas from (15, 15) to
  // (18, 13): 3 and -2.
  gui->MouseDrag(15, 15);
  EXPECT_EQ(a->Last(), "down");
  gui->MouseDrag(18, 13);
  EXPECT_EQ(a->Last(), "drag");
  EXPECT_EQ(a->mLastDX, 3);
  EXPECT_EQ(a->mLastDY, -2);
  gui->MouseDrag(18, 13);
  EXPECT_EQ(std::count(a->mLog.begin(), a->mLog.end(), "drag"), 1);
  gui->MouseUp(18, 13);
  // Without a capture a drag goes nowhere.
  gui->MouseDrag(20, 20);
  EXPECT_EQ(std::count(a->mLog.begin(), a->mLog.end(), "drag"), 1);
}

TEST_F(EditorCore, DoubleClicksGoToTheControlOrActAsAPress)
{
  auto* single = Add(new RecordingControl(&plug, IRECT(0, 0, 20, 20), kLevel));
  auto* dbl = Add(new RecordingControl(&plug, IRECT(30, 0, 50, 20), kGain));
  // For 'single' a double click is handled as a press: it captures the control and returns true,
  // but sends no begin-of-change.
  single->SetDblAsSingleClick(true);
  Attach();
  IMouseMod left(true, false);
  EXPECT_TRUE(gui->OnMouseDblClick(5, 5, &left));
  EXPECT_EQ(single->Last(), "down");
  EXPECT_EQ(gui->GetMouseCapture(), 0);
  EXPECT_TRUE(plug.mBegins.empty());  // no begin-of-change for the second press
  gui->OnMouseUp(5, 5, &left);
  // dbl gets OnMouseDblClick; the call returns false and nothing is captured. An empty spot also
  // returns false.
  EXPECT_FALSE(gui->OnMouseDblClick(35, 5, &left));
  EXPECT_EQ(dbl->Last(), "dbl");
  EXPECT_EQ(gui->GetMouseCapture(), -1);
  EXPECT_FALSE(gui->OnMouseDblClick(100, 100, &left));  // nothing there
  // The backend sends a left press with a click count of 2 as a double click.
  gui->MouseDown(35, 5, kMouseButtonLeft, IGraphicsHeadless::kModNone, 2);
  EXPECT_EQ(dbl->Last(), "dbl");
  // A right press with a count of 2 stays a plain press.
  gui->MouseDown(35, 5, kMouseButtonRight, IGraphicsHeadless::kModNone, 2);
  EXPECT_EQ(dbl->Last(), "down");
}

TEST_F(EditorCore, ModifiersFollowTheLinuxMapping)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 20, 20)));
  Attach();
  // With Control and Shift on a left press, L, R, C and S are all set and A is not.
  gui->MouseDown(5, 5, kMouseButtonLeft, IGraphicsHeadless::kModControl | IGraphicsHeadless::kModShift);
  EXPECT_TRUE(a->mLastMod.L);
  EXPECT_TRUE(a->mLastMod.R);  // Control+click stands for Command+click
  EXPECT_TRUE(a->mLastMod.C);
  EXPECT_TRUE(a->mLastMod.S);
  EXPECT_FALSE(a->mLastMod.A);
  gui->MouseUp(5, 5);
  // A right press with Alt sets R and A but not L.
  gui->MouseDown(5, 5, kMouseButtonRight, IGraphicsHeadless::kModAlt);
  EXPECT_FALSE(a->mLastMod.L);
  EXPECT_TRUE(a->mLastMod.R);
  EXPECT_TRUE(a->mLastMod.A);
}

TEST_F(EditorCore, TheWheelGoesToTheCaptureElseToTheControlUnderThePointer)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 20, 20), kLevel));
  auto* b = Add(new RecordingControl(&plug, IRECT(30, 0, 50, 20)));
  Attach();
  // With no capture the wheel goes to the control under the pointer. Its delta is truncated toward
  // zero: 2.9 gives 2 and -1.5 gives -1.
  gui->MouseWheel(35, 5, 2.9f);
  EXPECT_EQ(b->Last(), "wheel");
  EXPECT_EQ(b->mLastWheel, 2);  // truncated
  gui->MouseWheel(35, 5, -1.5f);
  EXPECT_EQ(b->mLastWheel, -1);
  // The press captures a, so the wheel at b's position still goes to a.
  gui->MouseDown(5, 5);
  gui->MouseWheel(35, 5, 1.0f);
  EXPECT_EQ(a->Last(), "wheel");
  gui->MouseUp(5, 5);
  EXPECT_EQ(plug.mBegins.size(), 1u);  // the press; the wheel sends none
}

TEST_F(EditorCore, MouseOverIsDispatchedOnlyWhenAskedFor)
{
  auto* a = Add(new RecordingControl(&plug, IRECT(0, 0, 20, 20)));
  auto* b = Add(new RecordingControl(&plug, IRECT(30, 0, 50, 20)));
  Attach();
  IMouseMod none;
  // Until HandleMouseOver(true), OnMouseOver returns false and dispatches nothing.
  EXPECT_FALSE(gui->OnMouseOver(5, 5, &none));
  EXPECT_TRUE(a->mLog.empty());
  gui->HandleMouseOver(true);
  EXPECT_TRUE(gui->OnMouseOver(5, 5, &none));
  EXPECT_EQ(a->Last(), "over");
  EXPECT_EQ(gui->GetMouseOver(), 0);
  // Moving to another control sends "out" to the old one, "over" to the new one, and updates the
  // mouse-over index.
  gui->MouseMove(35, 5);
  EXPECT_EQ(b->Last(), "over");
  EXPECT_EQ(a->Last(), "out");
  EXPECT_EQ(gui->GetMouseOver(), 1);
  // A grayed control takes mouse-over only when it asks for it.
  b->GrayOut(true);
  gui->MouseMove(36, 5);
  EXPECT_EQ(gui->GetMouseOver(), -1);
  b->SetMOWhenGrayed(true);
  gui->MouseMove(37, 5);
  EXPECT_EQ(gui->GetMouseOver(), 1);
  EXPECT_EQ(gui->GetMouseControlIdx(37, 5), -1);  // but is still not pressed
  // Leaving the window clears the mouse-over index.
  gui->MouseLeave();
  EXPECT_EQ(gui->GetMouseOver(), -1);
  EXPECT_EQ(a->Last(), "out");
}

TEST_F(EditorCore, KeysGoToTheControlUnderTheMouseOrTheKeyCatcher)
{
  gui->AttachBackground(kBackground.id, kBackground.name);
  auto* a = Add(new RecordingControl(&plug, IRECT(10, 10, 30, 30)));
  Attach();
  // Over the background without a key catcher: the host gets the key.
  gui->MouseMove(100, 100);
  EXPECT_FALSE(gui->KeyDown('x'));
  auto* catcher = new RecordingControl(&plug, IRECT());
  // Once a catcher is attached, keys the mouse-over control does not take go to it, and KeyDown
  // returns true.
  gui->AttachKeyCatcher(catcher);
  EXPECT_TRUE(gui->KeyDown('x'));
  EXPECT_EQ(catcher->Last(), "key38");
  EXPECT_TRUE(gui->KeyDown(IGraphicsHeadless::kKeyArrowLeft));
  EXPECT_EQ(catcher->Last(), "key3");
  // Over a control: that control answers, and its answer stands.
  gui->MouseMove(15, 15);
  a->mKeyResult = false;
  EXPECT_FALSE(gui->KeyDown('7'));
  EXPECT_EQ(a->Last(), "key12");
  EXPECT_EQ(catcher->Last(), "key3");
  // A key without a number never reaches the editor.
  EXPECT_FALSE(gui->KeyDown('-'));
  EXPECT_FALSE(gui->KeyDown(IGraphicsHeadless::kKeyF1));
  EXPECT_EQ(a->Last(), "key12");
}

TEST_F(EditorCore, AutomationByClickReportsParametersOnly)
{
  gui->AttachBackground(kBackground.id, kBackground.name);
  Add(new RecordingControl(&plug, IRECT(10, 10, 30, 30), kGain));
  Add(new RecordingControl(&plug, IRECT(40, 10, 60, 30), 42));  // no such parameter
  Attach();
  // The lookup returns the parameter of the control under the point and remembers it. The next
  // read gives it once and then -1.
  EXPECT_EQ(gui->GetParamIdxForPTAutomation(15, 15), kGain);
  EXPECT_EQ(gui->GetLastClickedParamForPTAutomation(), kGain);
  EXPECT_EQ(gui->GetLastClickedParamForPTAutomation(), -1);
  // The background (parameter -1) and a control bound to a parameter the plug-in lacks both give
  // -1.
  EXPECT_EQ(gui->GetParamIdxForPTAutomation(100, 100), -1);  // the background
  EXPECT_EQ(gui->GetParamIdxForPTAutomation(45, 15), -1);
}

TEST_F(EditorCore, ResizeDropsTheControlsAndAsksThePlugInForNewOnes)
{
  Add(new RecordingControl(&plug, IRECT(10, 10, 30, 30), kGain));
  Attach();
  gui->MouseDown(15, 15);
  // Resize removes every control, drops the capture, remakes the draw bitmap at the new width, and
  // reports the new size to the plug-in once.
  gui->Resize(300, 100);
  EXPECT_EQ(gui->NControls(), 0);
  EXPECT_EQ(gui->GetMouseCapture(), -1);
  EXPECT_EQ(gui->Width(), 300);
  ASSERT_NE(gui->GetDrawBitmap(), nullptr);
  EXPECT_EQ(gui->GetDrawBitmap()->getWidth(), 300);
  EXPECT_EQ(plug.mResized, (std::vector<std::pair<int, int>>{{300, 100}}));
}

// ---- Indices without a parameter -------------------------------------------------------------------

// Step lights and the like are bound to indices the plug-in does not have.
// Whatever the user does to them, that index never reaches the plug-in's
// parameter path or the host.
TEST_F(EditorCore, ControlsBoundToMissingParametersNeverReachThePlugIn)
{
  IBitmap led = Load(kLed2), knob = Load(kKnob30);
  // Indices 42, 57 and kNumParams stand for no parameter of the plug-in.
  IBitmapControl* light = Add(new IBitmapControl(&plug, 10, 10, 42, &led));
  auto* fakeKnob = Add(new IKnobMultiControl(&plug, 60, 10, 57, &knob));
  auto* fakeSwitch = Add(new ISwitchControl(&plug, 120, 10, kNumParams, &led));
  Attach();
  // The values go by control index. The knob's first value, 0.3, also becomes its default, which
  // the double click later restores.
  gui->SetControlFromPlug(0, 1.0);  // lights get values by control index
  gui->SetControlFromPlug(1, 0.3);
  EXPECT_DOUBLE_EQ(light->GetDefaultValue(), 1.0);

  // Clicks, double clicks, drags, the wheel and aux updates all run on the fake controls. The
  // double click on the light goes back to its default of 1.0.
  gui->Click(15, 15);
  gui->DoubleClick(15, 15);  // back to the default: would send 42
  gui->MouseDown(70, 20);
  gui->MouseDrag(70, 0);
  gui->MouseUp(70, 0);
  gui->MouseWheel(70, 20, 3.0f);
  EXPECT_GT(fakeKnob->GetValue(), 0.3);
  gui->DoubleClick(70, 20);
  EXPECT_DOUBLE_EQ(fakeKnob->GetValue(), 0.3);
  gui->Click(125, 15, kMouseButtonRight);
  gui->Click(125, 15, kMouseButtonLeft, IGraphicsHeadless::kModControl);
  light->SetAllAuxParamsFromGUI();
  light->AddAuxParam(50);
  light->SetAllAuxParamsFromGUI();

  // No index from any of these actions was seen by the plug-in.
  EXPECT_TRUE(plug.IndicesSeen().empty());
  // The controls themselves still work.
  EXPECT_DOUBLE_EQ(fakeSwitch->GetValue(), 0.0);  // toggled twice
  EXPECT_TRUE(gui->Tick());
}

TEST_F(EditorCore, ThePlugInIsNeverCalledWhileTheEditorHoldsItsLock)
{
  IBitmap knob = Load(kKnob30), sw = Load(kSwitch2);
  Add(new IKnobMultiControl(&plug, 0, 0, kLevel, &knob));
  Add(new ISwitchControl(&plug, 60, 0, kOn, &sw));
  Attach();
  // The actions cover a drag gesture, a double click, a switch click and a resize, so the plug-in
  // is called along each of these paths.
  gui->MouseDown(10, 10);
  gui->MouseDrag(10, 0);
  gui->MouseUp(10, 0);
  gui->DoubleClick(10, 10);
  gui->Click(70, 5);
  gui->Resize(200, 150);
  EXPECT_FALSE(plug.mBegins.empty());
  EXPECT_FALSE(plug.mFromGUI.empty());
  EXPECT_FALSE(plug.mResized.empty());
  // (TearDown checks the flag the plug-in kept.)
}

// ---- The headless backend's desktop ---------------------------------------------------------------

TEST_F(EditorCore, TheHeadlessBackendAnswersTheDesktopOperationsWithoutADesktop)
{
  Add(new RecordingControl(&plug, IRECT(10, 10, 20, 20)));
  Attach();
  // The headless backend shows no box, returns 0, and records each message as "caption: text".
  EXPECT_EQ(gui->ShowMessageBox("Overwrite?", "Presets", 1), 0);  // no box was shown
  EXPECT_EQ(gui->MessageBoxes(), std::vector<std::string>{"Presets: Overwrite?"});
  // URLs are recorded and the call reports failure. The empty URL is not recorded.
  EXPECT_FALSE(gui->OpenURL("https://example.org"));
  EXPECT_FALSE(gui->OpenURL(""));
  EXPECT_EQ(gui->RequestedURLs(), std::vector<std::string>{"https://example.org"});
  IColor c = COLOR_RED;
  // A refused colour prompt leaves the colour unchanged.
  EXPECT_FALSE(gui->PromptForColor(&c, "Colour"));
  EXPECT_EQ(c, COLOR_RED);
  std::string s = "stale";
  // The clipboard starts empty: the read fails and clears the string. After SetClipboardText the
  // read succeeds.
  EXPECT_FALSE(gui->GetTextFromClipboard(&s));
  EXPECT_EQ(s, "");
  gui->SetClipboardText("0.25");
  EXPECT_TRUE(gui->GetTextFromClipboard(&s));
  EXPECT_EQ(s, "0.25");
  std::string file = "stale", dir = "/tmp/";
  // Nothing is chosen: the file name is cleared and the directory is left as it was.
  gui->PromptForFile(&file, kFileSave, &dir, "fxp");
  EXPECT_EQ(file, "");  // nothing chosen
  EXPECT_EQ(dir, "/tmp/");

  std::string host, plugin, desktop, support, sandbox;
  gui->HostPath(&host);
  gui->PluginPath(&plugin);
  gui->DesktopPath(&desktop);
  gui->AppSupportPath(&support);
  gui->SandboxSafeAppSupportPath(&sandbox);
  // Each path must be non-empty and absolute and must end in a slash. The sandbox path equals the
  // support path.
  for (const std::string* p : {&host, &plugin, &desktop, &support})
  {
    ASSERT_FALSE(p->empty());
    EXPECT_EQ(p->front(), '/');
    EXPECT_EQ(p->back(), '/');
  }
  EXPECT_EQ(sandbox, support);
  EXPECT_EQ(host, plugin);  // the editor's code is linked into this program

  gui->HideMouseCursor();
  EXPECT_TRUE(gui->MouseCursorHidden());
  gui->ShowMouseCursor();
  EXPECT_FALSE(gui->MouseCursorHidden());
  gui->AttachSubWindow(this);
  gui->RemoveSubWindow();

  // The published surface saves as a PNG of the editor's size.
  ASSERT_TRUE(gui->Tick());
  const std::string path = std::string(QV_GRAPHICS_OUT_DIR) + "/headless_surface.png";
  ASSERT_TRUE(gui->SavePresentedPNG(path.c_str()));
  std::unique_ptr<RAS_IBitmap> back(RAS_LoadPNG(path.c_str(), nullptr));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getWidth(), 200);
  EXPECT_EQ(back->getHeight(), 150);
  EXPECT_EQ(IColor::FromPixel(RAS_GetPixel(back.get(), 15, 15)), COLOR_RED);
  EXPECT_EQ(IColor::FromPixel(RAS_GetPixel(back.get(), 5, 5)), COLOR_BLACK);
}

}  // namespace
}  // namespace gfxtest
