// The state and bank readers against arbitrary bytes, as a host's set-chunk
// request would hand them over: with or without the framework header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  ByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));

  FuzzEffect fx(true);
  int pos = 0;
  const int version = fx.GetFrameworkVerFromChunk(&chunk, &pos);
  if (version >= 0x10000)
    fx.UnserializePresets(&chunk, pos);
  else
    fx.UnserializeState(&chunk, pos);
  fx.CheckConsistent();

  // The same bytes read as a chain of texts, as bank names are.
  std::string text;
  for (int p = 0; p >= 0 && p < chunk.Size();) p = chunk.GetStr(&text, p);
  return 0;
}
