/*
 * Reports broken contracts and, with host checks on, keeps the state the header's scopes update:
 * an instance's entry count, processing flag and processing thread, and a thread-local render-loop
 * depth.
 */
#include "framework/HostContract.h"

#include <cstdio>
#include <cstdlib>

void ContractViolation(const char* who, const char* what)
{
  std::fprintf(stderr, "%s contract broken: %s\n", who, what);
  // std::abort does not flush stdio streams, so the message is flushed first.
  std::fflush(stderr);
  std::abort();
}

#if QV_HOST_CHECKS

namespace
{

// How deep the calling thread is in render loops (a plug-in never nests them, but
// counting keeps the mark right if one does).
thread_local int tRenderLoopDepth = 0;

}  // namespace

IHostContract::ProcessCall::ProcessCall(IHostContract& contract) : mContract(contract), mEntry(contract)
{
  // exchange returns the earlier value, so true means a second process call overlaps the first.
  if (mContract.mProcessing.exchange(true))
    ContractViolation("host", "a process call started while another one was running on the same instance");
  mContract.mProcessThread.store(std::this_thread::get_id());
}

IHostContract::ProcessCall::~ProcessCall()
{
  mContract.mProcessThread.store(std::thread::id());
  mContract.mProcessing.store(false);
}

IHostContract::RenderLoop::RenderLoop()
{
  ++tRenderLoopDepth;
}

IHostContract::RenderLoop::~RenderLoop()
{
  --tRenderLoopDepth;
}

bool IHostContract::InRenderLoop()
{
  return tRenderLoopDepth > 0;
}

void IHostContract::CheckNotFromProcess(const char* what) const
{
  // Outside a process call the stored id is the default one, which matches no running thread.
  if (mProcessThread.load() == std::this_thread::get_id()) ContractViolation("host", what);
}

void IHostContract::CheckNoEntryInFlight(const char* what) const
{
  if (mEntries.load() > 0) ContractViolation("host", what);
}

#endif
