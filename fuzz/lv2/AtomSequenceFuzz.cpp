// The atom input through the module's descriptor: any LV2_Atom_Sequence a host
// could lay out, then a run with a block size from the input. Any number of
// events, frame times in order or not, before, inside or past the block, body
// sizes true or lying (never past the sequence the host declared), MIDI
// messages and SysEx of any length, objects (time:Position or others) with
// properties of any key, type, size and value, events of unknown types, a
// sequence in another time unit or of another type, or none connected. The
// control ports get hostile values between blocks. The buffer is exactly as
// long as the sequence, so a read past the host's data is caught. After every
// block: output finite and never subnormal for finite input, every parameter
// in range; at the end the state still saves and restores to itself.
//
// Input: up to 4 control values, then blocks of [block header][events].

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include "fuzz/FuzzInput.h"
#include "fuzz/Quorvel/FuzzPlugin.h"
#include "fuzz/lv2/Lv2FuzzHost.h"

using namespace qvfuzz;

namespace
{

// The sequence being laid out, a byte at a time.
struct Writer
{
  std::vector<uint8_t> bytes;

  size_t Put(const void* p, size_t n)
  {
    const size_t at = bytes.size();
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return at;
  }
  template <typename T>
  size_t PutValue(const T& v)
  {
    return Put(&v, sizeof(v));
  }
  void Pad() { bytes.resize(lv2_atom_pad_size(static_cast<uint32_t>(bytes.size()))); }
  template <typename T>
  void Patch(size_t at, const T& v)
  {
    std::memcpy(bytes.data() + at, &v, sizeof(v));
  }
};

LV2_URID TimeKey(FuzzInput& in)
{
  static const char* const keys[] = {LV2_TIME__bar,         LV2_TIME__barBeat,  LV2_TIME__beat,
                                     LV2_TIME__beatsPerBar, LV2_TIME__beatUnit, LV2_TIME__beatsPerMinute,
                                     LV2_TIME__speed,       LV2_TIME__frame,    LV2_TIME__position};
  const uint8_t k = in.U8();
  if (k >= 9 * 25) return in.U32();
  return Lv2Map(keys[k % 9]);
}

// One property value: a number of any atom type, or raw bytes under any type;
// the declared size true or, now and then, a lie within the object.
void PutValue(Writer& w, FuzzInput& in)
{
  const uint8_t kind = in.U8();
  const size_t header = w.PutValue(LV2_Atom{0, 0});
  uint32_t type = 0;
  switch (kind % 7)
  {
    case 0:
      type = Lv2Map(LV2_ATOM__Float);
      w.PutValue(in.WildFloat());
      break;
    case 1:
    {
      type = Lv2Map(LV2_ATOM__Double);
      const double d = in.Bool() ? static_cast<double>(in.WildFloat()) : in.F64();
      w.PutValue(d);
      break;
    }
    case 2:
      type = Lv2Map(LV2_ATOM__Int);
      w.PutValue(in.I32());
      break;
    case 3:
    {
      type = Lv2Map(LV2_ATOM__Long);
      const int64_t v = static_cast<int64_t>(static_cast<uint64_t>(in.U32()) | (uint64_t(in.U32()) << 32));
      w.PutValue(v);
      break;
    }
    case 4:
      type = Lv2Map(LV2_ATOM__Bool);
      w.PutValue(in.I32());
      break;
    default:
    {
      type = (kind & 0x80) ? in.U32() : Lv2Map(kind & 0x40 ? LV2_ATOM__Double : LV2_ATOM__Float);
      const std::vector<uint8_t> raw = in.Bytes(in.Below(13));
      if (!raw.empty()) w.Put(raw.data(), raw.size());
      break;
    }
  }
  uint32_t size = static_cast<uint32_t>(w.bytes.size() - header - sizeof(LV2_Atom));
  if ((kind & 0x38) == 0x38) size = in.U8();  // a lie
  w.Patch(header, LV2_Atom{size, type});
}

void PutObject(Writer& w, FuzzInput& in, uint8_t kind)
{
  LV2_Atom_Object_Body body;
  body.id = in.U8();
  body.otype = (kind & 0x10) ? in.U32() : Lv2Map(LV2_TIME__Position);
  w.PutValue(body);
  const uint32_t props = in.Below(12);
  for (uint32_t i = 0; i < props && !in.Empty(); ++i)
  {
    const LV2_URID key = TimeKey(in);
    const uint32_t context = in.Bool() ? in.U32() : 0;
    w.PutValue(key);
    w.PutValue(context);
    PutValue(w, in);
    w.Pad();
  }
}

// One event at the end of the sequence.
void PutEvent(Writer& w, FuzzInput& in, uint32_t frames)
{
  const uint8_t kind = in.U8();
  const uint8_t when = in.U8();
  int64_t time = 0;
  switch (when % 5)
  {
    case 0:
    case 1:
      time = in.Below(frames + 1);
      break;
    case 2:
      time = in.I32();
      break;
    case 3:
      time = static_cast<int64_t>(static_cast<uint64_t>(in.U32()) | (uint64_t(in.U32()) << 32));
      break;
    default:
      time = static_cast<int64_t>(frames) + in.U8();
      break;
  }
  w.PutValue(time);
  const size_t header = w.PutValue(LV2_Atom{0, 0});
  const size_t start = w.bytes.size();
  uint32_t type = 0;
  switch (kind % 6)
  {
    case 0:
    case 1:
    {
      type = Lv2Map(LV2_MIDI__MidiEvent);
      const std::vector<uint8_t> msg = in.Bytes(in.Below(5));
      if (!msg.empty()) w.Put(msg.data(), msg.size());
      break;
    }
    case 2:
    {
      type = Lv2Map(LV2_MIDI__MidiEvent);
      const uint8_t f0 = 0xF0;
      w.PutValue(f0);
      const std::vector<uint8_t> dump = in.Bytes(in.Below(40));
      if (!dump.empty()) w.Put(dump.data(), dump.size());
      break;
    }
    case 3:
    case 4:
      type = Lv2Map((kind & 0x20) ? LV2_ATOM__Blank : LV2_ATOM__Object);
      PutObject(w, in, kind);
      break;
    default:
    {
      type = in.Bool() ? in.U32() : Lv2Map(LV2_ATOM__Object);
      const std::vector<uint8_t> raw = in.Bytes(in.Below(32));
      if (!raw.empty()) w.Put(raw.data(), raw.size());
      break;
    }
  }
  uint32_t size = static_cast<uint32_t>(w.bytes.size() - start);
  if ((kind & 0xC0) == 0xC0) size = in.U32();  // a lie, maybe past the sequence
  w.Patch(header, LV2_Atom{size, type});
  w.Pad();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 16)) return 0;
  FuzzInput in(data, size);
  Lv2FuzzHost host;
  const int nParams = host.Ports().mParams;

  const uint32_t controls = in.Below(5);
  for (uint32_t i = 0; i < controls && nParams > 0; ++i)
    host.Controls()[in.Below(static_cast<uint32_t>(nParams))] = in.WildFloat();

  const uint32_t blocks = 1 + in.Below(4);
  for (uint32_t b = 0; b < blocks; ++b)
  {
    const uint8_t flags = in.U8();
    const uint32_t frames = in.Below(kLv2FuzzMaxBlock + 1);
    const uint32_t events = in.Below(33);

    Writer w;
    LV2_Atom_Sequence seq;
    seq.atom.size = 0;
    seq.atom.type = (flags & 1) ? in.U32() : Lv2Map(LV2_ATOM__Sequence);
    switch ((flags >> 1) & 3)
    {
      case 0:
      case 1:
        seq.body.unit = (flags & 8) ? 0 : Lv2Map(LV2_ATOM__frameTime);
        break;
      case 2:
        seq.body.unit = Lv2Map(LV2_ATOM__beatTime);
        break;
      default:
        seq.body.unit = in.U32();
        break;
    }
    seq.body.pad = 0;
    w.PutValue(seq);
    for (uint32_t e = 0; e < events && !in.Empty(); ++e) PutEvent(w, in, frames);
    // The declared size: everything written, or (now and then) less.
    uint32_t body = static_cast<uint32_t>(w.bytes.size() - sizeof(LV2_Atom));
    if (flags & 0x10) body = in.Below(body + 1);
    w.Patch(0, LV2_Atom{body, seq.atom.type});

    host.ConnectEvents((flags & 0x20) ? nullptr : w.bytes.data());
    host.RunChecked(frames, static_cast<uint8_t>((flags >> 6) & 1));
    host.ConnectEvents(nullptr);
    host.CheckParameters();
    if (in.Bool() && nParams > 0) host.Controls()[in.Below(static_cast<uint32_t>(nParams))] = in.WildFloat();
  }
  host.CheckStateRoundTrip();
  return 0;
}
