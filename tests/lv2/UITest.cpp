// The plug-in's X11 UI in a host: a lilv instance of the bundle, the UI loaded
// from the bundle's binary with dlopen and given instance access, a parent
// window and idle calls, in an Xvfb of the test's own, played with real X
// input. The editor opens in the host's window and goes again, a click or a
// drag on a control reaches the host's port through the write function (with
// touch around it), the host catching up with the editor never moves the
// parameter back, and a host that cannot give what the UI needs gets no UI.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <lv2/instance-access/instance-access.h>
#include <suil/suil.h>

#include "Quorvel/QuorvelLayout.h"
#include "Quorvel/QuorvelParams.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/lv2/IEffectLV2.h"
#include "tests/lv2/Lv2Support.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/lv2/Lv2UIHost.h"
#include "tests/x11/TestDisplay.h"
#include "tests/x11/XvfbServer.h"

namespace
{

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

using x11test::WaitFor;

// The centre of the control of a parameter, in editor pixels, from an instance
// of the same code with the headless editor.
bool ControlCentre(int paramIdx, int* pX, int* pY)
{
  IInstanceInfo info;
  info.mPluginURI = qvtest::kQuorvelURI;
  std::unique_ptr<IEffectLV2> plug(CreatePluginInstance(info));
  IGraphics* pGraphics = plug ? plug->GetGUI() : nullptr;
  if (!pGraphics) return false;
  for (int i = 0; i < pGraphics->NControls(); ++i)
  {
    IControl* c = pGraphics->GetControl(i);
    if (c->ParamIdx() != paramIdx) continue;
    const IRECT* r = c->GetTargetRECT();
    *pX = (r->L + r->R) / 2;
    *pY = (r->T + r->B) / 2;
    return true;
  }
  return false;
}

class LV2UI : public ::testing::Test
{
protected:
  void SetUp() override
  {
    qvtest::UseBuildBundle();
    if (!x11test::XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(mServer.Start()) << mServer.Error();
    mServer.Export();
    ASSERT_TRUE(mDisplay.Open(mServer.Display().c_str()));
    mWorld = std::make_unique<qvtest::Lv2World>();
    mHost = std::make_unique<qvtest::Lv2TestHost>(*mWorld, qvtest::kQuorvelURI);
    ASSERT_TRUE(mHost->Instantiate(kRate, kBlock));
    RunBlock();
    mUI = std::make_unique<qvtest::Lv2UIHost>(*mWorld, mHost->Plugin());
    ASSERT_TRUE(mUI->Found()) << mUI->Error();
    mParent = mDisplay.MakeWindow(kEditorWidth + 40, kEditorHeight + 40);
  }

  void TearDown() override
  {
    mUI.reset();
    mHost.reset();
  }

  void RunBlock()
  {
    std::vector<float> in(kBlock, 0.25f), outL(kBlock), outR(kBlock);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {outL.data(), outR.data()};
    mHost->Run(ins, outs, kBlock);
  }

  // The editor's window is the parent's one child, and shown.
  bool Shown(unsigned long widget)
  {
    return WaitFor(
        [&]
        {
          const std::vector<Window> children = mDisplay.Children(mParent);
          return children.size() == 1 && children[0] == widget && mDisplay.Viewable(children[0]);
        });
  }

  bool ParentEmpty()
  {
    return WaitFor([&] { return mDisplay.Children(mParent).empty(); });
  }

  // Idle calls (as a host's UI thread makes them) until the UI has written to
  // the port; every call the UI made meanwhile is kept in *pCalls.
  bool IdleUntilWrite(uint32_t port, std::vector<qvtest::UICall>* pCalls)
  {
    return WaitFor(
        [&]
        {
          EXPECT_EQ(mUI->Idle(), 0);
          for (const qvtest::UICall& c : mUI->TakeCalls()) pCalls->push_back(c);
          for (const qvtest::UICall& c : *pCalls)
            if (c.kind == qvtest::UICall::kWrite && c.port == port) return true;
          return false;
        });
  }

  // The parameter's value in the instance, from the program chunk it stores.
  double ParamValue(int paramIdx)
  {
    const std::vector<uint8_t> chunk = mHost->SaveChunk();
    double v = 0.0;
    if (chunk.size() >= 8 + 8 * static_cast<size_t>(paramIdx + 1))
      std::memcpy(&v, chunk.data() + 8 + 8 * paramIdx, sizeof v);
    return v;
  }

  x11test::XvfbServer mServer;
  x11test::TestDisplay mDisplay;
  std::unique_ptr<qvtest::Lv2World> mWorld;
  std::unique_ptr<qvtest::Lv2TestHost> mHost;
  std::unique_ptr<qvtest::Lv2UIHost> mUI;
  Window mParent = 0;
};

TEST_F(LV2UI, OpensInTheHostsWindowAndGoesAgainEveryTime)
{
  for (int cycle = 0; cycle < 5; ++cycle)
  {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
    ASSERT_NE(mUI->Widget(), 0u);
    EXPECT_TRUE(Shown(mUI->Widget()));
    // The host learns the editor's size once, when the UI opens.
    EXPECT_EQ(mUI->Resizes(), cycle + 1);
    EXPECT_EQ(mUI->ResizeW(), kEditorWidth);
    EXPECT_EQ(mUI->ResizeH(), kEditorHeight);
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(mDisplay.Geometry(mUI->Widget(), &x, &y, &w, &h));
    EXPECT_EQ(w, kEditorWidth);
    EXPECT_EQ(h, kEditorHeight);
    for (int i = 0; i < 10; ++i)
    {
      EXPECT_EQ(mUI->Idle(), 0);
      RunBlock();
    }
    // Nothing was touched, so nothing reaches the host.
    EXPECT_TRUE(mUI->TakeCalls().empty());
    mUI->Cleanup();
    EXPECT_TRUE(ParentEmpty());
    RunBlock();
  }
  EXPECT_EQ(mDisplay.Errors(), 0);
}

TEST_F(LV2UI, AClickOnAStepSwitchReachesTheHostsPort)
{
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(kStep4, &x, &y));
  ASSERT_EQ(ParamValue(kStep4), 0.0);
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
  ASSERT_TRUE(Shown(mUI->Widget()));

  mDisplay.Click(mParent, x, y);
  std::vector<qvtest::UICall> calls;
  ASSERT_TRUE(IdleUntilWrite(kStep4, &calls));
  // The instance holds the new value at once; the host hears of it from the
  // UI thread: the gesture's grab, the port's value (one float, protocol 0),
  // the release, and nothing for any other port.
  EXPECT_EQ(ParamValue(kStep4), 1.0);
  WaitFor(
      [&]
      {
        mUI->Idle();
        for (const qvtest::UICall& c : mUI->TakeCalls()) calls.push_back(c);
        return !calls.empty() && calls.back().kind == qvtest::UICall::kRelease;
      },
      2000);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, qvtest::UICall::kGrab);
  EXPECT_EQ(calls[1].kind, qvtest::UICall::kWrite);
  EXPECT_EQ(calls[1].value, 1.0f);
  EXPECT_EQ(calls[1].size, sizeof(float));
  EXPECT_EQ(calls[1].protocol, 0u);
  EXPECT_EQ(calls[2].kind, qvtest::UICall::kRelease);
  for (const qvtest::UICall& c : calls) EXPECT_EQ(c.port, static_cast<uint32_t>(kStep4));

  // The host moves its port to what it was told; the run that sees it changes
  // nothing, and the host's own later change reaches the parameter.
  mHost->SetControlAt(kStep4, calls[1].value);
  RunBlock();
  EXPECT_EQ(ParamValue(kStep4), 1.0);
  mHost->SetControlAt(kStep4, 0.0f);
  RunBlock();
  EXPECT_EQ(ParamValue(kStep4), 0.0);
  // A port change the host made itself is not written back to it.
  for (int i = 0; i < 5; ++i) mUI->Idle();
  EXPECT_TRUE(mUI->TakeCalls().empty());
}

TEST_F(LV2UI, TheHostCatchingUpWithADragNeverMovesTheParameterBack)
{
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(kDryWet, &x, &y));
  const double start = ParamValue(kDryWet);
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
  ASSERT_TRUE(Shown(mUI->Widget()));

  // A slow drag downwards, the host's UI thread idling between the moves: each
  // idle call writes the value the knob has reached.
  mDisplay.MoveTo(mParent, x, y);
  mDisplay.Button(1, true);
  std::vector<float> writes;
  for (int step = 1; step <= 6; ++step)
  {
    const double before = ParamValue(kDryWet);
    mDisplay.MoveTo(mParent, x, y + 6 * step);
    EXPECT_TRUE(WaitFor([&] { return ParamValue(kDryWet) != before; }));
    mUI->Idle();
    for (const qvtest::UICall& c : mUI->TakeCalls())
      if (c.kind == qvtest::UICall::kWrite && c.port == static_cast<uint32_t>(kDryWet)) writes.push_back(c.value);
  }
  mDisplay.Button(1, false);
  WaitFor(
      [&]
      {
        mUI->Idle();
        bool released = false;
        for (const qvtest::UICall& c : mUI->TakeCalls())
        {
          if (c.kind == qvtest::UICall::kWrite) writes.push_back(c.value);
          if (c.kind == qvtest::UICall::kRelease) released = true;
        }
        return released;
      },
      3000);
  ASSERT_GE(writes.size(), 3u);
  const double end = ParamValue(kDryWet);
  EXPECT_LT(end, start);
  EXPECT_EQ(writes.back(), static_cast<float>(end));

  // The host hands the writes to the plug-in late, one per block, as a busy
  // host does: the parameter stays where the editor left it throughout.
  for (float w : writes)
  {
    mHost->SetControlAt(kDryWet, w);
    RunBlock();
    EXPECT_EQ(ParamValue(kDryWet), end) << w;
  }
  // Then a value of the host's own: it wins.
  mHost->SetControlAt(kDryWet, 0.75f);
  RunBlock();
  EXPECT_EQ(ParamValue(kDryWet), 0.75);
}

// A host that cannot give what the editor needs gets no UI and keeps its
// generic controls: nothing opens in its window, and the instance stays free
// for a UI that has everything.
TEST_F(LV2UI, WithoutInstanceAccessOrParentTheUIIsRefused)
{
  struct Case
  {
    const char* name;
    qvtest::UIFeatures features;
    std::string pluginURI;
  };
  qvtest::UIFeatures noInstance, noParent;
  noInstance.instanceAccess = false;
  noParent.parent = false;
  const Case cases[] = {
      {"no instance access", noInstance, ""},
      {"no parent window", noParent, ""},
      {"another plug-in", {}, "urn:havrik:not-quorvel"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(mUI->Instantiate(mHost->Instance(), mParent, c.features, c.pluginURI));
    EXPECT_FALSE(mUI->IsOpen());
    mDisplay.Sync();
    EXPECT_TRUE(mDisplay.Children(mParent).empty());
  }
  // The Turtle tells hosts so beforehand.
  const std::vector<std::string> required = mUI->RequiredFeatures();
  EXPECT_NE(std::find(required.begin(), required.end(), "http://lv2plug.in/ns/ext/instance-access"), required.end());

  // Without ui:resize and ui:touch the editor opens all the same.
  qvtest::UIFeatures minimal;
  minimal.resize = false;
  minimal.touch = false;
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent, minimal));
  EXPECT_TRUE(Shown(mUI->Widget()));
  EXPECT_EQ(mUI->Resizes(), 0);
  mUI->Cleanup();
  EXPECT_TRUE(ParentEmpty());
}

TEST_F(LV2UI, OneInstanceShowsItsEditorInOneUIAtATime)
{
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
  ASSERT_TRUE(Shown(mUI->Widget()));
  qvtest::Lv2UIHost second(*mWorld, mHost->Plugin());
  const Window otherParent = mDisplay.MakeWindow(kEditorWidth, kEditorHeight, 50, 50);
  EXPECT_FALSE(second.Instantiate(mHost->Instance(), otherParent));
  mDisplay.Sync();
  EXPECT_TRUE(mDisplay.Children(otherParent).empty());
  EXPECT_EQ(mUI->Idle(), 0);
  mUI->Cleanup();
  EXPECT_TRUE(second.Instantiate(mHost->Instance(), otherParent));
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Children(otherParent).size() == 1; }));
  second.Cleanup();
}

// A host that destroys its window under the UI, or frees the instance before
// the UI: the UI asks to be closed and goes without touching what is gone.
TEST_F(LV2UI, AUIWhoseWindowOrInstanceWentAsksToBeClosed)
{
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
  ASSERT_TRUE(Shown(mUI->Widget()));
  mDisplay.DestroyWindow(mParent);
  mDisplay.Sync();
  EXPECT_TRUE(WaitFor([&] { return mUI->Idle() == 1; }));
  mUI->Cleanup();

  mParent = mDisplay.MakeWindow(kEditorWidth, kEditorHeight);
  ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
  ASSERT_TRUE(Shown(mUI->Widget()));
  mHost.reset();  // the instance is cleaned up with its UI still open
  EXPECT_TRUE(ParentEmpty());
  EXPECT_EQ(mUI->Idle(), 1);
  mUI->Cleanup();
}

// The host's audio thread runs blocks all along while the UI thread opens the
// editor, a click changes a parameter, idle calls pass it on and the UI closes
// (also under ThreadSanitizer).
TEST_F(LV2UI, ThreadsOfAHostTogether)
{
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(kStep7, &x, &y));
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio(
      [&]
      {
        std::vector<float> in(kBlock, 0.25f), outL(kBlock), outR(kBlock);
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outL.data(), outR.data()};
        while (!stop.load())
        {
          mHost->Run(ins, outs, kBlock);
          blocks.fetch_add(1);
        }
      });
  for (int cycle = 0; cycle < 3; ++cycle)
  {
    ASSERT_TRUE(mUI->Instantiate(mHost->Instance(), mParent));
    ASSERT_TRUE(Shown(mUI->Widget()));
    mDisplay.Click(mParent, x, y);
    std::vector<qvtest::UICall> calls;
    EXPECT_TRUE(IdleUntilWrite(kStep7, &calls));
    mUI->Cleanup();
    EXPECT_TRUE(ParentEmpty());
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(blocks.load(), 0);
  // Three clicks: on, off, on.
  EXPECT_EQ(ParamValue(kStep7), 1.0);
}

// Debian's suil, the UI loader of Ardour, jalv and others, loads the UI from
// the Turtle's binary and hands it to a host's X11 window: the editor opens
// there, a click reaches the host's write function through suil and the idle
// interface, and without instance access suil gets no UI.
struct SuilCalls
{
  std::vector<qvtest::UICall> calls;
  static void Write(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
  {
    qvtest::UICall c;
    c.port = port;
    c.size = size;
    c.protocol = protocol;
    if (size == sizeof(float)) std::memcpy(&c.value, buffer, sizeof(float));
    static_cast<SuilCalls*>(controller)->calls.push_back(c);
  }
  static void Touch(SuilController controller, uint32_t port, bool grabbed)
  {
    qvtest::UICall c;
    c.kind = grabbed ? qvtest::UICall::kGrab : qvtest::UICall::kRelease;
    c.port = port;
    static_cast<SuilCalls*>(controller)->calls.push_back(c);
  }
};

TEST_F(LV2UI, DebiansSuilShowsTheEditorInTheHostsWindow)
{
  ASSERT_GT(suil_ui_supported(LV2_UI__X11UI, LV2_UI__X11UI), 0u);
  int x = 0, y = 0;
  ASSERT_TRUE(ControlCentre(kStep9, &x, &y));
  SuilHost* host = suil_host_new(SuilCalls::Write, nullptr, nullptr, nullptr);
  suil_host_set_touch_func(host, SuilCalls::Touch);
  SuilCalls record;
  const LV2_Feature instance = {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(mHost->Instance())};
  const LV2_Feature parent = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(mParent))};
  const LV2_Feature* withoutInstance[] = {&parent, nullptr};
  const LV2_Feature* features[] = {&instance, &parent, nullptr};
  const std::string bundle = qvtest::BundleDir() + "/";

  EXPECT_EQ(suil_instance_new(host, &record, LV2_UI__X11UI, qvtest::kQuorvelURI, mUI->URI().c_str(), LV2_UI__X11UI,
                              bundle.c_str(), mUI->BinaryPath().c_str(), withoutInstance),
            nullptr);
  mDisplay.Sync();
  EXPECT_TRUE(mDisplay.Children(mParent).empty());

  SuilInstance* ui = suil_instance_new(host, &record, LV2_UI__X11UI, qvtest::kQuorvelURI, mUI->URI().c_str(),
                                       LV2_UI__X11UI, bundle.c_str(), mUI->BinaryPath().c_str(), features);
  ASSERT_NE(ui, nullptr);
  const auto* idle = static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface));
  ASSERT_NE(idle, nullptr);
  const unsigned long widget = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(suil_instance_get_widget(ui)));
  EXPECT_TRUE(Shown(widget));

  mDisplay.Click(mParent, x, y);
  EXPECT_TRUE(WaitFor(
      [&]
      {
        EXPECT_EQ(idle->idle(suil_instance_get_handle(ui)), 0);
        for (const qvtest::UICall& c : record.calls)
          if (c.kind == qvtest::UICall::kWrite && c.port == static_cast<uint32_t>(kStep9) && c.value == 1.0f)
            return true;
        return false;
      }));
  EXPECT_EQ(ParamValue(kStep9), 1.0);
  suil_instance_free(ui);
  EXPECT_TRUE(ParentEmpty());
  suil_host_free(host);
}

}  // namespace
