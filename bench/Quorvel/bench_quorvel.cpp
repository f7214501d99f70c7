// Real-time factors of Quorvel.so at 44.1 kHz stereo with the transport
// playing, as a host sees them (64-bit processing through the effect record,
// one time query per block): the defaults (LFO depths 0) and every modulation
// active (both LFO depths above 0, sine shapes, filter envelope 1.0); the
// per-sample cost of small blocks against large ones; and the cost of silence
// after loud input (denormals).
//
// "x_realtime" is seconds of audio per second of processing; "items_per_second"
// counts sample frames (its inverse is the cost per sample).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tests/Quorvel/LeanHost.h"

namespace
{

constexpr double kRate = 44100.0;

enum Setting
{
  kDefaults,
  kAllModulation
};

struct Session
{
  qvtest::LeanHost host;
  std::vector<double> inL, inR, outL, outR;
  double* in[2];
  double* out[2];

  bool Open(Setting setting, int block)
  {
    if (!host.Load(QV_QUORVEL_PATH)) return false;
    host.Start(static_cast<float>(kRate), block);
    host.Dispatch(effSetProgram, 0, 27);  // the initial values: LFO depths 0
    if (setting == kAllModulation)
    {
      host.SetParameter(10, 0.8f);  // LFO Depth
      host.SetParameter(13, 0.8f);  // LFO Filter Depth
      host.SetParameter(18, 1.0f);  // sine
      host.SetParameter(19, 1.0f);
      host.SetParameter(40, 1.0f);  // Filter Envelope 1.0
      host.SetParameter(8, 0.4f);
    }
    host.SetTransport(120.0, kRate);
    inL.resize(block);
    inR.resize(block);
    outL.resize(block);
    outR.resize(block);
    in[0] = inL.data();
    in[1] = inR.data();
    out[0] = outL.data();
    out[1] = outR.data();
    Fill(0.5, 0);
    return true;
  }

  void Fill(double amplitude, long offset)
  {
    for (size_t i = 0; i < inL.size(); ++i)
    {
      inL[i] = amplitude * std::sin((offset + static_cast<long>(i)) * 0.031);
      inR[i] = amplitude * std::sin((offset + static_cast<long>(i)) * 0.047);
    }
  }

  void Block()
  {
    const int n = static_cast<int>(inL.size());
    host.ProcessDouble(in, out, n);
    host.Advance(n);
  }
};

void Report(benchmark::State& state, int block)
{
  const double frames = static_cast<double>(state.iterations()) * block;
  state.counters["x_realtime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(static_cast<int64_t>(frames));  // samples per second
}

void BM_RealTime(benchmark::State& state, Setting setting)
{
  const int block = static_cast<int>(state.range(0));
  Session s;
  if (!s.Open(setting, block))
  {
    state.SkipWithError("Quorvel.so could not be loaded");
    return;
  }
  for (int i = 0; i < 100; ++i) s.Block();
  for (auto _ : state)
  {
    s.Block();
    benchmark::DoNotOptimize(s.outL.data());
  }
  Report(state, block);
}

void BM_SilenceAfterLoudInput(benchmark::State& state)
{
  const int block = 512;
  Session s;
  if (!s.Open(kAllModulation, block))
  {
    state.SkipWithError("Quorvel.so could not be loaded");
    return;
  }
  s.host.SetParameter(9, 0.95f);  // resonant, so the tails ring down through the denormal range
  s.Fill(1.0, 0);
  for (int i = 0; i < 200; ++i) s.Block();
  s.Fill(0.0, 0);
  for (int i = 0; i < 2000; ++i)  // long enough for the tails to reach the denormal range
    s.Block();
  for (auto _ : state) s.Block();
  Report(state, block);
}

}  // namespace

BENCHMARK_CAPTURE(BM_RealTime, defaults, kDefaults)->Arg(512)->Arg(16);
BENCHMARK_CAPTURE(BM_RealTime, all_modulation, kAllModulation)->Arg(512)->Arg(16);
BENCHMARK(BM_SilenceAfterLoudInput);

BENCHMARK_MAIN();
