// The controls: gestures turned into values, values sent to the plug-in, and
// what each class draws where.

#include <gtest/gtest.h>

#include <climits>

#include <limits>
#include <memory>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IFileSelectorControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/ITextControls.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "tests/graphics/EditorFixture.h"

namespace gfxtest
{
namespace
{

using Controls = EditorFixture;
using H = IGraphicsHeadless;

// Values the GUI sent for parameter idx, in the order sent and with repeats kept, taken from the
// plug's pairs of index and value.
std::vector<double> SentValues(const GraphicsTestPlug& plug, int idx)
{
  std::vector<double> v;
  for (const auto& p : plug.mFromGUI)
    if (p.first == idx) v.push_back(p.second);
  return v;
}

// ---- Knobs ------------------------------------------------------------------------------------

TEST_F(Controls, KnobGearingMovesAQuarterOverItsHeightAndATenthOfThatFinely)
{
  // One drag from the knob's centre: the direction the knob is built with, modifier keys, pointer
  // travel in pixels and the expected change from 0.5.
  struct Case
  {
    EDirection direction;
    int mods;
    int dx, dy;
    double delta;
  };
  // With gearing 4 and a 64-pixel knob each pixel is 1/256: down 32 gives -0.125, right 32 on the
  // horizontal knob gives 0.125, and vertical travel on that knob gives nothing.
  const Case cases[] = {
      {kVertical, H::kModNone, 0, -64, 0.25},    // up by the height: 1 / gearing
      {kVertical, H::kModShift, 0, -64, 0.025},  // ten times finer
      {kVertical, H::kModControl, 0, -64, 0.025}, {kVertical, H::kModNone, 0, 32, -0.125},  // down lowers it
      {kVertical, H::kModNone, 40, 0, 0.0},                                                 // sideways does nothing
      {kHorizontal, H::kModNone, 32, 0, 0.125},  // right raises a horizontal knob
      {kHorizontal, H::kModShift, 0, -64, 0.0},
  };
  IRECT r(0, 0, 64, 64);
  const IColor white = COLOR_WHITE;
  auto* knob = Add(new IKnobLineControl(&plug, &r, kLevel, &white, 0.0, 0.0, -2.0, 2.0, kVertical, 4.0));
  IRECT rh(100, 0, 164, 64);
  auto* hknob = Add(new IKnobLineControl(&plug, &rh, kGain, &white, 0.0, 0.0, -2.0, 2.0, kHorizontal, 4.0));
  Attach();
  for (const Case& c : cases)
  {
    // Both are cast to IControl* so the conditional has a single type.
    IControl* k = c.direction == kVertical ? (IControl*)knob : (IControl*)hknob;
    const int x0 = c.direction == kVertical ? 32 : 132;
    // Index 0 is the vertical knob and 1 the horizontal, in the order they were added; each case
    // restarts from 0.5.
    gui->SetControlFromPlug(c.direction == kVertical ? 0 : 1, 0.5);
    gui->MouseDown(x0, 32, kMouseButtonLeft, c.mods);
    gui->MouseDrag(x0 + c.dx, 32 + c.dy, kMouseButtonLeft, c.mods);
    gui->MouseUp(x0 + c.dx, 32 + c.dy, kMouseButtonLeft, c.mods);
    EXPECT_NEAR(k->GetValue(), 0.5 + c.delta, 1e-12) << c.direction << " " << c.mods << " " << c.dx << "," << c.dy;
  }
}

TEST_F(Controls, AKnobDraggedBelowZeroStaysAtTheClampAndSendsThatValue)
{
  IBitmap knob = Load(kKnob30);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kGain, &knob));
  Attach();
  gui->MouseDown(10, 10);
  // The pointer drops 290 pixels, far past the bottom of the range.
  gui->MouseDrag(10, 300);
  gui->MouseUp(10, 300);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
  ASSERT_FALSE(plug.mFromGUI.empty());
  // The clamped value is what gets sent, and the plug-in turns 0 into the gain's minimum, -24.
  EXPECT_DOUBLE_EQ(plug.mFromGUI.back().second, 0.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGain)->Value(), -24.0);
  // Within a narrower clamp range.
  gui->ClampControl(kGain, 0.2, 0.6, true);
  gui->MouseDown(10, 10);
  // Dragging 310 pixels up stops at the upper clamp, and 0.6 is sent during the drag, before any
  // release.
  gui->MouseDrag(10, -300);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.6);
  EXPECT_DOUBLE_EQ(plug.mFromGUI.back().second, 0.6);
}

TEST_F(Controls, ADragBetweenTheFarthestCoordinatesMovesAsFarAsAnIntSays)
{
  // The pointer's travel between INT_MAX and INT_MIN does not fit in an int: it
  // counts as the farthest travel an int holds, and the knob ends at a clamp.
  IBitmap knob = Load(kKnob30);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kGain, &knob));
  Attach();
  gui->MouseDown(10, 10);
  gui->MouseDrag(10, INT_MAX);
  gui->MouseDrag(INT_MIN, INT_MIN);
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  // Back from INT_MIN to INT_MAX is the farthest downward travel, ending at the lower clamp 0.
  gui->MouseDrag(INT_MAX, INT_MAX);
  gui->MouseUp(INT_MAX, INT_MAX);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
}

TEST_F(Controls, TheWheelStepsByAHundredthOrAThousandthWithoutEditNotices)
{
  IBitmap knob = Load(kKnob30), handle = Load(kFaderHandle);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kLevel, &knob));
  auto* f = Add(new IFaderControl(&plug, 100, 0, 100, kGain, &handle));
  Attach();
  // Three notches at a hundredth each: 0.5 + 0.03.
  gui->MouseWheel(10, 10, 3.0f);
  EXPECT_NEAR(k->GetValue(), 0.53, 1e-12);
  // With shift each notch is a thousandth: 0.53 - 0.002.
  gui->MouseWheel(10, 10, -2.0f, H::kModShift);
  EXPECT_NEAR(k->GetValue(), 0.528, 1e-12);
  // Control gives the same fine step as shift: 0.528 + 0.001.
  gui->MouseWheel(10, 10, 1.0f, H::kModControl);
  EXPECT_NEAR(k->GetValue(), 0.529, 1e-12);
  // The fader lies under this point and moves instead: 0.5 + 5 x 0.01.
  gui->MouseWheel(105, 50, 5.0f);
  EXPECT_NEAR(f->GetValue(), 0.55, 1e-12);
  // Each wheel event on the knob sends one value, with no begin or end notice around it.
  EXPECT_EQ(SentValues(plug, kLevel).size(), 3u);
  EXPECT_TRUE(plug.mBegins.empty());
  EXPECT_TRUE(plug.mEnds.empty());
}

TEST_F(Controls, ADoubleClickRestoresTheValueTheKnobGotWhenAttached)
{
  plug.GetParam(kGain)->Set(6.0);  // not the declared default: that is what the knob gets
  IBitmap knob = Load(kKnob30);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kGain, &knob));
  Attach();
  gui->MouseDown(10, 10);
  gui->MouseDrag(10, 0);
  gui->MouseUp(10, 0);
  EXPECT_GT(k->GetValue(), 0.625);
  // The double click returns to 0.625, the value the knob got for 6.0 when attached, and sends it;
  // the plug-in maps it back to 6.0.
  gui->DoubleClick(10, 10);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.625);
  EXPECT_DOUBLE_EQ(plug.mFromGUI.back().second, 0.625);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGain)->Value(), 6.0);

  // A knob that never heard from the plug-in ignores double clicks.
  auto* fresh = Add(new IKnobMultiControl(&plug, 100, 0, kLevel, &knob));
  const size_t sent = plug.mFromGUI.size();
  gui->DoubleClick(110, 10);
  EXPECT_DOUBLE_EQ(fresh->GetValue(), 0.0);
  EXPECT_EQ(plug.mFromGUI.size(), sent);
}

TEST_F(Controls, RightAndControlClicksOnAKnobDoNothing)
{
  IBitmap knob = Load(kKnob30);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kMode, &knob));
  Attach();
  // A menu choice is queued so that any menu either click showed would be answered and change the
  // value.
  gui->QueueMenuChoice(2);
  gui->Click(10, 10, kMouseButtonRight);
  gui->Click(10, 10, kMouseButtonLeft, H::kModControl);
  EXPECT_TRUE(gui->ShownMenus().empty());  // the prompt is off by default
  EXPECT_FALSE(gui->TextEntryIsOpen());
  // The value from the attach is unchanged and nothing was sent.
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.5);
  EXPECT_TRUE(plug.mFromGUI.empty());
}

// ---- Switches and buttons -------------------------------------------------------------------------

TEST_F(Controls, SwitchesStepThroughTheirFrames)
{
  IBitmap two = Load(kSwitch2), three = Load(kSwitch3);
  ASSERT_EQ(three.N, 3);
  auto* s2 = Add(new ISwitchControl(&plug, 0, 0, kOn, &two));
  auto* s3 = Add(new ISwitchControl(&plug, 50, 0, kLevel, &three));
  Attach();
  // Puts the three-frame switch at 0 before clicking.
  gui->SetParameterFromPlug(kLevel, 0.0, true);
  const double expected2[] = {1.0, 0.0, 1.0};
  // The two-frame switch toggles from 0; the three-frame one steps by 1/2 and wraps from 1 back to
  // 0.
  for (double e : expected2)
  {
    gui->Click(5, 5);
    EXPECT_DOUBLE_EQ(s2->GetValue(), e);
  }
  const double expected3[] = {0.5, 1.0, 0.0, 0.5};
  for (double e : expected3)
  {
    gui->Click(55, 5);
    EXPECT_DOUBLE_EQ(s3->GetValue(), e);
  }
  EXPECT_EQ(SentValues(plug, kOn), (std::vector<double>{1.0, 0.0, 1.0}));
  EXPECT_DOUBLE_EQ(plug.GetParam(kOn)->Value(), 1.0);
}

TEST_F(Controls, ADoubleClickOnASwitchTogglesTwice)
{
  IBitmap two = Load(kSwitch2);
  auto* s = Add(new ISwitchControl(&plug, 0, 0, kOn, &two));
  Attach();
  // Both clicks count, so the switch goes from 0 to 1 and back, sending both values.
  gui->DoubleClick(5, 5);
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.0);
  EXPECT_EQ(SentValues(plug, kOn), (std::vector<double>{1.0, 0.0}));
  EXPECT_DOUBLE_EQ(plug.GetParam(kOn)->Value(), 0.0);
}

TEST_F(Controls, AMomentaryButtonReadsOneWhilePressedAndSendsBothEdges)
{
  IBitmap button = Load(kButton2);
  auto* b = Add(new IContactControl(&plug, 0, 0, kPush, &button));
  Attach();
  // The press sends 1 and the release 0, with one begin and one end notice framing the gesture.
  gui->MouseDown(5, 5);
  EXPECT_DOUBLE_EQ(b->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kPush)->Value(), 1.0);
  gui->MouseUp(5, 5);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kPush)->Value(), 0.0);
  EXPECT_EQ(SentValues(plug, kPush), (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(plug.mBegins, std::vector<int>{kPush});
  EXPECT_EQ(plug.mEnds, std::vector<int>{kPush});
  // Released anywhere, it still goes back to 0.
  gui->MouseDown(5, 5);
  gui->MouseUp(150, 140);
  EXPECT_DOUBLE_EQ(plug.GetParam(kPush)->Value(), 0.0);
}

TEST_F(Controls, SwitchFramesPickTheFrameUnderThePress)
{
  IBitmap frames = Load(kFrames4);  // 24 x 48 per frame: the rectangle is cut into four rows of 12
  auto* s = Add(new ISwitchFramesControl(&plug, 10, 10, kLevel, &frames));
  IBitmap framesH(frames.mData, frames.W, frames.H, 4, false);
  // The same pixels as four frames laid out across: the 24-pixel width splits into columns of 6.
  auto* h = Add(new ISwitchFramesControl(&plug, 100, 10, kGain, &framesH, true));
  Attach();
  ASSERT_EQ(s->GetFrameRECTs().size(), 4u);
  // Frame 2 spans y = 10 + 2 x 12 to 10 + 3 x 12.
  EXPECT_EQ(s->GetFrameRECTs()[2], IRECT(10, 34, 34, 46));
  EXPECT_FALSE(s->PromptDisabled());
  // y = 40 lies in frame 2 of 0..3, giving 2/3; y = 57 lies in the last row, 46 to 58, giving 1.
  gui->Click(20, 40);
  EXPECT_DOUBLE_EQ(s->GetValue(), 2.0 / 3.0);
  gui->Click(20, 57);
  EXPECT_DOUBLE_EQ(s->GetValue(), 1.0);
  EXPECT_EQ(h->GetFrameRECTs()[1], IRECT(106, 10, 112, 58));
  // x = 107 lies in column 1, 106 to 112, giving 1/3.
  gui->Click(107, 20);
  EXPECT_DOUBLE_EQ(h->GetValue(), 1.0 / 3.0);
}

TEST_F(Controls, InvisibleSwitchesToggleAndOverlaysMoveTheirTarget)
{
  IRECT r(0, 0, 30, 30);
  auto* inv = Add(new IInvisibleSwitchControl(&plug, &r, kOn));
  EXPECT_EQ(inv->GetBlend()->mMethod, IChannelBlend::kBlendClobber);
  IBitmap button = Load(kButton2);
  IRECT area(100, 100, 120, 120);
  auto* overlay = Add(new IBitmapOverlayControl(&plug, 50, 0, kPush, &button, &area));
  Attach();
  gui->Click(5, 5);
  EXPECT_DOUBLE_EQ(inv->GetValue(), 1.0);
  gui->Click(5, 5);
  EXPECT_DOUBLE_EQ(inv->GetValue(), 0.0);

  gui->Tick();  // drawn at 0: hidden, reacting in its target area
  EXPECT_EQ(*overlay->GetTargetRECT(), area);
  // At value 0 the overlay's own rectangle at (55, 5) hits no control.
  EXPECT_EQ(gui->GetMouseControlIdx(55, 5), -1);
  // Clicking the target area sets the overlay to 1; after the next draw it reacts at its own
  // rectangle, where it is control 1.
  gui->Click(110, 110);
  EXPECT_DOUBLE_EQ(overlay->GetValue(), 1.0);
  gui->Tick();
  EXPECT_EQ(*overlay->GetTargetRECT(), *overlay->GetRECT());
  EXPECT_EQ(gui->GetMouseControlIdx(55, 5), 1);
}

TEST_F(Controls, RadioButtonsSpreadAlongTheirRectangleAndPickByPress)
{
  IBitmap radio = Load(kRadio2);  // 14 x 14 buttons
  IRECT r(0, 0, 14, 100), rr(20, 0, 34, 100), rh(50, 0, 150, 14);
  auto* v = Add(new IRadioButtonsControl(&plug, &r, kMode, 4, &radio));
  auto* rev = Add(new IRadioButtonsControl(&plug, &rr, kSteps, 4, &radio, kVertical, true));
  auto* hz = Add(new IRadioButtonsControl(&plug, &rh, kLevel, 3, &radio, kHorizontal));
  Attach();
  // Gaps of trunc((100 - 4 x 14) / 3) = 14.
  const std::vector<IRECT> expected = {IRECT(0, 0, 14, 14), IRECT(0, 28, 14, 42), IRECT(0, 56, 14, 70),
                                       IRECT(0, 84, 14, 98)};
  EXPECT_EQ(v->GetButtonRECTs(), expected);
  // Reversed, button 0 sits at the bottom, 100 - 14 = 86, each next one 28 higher, so button 3
  // starts at 2.
  EXPECT_EQ(rev->GetButtonRECTs()[0], IRECT(20, 86, 34, 100));
  EXPECT_EQ(rev->GetButtonRECTs()[3], IRECT(20, 2, 34, 16));
  EXPECT_EQ(hz->GetButtonRECTs()[2], IRECT(136, 0, 150, 14));  // gap trunc((100 - 42) / 2) = 29
  // y = 60 is inside button 2, 56 to 70, which is 2/3 for four buttons.
  gui->Click(5, 60);
  EXPECT_DOUBLE_EQ(v->GetValue(), 2.0 / 3.0);
  gui->Click(5, 20);  // between buttons: unchanged, sent again
  EXPECT_DOUBLE_EQ(v->GetValue(), 2.0 / 3.0);
  // Near the bottom of the reversed set is button 0.
  gui->Click(25, 90);
  EXPECT_DOUBLE_EQ(rev->GetValue(), 0.0);
  // x = 140 is in the last of three horizontal buttons, 136 to 150.
  gui->Click(140, 5);
  EXPECT_DOUBLE_EQ(hz->GetValue(), 1.0);
  // kMode was sent twice: once for button 2 and once for the press between buttons.
  EXPECT_EQ(SentValues(plug, kMode).size(), 2u);
}

// ---- Faders -------------------------------------------------------------------------------------------

TEST_F(Controls, FadersSnapTheHandleToTheMouse)
{
  IBitmap handle = Load(kFaderHandle);  // 20 x 10: headroom 10 vertically, 20 horizontally
  // A vertical fader is the handle's width across and its length tall; the horizontal one is its
  // length across and the handle's height tall.
  auto* v = Add(new IFaderControl(&plug, 10, 10, 100, kLevel, &handle));
  auto* h = Add(new IFaderControl(&plug, 50, 10, 120, kGain, &handle, kHorizontal, true));
  Attach();
  EXPECT_EQ(*v->GetRECT(), IRECT(10, 10, 30, 110));
  EXPECT_EQ(*h->GetRECT(), IRECT(50, 10, 170, 20));
  struct Case
  {
    int y;
    double value;
  };
  // 1 - (y - T - 5) / 90
  const Case cases[] = {{15, 1.0}, {60, 0.5}, {105, 0.0}, {109, 0.0}, {11, 1.0}};
  // T is 10, 5 is half the handle height and 90 the travel the handle leaves, so y = 60 gives 1 -
  // 45 / 90 = 0.5; y = 109 and 11 fall outside and clamp.
  for (const Case& c : cases)
  {
    gui->MouseDown(20, c.y);
    gui->MouseUp(20, c.y);
    EXPECT_NEAR(v->GetValue(), c.value, 1e-12) << c.y;
  }
  gui->MouseDown(20, 60);
  // y = 33 gives 1 - 18 / 90 = 0.8.
  gui->MouseDrag(20, 33);
  EXPECT_NEAR(v->GetValue(), 0.8, 1e-12);
  gui->MouseUp(20, 33);
  // At 0.5 the handle's top is 10 + 0.5 x 90 = 55.
  EXPECT_EQ(v->GetHandleRECT(0.5), IRECT(10, 55, 30, 65));

  // Only the handle of the horizontal one is hit: at 0.5 it sits at 50 + 50.
  EXPECT_EQ(h->GetHandleRECT(0.5), IRECT(100, 10, 120, 20));
  // (60, 15) lies on the horizontal fader's track but off its handle.
  EXPECT_EQ(gui->GetMouseControlIdx(60, 15), -1);
  // The press lands on the handle at 0.5; in the formula below, 10 is half the handle width and
  // 100 the travel.
  gui->MouseDown(110, 15);
  gui->MouseDrag(130, 15);  // (130 - 50 - 10) / 100
  EXPECT_NEAR(h->GetValue(), 0.7, 1e-12);
  gui->MouseUp(130, 15);
}

// ---- Text, captions, links, file prompts ---------------------------------------------------------------

TEST_F(Controls, CaptionsShowTheValueAsTheParameterFormatsIt)
{
  IText txt;
  IRECT r(0, 0, 100, 20);
  auto* gain = Add(new ICaptionControl(&plug, &r, kGain, &txt));
  auto* mode = Add(new ICaptionControl(&plug, &r, kMode, &txt, true));
  auto* level = Add(new ICaptionControl(&plug, &r, kLevel, &txt, false));
  Attach();
  gui->SetParameterFromPlug(kGain, -12.0, false);
  // The strings are checked after a tick has drawn the captions.
  gui->Tick();
  EXPECT_EQ(*gain->GetStringPtr(), "-12.0 dB");
  EXPECT_EQ(*mode->GetStringPtr(), "band ");  // a display text has no label
  EXPECT_EQ(*level->GetStringPtr(), "0.500");
  // The prompt stays off: a press opens nothing.
  gui->Click(5, 5);
  gui->DoubleClick(5, 5);
  EXPECT_TRUE(gui->ShownMenus().empty());
  EXPECT_FALSE(gui->TextEntryIsOpen());
}

TEST_F(Controls, TextFromThePlugInRedrawsOnlyWhenItDiffers)
{
  IText txt;
  IRECT r(0, 0, 100, 20);
  auto* t = Add(new ITextControl(&plug, &r, &txt, "one"));
  Attach();
  // Two ticks draw the control and leave it clean.
  gui->Tick();
  gui->Tick();
  EXPECT_FALSE(t->IsDirty());
  // The same text leaves it clean; a new one marks it dirty and is what the plug-in reads back.
  t->SetTextFromPlug("one");
  EXPECT_FALSE(t->IsDirty());
  t->SetTextFromPlug("two");
  EXPECT_TRUE(t->IsDirty());
  EXPECT_STREQ(t->GetTextForPlug(), "two");
}

TEST_F(Controls, LinksFallBackToTheBackupURL)
{
  IRECT r(0, 0, 20, 20), r2(30, 0, 50, 20);
  Add(new IURLControl(&plug, &r, "https://example.org/a", "https://example.org/b", "no browser"));
  Add(new IURLControl(&plug, &r2, "", "https://example.org/c"));
  Attach();
  // The main URL fails to open by default, so the backup is requested right after it.
  gui->Click(5, 5);
  EXPECT_EQ(gui->RequestedURLs(), (std::vector<std::string>{"https://example.org/a", "https://example.org/b"}));
  // Once opening succeeds only the main URL is requested, so the count rises by one.
  gui->SetOpenURLResult(true);
  gui->Click(5, 5);
  EXPECT_EQ(gui->RequestedURLs().size(), 3u);
  // The second link has an empty main URL and ends with a request for its backup.
  gui->Click(35, 5);
  EXPECT_EQ(gui->RequestedURLs().back(), "https://example.org/c");
}

TEST_F(Controls, AFileSelectorAsksForAFileAndTellsThePlugInOnce)
{
  IBitmap sel = Load(kSelector);
  IRECT r(0, 0, 24, 24);
  auto* fs = Add(new IFileSelectorControl(&plug, &r, kLevel, &sel, kFileOpen, "/tmp/", "fxp fxb"));
  std::string askedDir, askedExt;
  // The responder records what the control asked for and answers with a fixed path.
  gui->SetFileResponder(
      [&](EFileAction, const std::string& dir, const char* ext)
      {
        askedDir = dir;
        askedExt = ext;
        return std::string("/data/presets/lead.fxp");
      });
  Attach();
  gui->SetParameterFromPlug(kLevel, 0.0, true);
  // Drains pending draws before the click.
  while (gui->Tick())
  {
  }
  gui->Click(5, 5);
  EXPECT_EQ(askedDir, "/tmp/");
  EXPECT_EQ(askedExt, "fxp fxb");
  std::string file;
  fs->GetLastSelectedFileForPlug(&file);
  EXPECT_EQ(file, "/data/presets/lead.fxp");
  // Choosing a file moves the value from 0 to 1 and sends it once.
  EXPECT_DOUBLE_EQ(fs->GetValue(), 1.0);
  EXPECT_EQ(SentValues(plug, kLevel), std::vector<double>{1.0});
  EXPECT_EQ(fs->GetState(), IFileSelectorControl::kFSDone);
  gui->Click(5, 5);  // the value wraps
  EXPECT_DOUBLE_EQ(fs->GetValue(), 0.0);
  // The plug-in can set the remembered path too, and it reads back unchanged.
  fs->SetLastSelectedFileFromPlug("/x.fxb");
  fs->GetLastSelectedFileForPlug(&file);
  EXPECT_EQ(file, "/x.fxb");
}

// A glyph strip whose pixels tell the character and the row: (255, frame, row, 7).
std::unique_ptr<RAS_MemBitmap> GlyphStrip(int w, int h)
{
  // 96 frames, one per character from code 32 up, each h rows of w pixels; blue 7 marks a glyph
  // pixel, since the black background has blue 0.
  std::unique_ptr<RAS_MemBitmap> b(new RAS_MemBitmap(w, h * 96));
  for (int f = 0; f < 96; ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) RAS_RowPtr(b.get(), f * h + y)[x] = RAS_MakePixel(255, f, y, 7);
  return b;
}

TEST_F(Controls, BitmapTextPlacesOneGlyphFramePerCharacter)
{
  std::unique_ptr<RAS_MemBitmap> strip = GlyphStrip(2, 3);
  // Frames of 2 x 3 pixels, 96 of them stacked.
  IBitmap glyphs(strip.get(), 2, 3 * 96, 96);
  Attach();
  struct Case
  {
    IText::EAlign align;
    bool vCenter, multi;
    IRECT r;
    const char* str;
    int offset;
    std::vector<std::pair<int, int>> positions;  // top-left of each drawn glyph, in order
  };
  const Case cases[] = {
      // near, centred vertically: y = 10 + (20 - 13) / 2 = 13; x advances by 2 + 1
      {IText::kAlignNear, true, false, IRECT(10, 10, 50, 20), "AB", 1, {{10, 13}, {13, 13}}},
      // far: x = 50 - 4
      {IText::kAlignFar, false, false, IRECT(10, 10, 50, 20), "AB", 0, {{46, 10}, {48, 10}}},
      // centre: 10 + (50 - (4 + 10)) / 2 = 28
      {IText::kAlignCenter, false, false, IRECT(10, 10, 50, 20), "AB", 0, {{28, 10}, {30, 10}}},
      // wrapped: 3 characters per line, 14 / 6 + 1 = 3 lines
      {IText::kAlignNear,
       false,
       true,
       IRECT(10, 10, 16, 40),
       "ABCDEFG",
       0,
       {{10, 10}, {12, 10}, {14, 10}, {10, 13}, {12, 13}, {14, 13}, {10, 16}}},
      // one line: cut at the rectangle's width
      {IText::kAlignNear, false, false, IRECT(10, 10, 16, 40), "ABCDEFG", 0, {{10, 10}, {12, 10}, {14, 10}}},
  };
  for (const Case& c : cases)
  {
    IText txt(10, nullptr, nullptr, IText::kStyleNormal, c.align);
    IRECT all(0, 0, 200, 150), r = c.r;
    // A black panel is attached and drawn over the whole area before each case, wiping the glyphs
    // of the one before.
    auto* blank = new IPanelControl(&plug, &all, &COLOR_BLACK);
    gui->AttachControl(blank);
    gui->Draw(&all);
    IChannelBlend clobber(IChannelBlend::kBlendClobber);
    // Glyphs are 2 wide and 3 tall; the offset widens the step between characters, as in the first
    // case's 2 + 1.
    DrawBitmapedText(gui, &glyphs, &r, &txt, &clobber, c.str, c.vCenter, c.multi, 2, 3, c.offset);
    int drawn = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) drawn += gui->GetPoint(x, y).B == 7;
    // Each drawn glyph leaves 2 x 3 = 6 pixels with blue 7, so the count tells how many glyphs
    // were drawn.
    EXPECT_EQ(drawn, (int)c.positions.size() * 6) << c.str << " " << c.align;
    for (size_t i = 0; i < c.positions.size(); ++i)
    {
      // Frames count from code 32, so 'A' is frame 33, and a glyph's top-left pixel carries its
      // frame and row 0.
      const int frame = c.str[i] - 32;
      EXPECT_EQ(gui->GetPoint(c.positions[i].first, c.positions[i].second), IColor(255, frame, 0, 7))
          << c.str << " " << c.align << " #" << i;
    }
  }
}

TEST_F(Controls, AuxiliaryParametersAreSentInOrder)
{
  // A knob with no bitmap, here only to carry auxiliary parameters.
  auto* c = Add(new IKnobMultiControl(&plug, 0, 0, kLevel, nullptr));
  c->AddAuxParam(kGain);
  c->AddAuxParam(kSteps);
  Attach();
  // Values are set on the aux entries directly, then sent together in the order they were added.
  c->GetAuxParam(0)->mValue = 0.25;
  c->GetAuxParam(1)->mValue = 1.0;
  c->SetAllAuxParamsFromGUI();
  ASSERT_EQ(plug.mFromGUI.size(), 2u);
  EXPECT_EQ(plug.mFromGUI[0], std::make_pair((int)kGain, 0.25));
  EXPECT_EQ(plug.mFromGUI[1], std::make_pair((int)kSteps, 1.0));
  // Index 2 is past the two added, so nullptr.
  EXPECT_EQ(c->GetAuxParam(2), nullptr);
}

TEST_F(Controls, AValueDisplayFollowsTheKnobThroughThePlugIn)
{
  IBitmap knob = Load(kKnob30);
  auto* k = Add(new IKnobMultiControl(&plug, 0, 0, kSteps, &knob));
  IText txt;
  IRECT r(60, 0, 160, 20);
  auto* display = Add(new ITextControl(&plug, &r, &txt));
  k->SetValDisplayControl(display);
  Attach();
  gui->MouseDown(10, 10);
  gui->MouseDrag(10, 0);  // +10 / 48 / 4 from 0.2 (4 of 1..16)
  gui->MouseUp(10, 0);
  // The plug-in rounded the value to its step; the display shows what it holds.
  EXPECT_EQ(*display->GetStringPtr(), std::to_string((int)plug.GetParam(kSteps)->Value()) + " ");
  EXPECT_EQ(plug.GetParam(kSteps)->Value(), 5.0);
}

// Values from the plug-in are stored as they come; whatever they are, every
// control draws without a conversion overflowing (the sanitizer build checks).
TEST_F(Controls, AbsurdValuesFromThePlugInDrawSafely)
{
  IBitmap knob = Load(kKnob30), sw = Load(kSwitch2), radio = Load(kRadio2), handle = Load(kFaderHandle),
          rot = Load(kRotater), base = Load(kMaskBase), mask = Load(kMaskMask), top = Load(kMaskTop);
  const IColor white = COLOR_WHITE;
  IRECT lineR(0, 0, 40, 40), radioR(50, 0, 64, 60), capR(100, 100, 200, 120);
  IText txt;
  Add(new IKnobMultiControl(&plug, 0, 0, -1, &knob));
  Add(new IKnobLineControl(&plug, &lineR, -1, &white));
  Add(new IKnobRotaterControl(&plug, 60, 60, -1, &rot));
  Add(new IKnobRotatingMaskControl(&plug, 100, 60, -1, &base, &mask, &top));
  Add(new ISwitchControl(&plug, 0, 100, -1, &sw));
  Add(new IRadioButtonsControl(&plug, &radioR, -1, 3, &radio));
  Add(new IFaderControl(&plug, 150, 0, 80, -1, &handle));
  Add(new IFaderControl(&plug, 0, 130, 100, -1, &handle, kHorizontal, true));
  Add(new ICaptionControl(&plug, &capR, kGain, &txt));
  Attach();
  // Huge, infinite, NaN and out-of-range values, ending with an ordinary 0.5.
  const double values[] = {
      1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -2.5, 0.5};
  for (double v : values)
  {
    // Every control, the caption included, gets the same value, all are marked dirty, and each
    // tick must draw.
    for (int i = 0; i < gui->NControls(); ++i) gui->SetControlFromPlug(i, v);
    gui->SetAllControlsDirty();
    EXPECT_TRUE(gui->Tick()) << v;
    gui->MouseDown(150, 130);  // a hit test on the fader's handle
    gui->MouseUp(150, 130);
  }
}

}  // namespace
}  // namespace gfxtest
