// A test editor with one control of every class, drawn headless and compared
// with the golden images in tests/graphics/golden. With QV_REGENERATE_GOLDEN=1
// in the environment the images are written instead (look at them before
// checking them in); a mismatch leaves the drawn image in the build folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IFaderControl.h"
#include "framework/graphics/IFileSelectorControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/ITextControls.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"
#include "tests/graphics/EditorFixture.h"

// Text is drawn with the DejaVu faces only: the test main pins fontconfig to
// them, also when the program is run by hand.

namespace gfxtest
{
namespace
{

class Golden : public EditorFixture
{
protected:
  void SetUp() override { gui = new IGraphicsHeadless(&plug, 320, 240); }

  // The test editor: the background, then one control of each class.
  void Build()
  {
    gui->AttachBackground(kBackground.id, kBackground.name);
    IBitmap knob = Load(kKnob30), sw2 = Load(kSwitch2), sw3 = Load(kSwitch3), frames = Load(kFrames4),
            button = Load(kButton2), led = Load(kLed2), radio = Load(kRadio2), handle = Load(kFaderHandle),
            rotater = Load(kRotater), base = Load(kMaskBase), mask = Load(kMaskMask), top = Load(kMaskTop),
            selector = Load(kSelector), glyphs = Load(kGlyphs);

    const IColor panelColour(255, 40, 44, 60), lineColour(255, 255, 200, 60);
    IRECT panel(8, 8, 312, 36);
    mPanel = Add(new IPanelControl(&plug, &panel, &panelColour));
    const IColor titleColour(255, 230, 230, 240);
    IText title(18, &titleColour, "DejaVu Sans", IText::kStyleBold, IText::kAlignNear);
    IRECT titleR(14, 12, 200, 34);
    Add(new ITextControl(&plug, &titleR, &title, "Editor test"));
    IRECT capR(200, 14, 306, 32);
    IText capText(12, &titleColour, "Monaco", IText::kStyleNormal, IText::kAlignFar);
    Add(new ICaptionControl(&plug, &capR, kGain, &capText));

    mKnob = Add(new IKnobMultiControl(&plug, 12, 48, kLevel, &knob));
    IRECT lineR(70, 48, 118, 96);
    mLine = Add(new IKnobLineControl(&plug, &lineR, kGain, &lineColour, 6.0, 0.0, -2.4, 2.4));
    mRotater = Add(new IKnobRotaterControl(&plug, 128, 52, kOffset, &rotater));
    mMask = Add(new IKnobRotatingMaskControl(&plug, 180, 52, kSteps, &base, &mask, &top));

    mSwitch = Add(new ISwitchControl(&plug, 12, 110, kOn, &sw2));
    mPopUp = Add(new ISwitchPopUpControl(&plug, 52, 108, kMode, &sw3));
    mContact = Add(new IContactControl(&plug, 100, 106, kPush, &button));
    IRECT overlayTarget(150, 106, 190, 130);
    mOverlay = Add(new IBitmapOverlayControl(&plug, 150, 106, -1, &button, &overlayTarget));
    mFrames = Add(new ISwitchFramesControl(&plug, 230, 48, -1, &frames));
    IRECT invisible(260, 48, 300, 96);
    Add(new IInvisibleSwitchControl(&plug, &invisible, -1));
    IRECT radioR(270, 100, 284, 200);
    mRadio = Add(new IRadioButtonsControl(&plug, &radioR, kMode, 3, &radio));
    mFader = Add(new IFaderControl(&plug, 240, 100, 100, kGain, &handle));
    mHFader = Add(new IFaderControl(&plug, 12, 150, 150, kLevel, &handle, kHorizontal));
    for (int i = 0; i < 8; ++i)
      mLedIdx[i] = gui->AttachControl(new IBitmapControl(&plug, 12 + i * 16, 172, 42 + i, &led));
    IRECT url(0, 0, 10, 10);
    Add(new IURLControl(&plug, &url, "https://example.org"));
    IRECT fsR(200, 110, 224, 134);
    Add(new IFileSelectorControl(&plug, &fsR, -1, &selector, kFileOpen));
    IRECT bt(12, 196, 230, 226);
    IText btText(10, nullptr, nullptr, IText::kStyleNormal, IText::kAlignNear);
    mBitmapText = Add(new IBitmapTextControl(&plug, &bt, &glyphs, "STEP 5 of 16 ~ {ok}", &btText, 8, 12, 1));
    Attach();
  }

  // Draws until the editor is clean, then compares the published surface.
  void ExpectMatchesGolden(const char* name)
  {
    while (gui->Tick())
    {
    }
    RAS_MemBitmap actual;
    ASSERT_TRUE(gui->CopyPresented(&actual));
    const std::string golden = std::string(QV_GRAPHICS_GOLDEN_DIR) + "/" + name;
    const char* regen = std::getenv("QV_REGENERATE_GOLDEN");
    if (regen && *regen && std::string(regen) != "0")
    {
      ASSERT_TRUE(RAS_SavePNG(golden.c_str(), &actual, false)) << golden;
      std::printf("regenerated %s\n", golden.c_str());
      return;
    }
    std::unique_ptr<RAS_IBitmap> expected(RAS_LoadPNG(golden.c_str(), nullptr));
    ASSERT_NE(expected, nullptr) << "no golden image " << golden << " (QV_REGENERATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected->getWidth(), actual.getWidth());
    ASSERT_EQ(expected->getHeight(), actual.getHeight());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < actual.getHeight(); ++y)
      for (int x = 0; x < actual.getWidth(); ++x)
        // The surface is shown without its alpha byte.
        if ((RAS_GetPixel(&actual, x, y) | 0xFF) != (RAS_GetPixel(expected.get(), x, y) | 0xFF))
        {
          if (differing++ == 0) firstX = x, firstY = y;
        }
    if (differing)
    {
      const std::string out = std::string(QV_GRAPHICS_OUT_DIR) + "/actual_" + name;
      RAS_SavePNG(out.c_str(), &actual, false);
      ADD_FAILURE() << differing << " pixels differ from " << golden << ", the first at (" << firstX << ", " << firstY
                    << "); the drawn image is " << out;
    }
  }

  IPanelControl* mPanel;
  IKnobMultiControl* mKnob;
  IKnobLineControl* mLine;
  IKnobRotaterControl* mRotater;
  IKnobRotatingMaskControl* mMask;
  ISwitchControl* mSwitch;
  ISwitchPopUpControl* mPopUp;
  IContactControl* mContact;
  IBitmapOverlayControl* mOverlay;
  ISwitchFramesControl* mFrames;
  IRadioButtonsControl* mRadio;
  IFaderControl* mFader;
  IFaderControl* mHFader;
  int mLedIdx[8];
  IBitmapTextControl* mBitmapText;
};

TEST_F(Golden, EveryControlAtItsInitialValue)
{
  Build();
  ExpectMatchesGolden("editor_initial.png");
}

TEST_F(Golden, EveryControlAfterGesturesAndHostChanges)
{
  Build();
  while (gui->Tick())
  {
  }
  // Gestures.
  gui->MouseDown(30, 60);
  gui->MouseDrag(30, 40);  // knob up
  gui->MouseUp(30, 40);
  gui->Click(20, 115);       // switch on
  gui->Click(60, 115);       // pop-up switch: its prompt is off, it only sends its value
  gui->MouseDown(110, 115);  // the button held down
  gui->Click(160, 115);      // overlay shown
  gui->Click(240, 90);       // frames: the last one
  gui->Click(276, 190);      // radio: the last button
  gui->MouseDown(250, 180);  // fader towards the bottom
  gui->MouseUp(250, 180);
  gui->MouseDown(40, 155);  // horizontal fader
  gui->MouseDrag(110, 155);
  gui->MouseUp(110, 155);
  // From the host and the plug-in.
  gui->SetParameterFromPlug(kOffset, -7.5, false);
  gui->SetParameterFromPlug(kSteps, 0.8, true);
  gui->SetControlFromPlug(mLedIdx[4], 1.0);  // step lights by control index
  gui->SetControlFromPlug(mLedIdx[5], 1.0);
  gui->SetControlFromPlug(mLedIdx[5], 0.0);
  mBitmapText->SetTextFromPlug("STEP 4 of 16 ~ {ok}");
  ExpectMatchesGolden("editor_changed.png");
  gui->MouseUp(110, 115);
}

TEST_F(Golden, GrayedAndHiddenControlsInNonStrictDrawing)
{
  Build();
  gui->SetStrictDrawing(false);
  gui->GrayOutControl(kLevel, true);  // the knob and the horizontal fader
  gui->HideControl(kMode, true);      // the pop-up switch and the radio buttons
  gui->SetParameterFromPlug(kGain, 0.9, true);
  ExpectMatchesGolden("editor_grayed.png");
}

}  // namespace
}  // namespace gfxtest
