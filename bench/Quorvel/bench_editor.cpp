// What the editor costs a host that scans plug-ins or runs dozens of instances:
//
// - BM_CreateFirstInstance: the module freshly loaded (and unloaded after), so
//   its bitmap cache is empty and the instance decodes the eleven bitmaps; only
//   the entry-point call is timed. Aim: under 20 ms.
// - BM_CreateLaterInstance: another instance of a module already holding an
//   instance, which finds the bitmaps cached. Aim: under 2 ms.
// - BM_MemoryPerInstance/editor_closed: resident memory each further instance
//   adds, created and opened as hosts do, its editor never opened, no audio yet
//   (the engine's LFO sine record, ~1.47 MB, becomes resident only as playing
//   fills it). Aim: 1.5 MB or less. /after_two_bars: the same once it has
//   played two bars with both LFOs at different rates (the record filled).
// - BM_MemoryPerInstance/editor_drawn_closed: the plug-in in this process with
//   the headless editor, its window opened, drawn and closed again: what a
//   window that has been open leaves resident.
// - BM_DrawWholeEditor: every control dirty, one redraw of the whole 664 x 472
//   editor (and its publication by the headless backend); the timer's tick is
//   40 ms.
//
// The module measurements load build/vst/Quorvel.so; the in-process ones link
// the plug-in with the headless editor (quorvel_inprocess).

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "framework/vst2/vst2_abi.h"
#include "tools/snapshot/EditorSession.h"

namespace
{

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;

// The host callbacks: the version, and for playing the time record the
// benchmark hung on the instance's user field (a running transport, 120 BPM).
intptr_t QuietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t PlayingHost(AEffect* e, int32_t opcode, int32_t, intptr_t, void*, float)
{
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime && e && e->user) return reinterpret_cast<intptr_t>(e->user);
  return 0;
}

using Entry = AEffect* (*)(audioMasterCallback);

struct Module
{
  void* handle = nullptr;
  Entry entry = nullptr;
  bool Load()
  {
    handle = dlopen(QV_QUORVEL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle) entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    return entry != nullptr;
  }
  // True when the module really left the process (so the next load starts cold).
  bool Unload()
  {
    if (handle) dlclose(handle);
    handle = nullptr;
    entry = nullptr;
    return dlopen(QV_QUORVEL_PATH, RTLD_NOW | RTLD_NOLOAD) == nullptr;
  }
};

void Start(AEffect* e)
{
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
  e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
}

void Close(AEffect* e)
{
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

void BM_CreateFirstInstance(benchmark::State& state)
{
  for (auto _ : state)
  {
    Module m;
    if (!m.Load())
    {
      state.SkipWithError("the module could not be loaded");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    AEffect* e = m.entry(&QuietHost);
    const auto t1 = std::chrono::steady_clock::now();
    if (!e)
    {
      state.SkipWithError("no instance");
      return;
    }
    Close(e);
    if (!m.Unload())
    {
      state.SkipWithError("the module stays loaded: a later load would not start cold");
      return;
    }
    state.SetIterationTime(Seconds(t0, t1));
  }
}

void BM_CreateLaterInstance(benchmark::State& state)
{
  Module m;
  if (!m.Load())
  {
    state.SkipWithError("the module could not be loaded");
    return;
  }
  AEffect* first = m.entry(&QuietHost);  // fills the bitmap cache
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    AEffect* e = m.entry(&QuietHost);
    const auto t1 = std::chrono::steady_clock::now();
    if (!e)
    {
      state.SkipWithError("no instance");
      break;
    }
    Close(e);
    state.SetIterationTime(Seconds(t0, t1));
  }
  if (first) Close(first);
  m.Unload();
}

long ResidentBytes()
{
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

constexpr int kInstances = 16;

// Two bars of silence at 120 BPM with both LFOs modulating at different rates.
void PlayTwoBars(AEffect* e)
{
  e->setParameter(e, 10, 0.8f);         // LFO Depth
  e->setParameter(e, 13, 0.8f);         // LFO Filter Depth
  e->setParameter(e, 14, 3.0f / 7.0f);  // LFO Filter Rate, not the other's
  std::vector<float> in(kBlock, 0.0f), outL(kBlock), outR(kBlock);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outL.data(), outR.data()};
  for (int i = 0; i < 2 * 88200 / kBlock + 1; ++i) e->processReplacing(e, ins, outs, kBlock);
}

void BM_MemoryPerInstance(benchmark::State& state, bool play)
{
  double perInstance = 0.0;
  VstTimeInfo time = {};  // every instance plays from the same position
  time.tempo = 120.0;
  time.sampleRate = kRate;
  time.timeSigNumerator = time.timeSigDenominator = 4;
  time.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
  for (auto _ : state)
  {
    Module m;
    if (!m.Load())
    {
      state.SkipWithError("the module could not be loaded");
      return;
    }
    std::vector<AEffect*> instances;
    auto open = [&]()
    {
      AEffect* e = m.entry(play ? &PlayingHost : &QuietHost);
      if (!e) return false;
      e->user = &time;
      Start(e);
      if (play) PlayTwoBars(e);
      instances.push_back(e);
      return true;
    };
    if (!open())  // the module's first-instance costs (the bitmaps) stay out
    {
      state.SkipWithError("no instance");
      return;
    }
    const long before = ResidentBytes();
    for (int i = 0; i < kInstances; ++i) open();
    perInstance = static_cast<double>(ResidentBytes() - before) / kInstances;
    for (AEffect* e : instances) Close(e);
    m.Unload();
  }
  state.counters["bytes_per_instance"] = perInstance;
}

void BM_MemoryPerInstanceEditorDrawn(benchmark::State& state)
{
  double perInstance = 0.0;
  for (auto _ : state)
  {
    std::vector<std::unique_ptr<snapshot::EditorSession>> sessions;
    auto open = [&]()
    {
      auto s = std::make_unique<snapshot::EditorSession>();
      if (!s->Create(kRate, kBlock) || !s->OpenEditor()) return false;
      s->Idle();
      s->Redraw();
      s->CloseEditor();
      sessions.push_back(std::move(s));
      return true;
    };
    if (!open())
    {
      state.SkipWithError("no instance with an editor");
      return;
    }
    const long before = ResidentBytes();
    for (int i = 0; i < kInstances; ++i) open();
    perInstance = static_cast<double>(ResidentBytes() - before) / kInstances;
  }
  state.counters["bytes_per_instance"] = perInstance;
}

void BM_DrawWholeEditor(benchmark::State& state)
{
  snapshot::EditorSession s;
  if (!s.Create(kRate, kBlock) || !s.OpenEditor() || !s.Editor())
  {
    state.SkipWithError("no instance with an editor");
    return;
  }
  IGraphicsHeadless* editor = s.Editor();
  s.Idle();
  s.Redraw();
  for (auto _ : state)
  {
    editor->SetAllControlsDirty();
    if (!editor->Tick())
    {
      state.SkipWithError("nothing was drawn");
      break;
    }
  }
  state.counters["ticks_per_40ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.040, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CreateFirstInstance)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CreateLaterInstance)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryPerInstance, editor_closed, false)->Iterations(1);
BENCHMARK_CAPTURE(BM_MemoryPerInstance, after_two_bars, true)->Iterations(1);
BENCHMARK(BM_MemoryPerInstanceEditorDrawn)->Name("BM_MemoryPerInstance/editor_drawn_closed")->Iterations(1);
BENCHMARK(BM_DrawWholeEditor)->Unit(benchmark::kMillisecond);
