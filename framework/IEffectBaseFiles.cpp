// Program (FXP) and bank (FXB) files. Everything in them is big-endian except the
// embedded state chunks, which keep their own little-endian layout. A file is
// built or parsed whole in memory; the loaders check every length against the
// bytes actually there before reading.

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/IEffectBase.h"
#include "framework/TextCopy.h"
#include "framework/Versions.h"

namespace
{

constexpr int kProgramHeaderSize = 56;  // up to the parameter values or chunk size
constexpr int kBankHeaderSize = 156;    // up to the program records or chunk size
constexpr int kFileNameFieldSize = 28;
constexpr long kMaxFileSize = 256L * 1024 * 1024;  // far above any real state

int32_t FourCC(const char* s)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

void PutBE32(ByteChunk* pChunk, int32_t v)
{
  const uint32_t u = static_cast<uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                              static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
  pChunk->PutBytes(b, 4);
}

void PutBEFloat(ByteChunk* pChunk, float f)
{
  int32_t v;
  std::memcpy(&v, &f, 4);
  PutBE32(pChunk, v);
}

void PutName(ByteChunk* pChunk, const char* name)
{
  char field[kFileNameFieldSize] = {};
  CopyText(field, name);
  pChunk->PutBytes(field, kFileNameFieldSize);
}

void SetBE32(ByteChunk* pChunk, int pos, int32_t v)
{
  const uint32_t u = static_cast<uint32_t>(v);
  unsigned char* p = pChunk->GetBytesPtr() + pos;
  p[0] = static_cast<unsigned char>(u >> 24);
  p[1] = static_cast<unsigned char>(u >> 16);
  p[2] = static_cast<unsigned char>(u >> 8);
  p[3] = static_cast<unsigned char>(u);
}

// Big-endian reads at a position; false (value untouched) outside the data.
bool GetBE32(const ByteChunk& data, int pos, int32_t* pV)
{
  unsigned char b[4];
  if (data.GetBytes(b, 4, pos) < 0) return false;
  *pV = static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                             (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]));
  return true;
}

bool GetBEFloat(const ByteChunk& data, int pos, float* pF)
{
  int32_t v;
  if (!GetBE32(data, pos, &v)) return false;
  std::memcpy(pF, &v, 4);
  return true;
}

// A stored normalised value; one outside 0..1 is damage and is clamped, since the
// mapping has no lower bound of its own (NaN is left for it, which gives max).
double GetNormalizedFromFile(const ByteChunk& data, int pos)
{
  float v = 0.0f;
  GetBEFloat(data, pos, &v);
  return v < 0.0f ? 0.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
}

// The 28-byte name field, terminated even when the file fills it.
bool GetName(const ByteChunk& data, int pos, char (&name)[kFileNameFieldSize + 1])
{
  name[0] = '\0';
  if (data.GetBytes(name, kFileNameFieldSize, pos) < 0) return false;
  name[kFileNameFieldSize] = '\0';
  return true;
}

// The embedded chunk after the 32-bit size field at sizePos: every byte from there
// to the end of the file. The size field only has to be believable (not negative,
// not more than the file holds); otherwise the chunk runs to the end of the file as
// it always has, so a writer that got the field wrong too small is still read.
bool ChunkAfterSizeField(const ByteChunk& data, int sizePos, ByteChunk* pOut)
{
  int32_t size = 0;
  if (!GetBE32(data, sizePos, &size)) return false;
  const int64_t start = static_cast<int64_t>(sizePos) + 4;
  if (size < 0 || start + size > data.Size()) return false;
  const int n = data.Size() - static_cast<int>(start);
  pOut->Clear();
  return n == 0 || pOut->PutBytes(data.GetBytesPtr() + start, n) == n;
}

struct FileCloser
{
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadWholeFile(const std::string* pFile, ByteChunk* pOut)
{
  if (!pFile || pFile->empty()) return false;
  FilePtr f(std::fopen(pFile->c_str(), "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 0 || size > kMaxFileSize || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  if (pOut->Resize(static_cast<int>(size)) != size) return false;
  return size == 0 ||
         std::fread(pOut->GetBytesPtr(), 1, static_cast<size_t>(size), f.get()) == static_cast<size_t>(size);
}

bool WriteWholeFile(const std::string* pFile, const ByteChunk& data)
{
  if (!pFile || pFile->empty()) return false;
  FilePtr f(std::fopen(pFile->c_str(), "wb"));
  if (!f) return false;
  const size_t n = static_cast<size_t>(data.Size());
  const bool written = std::fwrite(data.GetBytesPtr(), 1, n, f.get()) == n;
  return std::fclose(f.release()) == 0 && written;
}

}  // namespace

// ---- Saving --------------------------------------------------------------------------

void IEffectBase::MakeFXP(ByteChunk* pOut)
{
  pOut->Clear();
  const IPreset* current = GetPreset(mCurrentPresetIdx);
  const char* name = current ? current->mName : "";

  PutBE32(pOut, FourCC("CcnK"));
  PutBE32(pOut, 0);  // size field, filled in below for the chunk form
  PutBE32(pOut, FourCC(mDoesChunks ? "FPCh" : "FxCk"));
  PutBE32(pOut, 1);
  PutBE32(pOut, mUniqueID);
  PutBE32(pOut, GetEffectVersion(true));
  PutBE32(pOut, NParams());
  PutName(pOut, name);

  if (mDoesChunks)
  {
    ByteChunk state;
    InitChunkWithFrameworkVer(&state);
    SerializeState(&state);
    PutBE32(pOut, state.Size());
    pOut->PutChunk(&state);
    SetBE32(pOut, 4, pOut->Size());
  }
  else
  {
    for (int i = 0; i < NParams(); ++i) PutBEFloat(pOut, static_cast<float>(GetParam(i)->GetNormalized()));
  }
}

void IEffectBase::MakeFXB(ByteChunk* pOut)
{
  pOut->Clear();
  PutBE32(pOut, FourCC("CcnK"));
  PutBE32(pOut, 0);
  PutBE32(pOut, FourCC(mDoesChunks ? "FBCh" : "FxBk"));
  PutBE32(pOut, 2);
  PutBE32(pOut, mUniqueID);
  PutBE32(pOut, GetEffectVersion(true));
  PutBE32(pOut, NPresets());
  PutBE32(pOut, mCurrentPresetIdx);
  const unsigned char future[124] = {};
  pOut->PutBytes(future, sizeof(future));

  if (mDoesChunks)
  {
    ByteChunk bank;
    InitChunkWithFrameworkVer(&bank);
    SerializePresets(&bank);
    PutBE32(pOut, bank.Size());
    pOut->PutChunk(&bank);
    SetBE32(pOut, 4, pOut->Size());
    return;
  }

  // The presets as stored: edits not yet stored into the current preset are not
  // part of the bank.
  for (const auto& preset : mPresets)
  {
    PutBE32(pOut, FourCC("CcnK"));
    PutBE32(pOut, 0);
    PutBE32(pOut, FourCC("FxCk"));
    PutBE32(pOut, 1);
    PutBE32(pOut, mUniqueID);
    PutBE32(pOut, GetEffectVersion(true));
    PutBE32(pOut, NParams());
    PutName(pOut, preset->mName);
    int pos = 0;
    for (int i = 0; i < NParams(); ++i)
    {
      double v = 0.0;
      if (pos >= 0) pos = preset->mChunk.Get(&v, pos);
      if (pos < 0) v = 0.0;
      PutBEFloat(pOut, static_cast<float>(GetParam(i)->GetNormalized(v)));
    }
  }
}

bool IEffectBase::SaveProgramAsFXP(const std::string* pFile)
{
  if (!pFile || pFile->empty()) return false;
  ByteChunk data;
  MakeFXP(&data);
  return WriteWholeFile(pFile, data);
}

bool IEffectBase::SaveBankAsFXB(const std::string* pFile)
{
  if (!pFile || pFile->empty()) return false;
  ByteChunk data;
  MakeFXB(&data);
  return WriteWholeFile(pFile, data);
}

// ---- Loading -------------------------------------------------------------------------

bool IEffectBase::LoadFXP(const ByteChunk& data)
{
  int32_t magic = 0, fxMagic = 0, formatVersion = 0, uniqueID = 0;
  if (data.Size() < 20 || !GetBE32(data, 0, &magic) || !GetBE32(data, 8, &fxMagic) ||
      !GetBE32(data, 12, &formatVersion) || !GetBE32(data, 16, &uniqueID))
    return false;
  if (magic != FourCC("CcnK") || formatVersion != 1 || uniqueID != mUniqueID) return false;

  char name[kFileNameFieldSize + 1];
  if (!GetName(data, 28, name)) return false;

  if (fxMagic == FourCC("FPCh") && mDoesChunks)
  {
    ByteChunk state;
    if (!ChunkAfterSizeField(data, kProgramHeaderSize, &state)) return false;
    int pos = 0;
    GetFrameworkVerFromChunk(&state, &pos);
    if (pos < 0) return false;
    // A damaged state must not leave half of it behind: the values before the load
    // come back.
    ByteChunk before;
    SerializeState(&before);
    if (UnserializeState(&state, pos) < 0)
    {
      UnserializeState(&before, 0);
      return false;
    }
  }
  else if (fxMagic == FourCC("FxCk"))
  {
    // Every value must be there before the first one is applied.
    if (static_cast<int64_t>(kProgramHeaderSize) + 4 * static_cast<int64_t>(NParams()) > data.Size()) return false;
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->SetNormalized(GetNormalizedFromFile(data, kProgramHeaderSize + 4 * i));
  }
  else
    return false;

  ModifyCurrentPreset(name);
  RestorePreset(mCurrentPresetIdx);
  InformHostOfProgramChange();
  return true;
}

bool IEffectBase::LoadFXB(const ByteChunk& data)
{
  int32_t magic = 0, fxMagic = 0, uniqueID = 0;
  if (data.Size() < 20 || !GetBE32(data, 0, &magic) || !GetBE32(data, 8, &fxMagic) || !GetBE32(data, 16, &uniqueID))
    return false;
  if (magic != FourCC("CcnK") || uniqueID != mUniqueID) return false;

  if (fxMagic == FourCC("FBCh") && mDoesChunks)
  {
    ByteChunk bank;
    if (!ChunkAfterSizeField(data, kBankHeaderSize, &bank)) return false;
    int pos = 0;
    GetFrameworkVerFromChunk(&bank, &pos);
    if (pos < 0 || UnserializePresets(&bank, pos) < 0) return false;
    InformHostOfProgramChange();
    return true;
  }
  if (fxMagic != FourCC("FxBk")) return false;

  int32_t nPrograms = 0, currentProgram = 0;
  if (!GetBE32(data, 24, &nPrograms) || !GetBE32(data, 28, &currentProgram)) return false;

  const int64_t recordSize = kProgramHeaderSize + 4 * static_cast<int64_t>(NParams());
  int64_t pos = kBankHeaderSize;
  for (int32_t i = 0; i < nPrograms; ++i, pos += recordSize)
  {
    // A record that does not match, or that the file does not hold whole, ends the
    // load; the programs before it stay loaded.
    if (pos + recordSize > data.Size()) return false;
    const int p = static_cast<int>(pos);
    int32_t recMagic = 0, recFxMagic = 0, recVersion = 0, recNParams = 0;
    GetBE32(data, p, &recMagic);
    GetBE32(data, p + 8, &recFxMagic);
    GetBE32(data, p + 12, &recVersion);
    GetBE32(data, p + 24, &recNParams);
    if (recMagic != FourCC("CcnK") || recFxMagic != FourCC("FxCk") || recVersion != 1 || recNParams != NParams())
      return false;
    char name[kFileNameFieldSize + 1];
    GetName(data, p + 28, name);

    RestorePreset(static_cast<int>(i));
    for (int j = 0; j < NParams(); ++j)
      GetParam(j)->SetNormalized(GetNormalizedFromFile(data, p + kProgramHeaderSize + 4 * j));
    ModifyCurrentPreset(name);
  }

  RestorePreset(currentProgram);
  InformHostOfProgramChange();
  return true;
}

bool IEffectBase::LoadProgramFromFXP(const std::string* pFile)
{
  ByteChunk data;
  return ReadWholeFile(pFile, &data) && LoadFXP(data);
}

bool IEffectBase::LoadBankFromFXB(const std::string* pFile)
{
  ByteChunk data;
  return ReadWholeFile(pFile, &data) && LoadFXB(data);
}
