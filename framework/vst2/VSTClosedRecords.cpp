#include "framework/vst2/VSTClosedRecords.h"

#if QV_HOST_CHECKS

#include <atomic>

namespace
{

// The records of the last instances closed, by address only (a closed record's
// memory is never read). A fixed ring of atomic slots: nothing allocated,
// nothing to construct when the module is loaded, so a host may load, unload and
// load it again from any thread. A call on an instance closed longer ago than
// the ring remembers goes unreported.
constexpr unsigned kRemembered = 256;

struct ClosedRecords
{
  std::atomic<const AEffect*> slots[kRemembered];
  std::atomic<unsigned> next;
};

ClosedRecords& Closed()
{
  static ClosedRecords closed{};
  return closed;
}

}  // namespace

void NoteRecordOpen(const AEffect* pEffect)
{
  // A new instance's record may take a closed one's address.
  for (std::atomic<const AEffect*>& slot : Closed().slots)
  {
    const AEffect* expected = pEffect;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void NoteRecordClosed(const AEffect* pEffect)
{
  ClosedRecords& closed = Closed();
  closed.slots[closed.next.fetch_add(1) % kRemembered].store(pEffect);
}

bool IsClosedRecord(const AEffect* pEffect)
{
  for (const std::atomic<const AEffect*>& slot : Closed().slots)
    if (slot.load() == pEffect) return true;
  return false;
}

#endif
