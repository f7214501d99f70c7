// Real-time factors of the LV2 module beside the VST 2 module: the built-in
// chord (8 bars at 128 BPM, 44.1 kHz stereo), block 512, 32-bit, transport
// playing (one time:Position per block for LV2, the time record for VST 2),
// with the initial values and with every modulation active. The time counted
// is the time inside the plug-in's run or process calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"
#include "tools/render/DefaultSignal.h"
#include "tools/render/PluginControl.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Renderer.h"
#include "tools/render/Transport.h"

namespace
{

// Both hosts use this block size, so their figures compare like for like.
constexpr int kBlock = 512;

// LV2 port symbol and VST 2 parameter name of each modulation setting.
struct Setting
{
  const char* symbol;
  const char* name;
  float value;
};
// The same values are used by both hosts. LV2 sets them by port symbol and VST 2 by parameter
// name, so both "all modulation" runs share one configuration.
const std::vector<Setting> kAllModulation = {{"lfo_depth", "LFO Depth", 0.5f},
                                             {"lfo_filter_depth", "LFO Filter Depth", 0.5f},
                                             {"lfo_amp_type", "LFO Amp Type", 2.0f},
                                             {"lfo_filter_type", "LFO Filter Type", 2.0f},
                                             {"filter_envelope", "Filter Envelope", 1.0f}};

// A function-local static, built on first use and shared by all four benchmarks. They all get
// identical input, and building it stays outside every timed loop.
const qvrender::AudioData& Input()
{
  static const qvrender::AudioData input = qvrender::MakeDefaultSignal(qvrender::DefaultSignalSettings());
  return input;
}

// Each benchmark fills in its entry here; `PrintRatios` reads them after all runs.
std::map<std::string, double>& Results()
{
  static std::map<std::string, double> results;
  return results;
}

void BM_LV2(benchmark::State& state, bool modulation)
{
  // Set before the world is created, so it sees the bundle path given at build time. The 1
  // overwrites any value already present.
  setenv("LV2_PATH", QV_LV2_PATH, 1);
  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, "urn:havrik:quorvel");
  const qvrender::AudioData& input = Input();
  // Both a missing plug-in and a failed instantiation end in a skip, not an error exit.
  if (!host.Plugin() || !host.Instantiate(input.sampleRate, kBlock))
  {
    state.SkipWithError("the LV2 bundle is not built");
    return;
  }
  if (modulation)
    for (const Setting& s : kAllModulation) host.SetControl(s.symbol, s.value);
  // Converts the song to float once, before timing. `ch % NumChannels()` fills both sides from
  // channel 0 when the input is mono.
  std::vector<std::vector<float>> in(2);
  for (int ch = 0; ch < 2; ++ch)
    for (double v : input.channels[static_cast<size_t>(ch % input.NumChannels())])
      in[static_cast<size_t>(ch)].push_back(static_cast<float>(v));
  const double tempo = qvrender::kDefaultSignalTempo;
  const double audioSeconds = static_cast<double>(input.NumFrames()) / input.sampleRate;
  // As the VST 2 host does, each block is copied into the buffers handed over
  // before the timed call, so neither side counts reading the song from memory.
  std::vector<float> blockL(kBlock), blockR(kBlock), outL(kBlock), outR(kBlock);
  // Keeps the highest real-time factor of any iteration.
  double best = 0.0;
  for (auto _ : state)
  {
    double busy = 0.0;
    for (size_t start = 0; start < in[0].size(); start += kBlock)
    {
      // The last block may be short. For 1000 frames, the blocks are 512 and then 488.
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBlock, in[0].size() - start));
      std::copy(in[0].begin() + static_cast<long>(start), in[0].begin() + static_cast<long>(start + n), blockL.begin());
      std::copy(in[1].begin() + static_cast<long>(start), in[1].begin() + static_cast<long>(start + n), blockR.begin());
      const float* ins[2] = {blockL.data(), blockR.data()};
      float* outs[2] = {outL.data(), outR.data()};
      // Each block carries one position event at offset 0, with its beat position computed from
      // the block's first frame, the tempo and 4/4 time.
      const double ppq = qvtest::TransportPpq(0.0, static_cast<double>(start), tempo, input.sampleRate);
      const std::vector<qvtest::HostEvent> events = {
          qvtest::HostEvent::Position(0, ppq, tempo, 4, 4, static_cast<double>(start))};
      host.Run(ins, outs, n, events);
      // Only the time inside the plug-in's run call is added. Copying and event building are left
      // out.
      busy += host.LastRunSeconds();
      benchmark::DoNotOptimize(outL[0]);
    }
    // Reported as the iteration's time, because the benchmark is registered with `UseManualTime`.
    state.SetIterationTime(busy);
    // For example, 15 s of audio run in 0.05 s of busy time gives 300.
    if (busy > 0) best = std::max(best, audioSeconds / busy);
  }
  state.counters["x_realtime"] = best;
  // These keys are the ones `PrintRatios` looks up.
  Results()[modulation ? "LV2 (all modulation)" : "LV2 (defaults)"] = best;
}

void BM_VST2(benchmark::State& state, bool modulation)
{
  const qvrender::AudioData& input = Input();
  qvrender::PluginHost plugin;
  std::string error;
  qvrender::TransportSettings ts;
  ts.tempo = qvrender::kDefaultSignalTempo;
  // This transport is attached before `Load`, so one is in place while the plug-in loads and
  // opens. Each iteration makes a fresh transport of its own.
  qvrender::Transport opening(ts);
  plugin.SetTransport(&opening);
  if (!plugin.Load(QV_QUORVEL_SO, &error))
  {
    state.SkipWithError(error.c_str());
    return;
  }
  plugin.Open(input.sampleRate, kBlock);
  // The "Empty" program gives the initial values, matching the LV2 plug-in with no settings
  // applied.
  if (!qvrender::SelectProgram(plugin, "Empty", &error))
  {
    state.SkipWithError(error.c_str());
    return;
  }
  if (modulation)
    for (const Setting& s : kAllModulation)
    {
      // A negative index means no parameter has that name. The value is passed as text, so 0.5f
      // becomes "0.500000".
      const int index = qvrender::FindParameter(plugin, s.name);
      if (index < 0 || !qvrender::SetParameterByValue(plugin, index, std::to_string(s.value), &error))
      {
        state.SkipWithError(("cannot set " + std::string(s.name)).c_str());
        return;
      }
    }
  qvrender::RenderSettings rs;
  rs.blockSize = kBlock;
  const double audioSeconds = static_cast<double>(input.NumFrames()) / input.sampleRate;
  double best = 0.0;
  for (auto _ : state)
  {
    qvrender::Transport transport(ts);
    qvrender::AudioData output;
    qvrender::RenderStats stats;
    if (!qvrender::RenderAudio(plugin, transport, input, {}, rs, &output, &stats, &error))
    {
      state.SkipWithError(error.c_str());
      return;
    }
    // `stats.seconds` is the time inside the process calls, the same measure as `busy` on the LV2
    // side.
    state.SetIterationTime(stats.seconds);
    if (stats.seconds > 0) best = std::max(best, audioSeconds / stats.seconds);
  }
  state.counters["x_realtime"] = best;
  Results()[modulation ? "VST 2 (all modulation)" : "VST 2 (defaults)"] = best;
}

void PrintRatios()
{
  const auto& r = Results();
  std::printf("\nReal-time factors, LV2 beside VST 2 (same input and transport, block 512, 32-bit):\n");
  for (const char* config : {"defaults", "all modulation"})
  {
    const auto lv2 = r.find(std::string("LV2 (") + config + ")");
    const auto vst = r.find(std::string("VST 2 (") + config + ")");
    // A configuration is left out unless both results exist and the VST 2 factor is positive, so
    // the division is never by zero.
    if (lv2 == r.end() || vst == r.end() || vst->second <= 0) continue;
    // For example, LV2 at 300x and VST 2 at 250x print a ratio of 1.20.
    std::printf("  %-16s LV2 %7.0fx   VST 2 %7.0fx   LV2 / VST 2 %.2f\n", config, lv2->second, vst->second,
                lv2->second / vst->second);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  // Registers four runs: `lv2/defaults`, `vst2/defaults`, `lv2/all modulation` and `vst2/all
  // modulation`.
  for (bool modulation : {false, true})
  {
    const std::string config = modulation ? "all modulation" : "defaults";
    // `MinTime` counts the manual time, which is the plug-in's busy time, not the wall clock.
    benchmark::RegisterBenchmark(("lv2/" + config).c_str(), BM_LV2, modulation)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("vst2/" + config).c_str(), BM_VST2, modulation)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  // Stops with 1 when an argument was not recognized.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after every benchmark is done, so all four results are in place.
  PrintRatios();
  return 0;
}
