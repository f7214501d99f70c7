// The program and bank file loaders against arbitrary bytes, in both the
// parameter and the chunk form.

#include <cstddef>
#include <cstdint>

#include "FuzzEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  ByteChunk file;
  file.PutBytes(data, static_cast<int>(size));
  for (bool chunks : {false, true})
  {
    FuzzEffect fx(chunks);
    fx.LoadFXP(file);
    fx.CheckConsistent();
    fx.LoadFXB(file);
    fx.CheckConsistent();
  }
  return 0;
}
