// The process frame's own cost around the render loop (conversion and pointer
// redirection for a stereo block), and the parameter and state operations the host
// drives.

#include <benchmark/benchmark.h>

#include <vector>

#include "tests/framework/HostlessEffect.h"

namespace
{

// A `HostlessEffect` set up for timing. Every parameter gets the same range, and inputs 0–1 and
// outputs 0–1 are connected, so the frame has a full stereo block to convert and redirect.
class BenchEffect : public HostlessEffect
{
public:
  BenchEffect()
      : HostlessEffect(42, "1-1 2-2", 30, "Bench", "", "Bench", 0x10001, 1, 1, 0, false, false, false, kAPIVST2)
  {
    // Each parameter starts at 0.5 in the range 0 to 1, with a step of 0.001.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->InitDouble("p", 0.5, 0.0, 1.0, 0.001, "", "", 2.0);
    SetInputChannelConnections(0, 2, true);
    SetOutputChannelConnections(0, 2, true);
  }
};

template <class T>
void ProcessFrame(benchmark::State& state, bool accumulate)
{
  const int frames = static_cast<int>(state.range(0));
  BenchEffect fx;
  // The block size is set before any buffers are attached, so the effect is sized for `frames`
  // from the start.
  fx.SetBlockSize(frames);
  // All four buffers hold `frames` samples of 0.25. The other three are copies of `in0`, so each
  // has its own storage.
  std::vector<T> in0(static_cast<size_t>(frames), T(0.25)), in1(in0), out0(in0), out1(in0);
  T* ins[2] = {in0.data(), in1.data()};
  T* outs[2] = {out0.data(), out1.data()};
  for (auto _ : state)
  {
    // The buffers are attached again on each pass, so the cost of redirecting the pointers is
    // counted once per block, as a host pays it.
    fx.AttachInputBuffers(0, 2, ins, frames);
    fx.AttachOutputBuffers(0, 2, outs);
    // Only float runs use the accumulating path, which takes its argument as 0.0f.
    if (accumulate)
      fx.ProcessBuffersAccumulating(0.0f, frames);
    else
      fx.ProcessBuffers(T(0), frames);
    benchmark::DoNotOptimize(out1.data());
  }
  // With `Arg(512)`, 1000 iterations count as 512000 frames, so the rate is reported in frames per
  // second.
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_Frame32(benchmark::State& state)
{
  ProcessFrame<float>(state, false);
}
void BM_Frame32Accumulating(benchmark::State& state)
{
  ProcessFrame<float>(state, true);
}
void BM_Frame64(benchmark::State& state)
{
  ProcessFrame<double>(state, false);
}

void BM_SetNormalized(benchmark::State& state)
{
  // An integer parameter with default 4 and range 2 to 16, so each normalized value is mapped into
  // that range.
  IParam p;
  p.InitInt("i", 4, 2, 16);
  double n = 0.0;
  for (auto _ : state)
  {
    p.SetNormalized(n);
    // Sweeps the normalized value from 0 upward in steps of 0.001, about a thousand steps, then
    // starts again at 0.
    n = n < 1.0 ? n + 0.001 : 0.0;
    benchmark::DoNotOptimize(p.Value());
  }
}

void BM_StateRoundTrip(benchmark::State& state)
{
  BenchEffect fx;
  ByteChunk chunk;
  for (auto _ : state)
  {
    // Empties the chunk on each pass, so every serialize starts from empty and the read at
    // position 0 sees only what was just written.
    chunk.Clear();
    fx.SerializeState(&chunk);
    benchmark::DoNotOptimize(fx.UnserializeState(&chunk, 0));
  }
}

void BM_LoadFXP(benchmark::State& state)
{
  BenchEffect fx;
  // A default preset is made sure of before `MakeFXP`. The file is built once, outside the loop,
  // so only `LoadFXP` is timed.
  fx.EnsureDefaultPreset();
  ByteChunk file;
  fx.MakeFXP(&file);
  for (auto _ : state) benchmark::DoNotOptimize(fx.LoadFXP(file));
}

}  // namespace

// Each size runs separately: 16 frames and 512 frames per block.
BENCHMARK(BM_Frame32)->Arg(16)->Arg(512);
BENCHMARK(BM_Frame32Accumulating)->Arg(512);
BENCHMARK(BM_Frame64)->Arg(16)->Arg(512);
BENCHMARK(BM_SetNormalized);
BENCHMARK(BM_StateRoundTrip);
BENCHMARK(BM_LoadFXP);
BENCHMARK_MAIN();
