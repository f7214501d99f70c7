#pragma once
// VST 2 event records and event lists, built the one way both sides of the
// interface need them: the binding sends MIDI and SysEx to its host, hosts send
// MIDI to plug-ins.

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/vst2/vst2_abi.h"

// A short MIDI message at a frame offset of the block.
inline VstMidiEvent MakeVstMidiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent ev;
  std::memset(&ev, 0, sizeof(ev));
  ev.type = kVstMidiType;
  ev.byteSize = sizeof(VstMidiEvent);
  ev.deltaFrames = deltaFrames;
  ev.midiData[0] = static_cast<char>(status);
  ev.midiData[1] = static_cast<char>(data1);
  ev.midiData[2] = static_cast<char>(data2);
  return ev;
}

// A SysEx dump at a frame offset; the bytes are borrowed, not copied.
inline VstMidiSysexEvent MakeVstSysExEvent(int32_t deltaFrames, const uint8_t* data, int32_t size)
{
  VstMidiSysexEvent ev;
  std::memset(&ev, 0, sizeof(ev));
  ev.type = kVstSysExType;
  ev.byteSize = sizeof(VstMidiSysexEvent);
  ev.deltaFrames = deltaFrames;
  ev.dumpBytes = size;
  ev.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
  return ev;
}

// A list of events as effProcessEvents and audioMasterProcessEvents take it: the
// record declares two entries, and numEvents of them follow its header. The
// storage is kept between lists, so a host that reserves for its largest list
// builds every later one without allocating.
class VSTEventList
{
public:
  void Reserve(int nEvents) { mStorage.reserve(Words(nEvents)); }

  // The list of the n events given (entries may be null: a host's list is the
  // host's); the pointer stays valid until the next Set.
  VstEvents* Set(VstEvent* const* events, int n)
  {
    if (n < 0) n = 0;
    mStorage.assign(Words(n), 0);
    VstEvents* list = reinterpret_cast<VstEvents*>(mStorage.data());
    list->numEvents = n;
    list->reserved = 0;
    if (n > 0)
      std::memcpy(reinterpret_cast<char*>(mStorage.data()) + offsetof(VstEvents, events), events,
                  sizeof(VstEvent*) * static_cast<size_t>(n));
    return list;
  }

private:
  // Pointer-sized words for the header and n entries (at least the two declared).
  static size_t Words(int n)
  {
    const size_t entries = static_cast<size_t>(n < 2 ? 2 : n);
    return (offsetof(VstEvents, events) + entries * sizeof(VstEvent*) + sizeof(intptr_t) - 1) / sizeof(intptr_t);
  }

  std::vector<intptr_t> mStorage;
};
