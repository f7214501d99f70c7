#pragma once
// Internal: the per-pixel combine rules behind every blit and primitive, and
// the choice of one rule per call so the inner loops never branch on the mode.

#include <cstdint>

#include "framework/raster/RAS_Types.h"

namespace ras_detail
{

struct Combiner;
// Combines n source pixels into n destination pixels.
typedef void (*RowFn)(RAS_Pixel* d, const RAS_Pixel* s, int n, const Combiner& c);
// The same with a per-pixel coverage w (0-256) scaling the weight; used for
// anti-aliased edges. Pixels of coverage 0 are left alone.
typedef void (*CoverageRowFn)(RAS_Pixel* d, const RAS_Pixel* s, const uint16_t* w, int n, const Combiner& c);

struct Combiner
{
  RowFn row = nullptr;
  CoverageRowFn coverage = nullptr;
  int ia = 0;       // weight 0-256
  int srcByte = 0;  // channel copy
  int dstByte = 0;
};

// Picks the rule for (alpha, mode). False when the call changes nothing (zero
// weight, an unknown or unimplemented mode); *out is then unusable.
bool SelectCombiner(float alpha, int mode, Combiner* out);

// Weight 0-256 from a global alpha: truncated alpha x 256, limited to 0-256 so
// that weights outside 0-1 (or NaN) cannot push channels out of range.
int WeightFromAlpha(float alpha);

}  // namespace ras_detail
