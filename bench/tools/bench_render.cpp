// Real-time factors of VST 2 effects rendered side by side by quorvel-render's
// host code: the same input (the built-in chord, 8 bars at 128 BPM, 44.1 kHz
// stereo), block 512, 32-bit processing, transport playing. Quorvel runs twice:
// with its initial values (the "Empty" program: no LFO) and with every
// modulation active (both LFO depths above 0, sine shapes, filter envelope 1.0).
// The time counted is the time spent inside the plug-in's process calls.
//
// --baseline=PATH adds another build of Quorvel (say, the one before a change)
// in both configurations, so that it is measured in the same run, under the
// same load, as everything else.
//
// Then the whole program end to end, as a user runs it: quorvel-render over a
// 10-minute and a 60-minute 16-bit stereo file (written to the temporary
// folder first, removed afterwards) through Quorvel's "Tranceizer", decoding
// and encoding included, once as it is and once with a waveform plot as well.
// Reported: its peak memory (target: at most 64 MB, whatever the length), and
// its real-time factor against Quorvel's own in the same run (target: at least
// 80%), by wall clock and by CPU time (the second holds on a machine busy with
// other work).
//
// After the benchmark table, a table of ratios against Quorvel and one of the
// end-to-end figures.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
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

// ---- End to end ---------------------------------------------------------------

struct EndToEnd
{
  double audioSeconds = 0;
  double wallSeconds = 0, cpuSeconds = 0;              // the whole program
  double pluginWallSeconds = 0, pluginCpuSeconds = 0;  // inside Quorvel's process calls
  long peakKb = 0;
};

std::map<std::pair<int, int>, EndToEnd>& EndToEndResults()
{
  static std::map<std::pair<int, int>, EndToEnd> results;  // (plot, minutes) -> best run
  return results;
}

std::string TempPath(const std::string& name)
{
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/qv_bench_render_" + std::to_string(getpid()) + "_" + name;
}

// A 16-bit stereo file written in pieces: a tone with a little noise.
bool WriteInput(const std::string& path, long long frames)
{
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> buf(2 * 65536);
  unsigned seed = 1;
  bool ok = true;
  for (long long start = 0; ok && start < frames; start += 65536)
  {
    const long long n = std::min<long long>(65536, frames - start);
    for (long long i = 0; i < n; ++i)
    {
      seed = seed * 1664525u + 1013904223u;
      const double v = 0.3 * std::sin((start + i) * 0.0314) + 0.05 * ((seed >> 8) / 16777216.0 - 0.5);
      buf[2 * i] = static_cast<short>(v * 32767);
      buf[2 * i + 1] = static_cast<short>(-v * 32767);
    }
    ok = sf_writef_short(f, buf.data(), n) == n;
  }
  return sf_close(f) == 0 && ok;
}

// Runs quorvel-render once; false (with the reason) when it fails.
bool RunProgram(const std::string& input, const std::string& output, const std::string& plot, EndToEnd* r,
                std::string* error)
{
  const std::string log = TempPath("log.txt");
  std::vector<std::string> args = {QV_RENDER_EXE, "--plugin", QV_QUORVEL_SO, "--program", "Tranceizer",
                                   "--input",     input,      "--output",    output,      "--verbose"};
  if (!plot.empty()) args.insert(args.end(), {"--plot", plot});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0)
  {
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
  {
    *error = "cannot run quorvel-render";
    return false;
  }
  r->wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r->cpuSeconds =
      usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
  r->peakKb = usage.ru_maxrss;
  std::ifstream f(log);
  std::stringstream text;
  text << f.rdbuf();
  unlink(log.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
  {
    *error = "quorvel-render failed: " + text.str();
    return false;
  }
  // "plug-in time: X s in process calls (Y s of CPU) for Z s of audio ..."
  const std::string t = text.str();
  const size_t at = t.find("plug-in time: ");
  if (at == std::string::npos ||
      std::sscanf(t.c_str() + at, "plug-in time: %lf s in process calls (%lf s of CPU) for %lf s",
                  &r->pluginWallSeconds, &r->pluginCpuSeconds, &r->audioSeconds) != 3)
  {
    *error = "no plug-in time in quorvel-render's report";
    return false;
  }
  return true;
}

void BM_EndToEnd(benchmark::State& state)
{
  const int minutes = static_cast<int>(state.range(0));
  const bool withPlot = state.range(1) != 0;
  struct stat st;
  if (stat(QV_QUORVEL_SO, &st) != 0)
  {
    state.SkipWithError("Quorvel.so is not built");
    return;
  }
  const std::string input = TempPath(std::to_string(minutes) + "min.wav");
  const std::string output = TempPath("out.wav");
  const std::string plot = withPlot ? TempPath("plot.png") : std::string();
  if (!WriteInput(input, minutes * 60LL * 44100))
  {
    state.SkipWithError(("cannot write " + input).c_str());
    return;
  }
  EndToEnd best;
  for (auto _ : state)
  {
    EndToEnd r;
    std::string error;
    const bool ok = RunProgram(input, output, plot, &r, &error);
    unlink(output.c_str());
    if (withPlot) unlink(plot.c_str());
    if (!ok)
    {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(r.wallSeconds);
    if (best.wallSeconds == 0 || r.cpuSeconds < best.cpuSeconds) best = r;
  }
  unlink(input.c_str());
  if (best.wallSeconds <= 0) return;
  state.counters["peak_MB"] = best.peakKb / 1024.0;
  state.counters["x_realtime"] = best.audioSeconds / best.wallSeconds;
  state.counters["plugin_x_realtime"] = best.audioSeconds / best.pluginWallSeconds;
  state.counters["ratio_wall"] = best.pluginWallSeconds / best.wallSeconds;
  state.counters["ratio_cpu"] = best.pluginCpuSeconds / best.cpuSeconds;
  EndToEndResults()[{withPlot ? 1 : 0, minutes}] = best;
}

void PrintEndToEnd()
{
  const auto& r = EndToEndResults();
  if (r.empty()) return;
  std::printf(
      "\nquorvel-render end to end (16-bit stereo file through Quorvel \"Tranceizer\", decoding and encoding "
      "included):\n");
  std::printf("  %-16s %12s %14s %16s %14s %13s\n", "input", "peak memory", "x real time", "Quorvel's own",
              "ratio (wall)", "ratio (CPU)");
  for (const auto& [key, e] : r)
  {
    char label[32];
    std::snprintf(label, sizeof label, "%d min%s", key.second, key.first ? " + plot" : "");
    std::printf("  %-16s %9.1f MB %13.0fx %15.0fx %14.2f %13.2f\n", label, e.peakKb / 1024.0,
                e.audioSeconds / e.wallSeconds, e.audioSeconds / e.pluginWallSeconds,
                e.pluginWallSeconds / e.wallSeconds, e.pluginCpuSeconds / e.cpuSeconds);
  }
  std::printf(
      "  (targets: peak memory at most 64 MB for every length; end to end at least 0.80 of Quorvel's own\n"
      "   real-time factor. The CPU ratio holds on a busy machine, where wall clocks count other work.)\n");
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
  // First, while this process is still small: a forked child is charged the
  // size of its parent at the fork, which would hide its own peak memory.
  benchmark::RegisterBenchmark("end_to_end", BM_EndToEnd)
      ->ArgNames({"minutes", "plot"})
      ->Args({10, 0})
      ->Args({60, 0})
      ->Args({10, 1})
      ->Args({60, 1})
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(2);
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
  PrintEndToEnd();
  return 0;
}
