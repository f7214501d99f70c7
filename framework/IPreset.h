#pragma once
// One preset (a host program): a name and the state it stores, exactly the bytes
// that SerializeState wrote.

#include "framework/ByteChunk.h"
#include "framework/TextCopy.h"

constexpr int kMaxPresetNameLen = 256;  // field size, terminator included

struct IPreset
{
  bool mInitialized = false;  // holds a stored state
  char mName[kMaxPresetNameLen];
  ByteChunk mChunk;

  IPreset() { CopyText(mName, "empty"); }
};
