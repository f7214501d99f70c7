// The process frame: a host's process call from the host's buffers (32 or 64-bit,
// connected or not) through the render loop and back. Every binding calls
// ProcessBlock; the step-by-step operations below run the very same code.

#include <type_traits>

#include "framework/DenormalGuard.h"
#include "framework/IEffectBase.h"

template <typename T, EProcessOutput kOutput>
void IEffectBase::ProcessBlock(T** inputs, T** outputs, int nFrames) noexcept
{
  static_assert(kOutput == EProcessOutput::kReplacing || std::is_same<T, float>::value,
                "only 32-bit processing may accumulate");
  try
  {
    IHostContract::ProcessCall call(mContract);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // A block without frames still reaches the render loop, which refreshes its view
    // of the host's transport and touches no sample; a negative count is read as
    // such an empty block.
    if (nFrames < 0) nFrames = 0;
    mFrame.AttachInputs(0, NInChannels(), inputs, nFrames);
    mFrame.AttachOutputs(0, NOutChannels(), outputs);
    RenderAttachedBuffers<T, kOutput>(nFrames);
  }
  catch (...)
  {
  }
}

template <typename T, EProcessOutput kOutput>
void IEffectBase::RenderAttachedBuffers(int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  mFrame.EnsureScratch(nFrames);
  {
    // Denormals are flushed in the render loop only. The conversions between the
    // host's floats and our doubles happen outside: a tiny float is a normal
    // double and reaches the render loop exactly.
    DenormalGuard denormals;
    IHostContract::RenderLoop renderLoop;
    ProcessDoubleReplacing(mFrame.InData(), mFrame.OutData(), nFrames);
  }
  if constexpr (std::is_same<T, float>::value) mFrame.ConvertOutputs(nFrames, kOutput == EProcessOutput::kAccumulating);
}

// ---- The steps one by one ------------------------------------------------------------

void IEffectBase::AttachInputBuffers(int idx, int n, double** ppData, int nFrames)
{
  mFrame.AttachInputs(idx, n, ppData, nFrames);
}

void IEffectBase::AttachInputBuffers(int idx, int n, float** ppData, int nFrames)
{
  mFrame.AttachInputs(idx, n, ppData, nFrames);
}

void IEffectBase::AttachOutputBuffers(int idx, int n, double** ppData)
{
  mFrame.AttachOutputs(idx, n, ppData);
}

void IEffectBase::AttachOutputBuffers(int idx, int n, float** ppData)
{
  mFrame.AttachOutputs(idx, n, ppData);
}

void IEffectBase::ProcessBuffers(double, int nFrames)
{
  RenderAttachedBuffers<double, EProcessOutput::kReplacing>(nFrames);
}

void IEffectBase::ProcessBuffers(float, int nFrames)
{
  RenderAttachedBuffers<float, EProcessOutput::kReplacing>(nFrames);
}

void IEffectBase::ProcessBuffersAccumulating(float, int nFrames)
{
  RenderAttachedBuffers<float, EProcessOutput::kAccumulating>(nFrames);
}

void IEffectBase::PassThroughBuffers(double, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  mFrame.EnsureScratch(nFrames);
  IEffectBase::ProcessDoubleReplacing(mFrame.InData(), mFrame.OutData(), nFrames);
}

void IEffectBase::PassThroughBuffers(float, int nFrames)
{
  if (nFrames < 0) nFrames = 0;
  mFrame.EnsureScratch(nFrames);
  IEffectBase::ProcessDoubleReplacing(mFrame.InData(), mFrame.OutData(), nFrames);
  mFrame.ConvertOutputs(nFrames, false);
}

void IEffectBase::ZeroScratchBuffers()
{
  mFrame.ZeroScratchBuffers();
}

// The three host calls every binding makes.
template void IEffectBase::ProcessBlock<float, EProcessOutput::kReplacing>(float**, float**, int) noexcept;
template void IEffectBase::ProcessBlock<float, EProcessOutput::kAccumulating>(float**, float**, int) noexcept;
template void IEffectBase::ProcessBlock<double, EProcessOutput::kReplacing>(double**, double**, int) noexcept;
