// Costs of the editor: a whole redraw of an editor full of controls against
// the timer's budget (40 ms a tick at 25 ticks per second), the redraw after
// one knob moved, and a host's value push, the call that runs on the host's
// audio thread, with the editor idle and while it is busy drawing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tests/graphics/GraphicsTestPlug.h"
#include "tests/graphics/TestBitmaps.h"

namespace
{

using namespace gfxtest;

constexpr double kTickBudgetSeconds = 1.0 / 25.0;

// 664 x 472 like the plug-in's editor: a background, 24 knobs, 16 switches
// and 16 lights.
struct BenchEditor
{
  GraphicsTestPlug plug;
  IGraphicsHeadless* gui;
  BenchEditor()
  {
    gui = new IGraphicsHeadless(&plug, 664, 472);
    IBitmap knob = gui->LoadIBitmap(kKnob30.id, kKnob30.name, kKnob30.frames);
    IBitmap sw = gui->LoadIBitmap(kSwitch2.id, kSwitch2.name, kSwitch2.frames);
    IBitmap led = gui->LoadIBitmap(kLed2.id, kLed2.name, kLed2.frames);
    const IColor ground(255, 40, 44, 60);
    gui->AttachPanelBackground(&ground);
    for (int i = 0; i < 24; ++i)
      gui->AttachControl(new IKnobMultiControl(&plug, 20 + (i % 8) * 78, 20 + (i / 8) * 90, i % kNumParams, &knob));
    for (int i = 0; i < 16; ++i) gui->AttachControl(new ISwitchControl(&plug, 20 + i * 38, 420, kOn, &sw));
    for (int i = 0; i < 16; ++i) gui->AttachControl(new IBitmapControl(&plug, 26 + i * 38, 400, 42 + i, &led));
    plug.AttachGraphics(gui);
    gui->OpenWindow(nullptr);
    while (gui->Tick())
    {
    }
  }
};

void BM_WholeEditorRedraw(benchmark::State& state)
{
  BenchEditor e;
  IRECT all(0, 0, 664, 472);
  for (auto _ : state)
  {
    e.gui->SetAllControlsDirty();
    benchmark::DoNotOptimize(e.gui->Draw(&all));
  }
  state.counters["share_of_tick"] = benchmark::Counter((double)state.iterations() * kTickBudgetSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeEditorRedraw)->Unit(benchmark::kMicrosecond);

void BM_OneKnobMovedByTheHost(benchmark::State& state)
{
  BenchEditor e;
  int i = 0;
  for (auto _ : state)
  {
    e.gui->SetParameterFromPlug(kLevel, (i++ % 100) / 100.0, true);
    e.gui->Tick();  // the change
    e.gui->Tick();  // and the second redraw it asks for
  }
  state.counters["share_of_tick"] = benchmark::Counter((double)state.iterations() * 2.0 * kTickBudgetSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OneKnobMovedByTheHost)->Unit(benchmark::kMicrosecond);

// The host's push with the editor free: the value is taken over at once.
void BM_HostPushEditorIdle(benchmark::State& state)
{
  BenchEditor e;
  int i = 0;
  for (auto _ : state) e.gui->SetParameterFromPlug(i++ % kNumParams, 0.5, true);
}
BENCHMARK(BM_HostPushEditorIdle);

// The same while another thread redraws the whole editor without pause: the
// push leaves the value in its slot and returns.
void BM_HostPushWhileDrawing(benchmark::State& state)
{
  BenchEditor e;
  std::atomic<bool> stop{false};
  std::thread painter(
      [&]
      {
        IRECT all(0, 0, 664, 472);
        while (!stop)
        {
          e.gui->SetAllControlsDirty();
          e.gui->Draw(&all);
        }
      });
  int i = 0;
  for (auto _ : state) e.gui->SetParameterFromPlug(i++ % kNumParams, 0.5, true);
  stop = true;
  painter.join();
}
BENCHMARK(BM_HostPushWhileDrawing)->UseRealTime();

}  // namespace
