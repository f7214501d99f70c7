/*
 * Owns the presets in host order together with a current index, which SetCurrentIdx stores
 * unchecked. Lookups by index return null or "" outside the list.
 */
#include "framework/IPresetBank.h"

#include <cstdio>
#include <cstring>

IPresetBank::IPresetBank(int nPresets)
{
  for (int i = 0; i < nPresets; ++i) mPresets.push_back(std::make_unique<IPreset>());
}

IPresetBank::~IPresetBank()
{
  while (!mPresets.empty()) mPresets.pop_back();
}

IPreset* IPresetBank::Get(int idx)
{
  return (idx >= 0 && idx < NPresets()) ? mPresets[static_cast<size_t>(idx)].get() : nullptr;
}

const IPreset* IPresetBank::Get(int idx) const
{
  return (idx >= 0 && idx < NPresets()) ? mPresets[static_cast<size_t>(idx)].get() : nullptr;
}

const char* IPresetBank::Name(int idx) const
{
  const IPreset* preset = Get(idx);
  return preset ? preset->mName : "";
}

int IPresetBank::Find(const char* name) const
{
  if (!name || name[0] == '\0') return -1;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strcmp(mPresets[static_cast<size_t>(i)]->mName, name) == 0) return i;
  return -1;
}

IPreset* IPresetBank::NextFree()
{
  for (auto& preset : mPresets)
  {
    if (!preset->mInitialized)
    {
      preset->mChunk.Clear();
      return preset.get();
    }
  }
  return nullptr;
}

void IPresetBank::PruneUninitialized()
{
  // The current preset is remembered by address before the loop moves the pointers out of
  // mPresets.
  const IPreset* current = Get(mCurrentIdx);
  PresetList kept;
  int newCurrent = 0;
  // For example, [empty, B, C current] becomes [B, C] with C at 1. If no preset is kept, the list
  // is empty and Current() returns null.
  for (auto& preset : mPresets)
  {
    if (!preset->mInitialized) continue;
    if (preset.get() == current) newCurrent = static_cast<int>(kept.size());
    kept.push_back(std::move(preset));
  }
  mPresets.swap(kept);
  mCurrentIdx = newCurrent;
}

void IPresetBank::UserPresetName(const PresetList* pPresets, char* out, int outSize)
{
  if (!out || outSize < 1) return;
  int n = 0;
  if (pPresets)
    for (const auto& preset : *pPresets)
      if (std::strstr(preset->mName, "user preset")) ++n;
  // For example, the names "user preset 1" and "my user preset" give "user preset 3", and a null
  // list gives "user preset 1".
  std::snprintf(out, static_cast<size_t>(outSize), "%s %d", "user preset", n + 1);
}
