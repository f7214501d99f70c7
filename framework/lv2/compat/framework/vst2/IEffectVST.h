#pragma once
// Until the plug-in names its binding through the module it is compiled for,
// its sources derive from IEffectVST by name. The LV2 module compiles them with
// this folder ahead of the source tree, so the same sources build on the LV2
// binding, unchanged.

#include "framework/lv2/IEffectLV2.h"

using IEffectVST = IEffectLV2;
