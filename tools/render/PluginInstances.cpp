/*
 * Keeps the plug-in instances of one render: the first loaded from a path, the rest loaded from
 * the same path with the same settings. LoadFirst stores the path, sample rate, block size and
 * transport that AddLinked reuses, so it must run first. PlanFor and MeasureLatency work on the
 * first instance only.
 */
#include "tools/render/PluginInstances.h"

#include <cstring>

#include "tools/render/AudioSource.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Renderer.h"
#include "tools/render/Transport.h"

namespace qvrender
{
namespace
{

// One input and one output through effSetSpeakerArrangement; true when the
// plug-in accepts it.
bool OfferMonoArrangement(PluginHost& plugin)
{
  // Both records are zeroed so that only the type and channel count set below are nonzero.
  VstSpeakerArrangement in, out;
  std::memset(&in, 0, sizeof in);
  std::memset(&out, 0, sizeof out);
  in.type = out.type = kSpeakerArrMono;
  in.numChannels = out.numChannels = 1;
  // The input arrangement travels in the value argument and the output in ptr; any nonzero reply
  // is taken as acceptance.
  return plugin.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out) != 0;
}

}  // namespace

PluginInstances::~PluginInstances()
{
  Close();
}

bool PluginInstances::LoadFirst(const std::string& path, double sampleRate, int blockSize, Transport* transport,
                                std::string* error)
{
  // Earlier instances are closed first, so a second LoadFirst replaces them; when loading fails,
  // no instance is kept.
  Close();
  mPath = path;
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  mTransport = transport;
  auto p = std::make_unique<PluginHost>();
  if (!p->Load(path, error)) return false;
  p->SetTransport(transport);
  p->Open(sampleRate, blockSize);
  mInstances.push_back(std::move(p));
  return true;
}

std::vector<PluginHost*> PluginInstances::All() const
{
  std::vector<PluginHost*> all;
  for (const auto& p : mInstances) all.push_back(p.get());
  return all;
}

ChannelPlan PluginInstances::PlanFor(int fileChannels, std::string* error)
{
  PluginHost& p = First();
  if (p.NumOutputs() < 1)
  {
    *error = "the plug-in has no audio outputs";
    return ChannelPlan();
  }
  // The conditions are checked in order and the offer comes last, so the plug-in's arrangement is
  // only changed when the file is mono and the plug-in claims it can run mono.
  const bool mono = fileChannels == 1 && p.NumInputs() >= 1 && p.HasFlag(effFlagsCanMono) && OfferMonoArrangement(p);
  return PlanChannels(fileChannels, p.NumInputs(), p.NumOutputs(), mono);
}

bool PluginInstances::AddLinked(int count, const ConfigureFn& configure, std::string* error)
{
  // Adds nothing when count is not above the current number; after a failure, the instances
  // already added stay.
  while (static_cast<int>(mInstances.size()) < count)
  {
    auto p = std::make_unique<PluginHost>();
    if (!p->Load(mPath, error)) return false;
    p->SetTransport(mTransport);
    p->Open(mSampleRate, mBlockSize);
    // Each instance is configured after opening and before joining the list, so one that fails
    // configuration never appears in All().
    if (!configure(*p, error)) return false;
    mInstances.push_back(std::move(p));
  }
  return true;
}

int PluginInstances::MeasureLatency(Transport* transport)
{
  PluginHost& p = First();
  const int inputs = std::min(p.NumInputs(), 2);
  SilenceSource silence(inputs, mSampleRate, mBlockSize);
  RenderSettings settings;
  settings.blockSize = mBlockSize;
  // Compensation is off and the output is discarded: only the latency the plug-in reports during
  // this silent run is wanted.
  settings.compensateLatency = false;
  RenderStats stats;
  std::string error;
  const ChannelRouting routing = DirectRouting(inputs, p.NumInputs(), p.NumOutputs());
  auto discard = [](const double* const*, int, std::string*) { return true; };
  if (RenderStream({&p}, routing, *transport, silence, {}, settings, discard, &stats, &error))
    return stats.reportedLatency;
  // A plug-in that cannot process: what it says once resumed.
  p.Resume();
  const int latency = p.InitialDelay();
  p.Suspend();
  return latency;
}

void PluginInstances::Close()
{
  for (auto& p : mInstances) p->Close();
  mInstances.clear();
}

}  // namespace qvrender
