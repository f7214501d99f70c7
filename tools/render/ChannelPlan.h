#pragma once
// How a file's channels meet a plug-in's inputs and outputs, as hosts do it:
//   - a plug-in with fewer inputs than the file has channels (a mono effect on
//     a stereo file) runs as one linked instance per channel;
//   - a mono file feeds a stereo plug-in's first two inputs, unless the
//     plug-in took a mono arrangement (one input, one output);
//   - every output the plug-in has is written, up to stereo;
//   - inputs beyond the file's channels (side-chains) get silence.
// Whenever this is not one channel to one, the plan says so, and it warns
// about silent inputs and outputs that are not written.

#include <string>
#include <vector>

#include "tools/render/Renderer.h"

namespace qvrender
{

struct ChannelPlan
{
  ChannelRouting routing;
  std::vector<std::string> notes;     // the mapping, when it is not one to one
  std::vector<std::string> warnings;  // silent inputs, outputs not written, an input not heard
};

// fileChannels: 1 or 2 (0: no audio reaches the plug-in). monoArrangement:
// the plug-in accepted one input and one output for a mono file.
ChannelPlan PlanChannels(int fileChannels, int pluginInputs, int pluginOutputs, bool monoArrangement);

// "1", "1 and 2", "3 to 6": plug-in channel numbers (from 1) for messages.
std::string ChannelList(int first, int last);

}  // namespace qvrender
