// A small effect with an editor on the X11 backend, built as a plug-in module
// like a product, for the backend's tests under Xvfb. Its editor (320 x 240,
// the test bitmaps of tests/graphics/data) has:
//
//   (20, 20)   a switch for "Step" (0, bool)            32 x 16
//   (80, 20)   a knob for "Level" (1, 0..1)             48 x 48, gearing 4
//   (150, 20)  a contact button for "Push" (2, bool)    40 x 24
//   (20, 100)  a switch that opens the menu of "Mode" (3, enum Low/Mid/High)
//   (80, 100)  a knob for "Offset" (4, -10..10) whose right click (or
//              Control+click) opens the typed-value field
//   (200, 200) four step lights, 12 x 12 each 16 apart, lit in turn by OnIdle
//   every control with its parameter's name as its tool tip
//   (250, 150) a 50 x 50 block that, while "Slow draw" (5) is on, takes a
//              while to draw and asks to be drawn again, so the editor is
//              nearly always in the middle of a redraw
//
// It reports its state through effGetMidiKeyName with the negative key
// numbers of EDiag.

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/platform/IGraphicsX11.h"
#include "framework/graphics/platform/PlatformGraphics.h"
#include "framework/vst2/IEffectVST.h"
#include "tests/x11/effect/X11TestEffect.h"

namespace
{

void Say(char* buf, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, 64, format, args);
  va_end(args);
}

struct DrawRecord
{
  std::atomic<int> mInDraw{0};
  std::atomic<int> mSlowDraws{0};
};

// The block of "Slow draw".
class SlowControl : public IControl
{
public:
  SlowControl(IEffectBase* pPlug, IRECT r, DrawRecord* pRecord)
      : IControl(pPlug, &r, x11effect::kSlowDraw), mRecord(pRecord)
  {
  }
  bool Draw(IGraphics* pGraphics) override
  {
    const IColor on(255, 200, 40, 40), off(255, 40, 40, 200);
    pGraphics->FillIRect(mValue >= 0.5 ? &on : &off, &mRECT);
    if (mValue < 0.5) return true;
    mRecord->mInDraw = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    mRecord->mInDraw = 0;
    ++mRecord->mSlowDraws;
    SetDirty(false);
    return true;
  }

private:
  DrawRecord* mRecord;
};

class X11TestEffect : public IEffectVST
{
public:
  explicit X11TestEffect(IInstanceInfo info)
      : IEffectVST(info, x11effect::kNumParams, "1-1 2-2", 1, "X11 Test Effect", "", "Havrik", 0x10000,
                   0x51765831 /* 'QvX1' */, 0x56617A61 /* 'Vaza' */, 0, false, false, false, 0)
  {
    GetParam(x11effect::kStep)->InitBool("Step", false);
    GetParam(x11effect::kLevel)->InitDouble("Level", 0.5, 0.0, 1.0, 0.001, "%");
    GetParam(x11effect::kPush)->InitBool("Push", false);
    GetParam(x11effect::kMode)->InitEnum("Mode", 0, 3);
    GetParam(x11effect::kMode)->SetDisplayText(0, "Low");
    GetParam(x11effect::kMode)->SetDisplayText(1, "Mid");
    GetParam(x11effect::kMode)->SetDisplayText(2, "High");
    GetParam(x11effect::kOffset)->InitDouble("Offset", 0.0, -10.0, 10.0, 0.01);
    GetParam(x11effect::kSlowDraw)->InitBool("Slow draw", false);

    IGraphics* gui = MakePlatformGraphics(this, x11effect::kWidth, x11effect::kHeight, 0, "com.Havrik.test.x11");
    mGUI = static_cast<IGraphicsX11*>(gui);
    gui->AttachBackground(1, "background.png");
    IBitmap sw = gui->LoadIBitmap(3, "switch2.png", 2);
    IBitmap knob = gui->LoadIBitmap(2, "knob30.png", 30);
    IBitmap button = gui->LoadIBitmap(6, "button2.png", 2);
    IBitmap led = gui->LoadIBitmap(7, "led2.png", 2);
    gui->AttachControl(new ISwitchControl(this, x11effect::kStepX, x11effect::kStepY, x11effect::kStep, &sw));
    gui->AttachControl(new IKnobMultiControl(this, x11effect::kLevelX, x11effect::kLevelY, x11effect::kLevel, &knob));
    gui->AttachControl(new IContactControl(this, x11effect::kPushX, x11effect::kPushY, x11effect::kPush, &button));
    IControl* menu = new ISwitchPopUpControl(this, x11effect::kModeX, x11effect::kModeY, x11effect::kMode, &sw);
    menu->DisablePrompt(false);
    gui->AttachControl(menu);
    IControl* typed = new IKnobMultiControl(this, x11effect::kOffsetX, x11effect::kOffsetY, x11effect::kOffset, &knob);
    typed->DisablePrompt(false);
    gui->AttachControl(typed);
    for (int i = 0; i < x11effect::kLights; ++i)
      mLightIdx[i] = gui->AttachControl(
          new IBitmapControl(this, x11effect::kLightX + x11effect::kLightStep * i, x11effect::kLightY, 42 + i, &led));
    gui->AttachControl(new SlowControl(this, IRECT(250, 150, 300, 200), &mDraws));
    gui->AssignParamNameToolTips();
    AttachGraphics(gui);
  }

  void OnIdle() override
  {
    ++mIdle;
    for (int i = 0; i < x11effect::kLights; ++i)
      GetGUI()->SetControlFromPlug(mLightIdx[i], i == mIdle % x11effect::kLights ? 1.0 : 0.0);
  }

  void BeginInformHostOfParamChange(int idx) override
  {
    Check();
    IEffectVST::BeginInformHostOfParamChange(idx);
  }
  void EndInformHostOfParamChange(int idx) override
  {
    Check();
    IEffectVST::EndInformHostOfParamChange(idx);
  }
  void SetParameterFromGUI(int idx, double value) override
  {
    Check();
    IEffectVST::SetParameterFromGUI(idx, value);
  }

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    // Reads every parameter while it renders, as an engine does.
    double gain = 0.0;
    for (int i = 0; i < NParams(); ++i) gain += GetParam(i)->Value();
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < nFrames; ++s) outputs[c][s] = inputs[c][s] * (gain > 0.0 ? 1.0 : 0.5);
  }

  bool MidiNoteName(int noteNumber, char* buf) override
  {
    switch (noteNumber)
    {
      case x11effect::kDiagIdle:
        Say(buf, "%d", mIdle);
        return true;
      case x11effect::kDiagEditor:
        Say(buf, "%d %d %d %d", mGUI->Ticks(), mGUI->Presentations(), mGUI->UsesSharedMemory() ? 1 : 0,
            mGUI->WindowIsOpen() ? 1 : 0);
        return true;
      case x11effect::kDiagDraw:
        Say(buf, "%d %d", mDraws.mInDraw.load(), mDraws.mSlowDraws.load());
        return true;
      case x11effect::kDiagLocked:
        Say(buf, "%d", mCalledWithEditorLocked.load() ? 1 : 0);
        return true;
      case x11effect::kDiagTextEntry:
        Say(buf, "%d", mGUI->TextEntryIsOpen() ? 1 : 0);
        return true;
      default:
        return IEffectBase::MidiNoteName(noteNumber, buf);
    }
  }

private:
  // The editor holds its lock through every event and tick; the plug-in must
  // only be reached once it has let it go.
  void Check()
  {
    if (GetGUI() && GetGUI()->LockHeldByThisThread()) mCalledWithEditorLocked = true;
  }

  IGraphicsX11* mGUI = nullptr;
  int mLightIdx[x11effect::kLights] = {};
  int mIdle = 0;
  DrawRecord mDraws;
  std::atomic<bool> mCalledWithEditorLocked{false};
};

}  // namespace

IEffectVST* CreatePluginInstance(IInstanceInfo instanceInfo)
{
  return new X11TestEffect(instanceInfo);
}
