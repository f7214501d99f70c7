/*
 * Builds short MIDI messages, reads their fields back and formats MIDI data as text. The Make
 * functions put the kind in the status byte's upper four bits, OR the channel into it, then write
 * the two data bytes. Every field reader goes through StatusMsg and returns a field only when the
 * kind matches; otherwise it returns -1, or 0.0 for the pitch wheel.
 */
#include "framework/IMidiMsg.h"

#include <cmath>

void IMidiMsg::MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel)
{
  mStatus = static_cast<uint8_t>(0x90 | channel);
  mData1 = static_cast<uint8_t>(noteNumber);
  mData2 = static_cast<uint8_t>(velocity);
  mOffset = offset;
}

// Clear leaves data2 at 0, so a note-off carries velocity 0.
void IMidiMsg::MakeNoteOffMsg(int noteNumber, int offset, int channel)
{
  Clear();
  mStatus = static_cast<uint8_t>(0x80 | channel);
  mData1 = static_cast<uint8_t>(noteNumber);
  mOffset = offset;
}

void IMidiMsg::MakePitchWheelMsg(double value, int channel)
{
  mOffset = 0;
  mStatus = static_cast<uint8_t>(0xE0 | channel);
  // The centre 8192 means zero. For example, 0.5 gives 4096 + 8192 = 12288, stored as data1 0 and
  // data2 96, and 1.0 gives 16384, which is capped to 16383.
  double scaled = value * 8192.0;
  // Bound the product before converting: out-of-range or NaN doubles must not
  // reach the integer conversion. Bounding to +-16384 changes no clamped result.
  if (std::isnan(scaled))
    scaled = 0.0;
  else if (scaled > 16384.0)
    scaled = 16384.0;
  else if (scaled < -16384.0)
    scaled = -16384.0;
  const int i = static_cast<int>(scaled);
  int v = i + 8192;
  if (v > 16383) v = 16383;
  // -1.0 already reaches 0 through the addition; this line catches anything lower, e.g. -1.5 gives
  // -12288 and then 0.
  if (i < -8192) v = 0;
  mData1 = static_cast<uint8_t>(v & 0x7F);
  mData2 = static_cast<uint8_t>(v >> 7);
}

void IMidiMsg::MakeControlChangeMsg(EControlChangeMsg idx, double value, int channel)
{
  mOffset = 0;
  mStatus = static_cast<uint8_t>(0xB0 | channel);
  mData1 = static_cast<uint8_t>(idx);
  // Low eight bits of the truncated product, computed without an integer
  // conversion that could overflow for values far outside 0..1.
  const double t = std::trunc(value * 127.0);
  // For example, 0.5 gives 63 and 2.0 gives 254; -0.5 gives -63, which fmod leaves negative and
  // the next line lifts to 193.
  double low = std::isfinite(t) ? std::fmod(t, 256.0) : 0.0;
  if (low < 0.0) low += 256.0;
  mData2 = static_cast<uint8_t>(static_cast<int>(low));
}

void IMidiMsg::Clear()
{
  mOffset = 0;
  mStatus = mData1 = mData2 = 0;
}

int IMidiMsg::Channel() const
{
  return mStatus & 0x0F;
}

IMidiMsg::EStatusMsg IMidiMsg::StatusMsg() const
{
  // For example, 0x93 gives kind 9, a note-on on channel 3. A byte below 0x80 and a kind of 15
  // both give kNone.
  const unsigned kind = mStatus >> 4;
  if ((mStatus & 0x80) && kind < 15) return static_cast<EStatusMsg>(kind);
  return kNone;
}

int IMidiMsg::NoteNumber() const
{
  switch (StatusMsg())
  {
    case kNoteOff:
    case kNoteOn:
    case kPolyAftertouch:
      return mData1;
    default:
      return -1;
  }
}

int IMidiMsg::Velocity() const
{
  const EStatusMsg kind = StatusMsg();
  return (kind == kNoteOff || kind == kNoteOn) ? mData2 : -1;
}

int IMidiMsg::PolyAfterTouch() const
{
  return StatusMsg() == kPolyAftertouch ? mData2 : -1;
}

int IMidiMsg::ChannelAfterTouch() const
{
  return StatusMsg() == kChannelAftertouch ? mData1 : -1;
}

int IMidiMsg::Program() const
{
  return StatusMsg() == kProgramChange ? mData1 : -1;
}

double IMidiMsg::PitchWheel() const
{
  if (StatusMsg() != kPitchWheel) return 0.0;
  // This reverses MakePitchWheelMsg: data2 64 with data1 0 gives 0.0, and both bytes at 127 give
  // 8191 / 8192, just under 1.
  const int v = (mData2 << 7) + mData1 - 8192;
  return v / 8192.0;
}

IMidiMsg::EControlChangeMsg IMidiMsg::ControlChangeIdx() const
{
  return static_cast<EControlChangeMsg>(mData1);
}

double IMidiMsg::ControlChange(EControlChangeMsg idx) const
{
  if (StatusMsg() == kControlChange && mData1 == static_cast<int>(idx)) return mData2 / 127.0;
  return -1.0;
}

void ISysEx::Clear()
{
  mOffset = 0;
  mSize = 0;
  mData = nullptr;
}

const char* StatusMsgStr(IMidiMsg::EStatusMsg msg)
{
  switch (msg)
  {
    case IMidiMsg::kNone:
      return "none";
    case IMidiMsg::kNoteOff:
      return "noteoff";
    case IMidiMsg::kNoteOn:
      return "noteon";
    case IMidiMsg::kPolyAftertouch:
      return "aftertouch";
    case IMidiMsg::kControlChange:
      return "controlchange";
    case IMidiMsg::kProgramChange:
      return "programchange";
    case IMidiMsg::kChannelAftertouch:
      return "channelaftertouch";
    case IMidiMsg::kPitchWheel:
      return "pitchwheel";
    default:
      return "unknown";
  }
}

char* SysExStr(char* str, int maxLen, const uint8_t* pData, int size)
{
  // Without room for even the terminator there is nothing we may write.
  if (!str || maxLen < 1) return str;
  str[0] = '\0';
  if (!pData || size <= 0) return str;
  // Each byte takes three characters, so n is capped at maxLen / 3. For example, maxLen 8 and size
  // 5 give n 2, which is "F0 7E" plus the terminator in six characters; a maxLen below 3 leaves
  // the string empty.
  const int n = (maxLen / 3 < size) ? maxLen / 3 : size;
  if (n < 1) return str;
  static const char kHex[] = "0123456789ABCDEF";
  char* p = str;
  for (int i = 0; i < n; ++i)
  {
    *p++ = kHex[pData[i] >> 4];
    *p++ = kHex[pData[i] & 0x0F];
    *p++ = ' ';
  }
  p[-1] = '\0';  // where the space after the last byte would stand
  return str;
}
