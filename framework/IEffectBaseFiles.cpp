// Program (FXP) and bank (FXB) files. Everything in them is big-endian except the
// embedded state chunks, which keep their own little-endian layout. A file is
// built or parsed whole in memory; the loaders check every length against the
// bytes actually there before reading.

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/FxFileLayout.h"
#include "framework/IEffectBase.h"

namespace
{

constexpr long kMaxFileSize = 256L * 1024 * 1024;  // far above any real state

// A stored normalised value; one outside 0..1 is damage and is clamped, since the
// mapping has no lower bound of its own (NaN is left for it, which gives max).
double GetNormalizedFromFile(const ByteChunk& data, size_t at)
{
  float v = 0.0f;
  GetFxFloat(data.GetBytesPtr(), static_cast<size_t>(data.Size()), at, &v);
  return v < 0.0f ? 0.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
}

// The embedded chunk after the 32-bit size field at sizePos: every byte from there
// to the end of the file. The size field only has to be believable (not negative,
// not more than the file holds); otherwise the chunk runs to the end of the file as
// it always has, so a writer that got the field wrong too small is still read.
bool ChunkAfterSizeField(const ByteChunk& data, size_t sizePos, ByteChunk* pOut)
{
  uint32_t field = 0;
  if (!GetFxBE32(data.GetBytesPtr(), static_cast<size_t>(data.Size()), sizePos, &field)) return false;
  const int32_t size = static_cast<int32_t>(field);
  const int64_t start = static_cast<int64_t>(sizePos) + 4;
  if (size < 0 || start + size > data.Size()) return false;
  const int n = data.Size() - static_cast<int>(start);
  pOut->Clear();
  return n == 0 || pOut->PutBytes(data.GetBytesPtr() + start, n) == n;
}

// A chunk form's state after its size field, and the file's size field set.
void PutChunkForm(std::vector<uint8_t>* file, const ByteChunk& state)
{
  PutFxBE32(file, static_cast<uint32_t>(state.Size()));
  file->insert(file->end(), state.GetBytesPtr(), state.GetBytesPtr() + state.Size());
  SetFxByteSizeToLength(file);
}

void CopyInto(const std::vector<uint8_t>& file, ByteChunk* pOut)
{
  pOut->Clear();
  pOut->PutBytes(file.data(), static_cast<int>(file.size()));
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
  const IPreset* current = GetPreset(mCurrentPresetIdx);
  FxProgramHeader header;
  header.kind = mDoesChunks ? kFxProgramChunk : kFxProgramValues;
  header.uniqueID = mUniqueID;
  header.plugVersion = GetEffectVersion(true);
  header.count = NParams();
  std::vector<uint8_t> file;
  PutFxProgramHeader(&file, header, current ? current->mName : "");

  if (mDoesChunks)
  {
    ByteChunk state;
    InitChunkWithFrameworkVer(&state);
    SerializeState(&state);
    PutChunkForm(&file, state);
  }
  else
  {
    for (int i = 0; i < NParams(); ++i) PutFxFloat(&file, static_cast<float>(GetParam(i)->GetNormalized()));
  }
  CopyInto(file, pOut);
}

void IEffectBase::MakeFXB(ByteChunk* pOut)
{
  FxBankHeader header;
  header.kind = mDoesChunks ? kFxBankChunk : kFxBankPrograms;
  header.uniqueID = mUniqueID;
  header.plugVersion = GetEffectVersion(true);
  header.count = NPresets();
  header.currentProgram = mCurrentPresetIdx;
  std::vector<uint8_t> file;
  PutFxBankHeader(&file, header);

  if (mDoesChunks)
  {
    ByteChunk bank;
    InitChunkWithFrameworkVer(&bank);
    SerializePresets(&bank);
    PutChunkForm(&file, bank);
    CopyInto(file, pOut);
    return;
  }

  // The presets as stored: edits not yet stored into the current preset are not
  // part of the bank.
  FxProgramHeader record;
  record.uniqueID = mUniqueID;
  record.plugVersion = GetEffectVersion(true);
  record.count = NParams();
  for (const auto& preset : mPresets)
  {
    PutFxProgramHeader(&file, record, preset->mName);
    int pos = 0;
    for (int i = 0; i < NParams(); ++i)
    {
      double v = 0.0;
      if (pos >= 0) pos = preset->mChunk.Get(&v, pos);
      if (pos < 0) v = 0.0;
      PutFxFloat(&file, static_cast<float>(GetParam(i)->GetNormalized(v)));
    }
  }
  CopyInto(file, pOut);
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
  FxProgramHeader header;
  if (!GetFxProgramHeader(data.GetBytesPtr(), static_cast<size_t>(data.Size()), 0, &header)) return false;
  if (header.magic != kFxMagic || header.formatVersion != kFxProgramFormatVersion || header.uniqueID != mUniqueID)
    return false;

  if (header.kind == kFxProgramChunk && mDoesChunks)
  {
    ByteChunk state;
    if (!ChunkAfterSizeField(data, kFxProgramHeaderSize, &state)) return false;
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
  else if (header.kind == kFxProgramValues)
  {
    // Every value must be there before the first one is applied.
    if (static_cast<int64_t>(kFxProgramHeaderSize) + 4 * static_cast<int64_t>(NParams()) > data.Size()) return false;
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->SetNormalized(GetNormalizedFromFile(data, kFxProgramHeaderSize + 4 * static_cast<size_t>(i)));
  }
  else
    return false;

  ModifyCurrentPreset(header.name);
  RestorePreset(mCurrentPresetIdx);
  InformHostOfProgramChange();
  return true;
}

bool IEffectBase::LoadFXB(const ByteChunk& data)
{
  const uint8_t* bytes = data.GetBytesPtr();
  const size_t size = static_cast<size_t>(data.Size());
  FxBankHeader header;
  if (!GetFxBankHeader(bytes, size, &header)) return false;
  if (header.magic != kFxMagic || header.uniqueID != mUniqueID) return false;

  if (header.kind == kFxBankChunk && mDoesChunks)
  {
    ByteChunk bank;
    if (!ChunkAfterSizeField(data, kFxBankHeaderSize, &bank)) return false;
    int pos = 0;
    GetFrameworkVerFromChunk(&bank, &pos);
    if (pos < 0 || UnserializePresets(&bank, pos) < 0) return false;
    InformHostOfProgramChange();
    return true;
  }
  if (header.kind != kFxBankPrograms) return false;

  const int64_t recordSize = static_cast<int64_t>(kFxProgramHeaderSize) + 4 * static_cast<int64_t>(NParams());
  int64_t pos = kFxBankHeaderSize;
  for (int32_t i = 0; i < header.count; ++i, pos += recordSize)
  {
    // A record that does not match, or that the file does not hold whole, ends the
    // load; the programs before it stay loaded.
    FxProgramHeader record;
    if (pos + recordSize > data.Size() || !GetFxProgramHeader(bytes, size, static_cast<size_t>(pos), &record))
      return false;
    if (record.magic != kFxMagic || record.kind != kFxProgramValues ||
        record.formatVersion != kFxProgramFormatVersion || record.count != NParams())
      return false;

    RestorePreset(static_cast<int>(i));
    for (int j = 0; j < NParams(); ++j)
      GetParam(j)->SetNormalized(
          GetNormalizedFromFile(data, static_cast<size_t>(pos) + kFxProgramHeaderSize + 4 * static_cast<size_t>(j)));
    ModifyCurrentPreset(record.name);
  }

  RestorePreset(header.currentProgram);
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
