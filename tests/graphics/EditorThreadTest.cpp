// The editor between the host's threads, through the real VST 2 binding: host
// automation and processing on an "audio" thread, the editor's timer and
// gestures on a user-interface thread, idle and open/close requests on a
// third. These tests also run under ThreadSanitizer (their names hold
// "Thread").

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/raster/RAS_Draw.h"
#include "framework/vst2/IEffectVST.h"
#include "tests/graphics/TestBitmaps.h"

namespace gfxtest
{
namespace
{

constexpr int kParams = 8;
constexpr int kLights = 8;

// Holds the editor's timer inside a redraw until the test lets it go.
class SlowControl : public IControl
{
public:
  SlowControl(IEffectBase* pPlug, IRECT r) : IControl(pPlug, &r) {}
  bool Draw(IGraphics*) override
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mBlock) return true;
    mInDraw = true;
    mChanged.notify_all();
    // The bound is only a safety net against a hang: a correct editor lets
    // the test release the draw long before.
    mReleasedByTest = mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mRelease; });
    mBlock = false;
    return true;
  }
  void Arm()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mBlock = true;
    mRelease = mInDraw = false;
    SetDirty(false);
  }
  void WaitUntilDrawing()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return mInDraw; });
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRelease = true;
    mChanged.notify_all();
  }
  bool ReleasedByTest()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mReleasedByTest;
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mBlock = false, mInDraw = false, mRelease = false, mReleasedByTest = false;
};

// A plug-in on the VST 2 binding with a headless editor: knobs for parameters
// 0-3, a switch for 4, step lights bound to indices 42-49 (no such parameters)
// that its OnIdle lights in turn, and a control whose drawing can be held.
class EditorPlug : public IEffectVST
{
public:
  static IInstanceInfo Info()
  {
    IInstanceInfo info;
    info.mVSTHostCallback = HostCallback;
    return info;
  }

  EditorPlug()
      : IEffectVST(Info(), kParams, "1-1 2-2", 1, "GfxThreads", "", "Havrik", 0x10000, 0x47667468, 0x56617A61, 0, false,
                   false, false, 0)
  {
    for (int i = 0; i < kParams; ++i) GetParam(i)->InitDouble("P", 0.5, 0.0, 1.0, 0.001);
    mGUI = new IGraphicsHeadless(this, 300, 200);
    IBitmap knob = mGUI->LoadIBitmap(kKnob30.id, kKnob30.name, kKnob30.frames);
    IBitmap sw = mGUI->LoadIBitmap(kSwitch2.id, kSwitch2.name, kSwitch2.frames);
    IBitmap led = mGUI->LoadIBitmap(kLed2.id, kLed2.name, kLed2.frames);
    mGUI->AttachBackground(kBackground.id, kBackground.name);
    for (int i = 0; i < 4; ++i) mGUI->AttachControl(new IKnobMultiControl(this, 10 + 60 * i, 10, i, &knob));
    mGUI->AttachControl(new ISwitchControl(this, 10, 80, 4, &sw));
    for (int i = 0; i < kLights; ++i)
      mLightIdx[i] = mGUI->AttachControl(new IBitmapControl(this, 10 + 16 * i, 120, 42 + i, &led));
    mSlow = new SlowControl(this, IRECT(200, 150, 220, 170));
    mGUI->AttachControl(mSlow);
    AttachGraphics(mGUI);
  }

  void OnIdle() override
  {
    // Lights the next step, as a sequencer's editor does from its idle calls.
    const int lit = mStep++ % kLights;
    for (int i = 0; i < kLights; ++i) GetGUI()->SetControlFromPlug(mLightIdx[i], i == lit ? 1.0 : 0.0);
  }

  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override
  {
    // The engine reads the parameters while it renders.
    double gain = 0.0;
    for (int i = 0; i < kParams; ++i) gain += GetParam(i)->Value();
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < nFrames; ++s) outputs[c][s] = inputs[c][s] * gain / kParams;
  }

  IGraphicsHeadless* GUI() { return mGUI; }
  SlowControl* Slow() { return mSlow; }
  int LightIdx(int i) const { return mLightIdx[i]; }

  // What the plug-in told the host: (opcode, index).
  std::vector<std::pair<int, int>> HostCalls()
  {
    std::lock_guard<std::mutex> lock(mHostMutex);
    return mHostCalls;
  }

  intptr_t Dispatch(int32_t opcode, int32_t idx = 0, intptr_t value = 0, void* ptr = nullptr)
  {
    AEffect* e = GetAEffect();
    return e->dispatcher(e, opcode, idx, value, ptr, 0.0f);
  }
  void Automate(int idx, float value)
  {
    AEffect* e = GetAEffect();
    e->setParameter(e, idx, value);
  }
  float Read(int idx)
  {
    AEffect* e = GetAEffect();
    return e->getParameter(e, idx);
  }
  void Process(int frames)
  {
    std::vector<float> in(frames, 0.25f), out0(frames), out1(frames);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    AEffect* e = GetAEffect();
    e->processReplacing(e, ins, outs, frames);
  }

private:
  static intptr_t HostCallback(AEffect* pEffect, int32_t opcode, int32_t index, intptr_t, void*, float)
  {
    if (opcode == audioMasterVersion) return 2400;
    if (!pEffect || !pEffect->object) return 0;
    auto* plug = static_cast<EditorPlug*>(static_cast<IEffectVST*>(pEffect->object));
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
    {
      std::lock_guard<std::mutex> lock(plug->mHostMutex);
      plug->mHostCalls.emplace_back(opcode, index);
    }
    return 0;
  }

  IGraphicsHeadless* mGUI;
  SlowControl* mSlow;
  int mLightIdx[kLights];
  int mStep = 0;
  std::mutex mHostMutex;
  std::vector<std::pair<int, int>> mHostCalls;
};

int ParentWindow = 0;

TEST(EditorThreads, AutomationGesturesIdleAndDrawingRunTogether)
{
  EditorPlug plug;
  IGraphicsHeadless* gui = plug.GUI();
  ASSERT_EQ(plug.Dispatch(effEditOpen, 0, 0, &ParentWindow), 1);
  const int kRounds = 1500;
  std::atomic<bool> uiDone{false};

  std::thread audio(
      [&]
      {
        for (int i = 0; i < kRounds; ++i)
        {
          plug.Automate(i % 4, (float)((i * 37) % 101) / 100.0f);
          if (i % 8 == 0) plug.Process(64);
        }
      });
  std::thread ui(
      [&]
      {
        for (int i = 0; i < kRounds; ++i)
        {
          gui->Tick();
          const int x = 30 + 60 * (i % 4);
          gui->MouseDown(x, 30);
          gui->MouseDrag(x, 30 - (i % 7) - 1);
          gui->MouseUp(x, 30 - (i % 7) - 1);
          if (i % 50 == 0) gui->Click(20, 85);
          if (i % 10 == 0) gui->MouseWheel(x, 30, 1.0f);
        }
        uiDone = true;
      });
  std::thread idle(
      [&]
      {
        for (int i = 0; !uiDone || i < 100; ++i)
        {
          plug.Dispatch(effEditIdle);
          if (i % 97 == 0)
          {
            plug.Dispatch(effEditClose);
            plug.Dispatch(effEditOpen, 0, 0, &ParentWindow);
          }
        }
      });
  // A reader of the published surface sees whole publications only: the
  // frame count never goes back, and a spot where only the background is
  // drawn always shows the background.
  const IBitmap bg = gui->LoadIBitmap(kBackground.id, kBackground.name);
  const IColor ground = IColor::FromPixel(RAS_GetPixel(bg.mData, 295, 195));
  std::thread reader(
      [&]
      {
        int last = 0;
        while (!uiDone)
        {
          const int frames = gui->PresentedFrames();
          EXPECT_GE(frames, last);
          last = frames;
          const IColor c = gui->PresentedPoint(295, 195);
          if (frames > 0)
          {
            EXPECT_EQ(c, ground);
          }
        }
      });
  audio.join();
  ui.join();
  idle.join();
  reader.join();

  // Every knob ends on the host's last value once the editor has run.
  ASSERT_EQ(plug.Dispatch(effEditOpen, 0, 0, &ParentWindow), 1);
  const float finals[4] = {0.1f, 0.35f, 0.6f, 0.85f};
  for (int i = 0; i < 4; ++i) plug.Automate(i, finals[i]);
  gui->Tick();
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ((float)gui->GetControl(1 + i)->GetValue(), finals[i]);
    EXPECT_FLOAT_EQ(plug.Read(i), finals[i]);
  }
  // The lights never reached the host.
  for (const auto& call : plug.HostCalls()) EXPECT_LT(call.second, kParams) << call.first;
  plug.Dispatch(effEditClose);
}

TEST(EditorThreads, ASlowRedrawNeverHoldsUpAutomationOrIdle)
{
  EditorPlug plug;
  IGraphicsHeadless* gui = plug.GUI();
  ASSERT_EQ(plug.Dispatch(effEditOpen, 0, 0, &ParentWindow), 1);
  while (gui->Tick())
  {
  }
  plug.Slow()->Arm();
  std::thread ui([&] { gui->Tick(); });
  plug.Slow()->WaitUntilDrawing();
  // The editor is inside a redraw, holding its lock. The host automates,
  // processes and idles as usual: nothing of that waits for the redraw.
  for (int i = 0; i < 200; ++i)
  {
    plug.Automate(i % 4, (float)(i % 10) / 10.0f);
    plug.Process(32);
    plug.Dispatch(effEditIdle);
  }
  plug.Automate(2, 0.25f);
  plug.Slow()->Release();
  ui.join();
  EXPECT_TRUE(plug.Slow()->ReleasedByTest()) << "host calls waited for the redraw";
  // The values handed over meanwhile reach the controls on the next tick.
  gui->Tick();
  EXPECT_FLOAT_EQ((float)gui->GetControl(3)->GetValue(), 0.25f);
  EXPECT_FLOAT_EQ((float)gui->GetControl(4)->GetValue(), 0.9f);  // i = 199: parameter 3 at 0.9
  int lit = 0;
  for (int i = 0; i < kLights; ++i) lit += gui->GetControl(plug.LightIdx(i))->GetValue() == 1.0;
  EXPECT_EQ(lit, 1);
  plug.Dispatch(effEditClose);
}

TEST(EditorBinding, TheHostNeverHearsOfIndicesWithoutAParameter)
{
  EditorPlug plug;
  IGraphicsHeadless* gui = plug.GUI();
  ASSERT_EQ(plug.Dispatch(effEditOpen, 0, 0, &ParentWindow), 1);
  plug.Dispatch(effEditIdle);  // the lights get values (and with them a default)
  for (int i = 0; i < kLights; ++i)
  {
    const int x = 14 + 16 * i;
    gui->Click(x, 124);
    gui->DoubleClick(x, 124);
    gui->Click(x, 124, kMouseButtonRight);
    gui->MouseWheel(x, 124, 2.0f);
  }
  // A knob gesture, to show the host does hear of real parameters.
  gui->MouseDown(30, 30);
  gui->MouseDrag(30, 20);
  gui->MouseUp(30, 20);
  const std::vector<std::pair<int, int>> calls = plug.HostCalls();
  const std::vector<std::pair<int, int>> expected = {
      {audioMasterBeginEdit, 0}, {audioMasterAutomate, 0}, {audioMasterEndEdit, 0}};
  EXPECT_EQ(calls, expected);
  plug.Dispatch(effEditClose);
}

}  // namespace
}  // namespace gfxtest
