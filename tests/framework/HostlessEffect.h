#pragma once
// A plug-in on the bare base with no host behind it: the host-facing hooks answer
// as an absent host would (no automation, no transport, nothing delivered). Tests,
// benchmarks and fuzz targets derive from it and add only what they look at.

#include "framework/IEffectBase.h"

class HostlessEffect : public IEffectBase
{
public:
  using IEffectBase::IEffectBase;

  void BeginInformHostOfParamChange(int) override {}
  void InformHostOfParamChange(int, double) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 120.0; }
  void GetTimeSig(int*, int*) override {}
  void GetTime(ITimeInfo*) override {}
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }
};
