/*
 * Writes and reads the big-endian fields of program and bank files. Writers append to a byte
 * vector; readers take a pointer, a size and an offset, and check with Holds before touching any
 * data. PutFields and GetFields handle the 28-byte block both headers share, and each header
 * function adds its own tail: the name, or the current program and the padding.
 * SetFxByteSizeToLength belongs after the whole file has been appended.
 */
#include "framework/FxFileLayout.h"

#include <cstring>

void PutFxBE32(std::vector<uint8_t>* out, uint32_t v)
{
  // The most significant byte goes first, so 0x0A0B0C0D is stored as 0A 0B 0C 0D.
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

void PutFields(std::vector<uint8_t>* out, const FxFields& fields)
{
  // Fields are written in file order, which differs from the struct's member order: kind sits at
  // offset 8, after the size.
  for (uint32_t v : {fields.magic, static_cast<uint32_t>(fields.byteSize), fields.kind,
                     static_cast<uint32_t>(fields.formatVersion), static_cast<uint32_t>(fields.uniqueID),
                     static_cast<uint32_t>(fields.plugVersion), static_cast<uint32_t>(fields.count)})
    PutFxBE32(out, v);
}

int32_t GetField(const uint8_t* data, size_t at)
{
  const uint8_t* p = data + at;
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

bool Holds(size_t size, size_t at, size_t n)
{
  // The check is written as a subtraction so that at + n cannot overflow; size 60, at 8 and n 56
  // fail because only 52 bytes remain.
  return at <= size && size - at >= n;
}

void GetFields(const uint8_t* data, size_t at, FxFields* pFields)
{
  pFields->magic = static_cast<uint32_t>(GetField(data, at));
  pFields->byteSize = GetField(data, at + kFxByteSizeOffset);
  pFields->kind = static_cast<uint32_t>(GetField(data, at + kFxKindOffset));
  pFields->formatVersion = GetField(data, at + kFxFormatVersionOffset);
  pFields->uniqueID = GetField(data, at + kFxUniqueIDOffset);
  pFields->plugVersion = GetField(data, at + kFxPlugVersionOffset);
  pFields->count = GetField(data, at + kFxCountOffset);
}

}  // namespace

void PutFxProgramHeader(std::vector<uint8_t>* out, const FxProgramHeader& header, const char* name)
{
  PutFields(out, header);
  uint8_t field[kFxNameFieldSize] = {};
  // At most 27 characters are copied, so the 28-byte field always ends in at least one zero.
  const size_t n = name ? strnlen(name, kFxNameFieldSize - 1) : 0;
  if (n > 0) std::memcpy(field, name, n);
  out->insert(out->end(), field, field + kFxNameFieldSize);
}

void PutFxBankHeader(std::vector<uint8_t>* out, const FxBankHeader& header)
{
  PutFields(out, header);
  PutFxBE32(out, static_cast<uint32_t>(header.currentProgram));
  // The 28 field bytes and the current program fill 32 bytes, and 124 zeros bring the header to
  // 156.
  out->insert(out->end(), kFxBankHeaderSize - kFxBankFieldsSize, 0);
}

void SetFxByteSizeToLength(std::vector<uint8_t>* out)
{
  if (out->size() < kFxByteSizeOffset + 4) return;
  // This is the whole vector length, including the magic and size fields themselves.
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
  GetFields(data, at, pHeader);
  std::memcpy(pHeader->name, data + at + kFxProgramNameOffset, kFxNameFieldSize);
  // The extra byte ends the name even when all 28 bytes of the field are used.
  pHeader->name[kFxNameFieldSize] = '\0';
  return true;
}

bool GetFxBankHeader(const uint8_t* data, size_t size, FxBankHeader* pHeader)
{
  // Only the first 32 bytes are required; the zero bytes after them are neither read nor checked.
  if (!Holds(size, 0, kFxBankFieldsSize)) return false;
  GetFields(data, 0, pHeader);
  pHeader->currentProgram = GetField(data, kFxCurrentProgramOffset);
  return true;
}
