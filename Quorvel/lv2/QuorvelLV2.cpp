// Quorvel as LV2 hosts see it, beyond its parameter table: its URI, its class,
// the units of the envelope times and the names of the enumerated values. The
// ranges, defaults, kinds and presets come from the plug-in itself when the
// build writes the Turtle.

#include "Quorvel/QuorvelParams.h"
#include "framework/lv2/LV2Description.h"

namespace
{

// Filter modes and LFO shapes in the engine's order.
const LV2ScalePoint kFilterTypes[] = {{0, "Low-pass"}, {1, "High-pass"}, {2, "Band-pass"}};
const LV2ScalePoint kLFOShapes[] = {{0, "Falling ramp"}, {1, "Square"}, {2, "Sine"}};
// "Arp Speed" picks the step length from speed_array (in 1/64 notes; the last
// entry stands for half a 1/64).
const LV2ScalePoint kArpSpeeds[] = {{1, "1/8"},  {2, "7/64"}, {3, "3/32"}, {4, "5/64"}, {5, "1/16"},
                                    {6, "3/64"}, {7, "1/32"}, {8, "1/64"}, {9, "1/128"}};

template <int N>
constexpr int kCount(const LV2ScalePoint (&)[N])
{
  return N;
}

const LV2ParamPort kParamPorts[] = {
    {kAmpAttack, "s", false, nullptr, 0},
    {kAmpDecay, "s", false, nullptr, 0},
    {kAmpRelease, "s", false, nullptr, 0},
    {kFilterAttack, "s", false, nullptr, 0},
    {kFilterDecay, "s", false, nullptr, 0},
    {kFilterRelease, "s", false, nullptr, 0},
    {kFilterType, nullptr, true, kFilterTypes, kCount(kFilterTypes)},
    {kLFOAmpType, nullptr, true, kLFOShapes, kCount(kLFOShapes)},
    {kLFOFilterType, nullptr, true, kLFOShapes, kCount(kLFOShapes)},
    {kArpSpeed, nullptr, true, kArpSpeeds, kCount(kArpSpeeds)},
};

}  // namespace

const LV2PluginDescription& PluginLV2Description()
{
  static const LV2PluginDescription description = {"urn:havrik:quorvel", "GatePlugin", kParamPorts,
                                                   static_cast<int>(sizeof kParamPorts / sizeof kParamPorts[0])};
  return description;
}
