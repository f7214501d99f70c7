#pragma once
// A plug-in on the bare base for the fuzz targets: parameters of every kind, a
// few presets, and a check that whatever a reader did left it consistent.

#include <cstdlib>

#include "tests/framework/HostlessEffect.h"

class FuzzEffect : public HostlessEffect
{
public:
  explicit FuzzEffect(bool doesChunks)
      : HostlessEffect(8, "1-1 2-2", 4, "Fuzz", "", "Fuzz", 0x10001, 0x52697A69, 0x56617A61, 0, true, doesChunks, false,
                       kAPIVST2)
  {
    for (int i = 0; i < NParams(); ++i)
    {
      IParam* p = GetParam(i);
      switch (i % 4)
      {
        case 0:
          p->InitDouble("d", 0.5, -1.0, 1.0, 0.001, "", "", 2.0);
          break;
        case 1:
          p->InitInt("i", 4, 2, 16);
          break;
        case 2:
          p->InitBool("b", true);
          break;
        default:
          p->InitEnum("e", 1, 3);
          break;
      }
    }
    MakeDefaultPreset("First", 1);
    EnsureDefaultPreset();
  }

  // Every parameter in its range, every preset that claims a state holding one.
  void CheckConsistent()
  {
    for (int i = 0; i < NParams(); ++i)
    {
      const IParam* p = GetParam(i);
      if (!(p->Value() >= p->GetMin() && p->Value() <= p->GetMax())) std::abort();
    }
    for (int k = 0; k < NPresets(); ++k)
    {
      const IPreset* preset = GetPreset(k);
      if (preset->mInitialized && preset->mChunk.Size() != 8 * NParams()) std::abort();
    }
  }
};
