#include "tools/render/RenderCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/DefaultSignal.h"
#include "tools/render/MidiInput.h"
#include "tools/render/PluginControl.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/ProgramFiles.h"
#include "tools/render/Progress.h"
#include "tools/render/Renderer.h"
#include "tools/render/Transport.h"
#include "tools/render/WaveformPlot.h"

namespace qvrender
{
namespace
{

constexpr int kExitFailure = 1;

bool IsFile(const std::string& path)
{
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Fail(FILE* err, const std::string& message)
{
  std::fprintf(err, "quorvel-render: error: %s\n", message.c_str());
  return kExitFailure;
}

std::string Extension(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

bool LoadPlugin(const RenderOptions& o, PluginHost* plugin, std::string* error)
{
  std::string path = o.plugin;
  if (path.empty())
  {
    path = FindDefaultPlugin();
    if (path.empty())
    {
      *error = "no --plugin given, and no Quorvel.so beside quorvel-render or in ~/.vst";
      return false;
    }
  }
  else if (!IsFile(path))
  {
    *error = "plug-in '" + path + "' does not exist or is not a file";
    return false;
  }
  return plugin->Load(path, error);
}

// Programs and parameters in a fixed order: bank, program file, program, then
// each parameter setting in the order given. The current program as it stands
// before the parameter settings is what a bank saved later holds for it.
bool ApplyState(const RenderOptions& o, PluginHost& plugin, StoredProgram* stored, std::string* error)
{
  if (!o.fxb.empty() && !LoadBankFile(plugin, o.fxb, error)) return false;
  if (!o.fxp.empty() && !LoadProgramFile(plugin, o.fxp, error)) return false;
  if (!o.program.empty() && !SelectProgram(plugin, o.program, error)) return false;
  if (!o.saveFxb.empty()) *stored = CaptureCurrentProgram(plugin);
  for (const ParamSetting& p : o.params)
  {
    const int index = FindParameter(plugin, p.parameter);
    if (index < 0)
    {
      *error = "unknown parameter '" + p.parameter + "' (see the names with: quorvel-render info)";
      return false;
    }
    const bool ok = p.normalized ? SetParameterNormalized(plugin, index, p.value, error)
                                 : SetParameterByValue(plugin, index, p.value, error);
    if (!ok) return false;
  }
  return true;
}

// Program and bank files are written after the render: reading a bank means
// selecting every program in turn, and the plug-in reacts to each selection
// (envelopes released, values recalled), which must not reach the audio.
bool SaveState(const RenderOptions& o, PluginHost& plugin, const StoredProgram& stored, std::string* error)
{
  if (!o.saveFxp.empty() && !SaveProgramFile(plugin, o.saveFxp, error)) return false;
  if (!o.saveFxb.empty() && !SaveBankFile(plugin, o.saveFxb, error, &stored)) return false;
  return true;
}

}  // namespace

std::string FindDefaultPlugin()
{
  std::vector<std::string> candidates;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0)
  {
    exe[n] = '\0';
    std::string dir(exe);
    const size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    candidates.push_back(dir + "/../vst/Quorvel.so");
    candidates.push_back(dir + "/Quorvel.so");
  }
  if (const char* home = std::getenv("HOME")) candidates.push_back(std::string(home) + "/.vst/Quorvel.so");
  for (const std::string& c : candidates)
    if (IsFile(c)) return c;
  return "";
}

int RunRender(const RenderOptions& o, FILE* out, FILE* err)
{
  std::string error;
  AudioData input;
  const bool builtIn = o.input.empty();
  const double tempo = o.hasTempo ? o.tempo : (builtIn ? kDefaultSignalTempo : 120.0);
  if (builtIn)
  {
    DefaultSignalSettings s;
    s.sampleRate = o.sampleRate;
    s.tempo = tempo;
    s.numerator = o.numerator;
    s.denominator = o.denominator;
    s.bars = o.bars;
    input = MakeDefaultSignal(s);
  }
  else if (!ReadAudioFile(o.input, &input, &error))
  {
    return Fail(err, error);
  }
  if (input.NumChannels() > 2)
    return Fail(err, "'" + o.input + "' has " + std::to_string(input.NumChannels()) +
                         " channels; only mono and stereo files are supported");

  ESampleFormat format = o.hasFormat ? o.format : input.format;
  if (!o.hasFormat && Extension(o.output) == "flac" &&
      (format == ESampleFormat::kFloat32 || format == ESampleFormat::kPCM32))
    format = ESampleFormat::kPCM24;

  std::vector<TimedMidiEvent> midi;
  if (!o.midi.empty() && !LoadMidiInput(o.midi, MidiTiming{input.sampleRate, tempo}, &midi, &error))
    return Fail(err, error);

  TransportSettings ts;
  ts.sampleRate = input.sampleRate;
  ts.tempo = tempo;
  ts.numerator = o.numerator;
  ts.denominator = o.denominator;
  ts.startPpq = o.hasStartBar ? PpqOfBar(o.startBar, o.numerator, o.denominator) : o.startPpq;
  ts.playing = o.playing;
  ts.ppqResolution = o.ppqResolution;
  Transport transport(ts);

  PluginHost plugin;
  if (!LoadPlugin(o, &plugin, &error)) return Fail(err, error);
  plugin.SetTransport(&transport);
  plugin.Open(input.sampleRate, o.blockSize);
  StoredProgram stored;
  if (!ApplyState(o, plugin, &stored, &error)) return Fail(err, error);

  RenderSettings rs;
  rs.blockSize = o.blockSize;
  rs.doublePrecision = o.doublePrecision;
  rs.tailFrames = std::llround(o.tailSeconds * input.sampleRate);
  AudioData output;
  RenderStats stats;
  ProgressBar progress(!o.quiet);
  const bool ok = RenderAudio(plugin, transport, input, midi, rs, &output, &stats, &error,
                              [&](long long done, long long total) { progress.Update(done, total); });
  progress.Finish();
  if (!ok) return Fail(err, error);
  if (!SaveState(o, plugin, stored, &error)) return Fail(err, error);
  plugin.Close();

  if (!WriteAudioFile(o.output, output, format, &error)) return Fail(err, error);
  std::fprintf(out, "wrote %s (%lld frames, %d ch, %.0f Hz, %s)\n", o.output.c_str(), output.NumFrames(),
               output.NumChannels(), output.sampleRate, SampleFormatName(format));
  if (!o.plot.empty())
  {
    PlotGrid grid;
    grid.startPpq = ts.startPpq;
    grid.tempo = tempo;
    grid.sampleRate = input.sampleRate;
    grid.quarterNotesPerBar = o.numerator * 4.0 / o.denominator;
    if (!WritePlot(o.plot, input, output, grid, &error)) return Fail(err, error);
    std::fprintf(out, "wrote %s\n", o.plot.c_str());
  }
  return 0;
}

int RunInfo(const RenderOptions& o, FILE* out, FILE* err)
{
  std::string error;
  PluginHost plugin;
  if (!LoadPlugin(o, &plugin, &error)) return Fail(err, error);
  Transport transport;
  plugin.SetTransport(&transport);
  plugin.Open(44100.0, 512);
  const PluginInfo info = GatherPluginInfo(plugin);
  plugin.Close();
  const std::string text = o.json ? FormatInfoJson(info) : FormatInfoText(info);
  std::fputs(text.c_str(), out);
  return 0;
}

}  // namespace qvrender
