/*
 * Runs the render and info commands. A render first settles the plug-in file, checks that outputs
 * are distinct from every other named file and prepares them, then opens the input (a file, the
 * built-in chord or silence) and the MIDI. After that it sets up the transport and the plug-in
 * instances, applies programs and parameters, and streams the audio through RenderStream into the
 * writer and the plot envelopes. Program and bank files are saved only after the audio, from a
 * record of the current program taken before any --param. Every prepared output is committed at
 * the very end.
 */
#include "tools/render/RenderCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tools/render/AudioSource.h"
#include "tools/render/AudioWriter.h"
#include "tools/render/ChannelPlan.h"
#include "tools/render/DefaultSignal.h"
#include "tools/render/Interrupts.h"
#include "tools/render/Messages.h"
#include "tools/render/MidiInput.h"
#include "tools/render/OutputFormat.h"
#include "tools/render/PendingFile.h"
#include "tools/render/PlotEnvelope.h"
#include "tools/render/PluginControl.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/PluginInstances.h"
#include "tools/render/PluginSearch.h"
#include "tools/render/ProgramFiles.h"
#include "tools/render/Progress.h"
#include "tools/render/Renderer.h"
#include "tools/render/SameFile.h"
#include "tools/render/Transport.h"
#include "tools/render/WaveformPlot.h"

namespace qvrender
{
namespace
{

bool IsFile(const std::string& path)
{
  struct stat st;
  // Only regular files pass, so a directory is rejected; stat follows symbolic links, so a link to
  // a file passes too.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Messages::ELevel LevelOf(const RenderOptions& o)
{
  // Quiet wins when both quiet and verbose are set.
  return o.quiet ? Messages::ELevel::kQuiet : o.verbose ? Messages::ELevel::kVerbose : Messages::ELevel::kNormal;
}

bool FindPluginPath(const RenderOptions& o, std::string* path, std::string* error)
{
  // With no --plugin, the default search decides, and an empty result is its only failure.
  if (o.plugin.empty())
  {
    *path = FindDefaultPlugin();
    if (path->empty())
    {
      *error = "no --plugin given, and no Quorvel.so beside quorvel-render or in ~/.vst";
      return false;
    }
    return true;
  }
  // Even a successfully resolved path must name an existing regular file.
  if (!ResolvePlugin(o.plugin, path, error)) return false;
  if (!IsFile(*path))
  {
    *error = "plug-in '" + o.plugin + "' does not exist or is not a file";
    return false;
  }
  return true;
}

// Programs and parameters in a fixed order: bank, program file, program, then
// each parameter setting in the order given. The current program as it stands
// before the parameter settings is what a bank saved later holds for it.
bool ApplyState(const RenderOptions& o, PluginHost& plugin, StoredProgram* stored, const Messages* say,
                std::string* error)
{
  if (!o.fxb.empty())
  {
    if (!LoadBankFile(plugin, o.fxb, error)) return false;
    if (say) say->Verbose("loaded the bank '" + o.fxb + "'");
  }
  if (!o.fxp.empty())
  {
    if (!LoadProgramFile(plugin, o.fxp, error)) return false;
    if (say) say->Verbose("loaded the program '" + o.fxp + "'");
  }
  if (!o.program.empty() && !SelectProgram(plugin, o.program, error)) return false;
  if (say && plugin.NumPrograms() > 0)
    say->Verbose("program " + std::to_string(plugin.CurrentProgram()) + " '" + plugin.CurrentProgramName() + "'");
  // Only the first instance's call passes a record, and only --save-fxb needs it. It is taken
  // after the bank, the program file and the program selection, but before any --param, so the
  // parameter settings stay out of the saved bank.
  if (stored && !o.saveFxb.empty()) *stored = CaptureCurrentProgram(plugin);
  for (const ParamSetting& p : o.params)
  {
    // An unknown parameter name stops the whole state with an error instead of being skipped.
    const int index = FindParameter(plugin, p.parameter);
    if (index < 0)
    {
      *error = "unknown parameter '" + p.parameter + "' (see the names with: quorvel-render info)";
      return false;
    }
    // p.normalized chooses the setter for p.value; the log line below reads back the normalised
    // value and the display text the plug-in now holds.
    const bool ok = p.normalized ? SetParameterNormalized(plugin, index, p.value, error)
                                 : SetParameterByValue(plugin, index, p.value, error);
    if (!ok) return false;
    if (say)
    {
      char n[32];
      std::snprintf(n, sizeof n, "%.6f", plugin.GetParameter(index));
      say->Verbose(
          "parameter " + std::to_string(index) + " '" + plugin.ParamName(index) + "' = " + plugin.ParamDisplay(index) +
          (plugin.ParamLabel(index).empty() ? "" : " " + plugin.ParamLabel(index)) + " (normalised " + n + ")");
    }
  }
  return true;
}

// Program and bank files are written after the render: reading a bank means
// selecting every program in turn, and the plug-in reacts to each selection
// (envelopes released, values recalled), which must not reach the audio.
bool SaveState(PluginHost& plugin, const StoredProgram& stored, PendingFile& fxp, PendingFile& fxb, std::string* error)
{
  // The program file is written first, and a failure there leaves the bank unwritten; both go to
  // their prepared write paths and are committed later with the other outputs.
  if (fxp.IsPrepared() && !SaveProgramFile(plugin, fxp.WritePath(), error)) return false;
  if (fxb.IsPrepared() && !SaveBankFile(plugin, fxb.WritePath(), error, &stored)) return false;
  return true;
}

// Quorvel gates with its step pattern unless its MIDI-trigger mode is on; MIDI
// given to it in step mode would change nothing, which deserves a word.
void CheckQuorvelMidiMode(PluginHost& plugin, const Messages& say)
{
  // Only a plug-in whose unique ID reads as this four-character code is checked; any other returns
  // silently.
  if (FourCharCode(plugin.UniqueID()) != "Rizi") return;
  const int index = FindParameter(plugin, "Step On Off");
  // A missing parameter, or a value at or above 0.5, means there is nothing to warn about.
  if (index < 0 || plugin.GetParameter(index) >= 0.5f) return;
  say.Warning(
      "Quorvel follows MIDI notes only in its MIDI-trigger mode, which parameter \"Step On Off\" switches "
      "on: add --param \"Step On Off=on\"");
}

// The input, tapped on its way to the plug-in for the plot.
class PlottedSource : public AudioSource
{
public:
  PlottedSource(AudioSource& inner, PlotEnvelope* envelope) : mInner(inner), mEnvelope(envelope) {}
  int NumChannels() const override { return mInner.NumChannels(); }
  double SampleRate() const override { return mInner.SampleRate(); }
  long long NumFrames() const override { return mInner.NumFrames(); }
  int Read(double* const* channels, int frames) override
  {
    // Only frames actually read reach the envelope; a short or empty read is passed on unchanged.
    const int n = mInner.Read(channels, frames);
    if (mEnvelope && n > 0) mEnvelope->Add(channels, n);
    return n;
  }

private:
  AudioSource& mInner;
  PlotEnvelope* mEnvelope;
};

std::string Seconds(long long frames, double rate)
{
  char buf[32];
  // A zero or negative rate prints 0.000 s instead of dividing by it; 22050 frames at 44100 Hz
  // print 0.500 s.
  std::snprintf(buf, sizeof buf, "%.3f s", rate > 0 ? frames / rate : 0.0);
  return buf;
}

std::string Decibels(double peak)
{
  char buf[48];
  // A peak of 0.5 prints "0.500, -6.0 dBFS"; a zero peak prints only 0, since its logarithm would
  // be minus infinity.
  if (peak > 0)
    std::snprintf(buf, sizeof buf, "%.3f, %+.1f dBFS", peak, 20.0 * std::log10(peak));
  else
    std::snprintf(buf, sizeof buf, "0");
  return buf;
}

// No output may name a file that is read or written by anything else.
bool CheckPaths(const RenderOptions& o, const std::string& pluginPath, std::string* error)
{
  std::vector<NamedPath> named;
  // The flag is true for the four outputs and false for the plug-in and the inputs.
  const NamedPath all[] = {
      {"--plugin", pluginPath, false}, {"--input", o.input, false},     {"--midi", o.midi, false},
      {"--fxb", o.fxb, false},         {"--fxp", o.fxp, false},         {"--output", o.output, true},
      {"--plot", o.plot, true},        {"--save-fxp", o.saveFxp, true}, {"--save-fxb", o.saveFxb, true}};
  // Unset options are left out, so two empty paths are never compared.
  for (const NamedPath& p : all)
    if (!p.path.empty()) named.push_back(p);
  return CheckDistinctFiles(named, error);
}

// Every output of a render, prepared before any work is done (its format, its
// folder, and with --no-overwrite its absence) and moved into place together
// at the end.
struct Outputs
{
  PendingFile audio, plot, fxp, fxb;
  int streamFd = -1;  // standard output's own descriptor, for "-"

  bool Prepare(const RenderOptions& o, std::string* error)
  {
    OutputFormat format;
    // Called here only to reject a bad output name or format before any file is prepared. The
    // result is discarded, and RunRender chooses again once the input's sample format is known.
    if (!ChooseOutputFormat(o.output, o.hasFormat, o.format, ESampleFormat::kPCM16, &format, error)) return false;
    if (!o.plot.empty() && PathExtension(o.plot) != "png")
    {
      *error = "--plot '" + o.plot + "': plots are PNG pictures; name the file .png";
      return false;
    }
    const bool toStdout = o.output == "-";
    // Standard output has no file to prepare; its descriptor is set up below.
    if (!toStdout && !audio.Prepare(o.output, "--output", o.noOverwrite, error)) return false;
    if (!o.plot.empty() && !plot.Prepare(o.plot, "--plot", o.noOverwrite, error)) return false;
    if (!o.saveFxp.empty() && !fxp.Prepare(o.saveFxp, "--save-fxp", o.noOverwrite, error)) return false;
    if (!o.saveFxb.empty() && !fxb.Prepare(o.saveFxb, "--save-fxb", o.noOverwrite, error)) return false;
    // Refused before standard output is rewired, so a terminal is never redirected.
    if (toStdout && isatty(STDOUT_FILENO))
    {
      *error = "standard output is a terminal; send the audio to a file or a pipe (--output - | ...)";
      return false;
    }
    if (toStdout)
    {
      // The audio gets its own descriptor, and anything else printed to
      // standard output (by a plug-in, say) goes to standard error instead,
      // so it cannot end up inside the stream.
      streamFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
      if (streamFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
      {
        *error = "cannot use standard output for the audio";
        return false;
      }
    }
    return true;
  }

  // For "-" this is the duplicated standard output; otherwise it is the prepared file's
  // descriptor, handed to AudioWriter::Open.
  int TakeAudioDescriptor() { return streamFd >= 0 ? streamFd : audio.TakeDescriptor(); }

  bool CommitAll(std::string* error)
  {
    // A Ctrl-C now takes effect after the last one.
    InterruptsHeld held;
    // Committed in this order, stopping at the first failure; files already committed by then stay
    // in place.
    for (PendingFile* f : {&audio, &plot, &fxp, &fxb})
      if (f->IsPrepared() && !f->Commit(error)) return false;
    return true;
  }
};

// What the user hears of a finished render: its latency, an input that ended
// early, MIDI that came too late, clipping.
void ReportRender(const Messages& say, const RenderOptions& o, const RenderStats& stats, int latencyAtResume,
                  const AudioFileSource& fileSource, const ClipStats& clip, double sampleRate)
{
  char line[200];
  const double audio = stats.frames / sampleRate;
  std::snprintf(line, sizeof line,
                "plug-in time: %.3f s in process calls (%.3f s of CPU) for %.3f s of audio (%.1fx real time)",
                stats.seconds, stats.cpuSeconds, audio, stats.seconds > 0 ? audio / stats.seconds : 0.0);
  say.Verbose(line);
  say.Verbose("latency: " + std::to_string(latencyAtResume) + " frames reported after resume, " +
              std::to_string(stats.reportedLatency) + " after the first block; " +
              (o.compensateLatency ? std::to_string(stats.latency) + " compensated" : "not compensated"));
  // The delay in the output is worth a note only when compensation is off and the plug-in reported
  // some latency.
  if (!o.compensateLatency && stats.reportedLatency > 0)
    say.Note("the output is " + std::to_string(stats.reportedLatency) +
             " frames late (the plug-in's latency; --no-latency-compensation keeps it)");
  // A negative latencyChangedTo means the latency never changed.
  if (stats.latencyChangedTo >= 0)
    say.Warning("the plug-in changed its latency during the render, from " + std::to_string(stats.reportedLatency) +
                " to " + std::to_string(stats.latencyChangedTo) + " frames; " + std::to_string(stats.latency) +
                " were compensated");
  if (fileSource.EndedEarly())
    say.Warning("'" + o.input + "' ends after " + std::to_string(fileSource.FramesRead()) + " of " +
                std::to_string(fileSource.NumFrames()) + " frames (" + fileSource.EndReason() +
                "); rendered the part that could be read");
  // The wording follows the count: one event reads "event ... is", more read "events ... are".
  if (stats.midiDropped > 0)
    say.Warning(std::to_string(stats.midiDropped) + " MIDI event" + (stats.midiDropped == 1 ? "" : "s") +
                " at or after the end of the render (the first at " + Seconds(stats.midiDroppedFirst, sampleRate) +
                ") " + (stats.midiDropped == 1 ? "is" : "are") + " not heard; lengthen it with --tail");
  if (clip.clipped > 0)
    say.Warning(std::to_string(clip.clipped) + " sample" + (clip.clipped == 1 ? "" : "s") + " clipped at full scale " +
                "(peak " + Decibels(clip.peak) + "); lower the level or use --format float");
  if (clip.nonFinite > 0)
    say.Warning(std::to_string(clip.nonFinite) + " sample" + (clip.nonFinite == 1 ? " was" : "s were") +
                " not a number (NaN or infinite) in the plug-in's output");
}

// The input when none is given: the chord, for as long as the bars (or the
// MIDI) say; an instrument, which has no inputs, gets only the length.
std::unique_ptr<AudioSource> BuiltInInput(const RenderOptions& o, double sampleRate, double tempo, long long frames,
                                          bool pluginHasInputs)
{
  // frames is -1 unless the MIDI set a length.
  DefaultSignalSettings s;
  s.sampleRate = sampleRate;
  s.tempo = tempo;
  s.numerator = o.numerator;
  s.denominator = o.denominator;
  s.bars = o.bars;
  s.frames = frames;
  // A plug-in with inputs gets the chord; one without gets zero-channel silence of the length
  // DefaultSignalFrames gives for the same settings.
  if (pluginHasInputs) return std::make_unique<ChordSource>(s);
  return std::make_unique<SilenceSource>(0, sampleRate, DefaultSignalFrames(s));
}

}  // namespace

std::string FindDefaultPlugin()
{
  std::vector<std::string> candidates;
  char exe[4096];
  // readlink does not terminate its result, so one byte is kept free for the terminator added
  // below. A failure skips both candidates beside the executable.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0)
  {
    exe[n] = '\0';
    std::string dir(exe);
    const size_t slash = dir.find_last_of('/');
    // A path without a slash falls back to the current directory.
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    candidates.push_back(dir + "/../vst/Quorvel.so");
    candidates.push_back(dir + "/Quorvel.so");
  }
  // Candidates are tried in order: the vst folder beside the executable's folder, that folder
  // itself, then ~/.vst. The first regular file wins.
  if (const char* home = std::getenv("HOME")) candidates.push_back(std::string(home) + "/.vst/Quorvel.so");
  for (const std::string& c : candidates)
    if (IsFile(c)) return c;
  return "";
}

int RunRender(const RenderOptions& o, FILE* out, FILE* err)
{
  const Messages say(err, LevelOf(o));
  InstallInterruptCleanup();
  std::string error;

  // Settled before anything is read: which plug-in, that no output names a
  // file used otherwise, and that every output can be written.
  std::string pluginPath;
  if (!FindPluginPath(o, &pluginPath, &error)) return say.Error(error);
  say.Verbose("plug-in file " + pluginPath);
  if (!CheckPaths(o, pluginPath, &error)) return say.Error(error);
  Outputs outputs;
  if (!outputs.Prepare(o, &error)) return say.Error(error);
  const bool toStdout = o.output == "-";
  // With the audio on standard output, the closing "wrote" lines go to err instead.
  if (toStdout) out = err;

  AudioFileSource fileSource;
  const bool builtIn = o.input.empty();
  double sampleRate = o.sampleRate;
  ESampleFormat inputSample = ESampleFormat::kFloat32;
  if (!builtIn)
  {
    if (!fileSource.Open(o.input, &error)) return say.Error(error);
    if (fileSource.NumChannels() > 2)
      return say.Error("'" + o.input + "' has " + std::to_string(fileSource.NumChannels()) +
                       " channels; only mono and stereo files are supported");
    // A file input's own rate replaces the rate given in the options; the built-in input keeps the
    // option's rate.
    sampleRate = fileSource.SampleRate();
    inputSample = fileSource.Format();
    if (fileSource.CutShort())
    {
      const long long n = fileSource.NumFrames();
      say.Warning("'" + o.input + "' is cut short: its header announces more audio than the file holds; rendering " +
                  (n >= 0 ? "the " + std::to_string(n) + " frames it has" : std::string("what can be read")));
    }
  }
  OutputFormat format;
  // The real choice: the input's sample format can decide the output's, and for the built-in input
  // that is 32-bit float.
  if (!ChooseOutputFormat(o.output, o.hasFormat, o.format, inputSample, &format, &error)) return say.Error(error);
  // --tempo wins; otherwise the built-in signal's tempo applies, or 120 with a file input.
  const double tempo = o.hasTempo ? o.tempo : (builtIn ? kDefaultSignalTempo : 120.0);

  std::vector<TimedMidiEvent> midi;
  if (!o.midi.empty() && !LoadMidiInput(o.midi, MidiTiming{sampleRate, tempo}, &midi, &error)) return say.Error(error);
  // Without an input, the MIDI sets the length: up to its last event (the
  // last note's end), unless --bars asks for a length.
  long long builtInFrames = -1;
  if (builtIn && !o.midi.empty() && !o.hasBars)
  {
    if (midi.empty()) return say.Error("'" + o.midi + "' holds no notes; give --input or --bars for a length");
    // One past the last event's frame, so that event falls inside the render: a last event at
    // frame 88199 gives 88200 frames.
    builtInFrames = midi.back().frame + 1;
  }

  TransportSettings ts;
  ts.sampleRate = sampleRate;
  ts.tempo = tempo;
  ts.numerator = o.numerator;
  ts.denominator = o.denominator;
  // --start-bar, when given, is converted to quarter notes and wins over a start given in quarter
  // notes.
  ts.startPpq = o.hasStartBar ? PpqOfBar(o.startBar, o.numerator, o.denominator) : o.startPpq;
  ts.playing = o.playing;
  ts.ppqResolution = o.ppqResolution;
  Transport transport(ts);

  PluginInstances plugins;
  if (!plugins.LoadFirst(pluginPath, sampleRate, o.blockSize, &transport, &error)) return say.Error(error);
  PluginHost& plugin = plugins.First();
  say.Verbose("plug-in '" + plugin.EffectName() + "' by '" + plugin.VendorString() + "' ('" +
              FourCharCode(plugin.UniqueID()) + "'): " + std::to_string(plugin.NumInputs()) + " in, " +
              std::to_string(plugin.NumOutputs()) + " out, " + std::to_string(plugin.NumParams()) + " parameters, " +
              std::to_string(plugin.NumPrograms()) + " programs");
  StoredProgram stored;
  // Any failure in the bank, program or parameters stops the render before any audio is produced.
  if (!ApplyState(o, plugin, &stored, &say, &error)) return say.Error(error);
  if (!o.midi.empty()) CheckQuorvelMidiMode(plugin, say);

  const std::unique_ptr<AudioSource> builtInSource =
      builtIn ? BuiltInInput(o, sampleRate, tempo, builtInFrames, plugin.NumInputs() > 0) : nullptr;
  AudioSource& input = builtIn ? *builtInSource : fileSource;

  const ChannelPlan plan = plugins.PlanFor(input.NumChannels(), &error);
  // A routing with no instances is how PlanFor reports failure, with the reason left in error.
  if (plan.routing.NumInstances() == 0) return say.Error(error);
  for (const std::string& n : plan.notes) say.Note(n);
  for (const std::string& w : plan.warnings) say.Warning(w);
  if (plan.notes.empty())
    say.Verbose("channels: one to one (" + std::to_string(plan.routing.NumOutputs()) + " channel" +
                (plan.routing.NumOutputs() == 1 ? ")" : "s)"));
  // Each linked instance gets the same bank, program and parameters as the first, without a stored
  // record or messages, so the log shows them only once.
  auto sameState = [&](PluginHost& p, std::string* e) { return ApplyState(o, p, nullptr, nullptr, e); };
  if (plan.routing.NumInstances() > 1 && !plugins.AddLinked(plan.routing.NumInstances(), sameState, &error))
    return say.Error(error);

  RenderSettings rs;
  rs.blockSize = o.blockSize;
  rs.doublePrecision = o.doublePrecision;
  // Tail seconds are rounded to frames: 2.5 s at 48000 Hz gives 120000 frames.
  rs.tailFrames = std::llround(o.tailSeconds * sampleRate);
  rs.compensateLatency = o.compensateLatency;
  // An input of unknown length (-1) leaves the planned total at -1 too, and that is what the
  // writer, the envelopes and the progress line receive.
  const long long plannedFrames = input.NumFrames() >= 0 ? input.NumFrames() + rs.tailFrames : -1;

  const int outChannels = plan.routing.NumOutputs();
  AudioWriter writer;
  if (!writer.Open(outputs.TakeAudioDescriptor(), toStdout ? std::string("standard output") : o.output, format,
                   outChannels, sampleRate, plannedFrames, &error))
    return say.Error(error);

  // The plot shows what the plug-in received and what it gave back.
  std::unique_ptr<PlotEnvelope> inEnvelope, outEnvelope;
  if (outputs.plot.IsPrepared())
  {
    // An instrument or a zero-channel input gets no input envelope, so the plot then shows only
    // the output.
    if (plugin.NumInputs() > 0 && input.NumChannels() > 0)
      inEnvelope = std::make_unique<PlotEnvelope>(PlotColumns(), input.NumChannels(), plannedFrames);
    outEnvelope = std::make_unique<PlotEnvelope>(PlotColumns(), outChannels, plannedFrames);
  }
  PlottedSource plotted(input, inEnvelope.get());
  auto deliver = [&](const double* const* ch, int frames, std::string* e)
  {
    // Each delivered block goes into the output envelope before the writer sees it.
    if (outEnvelope) outEnvelope->Add(ch, frames);
    return writer.Write(ch, frames, e);
  };

  // Read before rendering, so it can be compared with the latency the render reports after the
  // first block.
  const int latencyAtResume = plugin.InitialDelay();
  RenderStats stats;
  ProgressBar progress(!o.quiet, sampleRate);
  const bool ok = RenderStream(plugins.All(), plan.routing, transport, plotted, midi, rs, deliver, &stats, &error,
                               [&](long long done, long long total) { progress.Update(done, total); });
  // Called before any error message, so that message starts on a line of its own.
  progress.Finish();
  if (!ok) return say.Error(error);
  ReportRender(say, o, stats, latencyAtResume, fileSource, writer.Clipping(), sampleRate);

  if (!writer.Finish(&error)) return say.Error(error);
  if (outputs.plot.IsPrepared())
  {
    PlotGrid grid;
    grid.startPpq = ts.startPpq;
    grid.tempo = tempo;
    grid.sampleRate = sampleRate;
    // Bar length in quarter notes: 6/8 gives 3, and 4/4 gives 4.
    grid.quarterNotesPerBar = o.numerator * 4.0 / o.denominator;
    // Finished with the frames actually rendered, which need not equal plannedFrames.
    if (inEnvelope) inEnvelope->Finish(stats.frames);
    outEnvelope->Finish(stats.frames);
    if (!WritePlot(outputs.plot.WritePath(), inEnvelope.get(), *outEnvelope, grid, &error))
      return say.Error("cannot write the plot '" + o.plot + "'");
  }
  // Saved after the render and the plot, so selecting programs to read a bank never reaches the
  // audio. The plug-ins are closed only after this, and nothing is committed before both have
  // happened.
  if (!SaveState(plugin, stored, outputs.fxp, outputs.fxb, &error)) return say.Error(error);
  plugins.Close();
  if (!outputs.CommitAll(&error)) return say.Error(error);

  if (!say.IsQuiet())
  {
    // Lossy formats print only their name; others add the sample format.
    const std::string sample = format.lossy ? format.name : format.name + ", " + SampleFormatName(format.sample);
    std::fprintf(out, "wrote %s (%lld frames, %d ch, %.0f Hz, %s)\n", toStdout ? "standard output" : o.output.c_str(),
                 stats.frames, outChannels, sampleRate, sample.c_str());
    for (const std::string* extra : {&o.plot, &o.saveFxp, &o.saveFxb})
      if (!extra->empty()) std::fprintf(out, "wrote %s\n", extra->c_str());
  }
  return 0;
}

int RunInfo(const RenderOptions& o, FILE* out, FILE* err)
{
  const Messages say(err, LevelOf(o));
  std::string error, path;
  if (!FindPluginPath(o, &path, &error)) return say.Error(error);
  Transport transport;
  PluginInstances plugins;
  // A fixed 44100 Hz rate and 512-frame blocks, used only to load the plug-in and read its
  // information.
  if (!plugins.LoadFirst(path, 44100.0, 512, &transport, &error)) return say.Error(error);
  PluginInfo info = GatherPluginInfo(plugins.First());
  // The latency as hosts read it: after resuming, and after a first block,
  // when some plug-ins settle it.
  info.initialDelay = plugins.MeasureLatency(&transport);
  plugins.Close();
  // --json chooses JSON; otherwise the information is printed as text, to out in either case.
  const std::string text = o.json ? FormatInfoJson(info) : FormatInfoText(info);
  std::fputs(text.c_str(), out);
  return 0;
}

}  // namespace qvrender
