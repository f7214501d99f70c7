// Real-time factors of Quorvel.so at 44.1 kHz stereo with the transport
// playing, as a host sees them (processing through the effect record, one time
// query per block): the defaults (LFO depths 0) and every modulation active
// (both LFO depths above 0, sine shapes, filter envelope 1.0), in 64-bit and
// 32-bit processing; the per-frame cost of small blocks against large ones;
// the cost of silence after loud input (denormals); and the memory each
// further instance adds once it has played (its LFO sine records filled).
//
// "x_realtime" is seconds of audio per second of processing; "items_per_second"
// counts sample frames (its inverse is the cost per frame).
//
// --baseline=PATH runs every benchmark a second time with another build of the
// module (say, the one before a change), named "baseline/..." in the same run,
// so that the two can be compared on one machine under one load.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/vst2/host/Vst2Host.h"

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
  // The bare host: its callback answers the time query from its own record and
  // allocates and locks nothing, so the figures are the plug-in's own.
  qvhost::Vst2Host host;
  std::vector<double> inL, inR, outL, outR;
  std::vector<float> finL, finR, foutL, foutR;
  double* in[2];
  double* out[2];
  float* fin[2];
  float* fout[2];

  bool Open(const char* path, Setting setting, int block)
  {
    if (!host.Load(path, nullptr)) return false;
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
    VstTimeInfo t = qvhost::Vst2Host::MakeTime(120.0, 4, 4, 0.0, 0.0, kRate);
    t.flags |= kVstTransportPlaying;
    host.SetTime(t);
    inL.resize(block);
    inR.resize(block);
    outL.resize(block);
    outR.resize(block);
    finL.resize(block);
    finR.resize(block);
    foutL.resize(block);
    foutR.resize(block);
    in[0] = inL.data();
    in[1] = inR.data();
    out[0] = outL.data();
    out[1] = outR.data();
    fin[0] = finL.data();
    fin[1] = finR.data();
    fout[0] = foutL.data();
    fout[1] = foutR.data();
    Fill(0.5, 0);
    return true;
  }

  void Fill(double amplitude, long offset)
  {
    for (size_t i = 0; i < inL.size(); ++i)
    {
      inL[i] = amplitude * std::sin((offset + static_cast<long>(i)) * 0.031);
      inR[i] = amplitude * std::sin((offset + static_cast<long>(i)) * 0.047);
      finL[i] = static_cast<float>(inL[i]);
      finR[i] = static_cast<float>(inR[i]);
    }
  }

  void Block()
  {
    const int n = static_cast<int>(inL.size());
    host.ProcessDouble(in, out, n);
    host.AdvanceTime(n);
  }

  void FloatBlock()
  {
    const int n = static_cast<int>(inL.size());
    host.ProcessReplacing(fin, fout, n);
    host.AdvanceTime(n);
  }
};

void Report(benchmark::State& state, int block)
{
  const double frames = static_cast<double>(state.iterations()) * block;
  state.counters["x_realtime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
  state.counters["ns_per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
  state.SetItemsProcessed(static_cast<int64_t>(frames));  // samples per second
}

// Two bars at 120 BPM: the first bar records the LFO sines, the second and
// later recall them, as in any longer stretch of playing.
constexpr int kWarmUpFrames = 2 * 88200;

void BM_RealTime(benchmark::State& state, const char* path, Setting setting, bool f32)
{
  const int block = static_cast<int>(state.range(0));
  Session s;
  if (!s.Open(path, setting, block))
  {
    state.SkipWithError("the module could not be loaded");
    return;
  }
  for (int i = 0; i < kWarmUpFrames / block + 1; ++i) f32 ? s.FloatBlock() : s.Block();
  for (auto _ : state)
  {
    if (f32)
      s.FloatBlock();
    else
      s.Block();
    benchmark::DoNotOptimize(s.outL.data());
    benchmark::DoNotOptimize(s.foutL.data());
  }
  Report(state, block);
}

// The cost of one way of processing against another, as a ratio measured in
// pairs: each iteration times the same stretch of audio (4096 frames) processed
// the one way and then the other, in two instances playing the same, and the
// ratio of the two times is kept. The median of those ratios is reported: a
// machine whose speed drifts under other load changes both halves of a pair
// alike, where two separate benchmarks would catch it at different moments.
struct Way
{
  int block;
  bool f32;
};

void BM_CostRatio(benchmark::State& state, const char* path, Way way, Way reference)
{
  constexpr int kStretch = 4096;
  Session a, b;
  if (!a.Open(path, kAllModulation, way.block) || !b.Open(path, kAllModulation, reference.block))
  {
    state.SkipWithError("the module could not be loaded");
    return;
  }
  auto run = [](Session& s, Way w)
  {
    for (int done = 0; done < kStretch; done += w.block) w.f32 ? s.FloatBlock() : s.Block();
  };
  for (int i = 0; i < kWarmUpFrames / kStretch + 1; ++i)
  {
    run(a, way);
    run(b, reference);
  }
  std::vector<double> ratios;
  ratios.reserve(1 << 16);
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    run(a, way);
    const auto t1 = std::chrono::steady_clock::now();
    run(b, reference);
    const auto t2 = std::chrono::steady_clock::now();
    if (ratios.size() < ratios.capacity())
      ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
  }
  if (ratios.empty()) return;
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["cost_ratio"] = ratios[ratios.size() / 2];
}

void BM_SilenceAfterLoudInput(benchmark::State& state, const char* path)
{
  const int block = 512;
  Session s;
  if (!s.Open(path, kAllModulation, block))
  {
    state.SkipWithError("the module could not be loaded");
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

long ResidentBytes()
{
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// Resident memory each further instance adds once it has played two bars with
// every modulation on (two LFO rates, so both halves of the sine store fill).
// Instances are created in pairs so the allocator's rounding averages out.
void BM_MemoryPerInstance(benchmark::State& state, const char* path)
{
  constexpr int kInstances = 16;
  double perInstance = 0.0;
  for (auto _ : state)
  {
    std::vector<std::unique_ptr<Session>> sessions;
    auto open = [&]()
    {
      auto s = std::make_unique<Session>();
      if (!s->Open(path, kAllModulation, 512)) return false;
      s->host.SetParameter(14, 3.0f / 7.0f);  // the filter LFO at another rate
      for (int i = 0; i < kWarmUpFrames / 512 + 1; ++i) s->Block();
      sessions.push_back(std::move(s));
      return true;
    };
    if (!open())  // the module's own first-instance costs stay out of the count
    {
      state.SkipWithError("the module could not be loaded");
      return;
    }
    const long before = ResidentBytes();
    for (int i = 0; i < kInstances; ++i) open();
    perInstance = static_cast<double>(ResidentBytes() - before) / kInstances;
  }
  state.counters["bytes_per_instance"] = perInstance;
}

struct Module
{
  std::string prefix;
  std::string path;
};

void Register(const Module& m)
{
  const char* path = m.path.c_str();
  for (auto [name, setting] :
       {std::pair<const char*, Setting>{"defaults", kDefaults}, {"all_modulation", kAllModulation}})
    for (bool f32 : {false, true})
      benchmark::RegisterBenchmark((m.prefix + "BM_RealTime/" + name + (f32 ? "/f32" : "")).c_str(), BM_RealTime, path,
                                   setting, f32)
          ->Arg(512)
          ->Arg(16);
  // Targets: a 16-frame block at most 1.1 times the cost per frame of a 512-frame
  // block; 32-bit processing within 5% of 64-bit.
  benchmark::RegisterBenchmark((m.prefix + "BM_CostRatio/block16_vs_block512").c_str(), BM_CostRatio, path,
                               Way{16, false}, Way{512, false});
  benchmark::RegisterBenchmark((m.prefix + "BM_CostRatio/f32_vs_f64").c_str(), BM_CostRatio, path, Way{512, true},
                               Way{512, false});
  benchmark::RegisterBenchmark((m.prefix + "BM_SilenceAfterLoudInput").c_str(), BM_SilenceAfterLoudInput, path);
  benchmark::RegisterBenchmark((m.prefix + "BM_MemoryPerInstance").c_str(), BM_MemoryPerInstance, path)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv)
{
  static std::vector<Module> modules = {{"", QV_QUORVEL_PATH}};
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i)
  {
    if (i > 0 && std::strncmp(argv[i], "--baseline=", 11) == 0)
      modules.push_back({"baseline/", argv[i] + 11});
    else
      rest.push_back(argv[i]);
  }
  for (const Module& m : modules) Register(m);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
