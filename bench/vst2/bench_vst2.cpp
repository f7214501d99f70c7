// The binding's own cost per host call, measured on the pass-through test effect
// (whose render loop is a copy, after four time queries to the host per block):
// process calls in the three precisions at the block size given, and the
// dispatcher requests a host makes all the time.

#include <benchmark/benchmark.h>

#include "tests/host/VstTestHost.h"

namespace
{

struct Loaded
{
  qvtest::VstTestHost host;
  Loaded()
  {
    if (!host.Load(QV_TEST_EFFECT_PATH)) return;
    host.SetRecording(false);
    host.Start(44100.0f, 4096);
  }
};

void BM_ProcessReplacing32(benchmark::State& state)
{
  Loaded l;
  const int frames = static_cast<int>(state.range(0));
  qvtest::AudioBuffers<float> in(2, frames), out(2, frames);
  in.Fill(0.25f);
  for (auto _ : state)
  {
    l.host.ProcessReplacing(in, out);
    benchmark::DoNotOptimize(out[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_ProcessAccumulating32(benchmark::State& state)
{
  Loaded l;
  const int frames = static_cast<int>(state.range(0));
  qvtest::AudioBuffers<float> in(2, frames), out(2, frames);
  in.Fill(0.0f);
  for (auto _ : state)
  {
    l.host.ProcessAccumulating(in, out);
    benchmark::DoNotOptimize(out[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_ProcessDouble64(benchmark::State& state)
{
  Loaded l;
  const int frames = static_cast<int>(state.range(0));
  qvtest::AudioBuffers<double> in(2, frames), out(2, frames);
  in.Fill(0.25);
  for (auto _ : state)
  {
    l.host.ProcessDouble(in, out);
    benchmark::DoNotOptimize(out[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_GetParamDisplay(benchmark::State& state)
{
  Loaded l;
  char text[64];
  int idx = 0;
  for (auto _ : state)
  {
    l.host.Dispatch(effGetParamDisplay, idx, 0, text);
    idx = (idx + 1) % 42;
    benchmark::DoNotOptimize(text[0]);
  }
}

void BM_SetGetParameter(benchmark::State& state)
{
  Loaded l;
  float v = 0.0f;
  for (auto _ : state)
  {
    l.host.SetParameter(5, v);
    benchmark::DoNotOptimize(l.host.GetParameter(5));
    v = v < 1.0f ? v + 0.01f : 0.0f;
  }
}

void BM_ProgramChunkOut(benchmark::State& state)
{
  Loaded l;
  for (auto _ : state)
  {
    void* data = nullptr;
    benchmark::DoNotOptimize(l.host.Dispatch(effGetChunk, 1, 0, &data));
  }
}

}  // namespace

BENCHMARK(BM_ProcessReplacing32)->Arg(16)->Arg(512);
BENCHMARK(BM_ProcessAccumulating32)->Arg(16)->Arg(512);
BENCHMARK(BM_ProcessDouble64)->Arg(16)->Arg(512);
BENCHMARK(BM_GetParamDisplay);
BENCHMARK(BM_SetGetParameter);
BENCHMARK(BM_ProgramChunkOut);
BENCHMARK_MAIN();
