#pragma once
// In builds with host checks, the effect records of the instances a host has
// closed last, so that a host's call on one of them is reported instead of
// reaching freed memory (see framework/HostContract.h). A record is forgotten
// again when a new instance's record takes its address. Elsewhere nothing is
// kept.

#include "framework/vst2/vst2_abi.h"

#if QV_HOST_CHECKS
void NoteRecordOpen(const AEffect* pEffect);
void NoteRecordClosed(const AEffect* pEffect);
bool IsClosedRecord(const AEffect* pEffect);
#else
inline void NoteRecordOpen(const AEffect*) {}
inline void NoteRecordClosed(const AEffect*) {}
inline bool IsClosedRecord(const AEffect*)
{
  return false;
}
#endif
