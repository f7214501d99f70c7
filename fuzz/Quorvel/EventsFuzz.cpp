// effProcessEvents through the real plug-in with any list: any count, null
// entries, records shorter or longer than their type's, unknown types, SysEx
// dumps of any size (null, empty, negative), offsets anywhere (negative, past
// the block, huge), in sequencer and MIDI mode, between process calls of any
// size. Every record is allocated at exactly the size it claims (a SysEx dump
// at exactly its byte count), so a read past what the host gave is caught.
//
// Input: a flag byte (bit 0: MIDI mode), then rounds of [list][block].

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"

using namespace qvfuzz;

namespace
{

constexpr int kMidiModeParam = 36;

// One event record of exactly `bytes` bytes (at least its type and size fields).
struct Record
{
  std::unique_ptr<uint8_t[]> mem;
  std::unique_ptr<uint8_t[]> dump;
};

int32_t Offset(FuzzInput& in)
{
  switch (in.U8() % 8)
  {
    case 0:
      return in.I32();
    case 1:
      return -static_cast<int32_t>(in.U8());
    default:
      return static_cast<int32_t>(in.Below(1100));
  }
}

VstEvent* MakeRecord(FuzzInput& in, Record& r)
{
  const uint8_t what = in.U8();
  int32_t type = kVstMidiType;
  int32_t claimed = sizeof(VstMidiEvent);
  switch (what % 8)
  {
    case 0:
      return nullptr;
    case 1:
      type = kVstSysExType;
      claimed = sizeof(VstMidiSysexEvent);
      break;
    case 2:
      type = kVstSysExType;
      claimed = static_cast<int32_t>(in.Below(64));
      break;
    case 3:
      claimed = static_cast<int32_t>(in.Below(64));
      break;
    case 4:
      type = in.I32();
      claimed = static_cast<int32_t>(in.Below(64));
      break;
    default:
      break;
  }
  // What the host really hands over: exactly the claimed size, never less than
  // the type and size fields every record has.
  const size_t bytes = claimed < 8 ? 8 : static_cast<size_t>(claimed);
  r.mem.reset(new uint8_t[bytes]);
  for (size_t i = 0; i < bytes; ++i) r.mem[i] = in.U8();
  std::memcpy(r.mem.get(), &type, 4);
  std::memcpy(r.mem.get() + 4, &claimed, 4);
  if (bytes >= 12)
  {
    const int32_t offset = Offset(in);
    std::memcpy(r.mem.get() + 8, &offset, 4);
  }
  if (type == kVstSysExType && bytes >= sizeof(VstMidiSysexEvent))
  {
    VstMidiSysexEvent sx;
    std::memcpy(&sx, r.mem.get(), sizeof(sx));
    const uint8_t form = in.U8();
    sx.sysexDump = nullptr;
    if (form % 4 == 0)
      sx.dumpBytes = in.I32();  // with a null dump: any size must be refused
    else
    {
      sx.dumpBytes = static_cast<int32_t>(in.Below(form % 4 == 1 ? 8 : 600));
      r.dump.reset(new uint8_t[sx.dumpBytes > 0 ? sx.dumpBytes : 1]);
      for (int32_t i = 0; i < sx.dumpBytes; ++i) r.dump[i] = in.U8();
      sx.sysexDump = reinterpret_cast<char*>(r.dump.get());
    }
    std::memcpy(r.mem.get(), &sx, sizeof(sx));
  }
  return reinterpret_cast<VstEvent*>(r.mem.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 18)) return 0;
  FuzzInput in(data, size);
  FuzzPlugin fx;
  if (in.U8() & 1) fx.SetParameter(kMidiModeParam, 1.0f);
  VstTimeInfo& t = fx.Time();
  t.flags |= kVstTransportPlaying;

  for (int round = 0; round < 16 && !in.Empty(); ++round)
  {
    const int count = static_cast<int>(in.Below(in.U8() % 8 == 0 ? 2000 : 40));
    std::vector<Record> records(static_cast<size_t>(count));
    std::vector<VstEvent*> list;
    for (int i = 0; i < count; ++i) list.push_back(MakeRecord(in, records[static_cast<size_t>(i)]));
    fx.SendEvents(list);
    if (in.U8() % 5 == 0) fx.SetParameter(kMidiModeParam, in.Bool() ? 1.0f : 0.0f);
    fx.ProcessChecked(static_cast<int>(in.Below(1100)), 0, in.U8());
  }
  // A list whose count runs negative, and a null list.
  VstEvents negative;
  std::memset(&negative, 0, sizeof(negative));
  negative.numEvents = -5;
  fx.Dispatch(effProcessEvents, 0, 0, &negative);
  fx.Dispatch(effProcessEvents, 0, 0, nullptr);
  fx.ProcessChecked(64, 0, 0);
  Require(qvtest::CheckParameters(fx));
  return 0;
}
