#pragma once
// The plug-in base's program (FXP) and bank (FXB) files, a part of IEffectBase:
// what the base writes, and what it accepts when it reads one (its own unique ID,
// format version 1 for programs, whole records, an embedded chunk that runs to
// the end of the file). It works through the base's public operations only; the
// base's file operations forward here. The layout itself is FxFileLayout.h.

#include <string>

#include "framework/ByteChunk.h"

class IEffectBase;

class IFxFileCodec
{
public:
  explicit IFxFileCodec(IEffectBase& plug) : mPlug(plug) {}
  IFxFileCodec(const IFxFileCodec&) = delete;
  IFxFileCodec& operator=(const IFxFileCodec&) = delete;

  void MakeFXP(ByteChunk* pOut);
  void MakeFXB(ByteChunk* pOut);
  bool LoadFXP(const ByteChunk& data);
  bool LoadFXB(const ByteChunk& data);
  bool SaveProgram(const std::string* pFile);
  bool SaveBank(const std::string* pFile);
  bool LoadProgram(const std::string* pFile);
  bool LoadBank(const std::string* pFile);

private:
  IEffectBase& mPlug;
};
