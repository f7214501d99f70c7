// Real-time factors of VST 2 effects rendered side by side by quorvel-render's
// host code: the same input (the built-in chord, 8 bars at 128 BPM, 44.1 kHz
// stereo), block 512, 32-bit processing, transport playing. Quorvel runs twice:
// with its initial values (the "Empty" program: no LFO) and with every
// modulation active (both LFO depths above 0, sine shapes, filter envelope 1.0).
// The time counted is the time spent inside the plug-in's process calls.
// After the benchmark table, a table of ratios against Quorvel.
//
// --baseline=PATH adds another build of Quorvel (say, the one before a change)
// in both configurations, so that it is measured in the same run, under the
// same load, as everything else.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/render/DefaultSignal.h"
#include "tools/render/PluginControl.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Renderer.h"
#include "tools/render/Transport.h"

namespace
{

struct Subject
{
  const char* label;
  std::string path;
  const char* program;
  std::vector<std::pair<const char*, const char*>> params;
};

const std::vector<std::pair<const char*, const char*>> kAllModulation = {{"LFO Depth", "0.5"},
                                                                         {"LFO Filter Depth", "0.5"},
                                                                         {"LFO Amp Type", "2"},
                                                                         {"LFO Filter Type", "2"},
                                                                         {"Filter Envelope", "1"}};

std::vector<Subject>& Subjects()
{
  static std::vector<Subject> subjects = {
      {"Quorvel (defaults)", QV_QUORVEL_SO, "Empty", {}},
      {"Quorvel (all modulation)", QV_QUORVEL_SO, "Empty", kAllModulation},
      {"DPF MVerb", "/usr/lib/vst/MVerb-vst.so", nullptr, {}},
      {"DPF 3 Band EQ", "/usr/lib/vst/3BandEQ-vst.so", nullptr, {}},
      {"LSP Gate Stereo", "/usr/lib/vst/lsp-plugins/gate-stereo.so", nullptr, {}},
      {"LSP Compressor Stereo", "/usr/lib/vst/lsp-plugins/compressor-stereo.so", nullptr, {}},
  };
  return subjects;
}

std::map<std::string, double>& Results()
{
  static std::map<std::string, double> results;  // label -> best real-time factor
  return results;
}

const qvrender::AudioData& Input()
{
  static const qvrender::AudioData input = qvrender::MakeDefaultSignal(qvrender::DefaultSignalSettings());
  return input;
}

void BM_Render(benchmark::State& state, const Subject* subject)
{
  struct stat st;
  if (stat(subject->path.c_str(), &st) != 0)
  {
    state.SkipWithError((subject->path + " is not installed").c_str());
    return;
  }
  const qvrender::AudioData& input = Input();
  qvrender::PluginHost plugin;
  std::string error;
  qvrender::TransportSettings ts;
  ts.tempo = qvrender::kDefaultSignalTempo;
  qvrender::Transport opening(ts);
  plugin.SetTransport(&opening);
  if (!plugin.Load(subject->path, &error))
  {
    state.SkipWithError(error.c_str());
    return;
  }
  plugin.Open(input.sampleRate, 512);
  if (subject->program && !qvrender::SelectProgram(plugin, subject->program, &error))
  {
    state.SkipWithError(error.c_str());
    return;
  }
  for (const auto& p : subject->params)
  {
    const int index = qvrender::FindParameter(plugin, p.first);
    if (index < 0 || !qvrender::SetParameterByValue(plugin, index, p.second, &error))
    {
      state.SkipWithError(("cannot set " + std::string(p.first)).c_str());
      return;
    }
  }
  qvrender::RenderSettings rs;
  rs.blockSize = 512;
  const double audioSeconds = input.NumFrames() / input.sampleRate;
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
    state.SetIterationTime(stats.seconds);
    if (stats.seconds > 0) best = std::max(best, audioSeconds / stats.seconds);
    benchmark::DoNotOptimize(output.channels[0][0]);
  }
  state.counters["x_realtime"] = best;
  state.SetItemsProcessed(state.iterations() * input.NumFrames());
  Results()[subject->label] = best;
}

void PrintRatios()
{
  const auto& r = Results();
  const auto base = r.find("Quorvel (defaults)");
  const auto mod = r.find("Quorvel (all modulation)");
  std::printf("\nReal-time factors, side by side (same input, same host, block 512, 32-bit):\n");
  std::printf("  %-26s %14s %18s %22s\n", "plug-in", "x real time", "vs Quorvel (def.)", "vs Quorvel (mod.)");
  for (const Subject& s : Subjects())
  {
    const auto it = r.find(s.label);
    if (it == r.end())
    {
      std::printf("  %-26s %14s\n", s.label, "not run");
      continue;
    }
    char a[32] = "-", b[32] = "-";
    if (base != r.end() && base->second > 0) std::snprintf(a, sizeof a, "%.2f", it->second / base->second);
    if (mod != r.end() && mod->second > 0) std::snprintf(b, sizeof b, "%.2f", it->second / mod->second);
    std::printf("  %-26s %13.0fx %18s %22s\n", s.label, it->second, a, b);
  }
  std::printf("  (a ratio above 1 means faster than that Quorvel configuration)\n");
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i)
  {
    if (i > 0 && std::strncmp(argv[i], "--baseline=", 11) == 0)
    {
      Subjects().push_back({"Baseline (defaults)", argv[i] + 11, "Empty", {}});
      Subjects().push_back({"Baseline (all modulation)", argv[i] + 11, "Empty", kAllModulation});
    }
    else
    {
      rest.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(rest.size());
  argv = rest.data();
  for (const Subject& s : Subjects())
    benchmark::RegisterBenchmark(("render/" + std::string(s.label)).c_str(), BM_Render, &s)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
