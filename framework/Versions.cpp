/*
 * Splits a packed version into its three fields and builds the decimal and text forms from them.
 * Both forms go through GetVersionParts, so they always agree with it.
 */
#include "framework/Versions.h"

#include <cstdio>

void GetVersionParts(int version, int* pMaj, int* pMin, int* pBug)
{
  // Unsigned shifts: a version with bit 31 set must not shift a sign in.
  const unsigned v = static_cast<unsigned>(version);
  if (pMaj) *pMaj = static_cast<int>((v >> 16) & 0xFFFF);
  if (pMin) *pMin = static_cast<int>((v >> 8) & 0xFF);
  if (pBug) *pBug = static_cast<int>(v & 0xFF);
}

int GetDecimalVersion(int version)
{
  int maj, min, bug;
  GetVersionParts(version, &maj, &min, &bug);
  // 0x00010203 splits into 1, 2 and 3, which gives 10203.
  return maj * 10000 + min * 100 + bug;
}

void GetVersionStr(int version, char* str)
{
  if (!str) return;
  int maj, min, bug;
  GetVersionParts(version, &maj, &min, &bug);
  std::snprintf(str, kMaxVersionStrLen, "v%d.%d.%d", maj, min, bug);
}
