#pragma once
// A small hostless plug-in for the editor tests: eight parameters of every
// kind, and a record of what the editor told it and what it would have told
// the host.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "tests/framework/HostlessEffect.h"

namespace gfxtest
{

enum EParams
{
  kLevel = 0,   // double 0..1, step 0.001, label "%"
  kSteps = 1,   // int 1..16
  kOn = 2,      // bool "off" / "on"
  kMode = 3,    // enum "low" / "band" / "high", default 1
  kGain = 4,    // double -24..24 dB, step 0.1
  kOffset = 5,  // double -10..10, step 0.01, negated display
  kPush = 6,    // bool
  kNoKind = 7,  // never initialised: kind none
  kNumParams = 8
};

class GraphicsTestPlug : public HostlessEffect
{
public:
  GraphicsTestPlug()
      : HostlessEffect(kNumParams, "1-1 2-2", 1, "GfxTest", "", "Havrik", 0x10000, 0x47667854, 0x56617A61, 0, false,
                       false, false, kAPIVST2)
  {
    GetParam(kLevel)->InitDouble("Level", 0.5, 0.0, 1.0, 0.001, "%");
    GetParam(kSteps)->InitInt("Steps", 4, 1, 16);
    GetParam(kOn)->InitBool("On", false);
    GetParam(kMode)->InitEnum("Mode", 1, 3);
    GetParam(kMode)->SetDisplayText(0, "low");
    GetParam(kMode)->SetDisplayText(1, "band");
    GetParam(kMode)->SetDisplayText(2, "high");
    GetParam(kGain)->InitDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB");
    GetParam(kOffset)->InitDouble("Offset", 0.0, -10.0, 10.0, 0.01);
    GetParam(kOffset)->SetNegateDisplay(true);
    GetParam(kPush)->InitBool("Push", false);
  }

  // ---- what the plug-in was told, and what the host would have been told ----
  std::vector<int> mBegins, mEnds;
  std::vector<std::pair<int, double>> mInformed;  // InformHostOfParamChange
  std::vector<int> mChanges;                      // OnParamChange
  std::vector<std::pair<int, double>> mFromGUI;   // SetParameterFromGUI
  std::vector<std::pair<int, int>> mResized;
  // Whether the editor's lock was free whenever the plug-in was called from it.
  bool mCalledWithEditorLocked = false;

  void BeginInformHostOfParamChange(int idx) override
  {
    Check();
    mBegins.push_back(idx);
  }
  void EndInformHostOfParamChange(int idx) override
  {
    Check();
    mEnds.push_back(idx);
  }
  void InformHostOfParamChange(int idx, double value) override { mInformed.emplace_back(idx, value); }
  void OnParamChange(int idx) override
  {
    IEffectBase::OnParamChange(idx);
    mChanges.push_back(idx);
  }
  void SetParameterFromGUI(int idx, double value) override
  {
    Check();
    mFromGUI.emplace_back(idx, value);
    IEffectBase::SetParameterFromGUI(idx, value);
  }
  void ResizeGraphics(int w, int h) override
  {
    Check();
    mResized.emplace_back(w, h);
  }

  void ClearRecords()
  {
    mBegins.clear();
    mEnds.clear();
    mInformed.clear();
    mChanges.clear();
    mFromGUI.clear();
    mResized.clear();
  }

  // Every index the host or the plug-in's parameter path saw.
  std::vector<int> IndicesSeen() const
  {
    std::vector<int> seen(mBegins);
    seen.insert(seen.end(), mEnds.begin(), mEnds.end());
    for (const auto& p : mInformed) seen.push_back(p.first);
    for (const auto& p : mFromGUI) seen.push_back(p.first);
    seen.insert(seen.end(), mChanges.begin(), mChanges.end());
    return seen;
  }

private:
  // The editor holds its lock through every event; the plug-in must only be
  // reached after it has been let go.
  void Check();
};

inline void GraphicsTestPlug::Check()
{
  if (GetGUI() && GetGUI()->LockHeldByThisThread()) mCalledWithEditorLocked = true;
}

}  // namespace gfxtest
