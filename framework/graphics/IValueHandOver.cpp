/*
 * Builds the slot table chunk by chunk and posts values into it; Drain in the header takes them
 * back out.
 */
#include "framework/graphics/IValueHandOver.h"

#include <new>

IValueHandOver::IValueHandOver(int nSlots) : mChunks(new std::atomic<Chunk*>[kMaxChunks]())
{
  Reserve(nSlots);
}

IValueHandOver::~IValueHandOver()
{
  for (int c = 0; c < kMaxChunks; ++c) delete mChunks[c].load(std::memory_order_relaxed);
}

bool IValueHandOver::Reserve(int n)
{
  if (n > kChunkSize * kMaxChunks) return false;
  // Makes chunks 0 .. (n - 1) / kChunkSize that are not there yet, e.g. n = 65 gives chunks 0 and
  // 1; an n of 0 or less makes none.
  for (int c = 0; c * kChunkSize < n; ++c)
  {
    if (mChunks[c].load(std::memory_order_relaxed)) continue;
    Chunk* chunk = new (std::nothrow) Chunk;
    if (!chunk) return false;
    // The release store publishes a fully built chunk to Post's acquire load.
    mChunks[c].store(chunk, std::memory_order_release);
  }
  return true;
}

bool IValueHandOver::Post(int i, double value)
{
  if (i < 0 || i >= kChunkSize * kMaxChunks) return false;
  Chunk* chunk = mChunks[i / kChunkSize].load(std::memory_order_acquire);
  if (!chunk) return false;
  Slot& s = chunk->slots[i % kChunkSize];
  s.value.store(value, std::memory_order_relaxed);
  // The value is stored before the release of pending, so a Drain that sees pending also sees this
  // value.
  s.pending.store(true, std::memory_order_release);
  mAnyPending.store(true, std::memory_order_release);
  return true;
}
