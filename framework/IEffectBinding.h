#pragma once
// The binding class a plug-in derives from, chosen by the module it is compiled
// for: linking a format's binding library defines QV_BINDING_<FORMAT>, so the
// plug-in's sources name no format, and one more format is one more module
// target (its engine compiled against that binding). Every binding takes the
// same construction arguments after its own instance info (IInstanceInfo) and
// makes its instances through CreatePluginInstance.

#if defined(QV_BINDING_VST2)
#include "framework/vst2/IEffectVST.h"
using IEffectBinding = IEffectVST;
#elif defined(QV_BINDING_LV2)
#include "framework/lv2/IEffectLV2.h"
using IEffectBinding = IEffectLV2;
#else
#error "no plug-in format: compile the plug-in as part of a format's module (it links the format's binding)"
#endif
