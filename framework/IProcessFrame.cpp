#include "framework/IProcessFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "framework/HostFloats.h"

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

// Zero-filled scratch of the given size; the array entry follows the storage when
// it pointed at the old one (an unconnected channel's entry always does).
template <class Channel>
void ResizeScratch(Channel& ch, double** entry, size_t size, bool keep)
{
  const bool onScratch = *entry == ch.mScratch.data() || !ch.mConnected;
  if (keep)
    ch.mScratch.resize(size, 0.0);
  else
    ch.mScratch.assign(size, 0.0);
  if (onScratch) *entry = ch.mScratch.data();
}

}  // namespace

IProcessFrame::IProcessFrame(const char* channelIOStr)
{
  int maxIn = 0, maxOut = 0;
  if (channelIOStr)
  {
    const char* p = channelIOStr;
    for (;;)
    {
      ChannelIO pair;
      int nIn = 0, nOut = 0;
      // A token that does not parse leaves its pair at (0, 0).
      if (std::sscanf(p, "%d-%d", &nIn, &nOut) != 2)
      {
        if (std::sscanf(p, "%d", &nIn) != 1) nIn = 0;
        nOut = 0;
      }
      // The pair keeps what the string says; only the channel counts, which are
      // sizes, ignore a negative entry (the maxima start at none) and one beyond
      // the most channels an instance can have, which would allocate records and
      // buffers for billions of channels.
      pair.mIn = nIn;
      pair.mOut = nOut;
      if (nIn > maxIn && nIn <= kMaxChannels) maxIn = nIn;
      if (nOut > maxOut && nOut <= kMaxChannels) maxOut = nOut;
      mChannelIO.push_back(pair);
      const char* space = std::strchr(p, ' ');
      if (!space) break;
      p = space + 1;
    }
  }

  // Sized once: the channel records point at their entries of the arrays.
  mInData.assign(static_cast<size_t>(maxIn), nullptr);
  mOutData.assign(static_cast<size_t>(maxOut), nullptr);
  mInChannels.resize(static_cast<size_t>(maxIn));
  mOutChannels.resize(static_cast<size_t>(maxOut));
  for (size_t i = 0; i < mInChannels.size(); ++i) mInChannels[i].mSrc = &mInData[i];
  for (size_t i = 0; i < mOutChannels.size(); ++i) mOutChannels[i].mDest = &mOutData[i];
}

bool IProcessFrame::LegalIO(int nIn, int nOut) const
{
  for (const ChannelIO& pair : mChannelIO)
    if ((nIn < 0 || nIn == pair.mIn) && (nOut < 0 || nOut == pair.mOut)) return true;
  return false;
}

// ---- Connections and labels ------------------------------------------------------

void IProcessFrame::SetInputConnections(int idx, int n, bool connected)
{
  int begin, end;
  ChannelRange(idx, n, NInChannels(), &begin, &end);
  for (int i = begin; i < end; ++i)
  {
    InChannel& ch = mInChannels[static_cast<size_t>(i)];
    ch.mConnected = connected;
    if (!connected)
    {
      // The scratch may still hold converted host input from an earlier block; an
      // unconnected input must read silence.
      std::fill(ch.mScratch.begin(), ch.mScratch.end(), 0.0);
      *ch.mSrc = ch.mScratch.data();
    }
  }
}

void IProcessFrame::SetOutputConnections(int idx, int n, bool connected)
{
  int begin, end;
  ChannelRange(idx, n, NOutChannels(), &begin, &end);
  for (int i = begin; i < end; ++i)
  {
    OutChannel& ch = mOutChannels[static_cast<size_t>(i)];
    ch.mConnected = connected;
    if (!connected)
    {
      *ch.mDest = ch.mScratch.data();
      ch.mFloatDest = nullptr;
    }
  }
}

bool IProcessFrame::IsInConnected(int chIdx) const
{
  return chIdx >= 0 && chIdx < NInChannels() && mInChannels[static_cast<size_t>(chIdx)].mConnected;
}

bool IProcessFrame::IsOutConnected(int chIdx) const
{
  return chIdx >= 0 && chIdx < NOutChannels() && mOutChannels[static_cast<size_t>(chIdx)].mConnected;
}

void IProcessFrame::SetInputLabel(int idx, const char* label)
{
  if (idx >= 0 && idx < NInChannels()) mInChannels[static_cast<size_t>(idx)].mLabel = label ? label : "";
}

void IProcessFrame::SetOutputLabel(int idx, const char* label)
{
  if (idx >= 0 && idx < NOutChannels()) mOutChannels[static_cast<size_t>(idx)].mLabel = label ? label : "";
}

const char* IProcessFrame::GetInputLabel(int idx) const
{
  return (idx >= 0 && idx < NInChannels()) ? mInChannels[static_cast<size_t>(idx)].mLabel.c_str() : "";
}

const char* IProcessFrame::GetOutputLabel(int idx) const
{
  return (idx >= 0 && idx < NOutChannels()) ? mOutChannels[static_cast<size_t>(idx)].mLabel.c_str() : "";
}

void IProcessFrame::SetBusLabel(bool input, int idx, const char* label)
{
  if (idx < 0 || idx > 1) return;
  mBusLabels[input ? 0 : 1][idx] = label ? label : "";
}

const char* IProcessFrame::GetBusLabel(bool input, int idx) const
{
  if (idx < 0 || idx > 1) return "";
  return mBusLabels[input ? 0 : 1][idx].c_str();
}

// ---- Scratch buffers -----------------------------------------------------------------

void IProcessFrame::SetBlockSize(int blockSize)
{
  if (blockSize < 0) blockSize = 0;
  if (blockSize == mBlockSize) return;
  const size_t size = static_cast<size_t>(blockSize);
  for (InChannel& ch : mInChannels) ResizeScratch(ch, ch.mSrc, size, false);
  for (OutChannel& ch : mOutChannels) ResizeScratch(ch, ch.mDest, size, false);
  mBlockSize = blockSize;
  mScratchFrames = blockSize;
}

void IProcessFrame::EnsureScratch(int nFrames)
{
  // Asked on every block: one comparison while the host keeps to its block size.
  if (nFrames <= mScratchFrames) return;
  // A host that processes more frames than it announced: grow (the only allocation
  // on this path) and keep the content.
  const size_t need = static_cast<size_t>(nFrames);
  for (InChannel& ch : mInChannels)
    if (ch.mScratch.size() < need) ResizeScratch(ch, ch.mSrc, need, true);
  for (OutChannel& ch : mOutChannels)
    if (ch.mScratch.size() < need) ResizeScratch(ch, ch.mDest, need, true);
  mScratchFrames = nFrames;
}

void IProcessFrame::ZeroScratchBuffers()
{
  for (InChannel& ch : mInChannels) std::fill(ch.mScratch.begin(), ch.mScratch.end(), 0.0);
  for (OutChannel& ch : mOutChannels) std::fill(ch.mScratch.begin(), ch.mScratch.end(), 0.0);
}

// ---- Host buffers --------------------------------------------------------------------

template <typename T>
void IProcessFrame::AttachHostInputs(int idx, int n, T** ppData, int nFrames)
{
  EnsureScratch(nFrames);
  int begin, end;
  ChannelRange(idx, n, NInChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    InChannel& ch = mInChannels[static_cast<size_t>(i)];
    if (!ch.mConnected) continue;
    T* p = ppData ? ppData[hostIdx++] : nullptr;
    double* scratch = ch.mScratch.data();
    if (p)
    {
      // 64-bit input is read where the host keeps it; 32-bit input is converted
      // into the scratch.
      if constexpr (std::is_same<T, double>::value)
        scratch = p;
      else
        HostFloatsToDoubles(p, scratch, nFrames);
    }
    else
    {
      // Missing input reads silence.
      std::fill(ch.mScratch.begin(), ch.mScratch.end(), 0.0);
    }
    *ch.mSrc = scratch;
  }
}

template <typename T>
void IProcessFrame::AttachHostOutputs(int idx, int n, T** ppData)
{
  int begin, end;
  ChannelRange(idx, n, NOutChannels(), &begin, &end);
  int hostIdx = 0;
  for (int i = begin; i < end; ++i)
  {
    OutChannel& ch = mOutChannels[static_cast<size_t>(i)];
    if (!ch.mConnected) continue;
    T* p = ppData ? ppData[hostIdx++] : nullptr;
    // The render loop writes 64-bit output where the host wants it, 32-bit output
    // into the scratch (ConvertOutputs hands it over); a missing buffer is the
    // scratch, never handed over.
    if constexpr (std::is_same<T, double>::value)
    {
      *ch.mDest = p ? p : ch.mScratch.data();
      ch.mFloatDest = nullptr;
    }
    else
    {
      *ch.mDest = ch.mScratch.data();
      ch.mFloatDest = p;
    }
  }
}

void IProcessFrame::AttachInputs(int idx, int n, double** ppData, int nFrames)
{
  AttachHostInputs(idx, n, ppData, nFrames);
}

void IProcessFrame::AttachInputs(int idx, int n, float** ppData, int nFrames)
{
  AttachHostInputs(idx, n, ppData, nFrames);
}

void IProcessFrame::AttachOutputs(int idx, int n, double** ppData)
{
  AttachHostOutputs(idx, n, ppData);
}

void IProcessFrame::AttachOutputs(int idx, int n, float** ppData)
{
  AttachHostOutputs(idx, n, ppData);
}

void IProcessFrame::ConvertOutputs(int nFrames, bool accumulate)
{
  for (OutChannel& ch : mOutChannels)
  {
    if (!ch.mConnected || !ch.mFloatDest) continue;
    DoublesToHostFloats(*ch.mDest, ch.mFloatDest, nFrames, accumulate);
  }
}
