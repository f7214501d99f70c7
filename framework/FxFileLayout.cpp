#include "framework/FxFileLayout.h"

#include <cstring>

void PutFxBE32(std::vector<uint8_t>* out, uint32_t v)
{
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  out->insert(out->end(), b, b + 4);
}

void PutFxFloat(std::vector<uint8_t>* out, float f)
{
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutFxBE32(out, v);
}

namespace
{

void PutCommonFields(std::vector<uint8_t>* out, uint32_t magic, uint32_t kind, int32_t byteSize, int32_t formatVersion,
                     int32_t uniqueID, int32_t plugVersion, int32_t count)
{
  PutFxBE32(out, magic);
  PutFxBE32(out, static_cast<uint32_t>(byteSize));
  PutFxBE32(out, kind);
  PutFxBE32(out, static_cast<uint32_t>(formatVersion));
  PutFxBE32(out, static_cast<uint32_t>(uniqueID));
  PutFxBE32(out, static_cast<uint32_t>(plugVersion));
  PutFxBE32(out, static_cast<uint32_t>(count));
}

int32_t GetField(const uint8_t* data, size_t at)
{
  const uint8_t* p = data + at;
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

bool Holds(size_t size, size_t at, size_t n)
{
  return at <= size && size - at >= n;
}

}  // namespace

void PutFxProgramHeader(std::vector<uint8_t>* out, const FxProgramHeader& header, const char* name)
{
  PutCommonFields(out, header.magic, header.kind, header.byteSize, header.formatVersion, header.uniqueID,
                  header.plugVersion, header.numParams);
  uint8_t field[kFxNameFieldSize] = {};
  const size_t n = name ? strnlen(name, kFxNameFieldSize - 1) : 0;
  if (n > 0) std::memcpy(field, name, n);
  out->insert(out->end(), field, field + kFxNameFieldSize);
}

void PutFxBankHeader(std::vector<uint8_t>* out, const FxBankHeader& header)
{
  PutCommonFields(out, header.magic, header.kind, header.byteSize, header.formatVersion, header.uniqueID,
                  header.plugVersion, header.numPrograms);
  PutFxBE32(out, static_cast<uint32_t>(header.currentProgram));
  out->insert(out->end(), kFxBankHeaderSize - kFxBankFieldsSize, 0);
}

void SetFxByteSizeToLength(std::vector<uint8_t>* out)
{
  if (out->size() < kFxByteSizeOffset + 4) return;
  const uint32_t v = static_cast<uint32_t>(out->size());
  uint8_t* p = out->data() + kFxByteSizeOffset;
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool GetFxBE32(const uint8_t* data, size_t size, size_t at, uint32_t* pV)
{
  if (!Holds(size, at, 4)) return false;
  *pV = static_cast<uint32_t>(GetField(data, at));
  return true;
}

bool GetFxFloat(const uint8_t* data, size_t size, size_t at, float* pF)
{
  uint32_t v;
  if (!GetFxBE32(data, size, at, &v)) return false;
  std::memcpy(pF, &v, 4);
  return true;
}

bool GetFxProgramHeader(const uint8_t* data, size_t size, size_t at, FxProgramHeader* pHeader)
{
  if (!Holds(size, at, kFxProgramHeaderSize)) return false;
  pHeader->magic = static_cast<uint32_t>(GetField(data, at));
  pHeader->kind = static_cast<uint32_t>(GetField(data, at + kFxKindOffset));
  pHeader->byteSize = GetField(data, at + kFxByteSizeOffset);
  pHeader->formatVersion = GetField(data, at + kFxFormatVersionOffset);
  pHeader->uniqueID = GetField(data, at + kFxUniqueIDOffset);
  pHeader->plugVersion = GetField(data, at + kFxPlugVersionOffset);
  pHeader->numParams = GetField(data, at + kFxCountOffset);
  std::memcpy(pHeader->name, data + at + kFxProgramNameOffset, kFxNameFieldSize);
  pHeader->name[kFxNameFieldSize] = '\0';
  return true;
}

bool GetFxBankHeader(const uint8_t* data, size_t size, FxBankHeader* pHeader)
{
  if (!Holds(size, 0, kFxBankFieldsSize)) return false;
  pHeader->magic = static_cast<uint32_t>(GetField(data, 0));
  pHeader->kind = static_cast<uint32_t>(GetField(data, kFxKindOffset));
  pHeader->byteSize = GetField(data, kFxByteSizeOffset);
  pHeader->formatVersion = GetField(data, kFxFormatVersionOffset);
  pHeader->uniqueID = GetField(data, kFxUniqueIDOffset);
  pHeader->plugVersion = GetField(data, kFxPlugVersionOffset);
  pHeader->numPrograms = GetField(data, kFxCountOffset);
  pHeader->currentProgram = GetField(data, kFxCurrentProgramOffset);
  return true;
}
