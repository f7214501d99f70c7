#pragma once
// The render loop: feeds an input through a loaded plug-in block by block,
// with the transport advancing by each block and the MIDI of each block handed
// over just before it is processed, and collects the output.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/render/AudioFile.h"
#include "tools/render/MidiInput.h"
#include "tools/render/Transport.h"

namespace qvrender
{

class PluginHost;

struct RenderSettings
{
  int blockSize = 512;
  bool doublePrecision = false;
  long long tailFrames = 0;  // silence rendered after the input ends
};

struct RenderStats
{
  double seconds = 0.0;  // wall time spent inside the plug-in's process calls
  long long frames = 0;
  int blocks = 0;
};

// Progress in frames done / total; called between blocks.
using ProgressFn = std::function<void(long long done, long long total)>;

// Renders input (mono or stereo) through the plug-in, which must be loaded and
// opened with the same sample rate and block size. The output has the input's
// channel count, sample rate and format, and tailFrames more frames.
bool RenderAudio(PluginHost& plugin, Transport& transport, const AudioData& input,
                 const std::vector<TimedMidiEvent>& midi, const RenderSettings& settings, AudioData* output,
                 RenderStats* stats, std::string* error, const ProgressFn& progress = ProgressFn());

}  // namespace qvrender
