/*
 * Turns a file's channel count and a plug-in's input and output counts into a ChannelRouting, plus
 * notes and warnings worded for the user. There are two shapes. When the plug-in has fewer inputs
 * than the file has channels, one instance runs per file channel. Otherwise a single instance
 * takes the file's channels on its first inputs, and its first one or two outputs are written. In
 * each inputs vector, an entry holds a file channel index, and -1 marks an input that gets
 * silence.
 */
#include "tools/render/ChannelPlan.h"

#include <algorithm>

namespace qvrender
{
namespace
{

const char* Layout(int channels)
{
  return channels == 1 ? "mono" : "stereo";
}

std::string Plural(int n, const char* word)
{
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

std::string ChannelList(int first, int last)
{
  if (first == last) return std::to_string(first);
  if (last == first + 1) return std::to_string(first) + " and " + std::to_string(last);
  return std::to_string(first) + " to " + std::to_string(last);
}

ChannelPlan PlanChannels(int fileChannels, int pluginInputs, int pluginOutputs, bool monoArrangement)
{
  ChannelPlan plan;
  ChannelRouting& r = plan.routing;
  // The file side is clamped to 0..2, so a six-channel count plans as stereo. The output count is
  // at least 1, so a plug-in reporting no outputs still has output 1 written.
  const int F = std::max(0, std::min(fileChannels, 2));
  const int I = std::max(0, pluginInputs);
  const int O = std::max(1, pluginOutputs);

  // Example: F=2, I=1 gives two instances with inputs {0} and {1}, each writing its output 0 to
  // channel 0 or 1. I=0 never splits; it falls through to the single-instance path.
  if (I > 0 && F > I)
  {
    // A mono effect on a stereo file: one instance per channel, linked.
    for (int c = 0; c < F; ++c)
    {
      std::vector<int> in(static_cast<size_t>(I), -1);
      in[0] = c;
      r.inputs.push_back(in);
      r.outputs.push_back({c, 0});
    }
    plan.notes.push_back("channels: the plug-in has " + Plural(I, "input") + ", so " + std::to_string(F) +
                         " linked instances run, one per channel: input L -> instance 1 -> output L, "
                         "input R -> instance 2 -> output R");
    if (I > 1)
      plan.warnings.push_back("plug-in " + std::string(I - 1 == 1 ? "input " : "inputs ") + ChannelList(2, I) +
                              " of each instance receive silence (side-chain inputs?)");
    if (O > 1)
      plan.warnings.push_back("plug-in " + std::string(O - 1 == 1 ? "output " : "outputs ") + ChannelList(2, O) +
                              " of each instance " + (O - 1 == 1 ? "is" : "are") + " not written");
    return plan;
  }

  std::vector<int> in(static_cast<size_t>(I), -1);
  int fed = 0;  // plug-in inputs that receive the file
  // Returns before any note, because one input to one output needs no explanation.
  if (monoArrangement && F == 1 && I >= 1)
  {
    in[0] = 0;
    r.inputs.push_back(in);
    r.outputs.push_back({0, 0});
    r.monoArrangement = true;
    return plan;  // one input, one output: one to one
  }
  for (int i = 0; i < I && i < F; ++i) in[i] = i;
  fed = std::min(I, F);
  // Example: F=1, I=2 gives in={0,0}, so fed becomes 2 and no input-silence warning follows.
  const bool duplicated = F == 1 && I >= 2;
  if (duplicated)
  {
    in[1] = 0;  // a mono track into a stereo plug-in: the same signal on both sides
    fed = 2;
  }
  r.inputs.push_back(in);
  // Example: O=4 writes outputs 0 and 1, and the warning below names outputs 3 to 4.
  const int written = std::min(O, 2);
  for (int o = 0; o < written; ++o) r.outputs.push_back({0, o});

  if (I == 0)
  {
    if (F > 0)
      plan.warnings.push_back("the plug-in has no audio inputs: the input file only sets the length of the render");
  }
  else if (F > 0 && (duplicated || written != F || I != F))
  {
    const std::string ins = std::string(fed == 1 ? "plug-in input " : "plug-in inputs ") + ChannelList(1, fed);
    const std::string outs =
        std::string(written == 1 ? "plug-in output " : "plug-in outputs ") + ChannelList(1, written);
    plan.notes.push_back(std::string("channels: ") + Layout(F) + " input -> " + ins + "; " + outs + " -> " +
                         Layout(written) + " output");
  }
  // With I=0, fed is 0, so nothing is warned here. With F=2 and I=4, inputs 3 and 4 are named.
  if (I > fed)
    plan.warnings.push_back(std::string(I - fed == 1 ? "plug-in input " : "plug-in inputs ") + ChannelList(fed + 1, I) +
                            (I - fed == 1 ? " receives" : " receive") + " silence (side-chain inputs?)");
  if (O > written)
    plan.warnings.push_back(std::string(O - written == 1 ? "plug-in output " : "plug-in outputs ") +
                            ChannelList(written + 1, O) + (O - written == 1 ? " is" : " are") +
                            " not written (an output holds up to two channels)");
  return plan;
}

}  // namespace qvrender
