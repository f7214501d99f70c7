#pragma once
// A plug-in on the bare base, shaped like ours: 42 parameters of every kind,
// 30 presets, "1-1 2-2". It records what the base tells the host and the plug-in.

#include <cstdio>
#include <utility>
#include <vector>

#include "framework/IEffectBase.h"

constexpr int kTestUniqueID = 0x52697A69;  // 'Rizi'
constexpr int kTestMfrID = 0x56617A61;     // 'Vaza'

class TestEffect : public IEffectBase
{
public:
  explicit TestEffect(int nParams = 42, const char* channelIO = "1-1 2-2", int nPresets = 30, bool doesChunks = false)
      : IEffectBase(nParams, channelIO, nPresets, "Quorvel", "", "Havrik", 0x10001, kTestUniqueID, kTestMfrID, 0, true,
                    doesChunks, false, kAPIVST2)
  {
  }

  // Parameter i cycles through the kinds: double (shape 2, step 0.001), int 2..16,
  // bool, enum of three named entries.
  void DefineParams()
  {
    for (int i = 0; i < NParams(); ++i)
    {
      IParam* p = GetParam(i);
      switch (i % 4)
      {
        case 0:
          p->InitDouble("Level", 0.5, 0.0, 1.0, 0.001, "", "", 2.0);
          break;
        case 1:
          p->InitInt("Steps", 4, 2, 16);
          break;
        case 2:
          p->InitBool("Switch", i % 8 == 2);
          break;
        default:
          p->InitEnum("Mode", 1, 3);
          p->SetDisplayText(0, "low");
          p->SetDisplayText(1, "band");
          p->SetDisplayText(2, "high");
          break;
      }
    }
  }

  // Presets 0..n-1 named "Preset 1".., parameter i of preset k at a value of its own.
  void MakeFactoryPresets(int n)
  {
    for (int k = 0; k < n; ++k)
    {
      ByteChunk chunk;
      for (int i = 0; i < NParams(); ++i)
      {
        const double v = PresetValue(k, i);
        chunk.Put(&v);
      }
      char name[32];
      std::snprintf(name, sizeof(name), "Preset %d", k + 1);
      MakePresetFromChunk(name, &chunk);
    }
  }

  double PresetValue(int k, int i) const
  {
    switch (i % 4)
    {
      case 0:
        return ((k * 7 + i) % 100) / 100.0;
      case 1:
        return 2 + (k + i) % 15;
      case 2:
        return (k + i) % 2;
      default:
        return (k + i) % 3;
    }
  }

  // ---- recorded calls ----
  std::vector<int> mChanges;                      // OnParamChange indices
  std::vector<std::pair<int, double>> mInformed;  // InformHostOfParamChange
  int mProgramChanges = 0;
  int mPresetsChanged = 0;
  std::vector<IMidiMsg> mSent;
  std::vector<bool> mSendResults;  // answers of SendMidiMsg in turn, then true
  double mTempo = 120.0;
  int mResets = 0;

  void OnParamChange(int idx) override
  {
    IEffectBase::OnParamChange(idx);
    mChanges.push_back(idx);
  }
  void Reset() override
  {
    IEffectBase::Reset();
    ++mResets;
  }
  void PresetsChangedByHost() override { ++mPresetsChanged; }

  void BeginInformHostOfParamChange(int) override {}
  void InformHostOfParamChange(int idx, double value) override { mInformed.emplace_back(idx, value); }
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfProgramChange() override { ++mProgramChanges; }
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return mTempo; }
  void GetTimeSig(int* pNum, int* pDenom) override { *pNum = *pDenom = 4; }
  void GetTime(ITimeInfo*) override {}
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg* pMsg) override
  {
    const size_t i = mSent.size();
    mSent.push_back(*pMsg);
    return i < mSendResults.size() ? mSendResults[i] : true;
  }

  // Current values of all parameters.
  std::vector<double> Values() const
  {
    std::vector<double> v;
    for (int i = 0; i < NParams(); ++i) v.push_back(GetParam(i)->Value());
    return v;
  }
};
