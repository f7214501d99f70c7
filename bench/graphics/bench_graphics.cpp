// Costs of the editor: a whole redraw of an editor full of controls against
// the timer's budget (40 ms a tick at 25 ticks per second), the redraw after
// one knob moved, and a host's value push, the call that runs on the host's
// audio thread, with the editor idle and while it is busy drawing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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

// How many of the n runs since t0 fit into one tick.
double PerTick(std::chrono::steady_clock::time_point t0, double n)
{
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return seconds > 0.0 ? kTickBudgetSeconds * n / seconds : 0.0;
}

// 664 x 472 like the plug-in's editor: a background picture, 24 knobs, 16
// switches and 16 lights.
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
    // A background picture of the editor's size, drawn as the background is.
    IBitmap small = gui->LoadIBitmap(kBackground.id, kBackground.name);
    IBitmap ground = gui->ScaleBitmap(&small, 664, 472);
    gui->AttachControl(new IBitmapControl(&plug, 0, 0, -1, &ground, IChannelBlend::kBlendClobber));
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
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    e.gui->SetAllControlsDirty();
    benchmark::DoNotOptimize(e.gui->Draw(&all));
  }
  // How many such redraws fit in one tick of the timer.
  state.counters["per_tick"] = PerTick(t0, (double)state.iterations());
}
BENCHMARK(BM_WholeEditorRedraw)->Unit(benchmark::kMicrosecond);

void BM_OneKnobMovedByTheHost(benchmark::State& state)
{
  BenchEditor e;
  int i = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    e.gui->SetParameterFromPlug(kLevel, (i++ % 100) / 100.0, true);
    e.gui->Tick();  // the change
    e.gui->Tick();  // and the second redraw it asks for
  }
  state.counters["per_tick"] = PerTick(t0, 2.0 * (double)state.iterations());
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
