#include "framework/vst2/VSTClosedRecords.h"

#if QV_HOST_CHECKS

#include <mutex>
#include <unordered_set>

namespace
{

// The records, by address only: a closed record's memory is never read.
struct ClosedRecords
{
  std::mutex mutex;
  std::unordered_set<const AEffect*> records;
};

ClosedRecords& Closed()
{
  static ClosedRecords closed;
  return closed;
}

}  // namespace

void NoteRecordOpen(const AEffect* pEffect)
{
  ClosedRecords& closed = Closed();
  std::lock_guard<std::mutex> lock(closed.mutex);
  closed.records.erase(pEffect);
}

void NoteRecordClosed(const AEffect* pEffect)
{
  ClosedRecords& closed = Closed();
  std::lock_guard<std::mutex> lock(closed.mutex);
  closed.records.insert(pEffect);
}

bool IsClosedRecord(const AEffect* pEffect)
{
  ClosedRecords& closed = Closed();
  std::lock_guard<std::mutex> lock(closed.mutex);
  return closed.records.count(pEffect) != 0;
}

#endif
