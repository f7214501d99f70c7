// The other corner of the effect record: an instrument that saves opaque chunks,
// has no presets, no MIDI, stereo only and a latency. Audio passes unchanged.

#include "framework/vst2/IEffectVST.h"

namespace
{

class BareEffect : public IEffectVST
{
public:
  explicit BareEffect(IInstanceInfo info)
      : IEffectVST(info, 1, "2-2", 0, "Bare", "Bare Product", "Havrik", 0x20304, 0x51764272 /* 'QvBr' */,
                   0x56617A61 /* 'Vaza' */, 32, false, true, true, 0)
  {
    GetParam(0)->InitDouble("Level", 1.0, 0.0, 2.0, 0.01, "x");
    SetLatency(64);  // a plug-in may change its latency after construction
  }
};

}  // namespace

IEffectVST* CreatePluginInstance(IInstanceInfo instanceInfo)
{
  return new BareEffect(instanceInfo);
}
