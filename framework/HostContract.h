#pragma once
// The threading contract between a host and an instance, checked in debug and
// test builds (QV_HOST_CHECKS); elsewhere every check below compiles to nothing.
//
// A host talks to an instance from its audio thread (process calls) and from
// its main thread (configuration, programs, editor, idle), and many hosts mix
// them. Nothing of this is flagged, because hosts do it and the instance mutex
// makes it safe:
//   - any entry from any thread, also while another thread processes: parameter
//     changes and MIDI from the audio thread or the main thread, idle calls
//     (editor idle included) from a thread of the host's choice;
//   - processing before processing was switched on, or with more frames than
//     announced; a process call from a different thread than the last one.
// What a host must not do, and what is reported here (then the process aborts,
// so a test sees it at once):
//   - two process calls on one instance at the same time;
//   - from inside a process call, on the audio thread (from a host callback the
//     render loop makes), reconfigure the instance, open or close its editor,
//     or close it: main-thread work while the instance is in the middle of a block;
//   - close the instance while another thread is inside one of its entries;
//   - call an instance it has closed (the binding checks this: only it knows
//     the host's handle on an instance).
// And what the plug-in must not do: allocate in its render loop. The frame marks
// the render loop; the module's allocation functions (AllocationTrap.cpp) check
// the mark.

#if QV_HOST_CHECKS
#include <atomic>
#include <thread>
#endif

// Reports a broken contract on standard error and aborts the process.
[[noreturn]] void ContractViolation(const char* who, const char* what);

class IHostContract
{
public:
  // One entry from the host, for as long as it runs.
  class Entry
  {
  public:
#if QV_HOST_CHECKS
    explicit Entry(IHostContract& contract) : mContract(contract)
    {
      mContract.mEntries.fetch_add(1);
    }
    ~Entry()
    {
      mContract.mEntries.fetch_sub(1);
    }

  private:
    IHostContract& mContract;
#else
    explicit Entry(IHostContract&) {}
#endif
  public:
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
  };

  // One process call, from its start (before the instance mutex) to its end: the
  // calling thread is the audio thread for that long.
  class ProcessCall
  {
  public:
#if QV_HOST_CHECKS
    explicit ProcessCall(IHostContract& contract);
    ~ProcessCall();

  private:
    IHostContract& mContract;
    Entry mEntry;
#else
    explicit ProcessCall(IHostContract&) {}
#endif
  public:
    ProcessCall(const ProcessCall&) = delete;
    ProcessCall& operator=(const ProcessCall&) = delete;
  };

  // The plug-in's render loop runs on this thread for the lifetime of the scope.
  class RenderLoop
  {
  public:
#if QV_HOST_CHECKS
    RenderLoop();
    ~RenderLoop();
#else
    RenderLoop() {}
#endif
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;
  };

  IHostContract() = default;
  IHostContract(const IHostContract&) = delete;
  IHostContract& operator=(const IHostContract&) = delete;

#if QV_HOST_CHECKS
  // `what` (a configuration request, the editor, close) must not come from inside
  // a process call of this instance on the calling thread.
  void CheckNotFromProcess(const char* what) const;
  // `what` (close, which counts as no entry itself) must find no entry in flight.
  void CheckNoEntryInFlight(const char* what) const;
  // True while a render loop runs on the calling thread.
  static bool InRenderLoop();
#else
  void CheckNotFromProcess(const char*) const {}
  void CheckNoEntryInFlight(const char*) const {}
  static bool InRenderLoop()
  {
    return false;
  }
#endif

private:
#if QV_HOST_CHECKS
  std::atomic<int> mEntries{0};
  std::atomic<bool> mProcessing{false};
  std::atomic<std::thread::id> mProcessThread{};
#endif
};
