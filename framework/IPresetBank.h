#pragma once
// The preset list of a plug-in instance, a part of IEffectBase: the presets (the
// host's programs) in the host's program order and the index of the current one.
// It knows the list; what the presets hold (the plug-in's state) and what a
// change means to the plug-in and the host stay with the base, whose preset
// operations forward here.

#include <memory>
#include <vector>

#include "framework/IPreset.h"

class IPresetBank
{
public:
  using PresetList = std::vector<std::unique_ptr<IPreset>>;

  // nPresets presets, none of them holding a state yet, named "empty".
  explicit IPresetBank(int nPresets);
  // Last to first, the reverse of how they were made.
  ~IPresetBank();
  IPresetBank(const IPresetBank&) = delete;
  IPresetBank& operator=(const IPresetBank&) = delete;

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const PresetList& Presets() const { return mPresets; }
  // Null for an index outside the list.
  IPreset* Get(int idx);
  const IPreset* Get(int idx) const;
  // "" for an index outside the list.
  const char* Name(int idx) const;
  // The first preset with exactly this name, or -1; -1 for a null or empty name.
  int Find(const char* name) const;

  int CurrentIdx() const { return mCurrentIdx; }
  void SetCurrentIdx(int idx) { mCurrentIdx = idx; }
  IPreset* Current() { return Get(mCurrentIdx); }

  // The first preset that holds no state yet, its chunk emptied for filling (a
  // bank may have marked a preset uninitialised and left bytes in it); null when
  // every preset is taken.
  IPreset* NextFree();
  // Removes every preset without a state; the current preset stays current at its
  // new index, and if it goes, the first one becomes current.
  void PruneUninitialized();

  // "user preset N" with N one more than the number of names containing
  // "user preset" (case-sensitive, anywhere in the name).
  static void UserPresetName(const PresetList* pPresets, char* out, int outSize);

private:
  PresetList mPresets;
  int mCurrentIdx = 0;
};
