#pragma once
// The render loop: reads the input block by block, feeds it through the
// loaded plug-in instances with the transport advancing by each block and the
// MIDI of each block handed over just before it is processed, and passes each
// finished block of output on. Nothing is held beyond one block, so memory
// does not grow with the length of the input.
//
// A plug-in's latency (its initialDelay, read after it is resumed and again
// after its first block, when some plug-ins settle it) is compensated by
// default: that many frames more are rendered and dropped from the start, so
// the output lines up with the input and keeps its end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/AudioSource.h"
#include "tools/render/MidiInput.h"
#include "tools/render/Transport.h"

namespace qvrender
{

class PluginHost;

// Which file channel feeds each input of each instance, and where each
// output channel comes from.
struct ChannelRouting
{
  struct Tap
  {
    int instance = 0;
    int output = 0;
  };
  std::vector<std::vector<int>> inputs;  // [instance][plug-in input]: file channel, or -1 for silence
  std::vector<Tap> outputs;              // [output channel]
  bool monoArrangement = false;          // the instances were set to one input and one output
  int NumInstances() const { return static_cast<int>(inputs.size()); }
  int NumOutputs() const { return static_cast<int>(outputs.size()); }
};

struct RenderSettings
{
  int blockSize = 512;
  bool doublePrecision = false;
  long long tailFrames = 0;  // silence rendered after the input ends
  bool compensateLatency = true;
};

struct RenderStats
{
  double seconds = 0.0;     // wall time spent inside the plug-ins' process calls
  double cpuSeconds = 0.0;  // CPU time of the render's thread inside them
  long long frames = 0;     // output frames delivered
  long long inputFrames = 0;
  int blocks = 0;
  int latency = 0;                  // frames compensated (0 without compensation)
  int reportedLatency = 0;          // what the plug-in reported after its first block
  int latencyChangedTo = -1;        // a different latency reported later in the render
  long long midiDropped = 0;        // events at or after the end of the render
  long long midiDroppedFirst = -1;  // frame of the first of them
};

// Progress in output frames done / total (total < 0 while not known); called between blocks.
using ProgressFn = std::function<void(long long done, long long total)>;
// Receives each finished block of output, one pointer per output channel.
using OutputFn = std::function<bool(const double* const* channels, int frames, std::string* error)>;

// Renders through instances that are loaded, opened with the same sample rate
// and block size, and given the same state. On failure: false and a reason.
bool RenderStream(const std::vector<PluginHost*>& instances, const ChannelRouting& routing, Transport& transport,
                  AudioSource& input, const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings,
                  const OutputFn& output, RenderStats* stats, std::string* error,
                  const ProgressFn& progress = ProgressFn());

// The routing of one instance: file channels to the first inputs, the first
// outputs to the file's channels (see ChannelPlan.h for the full rules).
ChannelRouting DirectRouting(int fileChannels, int pluginInputs, int pluginOutputs);

// One instance, input and output in memory (tests and benchmarks).
bool RenderAudio(PluginHost& plugin, Transport& transport, const AudioData& input,
                 const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings, AudioData* output,
                 RenderStats* stats, std::string* error, const ProgressFn& progress = ProgressFn());

}  // namespace qvrender
