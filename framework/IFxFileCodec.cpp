// The base's program (FXP) and bank (FXB) files. A file is built or parsed whole
// in memory; the loaders check every length against the bytes actually there
// before reading.

#include "framework/IFxFileCodec.h"

#include <cstdio>
#include <cstring>

#include "framework/FilePtr.h"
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

void IFxFileCodec::MakeFXP(ByteChunk* pOut)
{
  const IPreset* current = mPlug.GetPreset(mPlug.GetCurrentPresetIdx());
  FxProgramHeader header;
  header.kind = mPlug.DoesChunks() ? kFxProgramChunk : kFxProgramValues;
  header.uniqueID = mPlug.GetUniqueID();
  header.plugVersion = mPlug.GetEffectVersion(true);
  header.count = mPlug.NParams();
  std::vector<uint8_t> file;
  PutFxProgramHeader(&file, header, current ? current->mName : "");

  if (mPlug.DoesChunks())
  {
    ByteChunk state;
    mPlug.InitChunkWithFrameworkVer(&state);
    mPlug.SerializeState(&state);
    PutChunkForm(&file, state);
  }
  else
  {
    for (int i = 0; i < mPlug.NParams(); ++i) PutFxFloat(&file, static_cast<float>(mPlug.GetParam(i)->GetNormalized()));
  }
  CopyInto(file, pOut);
}

void IFxFileCodec::MakeFXB(ByteChunk* pOut)
{
  FxBankHeader header;
  header.kind = mPlug.DoesChunks() ? kFxBankChunk : kFxBankPrograms;
  header.uniqueID = mPlug.GetUniqueID();
  header.plugVersion = mPlug.GetEffectVersion(true);
  header.count = mPlug.NPresets();
  header.currentProgram = mPlug.GetCurrentPresetIdx();
  std::vector<uint8_t> file;
  PutFxBankHeader(&file, header);

  if (mPlug.DoesChunks())
  {
    ByteChunk bank;
    mPlug.InitChunkWithFrameworkVer(&bank);
    mPlug.SerializePresets(&bank);
    PutChunkForm(&file, bank);
    CopyInto(file, pOut);
    return;
  }

  // The presets as stored: edits not yet stored into the current preset are not
  // part of the bank.
  FxProgramHeader record;
  record.uniqueID = mPlug.GetUniqueID();
  record.plugVersion = mPlug.GetEffectVersion(true);
  record.count = mPlug.NParams();
  for (int k = 0; k < mPlug.NPresets(); ++k)
  {
    const IPreset* preset = mPlug.GetPreset(k);
    PutFxProgramHeader(&file, record, preset->mName);
    int pos = 0;
    for (int i = 0; i < mPlug.NParams(); ++i)
    {
      double v = 0.0;
      if (pos >= 0) pos = preset->mChunk.Get(&v, pos);
      if (pos < 0) v = 0.0;
      PutFxFloat(&file, static_cast<float>(mPlug.GetParam(i)->GetNormalized(v)));
    }
  }
  CopyInto(file, pOut);
}

bool IFxFileCodec::SaveProgram(const std::string* pFile)
{
  if (!pFile || pFile->empty()) return false;
  ByteChunk data;
  MakeFXP(&data);
  return WriteWholeFile(pFile, data);
}

bool IFxFileCodec::SaveBank(const std::string* pFile)
{
  if (!pFile || pFile->empty()) return false;
  ByteChunk data;
  MakeFXB(&data);
  return WriteWholeFile(pFile, data);
}

// ---- Loading -------------------------------------------------------------------------

bool IFxFileCodec::LoadFXP(const ByteChunk& data)
{
  FxProgramHeader header;
  if (!GetFxProgramHeader(data.GetBytesPtr(), static_cast<size_t>(data.Size()), 0, &header)) return false;
  if (header.magic != kFxMagic || header.formatVersion != kFxProgramFormatVersion ||
      header.uniqueID != mPlug.GetUniqueID())
    return false;

  if (header.kind == kFxProgramChunk && mPlug.DoesChunks())
  {
    ByteChunk state;
    if (!ChunkAfterSizeField(data, kFxProgramHeaderSize, &state)) return false;
    int pos = 0;
    mPlug.GetFrameworkVerFromChunk(&state, &pos);
    if (pos < 0) return false;
    // A damaged state must not leave half of it behind: the values before the load
    // come back.
    ByteChunk before;
    mPlug.SerializeState(&before);
    if (mPlug.UnserializeState(&state, pos) < 0)
    {
      mPlug.UnserializeState(&before, 0);
      return false;
    }
  }
  else if (header.kind == kFxProgramValues)
  {
    // Every value must be there before the first one is applied.
    if (static_cast<int64_t>(kFxProgramHeaderSize) + 4 * static_cast<int64_t>(mPlug.NParams()) > data.Size())
      return false;
    for (int i = 0; i < mPlug.NParams(); ++i)
      mPlug.GetParam(i)->SetNormalized(GetNormalizedFromFile(data, kFxProgramHeaderSize + 4 * static_cast<size_t>(i)));
  }
  else
    return false;

  mPlug.ModifyCurrentPreset(header.name);
  mPlug.RestorePreset(mPlug.GetCurrentPresetIdx());
  mPlug.InformHostOfProgramChange();
  return true;
}

bool IFxFileCodec::LoadFXB(const ByteChunk& data)
{
  const uint8_t* bytes = data.GetBytesPtr();
  const size_t size = static_cast<size_t>(data.Size());
  FxBankHeader header;
  if (!GetFxBankHeader(bytes, size, &header)) return false;
  if (header.magic != kFxMagic || header.uniqueID != mPlug.GetUniqueID()) return false;

  if (header.kind == kFxBankChunk && mPlug.DoesChunks())
  {
    ByteChunk bank;
    if (!ChunkAfterSizeField(data, kFxBankHeaderSize, &bank)) return false;
    int pos = 0;
    mPlug.GetFrameworkVerFromChunk(&bank, &pos);
    if (pos < 0 || mPlug.UnserializePresets(&bank, pos) < 0) return false;
    mPlug.InformHostOfProgramChange();
    return true;
  }
  if (header.kind != kFxBankPrograms) return false;

  const int64_t recordSize = static_cast<int64_t>(kFxProgramHeaderSize) + 4 * static_cast<int64_t>(mPlug.NParams());
  int64_t pos = kFxBankHeaderSize;
  for (int32_t i = 0; i < header.count; ++i, pos += recordSize)
  {
    // A record that does not match, or that the file does not hold whole, ends the
    // load; the programs before it stay loaded.
    FxProgramHeader record;
    if (pos + recordSize > data.Size() || !GetFxProgramHeader(bytes, size, static_cast<size_t>(pos), &record))
      return false;
    if (record.magic != kFxMagic || record.kind != kFxProgramValues ||
        record.formatVersion != kFxProgramFormatVersion || record.count != mPlug.NParams())
      return false;

    mPlug.RestorePreset(static_cast<int>(i));
    for (int j = 0; j < mPlug.NParams(); ++j)
      mPlug.GetParam(j)->SetNormalized(
          GetNormalizedFromFile(data, static_cast<size_t>(pos) + kFxProgramHeaderSize + 4 * static_cast<size_t>(j)));
    mPlug.ModifyCurrentPreset(record.name);
  }

  mPlug.RestorePreset(header.currentProgram);
  mPlug.InformHostOfProgramChange();
  return true;
}

bool IFxFileCodec::LoadProgram(const std::string* pFile)
{
  ByteChunk data;
  return ReadWholeFile(pFile, &data) && LoadFXP(data);
}

bool IFxFileCodec::LoadBank(const std::string* pFile)
{
  ByteChunk data;
  return ReadWholeFile(pFile, &data) && LoadFXB(data);
}
