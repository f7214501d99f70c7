// The process frame: host buffers (32 or 64-bit, connected or not) in, one double
// array per direction to the render loop, and back to the host's 32-bit buffers.
// Nothing here allocates while the host keeps to the block size it announced.

#include <algorithm>

#include "framework/IEffectBase.h"

namespace
{

// The channel range idx .. min(idx + n, count) - 1, empty when inverted.
void ChannelRange(int idx, int n, int count, int* pBegin, int* pEnd)
{
  if (idx < 0 || n <= 0 || idx >= count)
  {
    *pBegin = *pEnd = 0;
    return;
  }
  *pBegin = idx;
  *pEnd = (static_cast<long long>(idx) + n < count) ? idx + n : count;
}

}  // namespace

void IEffectBase::EnsureScratch(int nFrames)
{
  // A host that processes more frames than it announced: grow (the only allocation
  // on this path), keep the content, and move the array entries with the storage.
  const size_t need = static_cast<size_t>(nFrames > 0 ? nFrames : 0);
  for (auto& ch : mInChannels)
  {
    if (ch->mScratch.size() >= need) continue;
    const bool onScratch = *ch->mSrc == ch->mScratch.data() || !ch->mConnected;
    ch->mScratch.resize(need, 0.0);
    if (onScratch) *ch->mSrc = ch->mScratch.data();
  }
  for (auto& ch : mOutChannels)
  {
    if (ch->mScratch.size() >= need) continue;
    const bool onScratch = *ch->mDest == ch->mScratch.data() || !ch->mConnected;
    ch->mScratch.resize(need, 0.0);
    if (onScratch) *ch->mDest = ch->mScratch.data();
  }
}

void IEffectBase::AttachInputBuffers(int idx, int n, double** ppData, int nFrames)
{
  EnsureScratch(nFrames);
  int begin, end;
  ChannelRange(idx, n, NInChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    InChannel* ch = mInChannels[static_cast<size_t>(i)].get();
    if (!ch->mConnected) continue;
    double* p = ppData ? ppData[hostIdx++] : nullptr;
    if (p)
      *ch->mSrc = p;
    else
    {
      std::fill(ch->mScratch.begin(), ch->mScratch.end(), 0.0);
      *ch->mSrc = ch->mScratch.data();
    }
  }
}

void IEffectBase::AttachInputBuffers(int idx, int n, float** ppData, int nFrames)
{
  EnsureScratch(nFrames);
  int begin, end;
  ChannelRange(idx, n, NInChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    InChannel* ch = mInChannels[static_cast<size_t>(i)].get();
    if (!ch->mConnected) continue;
    const float* p = ppData ? ppData[hostIdx++] : nullptr;
    double* scratch = ch->mScratch.data();
    if (p)
      for (int s = 0; s < nFrames; ++s) scratch[s] = p[s];
    else
      std::fill(ch->mScratch.begin(), ch->mScratch.end(), 0.0);
    *ch->mSrc = scratch;
  }
}

void IEffectBase::AttachOutputBuffers(int idx, int n, double** ppData)
{
  int begin, end;
  ChannelRange(idx, n, NOutChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    OutChannel* ch = mOutChannels[static_cast<size_t>(i)].get();
    if (!ch->mConnected) continue;
    double* p = ppData ? ppData[hostIdx++] : nullptr;
    *ch->mDest = p ? p : ch->mScratch.data();
    ch->mFloatDest = nullptr;
  }
}

void IEffectBase::AttachOutputBuffers(int idx, int n, float** ppData)
{
  int begin, end;
  ChannelRange(idx, n, NOutChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    OutChannel* ch = mOutChannels[static_cast<size_t>(i)].get();
    if (!ch->mConnected) continue;
    *ch->mDest = ch->mScratch.data();
    ch->mFloatDest = ppData ? ppData[hostIdx++] : nullptr;
  }
}

void IEffectBase::ConvertOutputs(int nFrames, bool accumulate)
{
  for (auto& ch : mOutChannels)
  {
    if (!ch->mConnected || !ch->mFloatDest) continue;
    const double* src = *ch->mDest;
    float* dst = ch->mFloatDest;
    if (accumulate)
      for (int s = 0; s < nFrames; ++s) dst[s] += static_cast<float>(src[s]);
    else
      for (int s = 0; s < nFrames; ++s) dst[s] = static_cast<float>(src[s]);
  }
}

void IEffectBase::ProcessBuffers(double, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  EnsureScratch(nFrames);
  ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
}

void IEffectBase::ProcessBuffers(float, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  EnsureScratch(nFrames);
  ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
  ConvertOutputs(nFrames, false);
}

void IEffectBase::ProcessBuffersAccumulating(float, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  EnsureScratch(nFrames);
  ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
  ConvertOutputs(nFrames, true);
}

void IEffectBase::PassThroughBuffers(double, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  EnsureScratch(nFrames);
  IEffectBase::ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
}

void IEffectBase::PassThroughBuffers(float, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  EnsureScratch(nFrames);
  IEffectBase::ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
  ConvertOutputs(nFrames, false);
}

void IEffectBase::ZeroScratchBuffers()
{
  for (auto& ch : mInChannels) std::fill(ch->mScratch.begin(), ch->mScratch.end(), 0.0);
  for (auto& ch : mOutChannels) std::fill(ch->mScratch.begin(), ch->mScratch.end(), 0.0);
}
