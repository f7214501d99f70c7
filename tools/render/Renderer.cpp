/*
 * Runs one or more plug-in instances over an audio source, block by block, and passes the routed
 * output channels to a callback. RenderStream checks the routing, the block size and each
 * instance, tells every instance which precision it will process in, then runs RunStream in float
 * or double. Each block, RunStream reads the input, feeds each instance's inputs through the
 * routing, sends the block's MIDI and processes, then copies the routed outputs. It drops output
 * frames while they fall within the latency, delivers the rest and advances the shared transport.
 * RenderAudio wraps this for a single instance over in-memory audio, using DirectRouting, and
 * collects the output into an AudioData.
 */
#include "tools/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <type_traits>

#include "tools/render/PluginHost.h"
#include "tools/render/SampleConvert.h"

namespace qvrender
{
namespace
{

// A latency beyond this (about six minutes at 44.1 kHz) is a broken answer,
// not a delay to wait for.
constexpr int kMaxLatency = 1 << 24;

// CPU time of the calling thread: unlike the wall clock, it does not count the
// time other programs on a busy machine take from the render.
double ThreadCpuSeconds()
{
  timespec ts;
  // A failing clock reads as 0.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

int SaneLatency(int reported)
{
  // -1 becomes 0, while 1 << 24 itself still passes.
  return (reported < 0 || reported > kMaxLatency) ? 0 : reported;
}

// Host-side buffers of one instance in the precision it processes. Arrays of
// at least two channels: some plug-ins touch a second channel whatever they
// report, and a spare buffer costs nothing.
template <typename T>
struct InstanceBuffers
{
  qvhost::AudioBuffers<T> in, out;
  // Chosen once in RunStream, and consulted only on the float path.
  bool replacing = true;
  // A plug-in with 1 input gets 2 input buffers; the spare one is fed silence because the routing
  // has no source for it.
  void Resize(int inputs, int outputs, int frames)
  {
    in.Resize(std::max(inputs, 2), frames);
    out.Resize(std::max(outputs, 2), frames);
  }
};

// Double precision always goes to ProcessDouble; replacing decides between the two float calls.
template <typename T>
void Process(PluginHost& plugin, InstanceBuffers<T>& b, int n)
{
  if constexpr (std::is_same<T, double>::value)
    plugin.ProcessDouble(b.in, b.out, n);
  else if (b.replacing)
    plugin.ProcessReplacing(b.in, b.out, n);
  else
    plugin.ProcessAccumulating(b.in, b.out, n);  // onto the zeroed outputs
}

// The total number of frames to process is unknown until a short read, and then becomes input +
// tail + latency. Output is delivered through the callback as it is produced, and the transport is
// advanced by exactly the frames processed.
template <typename T>
bool RunStream(const std::vector<PluginHost*>& instances, const ChannelRouting& routing, Transport& transport,
               AudioSource& input, const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings,
               const OutputFn& output, RenderStats* stats, std::string* error, const ProgressFn& progress)
{
  const int block = settings.blockSize;
  const int fileCh = input.NumChannels();
  const size_t nInst = instances.size();
  std::vector<InstanceBuffers<T>> bufs(nInst);
  for (size_t i = 0; i < nInst; ++i)
  {
    PluginHost& p = *instances[i];
    bufs[i].Resize(p.NumInputs(), p.NumOutputs(), block);
    AEffect* fx = p.Effect();
    // The replacing call when the plug-in offers it; the old accumulating one
    // only for plug-ins that have nothing else.
    bufs[i].replacing = fx->processReplacing && (p.HasFlag(effFlagsCanReplacing) || !fx->process);
  }
  // File samples are held as double whatever T is, and are converted separately for each instance.
  std::vector<std::vector<double>> fileBuf(static_cast<size_t>(fileCh), std::vector<double>(block, 0.0));
  std::vector<double*> filePtrs;
  for (auto& c : fileBuf) filePtrs.push_back(c.data());
  const int outCh = routing.NumOutputs();
  std::vector<std::vector<double>> outBuf(static_cast<size_t>(outCh), std::vector<double>(block, 0.0));
  std::vector<const double*> deliver(static_cast<size_t>(outCh));

  // Attached and resumed before the loop; the matching suspend and detach after the loop run even
  // when the output fails.
  for (PluginHost* p : instances)
  {
    p->SetTransport(&transport);
    p->Resume();
  }
  RenderStats st;
  // Latency is taken only from the first instance.
  int latency = settings.compensateLatency ? SaneLatency(instances[0]->InitialDelay()) : 0;
  const long long tail = settings.tailFrames;
  long long processed = 0, delivered = 0, inputFrames = 0;
  long long total = -1;  // frames to process, known once the input has ended
  bool inputEnded = false;
  size_t nextEvent = 0;
  auto outputTotal = [&]() -> long long
  {
    // Progress total: for 44100 input frames, no tail and a latency of 64, total is 44164 and this
    // returns 44100; it is -1 while the source's length is unknown.
    if (total >= 0) return total - latency;
    return input.NumFrames() >= 0 ? input.NumFrames() + tail : -1;
  };
  bool ok = true;
  while (total < 0 || processed < total)
  {
    int got = 0;
    if (!inputEnded)
    {
      got = fileCh > 0 ? input.Read(filePtrs.data(), block) : 0;
      if (fileCh == 0)
      {
        // A source without channels still has a length: read it as frames of nothing.
        const long long left = input.NumFrames() - inputFrames;
        got = static_cast<int>(std::max(0LL, std::min<long long>(block, left)));
      }
      inputFrames += got;
      // The first short read ends the input. With 1024 frames in blocks of 512, the third read
      // returns 0 and total becomes 1024 + tail + latency.
      if (got < block)
      {
        inputEnded = true;
        total = inputFrames + tail + latency;
      }
    }
    const int n = total >= 0 ? static_cast<int>(std::min<long long>(block, total - processed)) : block;
    // An empty input with no tail and no latency gives a total of 0 and stops before any call to
    // the plug-in.
    if (n <= 0) break;
    // Clears what a short read, or no read during the tail, left behind.
    for (int c = 0; c < fileCh; ++c) std::fill(fileBuf[c].begin() + got, fileBuf[c].begin() + n, 0.0);

    const size_t firstEvent = nextEvent;
    while (nextEvent < midi.size() && midi[nextEvent].frame < processed + n) ++nextEvent;
    for (size_t i = 0; i < nInst; ++i)
    {
      InstanceBuffers<T>& b = bufs[i];
      const std::vector<int>& sources = routing.inputs[i];
      for (int k = 0; k < b.in.Channels(); ++k)
      {
        T* dst = b.in[k].data();
        // Plug-in inputs beyond the routing's list, or routed to -1, get silence.
        const int src = static_cast<size_t>(k) < sources.size() ? sources[k] : -1;
        if (src >= 0 && src < fileCh)
        {
          ConvertSamples(fileBuf[src].data(), dst, n);
        }
        else
        {
          std::fill(dst, dst + n, T(0));
        }
      }
      // Zeroed every block, which the accumulating call relies on.
      for (int c = 0; c < b.out.Channels(); ++c) std::fill(b.out[c].begin(), b.out[c].begin() + n, T(0));
      instances[i]->SendBlockMidi(midi.data() + firstEvent, static_cast<int>(nextEvent - firstEvent), processed);
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuSeconds();
      // Only the process call is timed: seconds is wall time, cpuSeconds is thread CPU time.
      Process(*instances[i], b, n);
      st.cpuSeconds += ThreadCpuSeconds() - c0;
      st.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ++st.blocks;

    // Some plug-ins settle their latency only when they first process (after
    // applying their settings); nothing has been delivered yet, so the
    // compensation can still follow. Later changes are only reported.
    const int reported = SaneLatency(instances[0]->InitialDelay());
    if (st.blocks == 1)
    {
      st.reportedLatency = reported;
      if (settings.compensateLatency && reported != latency)
      {
        // A latency that moves from 0 to 128 on the first block turns a known total of 1000 into
        // 1128. Without compensation, latency stays 0 and the value is only recorded.
        if (total >= 0) total += reported - latency;
        latency = reported;
      }
    }
    else if (reported != st.reportedLatency && st.latencyChangedTo < 0)
    {
      // Only the first later change is kept, measured against the first block's report.
      st.latencyChangedTo = reported;
    }

    for (int o = 0; o < outCh; ++o)
    {
      const ChannelRouting::Tap& tap = routing.outputs[o];
      ConvertSamples(bufs[tap.instance].out[tap.output].data(), outBuf[o].data(), n);
    }
    // With a latency of 700 and blocks of 512, the first block skips all 512 frames; the second,
    // at processed 512, skips 188 and delivers 324.
    const int skip = static_cast<int>(std::max(0LL, std::min<long long>(n, latency - processed)));
    processed += n;
    transport.Advance(n);
    if (n > skip)
    {
      for (int o = 0; o < outCh; ++o) deliver[o] = outBuf[o].data() + skip;
      // A false return ends the render; the callback is expected to have set error.
      if (!output(deliver.data(), n - skip, error))
      {
        ok = false;
        break;
      }
      delivered += n - skip;
    }
    // Called after every block, including blocks that delivered nothing while the latency was
    // being skipped.
    if (progress) progress(delivered, outputTotal());
  }
  for (PluginHost* p : instances)
  {
    p->Suspend();
    p->SetTransport(nullptr);
  }
  // Events at or after the end are never heard: count them for the user.
  const long long end = inputFrames + tail;
  for (const TimedMidiEvent& e : midi)
    if (e.frame >= end)
    {
      // Records the frame of the first such event in list order.
      if (st.midiDropped++ == 0) st.midiDroppedFirst = e.frame;
    }
  st.frames = delivered;
  st.inputFrames = inputFrames;
  st.latency = latency;
  if (stats) *stats = st;
  return ok;
}

// Zero inputs are allowed; at least one output is required. Double precision needs both the flag
// and the callback, while float needs either callback.
bool CheckInstance(PluginHost& plugin, bool doublePrecision, std::string* error)
{
  AEffect* fx = plugin.Effect();
  if (!fx)
  {
    *error = "no plug-in loaded";
    return false;
  }
  // Counts are read again here: a plug-in may have changed them since loading.
  if (plugin.NumInputs() < 0 || plugin.NumInputs() > kMaxPluginChannels || plugin.NumOutputs() > kMaxPluginChannels)
  {
    *error = "the plug-in now reports " + std::to_string(plugin.NumInputs()) + " inputs and " +
             std::to_string(plugin.NumOutputs()) + " outputs";
    return false;
  }
  if (plugin.NumOutputs() < 1)
  {
    *error = "the plug-in has no audio outputs";
    return false;
  }
  if (doublePrecision && (!plugin.HasFlag(effFlagsCanDoubleReplacing) || !fx->processDoubleReplacing))
  {
    *error = "the plug-in cannot process 64-bit samples (drop --double)";
    return false;
  }
  if (!doublePrecision && !fx->processReplacing && !fx->process)
  {
    *error = "the plug-in has no processing callback";
    return false;
  }
  return true;
}

}  // namespace

// Builds a single-instance routing. A mono file into a stereo plug-in feeds channel 0 to both
// inputs. A stereo file into 4 inputs and 6 outputs gives inputs {0, 1, -1, -1} and taps on
// outputs 0 and 1. With no file channels every input is -1, and at least one output is tapped.
ChannelRouting DirectRouting(int fileChannels, int pluginInputs, int pluginOutputs)
{
  ChannelRouting r;
  std::vector<int> in(static_cast<size_t>(std::max(pluginInputs, 0)), -1);
  for (int i = 0; i < pluginInputs && i < 2; ++i)
    if (fileChannels > 0) in[i] = std::min(i, fileChannels - 1);
  r.inputs.push_back(in);
  const int outs = std::max(1, std::min(pluginOutputs, 2));
  for (int o = 0; o < outs; ++o) r.outputs.push_back({0, o});
  return r;
}

bool RenderStream(const std::vector<PluginHost*>& instances, const ChannelRouting& routing, Transport& transport,
                  AudioSource& input, const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings,
                  const OutputFn& output, RenderStats* stats, std::string* error, const ProgressFn& progress)
{
  if (instances.empty() || routing.NumInstances() != static_cast<int>(instances.size()))
  {
    *error = "internal: the channel routing does not match the plug-in instances";
    return false;
  }
  if (settings.blockSize < 1 || settings.blockSize > 65536)
  {
    *error = "block size must be between 1 and 65536";
    return false;
  }
  for (PluginHost* p : instances)
    if (!CheckInstance(*p, settings.doublePrecision, error)) return false;
  for (const ChannelRouting::Tap& t : routing.outputs)
    if (t.instance < 0 || t.instance >= routing.NumInstances() || t.output < 0 ||
        t.output >= std::max(instances[t.instance]->NumOutputs(), 2))
    {
      *error = "internal: an output channel is routed from a plug-in output that does not exist";
      return false;
    }
  // Every instance learns its precision before any of them is resumed.
  for (PluginHost* p : instances)
    p->Dispatch(effSetProcessPrecision, 0, settings.doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32);
  if (settings.doublePrecision)
    return RunStream<double>(instances, routing, transport, input, midi, settings, output, stats, error, progress);
  return RunStream<float>(instances, routing, transport, input, midi, settings, output, stats, error, progress);
}

bool RenderAudio(PluginHost& plugin, Transport& transport, const AudioData& input,
                 const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings, AudioData* output,
                 RenderStats* stats, std::string* error, const ProgressFn& progress)
{
  MemorySource source(input);
  const ChannelRouting routing = DirectRouting(input.NumChannels(), plugin.NumInputs(), plugin.NumOutputs());
  AudioData result;
  result.sampleRate = input.sampleRate;
  result.format = input.format;
  result.channels.assign(static_cast<size_t>(routing.NumOutputs()), {});
  // Reserves input length plus tail, which is the expected output once the latency has been
  // skipped.
  for (auto& c : result.channels) c.reserve(static_cast<size_t>(input.NumFrames() + settings.tailFrames));
  auto collect = [&](const double* const* ch, int frames, std::string*)
  {
    for (size_t c = 0; c < result.channels.size(); ++c)
      result.channels[c].insert(result.channels[c].end(), ch[c], ch[c] + frames);
    return true;
  };
  if (!RenderStream({&plugin}, routing, transport, source, midi, settings, collect, stats, error, progress))
    return false;
  *output = std::move(result);
  return true;
}

}  // namespace qvrender
