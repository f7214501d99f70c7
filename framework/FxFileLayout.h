#pragma once
// The layout of program (FXP) and bank (FXB) files, written once for both sides
// that use it: the plug-in base writes and reads its own files, and hosts write
// and read them through a plug-in's interface. Everything in them is big-endian
// except an embedded state chunk, which keeps its own layout.
//
// Only the layout is here: the constants, and writers and readers of the fixed
// fields. What each side accepts (format versions, whose unique ID, how a chunk's
// size field is read) stays with that side, so each still checks the other.
//
// A program file, and each program record of a parameter bank:
//   0 'CcnK' | 4 byte size | 8 kind 'FxCk' (values) or 'FPCh' (chunk) | 12 format
//   version 1 | 16 unique ID | 20 plug-in version | 24 number of parameters |
//   28 name, 28 bytes | 56 one float per parameter, or a 32-bit chunk size and
//   the chunk
// A bank file:
//   0 'CcnK' | 4 byte size | 8 kind 'FxBk' (programs) or 'FBCh' (chunk) | 12 format
//   version 2 | 16 unique ID | 20 plug-in version | 24 number of programs |
//   28 current program | 32 124 zero bytes | 156 the program records, or a 32-bit
//   chunk size and the chunk

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t FxFourCC(const char (&code)[5])
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr uint32_t kFxMagic = FxFourCC("CcnK");
constexpr uint32_t kFxProgramValues = FxFourCC("FxCk");
constexpr uint32_t kFxProgramChunk = FxFourCC("FPCh");
constexpr uint32_t kFxBankPrograms = FxFourCC("FxBk");
constexpr uint32_t kFxBankChunk = FxFourCC("FBCh");

constexpr size_t kFxByteSizeOffset = 4;
constexpr size_t kFxKindOffset = 8;
constexpr size_t kFxFormatVersionOffset = 12;
constexpr size_t kFxUniqueIDOffset = 16;
constexpr size_t kFxPlugVersionOffset = 20;
constexpr size_t kFxCountOffset = 24;  // parameters of a program, programs of a bank
constexpr size_t kFxProgramNameOffset = 28;
constexpr size_t kFxCurrentProgramOffset = 28;
constexpr size_t kFxNameFieldSize = 28;
constexpr size_t kFxProgramHeaderSize = 56;  // up to the values or the chunk size
constexpr size_t kFxBankFieldsSize = 32;     // the bank's fields, up to the zero bytes
constexpr size_t kFxBankHeaderSize = 156;    // up to the program records or the chunk size
constexpr int32_t kFxProgramFormatVersion = 1;
constexpr int32_t kFxBankFormatVersion = 2;

// The fields both kinds of file begin with (offsets 0 to 27).
struct FxFields
{
  uint32_t magic = kFxMagic;
  uint32_t kind = 0;
  int32_t byteSize = 0;
  int32_t formatVersion = 0;
  int32_t uniqueID = 0;
  int32_t plugVersion = 0;
  int32_t count = 0;  // parameters of a program, programs of a bank
};

struct FxProgramHeader : FxFields
{
  FxProgramHeader()
  {
    kind = kFxProgramValues;
    formatVersion = kFxProgramFormatVersion;
  }
  char name[kFxNameFieldSize + 1] = {};  // as read: terminated even when the field is full
};

struct FxBankHeader : FxFields
{
  FxBankHeader()
  {
    kind = kFxBankPrograms;
    formatVersion = kFxBankFormatVersion;
  }
  int32_t currentProgram = 0;
};

// ---- Writing: appended to out ----------------------------------------------------------
void PutFxBE32(std::vector<uint8_t>* out, uint32_t v);
void PutFxFloat(std::vector<uint8_t>* out, float f);
// The program header; the name is cut to 27 characters and padded with zeros.
void PutFxProgramHeader(std::vector<uint8_t>* out, const FxProgramHeader& header, const char* name);
// The bank header with its zero bytes.
void PutFxBankHeader(std::vector<uint8_t>* out, const FxBankHeader& header);
// The size field of the file that starts at out[0] set to the bytes it holds (the
// chunk forms).
void SetFxByteSizeToLength(std::vector<uint8_t>* out);

// ---- Reading: false (and nothing stored) where the data ends before the field -------
bool GetFxBE32(const uint8_t* data, size_t size, size_t at, uint32_t* pV);
bool GetFxFloat(const uint8_t* data, size_t size, size_t at, float* pF);
// The 56-byte program header at `at`.
bool GetFxProgramHeader(const uint8_t* data, size_t size, size_t at, FxProgramHeader* pHeader);
// The bank's fields (its first 32 bytes).
bool GetFxBankHeader(const uint8_t* data, size_t size, FxBankHeader* pHeader);
