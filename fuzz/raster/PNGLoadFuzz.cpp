// Decodes arbitrary bytes as a PNG, into a new bitmap and into an existing
// one, and reads every decoded pixel, so a decoder that claims more rows or
// columns than it filled is caught by the sanitizers.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/raster/RAS_Blit.h"
#include "framework/raster/RAS_PNG.h"

namespace
{

// Keeps the pixel reads from being optimised away.
volatile uint32_t gSink;

uint32_t checksum(RAS_IBitmap* bmp)
{
  uint32_t sum = 0;
  for (int y = 0; y < bmp->getHeight(); ++y)
  {
    const RAS_Pixel* row = RAS_RowPtr(bmp, y);
    for (int x = 0; x < bmp->getWidth(); ++x) sum = sum * 31 + row[x];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::unique_ptr<RAS_IBitmap> fresh(RAS_LoadPNGFromMemory(data, size, nullptr));
  if (fresh)
  {
    gSink = checksum(fresh.get());
    RAS_MemBitmap dest(16, 16);
    RAS_Blit(&dest, fresh.get(), -3, 5, nullptr, 0.6f, RAS_BLIT_USE_SOURCE_ALPHA);
  }
  RAS_SysBitmap reused(5, 3);
  if (RAS_LoadPNGFromMemory(data, size, &reused)) gSink = checksum(&reused);
  return 0;
}
