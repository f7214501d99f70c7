#include "tools/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "tools/render/PluginHost.h"

namespace qvrender
{
namespace
{

// Host-side buffers in the precision the plug-in processes.
template <typename T>
struct BlockBuffers
{
  std::vector<std::vector<T>> data;
  std::vector<T*> ptrs;
  void Resize(int channels, int frames)
  {
    data.assign(static_cast<size_t>(channels), std::vector<T>(static_cast<size_t>(frames), T(0)));
    ptrs.clear();
    for (auto& c : data) ptrs.push_back(c.data());
  }
};

template <typename T>
bool RunBlocks(PluginHost& plugin, Transport& transport, const AudioData& input,
               const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings, AudioData* output,
               RenderStats* stats, const ProgressFn& progress)
{
  AEffect* fx = plugin.Effect();
  const int fileCh = input.NumChannels();
  const int block = settings.blockSize;
  const int nIn = plugin.NumInputs();
  const int nOut = plugin.NumOutputs();
  // Arrays of at least two entries: some plug-ins read a second channel
  // whatever they report, and a spare buffer costs nothing.
  BlockBuffers<T> in, out;
  in.Resize(std::max(nIn, 2), block);
  out.Resize(std::max(nOut, 2), block);

  // Mono files run the plug-in mono when it says it can; otherwise the one
  // channel feeds both of its first inputs, as a host's mono track would.
  const bool mono = fileCh == 1;
  const bool monoConfig = mono && plugin.HasFlag(effFlagsCanMono);
  if (monoConfig) plugin.SetMonoArrangement();
  auto sourceOf = [&](int pluginInput) -> int {  // file channel, or -1 for silence
    if (pluginInput >= 2) return -1;
    if (mono) return (pluginInput == 0 || !monoConfig) ? 0 : -1;
    return pluginInput;
  };

  const long long inFrames = input.NumFrames();
  const long long total = inFrames + settings.tailFrames;
  AudioData result;
  result.sampleRate = input.sampleRate;
  result.format = input.format;
  result.channels.assign(static_cast<size_t>(fileCh), std::vector<double>(static_cast<size_t>(total), 0.0));

  // The replacing call when the plug-in offers it; the old accumulating one
  // (onto the zeroed outputs) only for plug-ins that have nothing else.
  const bool replacing = fx->processReplacing && (plugin.HasFlag(effFlagsCanReplacing) || !fx->process);
  const bool accumulate = !replacing;
  size_t nextEvent = 0;
  double busy = 0.0;
  int blocks = 0;
  plugin.SetTransport(&transport);
  plugin.Resume();
  for (long long pos = 0; pos < total; pos += block)
  {
    const int n = static_cast<int>(std::min<long long>(block, total - pos));
    for (int i = 0; i < static_cast<int>(in.data.size()); ++i)
    {
      T* dst = in.data[i].data();
      const int src = i < nIn ? sourceOf(i) : -1;
      for (int k = 0; k < n; ++k)
      {
        const long long f = pos + k;
        dst[k] = (src >= 0 && f < inFrames) ? static_cast<T>(input.channels[src][f]) : T(0);
      }
    }
    for (auto& c : out.data) std::fill(c.begin(), c.begin() + n, T(0));

    size_t first = nextEvent;
    while (nextEvent < midi.size() && midi[nextEvent].frame < pos + n) ++nextEvent;
    // Events before the render window cannot occur (frames count from 0), but
    // a sorted list guarantees it; hand over this block's slice.
    plugin.SendMidi(midi.data() + first, static_cast<int>(nextEvent - first), pos);

    const auto t0 = std::chrono::steady_clock::now();
    if constexpr (std::is_same<T, double>::value)
    {
      fx->processDoubleReplacing(fx, in.ptrs.data(), out.ptrs.data(), n);
    }
    else if (accumulate)
    {
      fx->process(fx, in.ptrs.data(), out.ptrs.data(), n);
    }
    else
    {
      fx->processReplacing(fx, in.ptrs.data(), out.ptrs.data(), n);
    }
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++blocks;

    for (int c = 0; c < fileCh; ++c)
    {
      // A plug-in with fewer outputs than the file has channels repeats its last one.
      const int srcOut = std::min(c, std::max(nOut, 1) - 1);
      const T* s = out.data[srcOut].data();
      double* d = result.channels[c].data() + pos;
      for (int k = 0; k < n; ++k) d[k] = static_cast<double>(s[k]);
    }
    transport.Advance(n);
    if (progress) progress(pos + n, total);
  }
  plugin.Suspend();
  plugin.SetTransport(nullptr);
  *output = std::move(result);
  if (stats)
  {
    stats->seconds = busy;
    stats->frames = total;
    stats->blocks = blocks;
  }
  return true;
}

}  // namespace

bool RenderAudio(PluginHost& plugin, Transport& transport, const AudioData& input,
                 const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings, AudioData* output,
                 RenderStats* stats, std::string* error, const ProgressFn& progress)
{
  AEffect* fx = plugin.Effect();
  if (!fx)
  {
    *error = "no plug-in loaded";
    return false;
  }
  if (input.NumChannels() < 1 || input.NumChannels() > 2)
  {
    *error = "the input has " + std::to_string(input.NumChannels()) + " channels; only mono and stereo are supported";
    return false;
  }
  if (settings.blockSize < 1 || settings.blockSize > 65536)
  {
    *error = "block size must be between 1 and 65536";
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
  if (settings.doublePrecision)
  {
    if (!plugin.HasFlag(effFlagsCanDoubleReplacing) || !fx->processDoubleReplacing)
    {
      *error = "the plug-in cannot process 64-bit samples (drop --double)";
      return false;
    }
    plugin.Dispatch(kEffSetProcessPrecision, 0, 1);
    return RunBlocks<double>(plugin, transport, input, midi, settings, output, stats, progress);
  }
  if (!fx->processReplacing && !fx->process)
  {
    *error = "the plug-in has no processing callback";
    return false;
  }
  plugin.Dispatch(kEffSetProcessPrecision, 0, 0);
  return RunBlocks<float>(plugin, transport, input, midi, settings, output, stats, progress);
}

}  // namespace qvrender
