#pragma once
// Packed versions: major in bits 16-31, minor in bits 8-15, revision in bits 0-7.
// The decimal form is major * 10000 + minor * 100 + revision, the text form "v1.0.1".

#include <cstdint>

// Every state chunk handed out starts with this magic (the bytes 't' 'f' 'f' 'p'
// on a little-endian machine) and the framework version that wrote it.
constexpr int32_t kChunkMagic = 0x70666674;
constexpr int32_t kFrameworkVersion = 0x00010000;  // 1.0.0

// Size of a buffer that holds the text form of any packed version.
constexpr int kMaxVersionStrLen = 32;

void GetVersionParts(int version, int* pMaj, int* pMin, int* pBug);
int GetDecimalVersion(int version);
// Writes "v%d.%d.%d" into str, which holds at least kMaxVersionStrLen characters.
void GetVersionStr(int version, char* str);
