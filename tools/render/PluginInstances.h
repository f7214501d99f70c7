#pragma once
// The plug-in instances of one render. Usually one; a plug-in with fewer
// inputs than the file has channels runs once per channel, and the instances
// are linked: loaded from the same file, opened alike, given the same
// programs and parameters, and driven by the same transport and MIDI.
//
// A layer over PluginHost: it only loads, opens and configures instances
// through PluginHost's own calls.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/ChannelPlan.h"

namespace qvrender
{

class PluginHost;
class Transport;

class PluginInstances
{
public:
  PluginInstances() = default;
  ~PluginInstances();
  PluginInstances(const PluginInstances&) = delete;
  PluginInstances& operator=(const PluginInstances&) = delete;

  // Loads and opens the first instance at the render's sample rate and block size.
  bool LoadFirst(const std::string& path, double sampleRate, int blockSize, Transport* transport, std::string* error);
  PluginHost& First() { return *mInstances.front(); }
  std::vector<PluginHost*> All() const;

  // The channel plan for a file of that many channels (0: no input audio).
  // A mono file is first offered to the plug-in as one input and one output
  // when it says it can run mono. No instances in the plan: an error.
  ChannelPlan PlanFor(int fileChannels, std::string* error);

  // Adds instances up to 'count', each configured by 'configure' (the same
  // state as the first).
  using ConfigureFn = std::function<bool(PluginHost& plugin, std::string* error)>;
  bool AddLinked(int count, const ConfigureFn& configure, std::string* error);

  // The latency of the first instance as hosts read it: after resuming, and
  // after one block of silence, when some plug-ins settle it. The instance is
  // suspended again afterwards.
  int MeasureLatency(Transport* transport);

  void Close();

private:
  std::vector<std::unique_ptr<PluginHost>> mInstances;
  std::string mPath;
  double mSampleRate = 44100.0;
  int mBlockSize = 512;
  Transport* mTransport = nullptr;
};

}  // namespace qvrender
