/*
 * Tests the MIDI message value type and its SysEx counterpart. The Make*Msg builders set a status
 * byte (kind in the high nibble, channel in the low nibble), two data bytes and an offset. The
 * readers decode these fields and answer -1 (or 0.0 for the pitch wheel) when the message is of
 * another kind. Also covered are the lookup of status names and the bounded hex dump of SysEx
 * bytes.
 */
#include "framework/IMidiMsg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

TEST(IMidiMsg, NoteOnFieldsAndReaders)
{
  IMidiMsg msg;
  // Arguments are note, velocity, offset and channel, so the status is 0x90 | 2 = 0x92.
  msg.MakeNoteOnMsg(60, 100, 17, 2);
  EXPECT_EQ(msg.mStatus, 0x92);
  EXPECT_EQ(msg.mData1, 60);
  EXPECT_EQ(msg.mData2, 100);
  EXPECT_EQ(msg.mOffset, 17);
  EXPECT_EQ(msg.NoteNumber(), 60);
  EXPECT_EQ(msg.Velocity(), 100);
  EXPECT_EQ(msg.Channel(), 2);
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOn);
  // Readers for other kinds answer -1; the pitch wheel reader answers 0.0.
  EXPECT_EQ(msg.PolyAfterTouch(), -1);
  EXPECT_EQ(msg.Program(), -1);
  EXPECT_EQ(msg.PitchWheel(), 0.0);
}

TEST(IMidiMsg, NoteOnWithVelocityZeroIsStillNoteOn)
{
  IMidiMsg msg;
  msg.MakeNoteOnMsg(64, 0, 0, 0);
  // StatusMsg does not turn a zero velocity into note-off.
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOn);
  EXPECT_EQ(msg.Velocity(), 0);
}

TEST(IMidiMsg, NoteOffClearsFirst)
{
  // The constructor arguments are offset, status, data1, data2; the builder must overwrite all
  // four.
  IMidiMsg msg(99, 0x9F, 1, 127);
  msg.MakeNoteOffMsg(61, 5, 3);
  EXPECT_EQ(msg.mStatus, 0x83);
  EXPECT_EQ(msg.mData1, 61);
  EXPECT_EQ(msg.mData2, 0);
  EXPECT_EQ(msg.mOffset, 5);
  // The earlier velocity of 127 does not survive: data2 is 0.
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOff);
  EXPECT_EQ(msg.Velocity(), 0);
}

TEST(IMidiMsg, ClearZeroesEverything)
{
  IMidiMsg msg(7, 0x91, 2, 3);
  msg.Clear();
  EXPECT_EQ(msg.mOffset, 0);
  EXPECT_EQ(msg.mStatus, 0);
  EXPECT_EQ(msg.mData1, 0);
  EXPECT_EQ(msg.mData2, 0);
}

TEST(IMidiMsg, StatusKindFromStatusByte)
{
  struct Case
  {
    uint8_t status;
    IMidiMsg::EStatusMsg kind;
  };
  // The kind comes from the high nibble, but only when the top bit is set. System bytes 0xF0 to
  // 0xFF map to kNone, while Channel still returns the low nibble.
  const Case cases[] = {
      {0x00, IMidiMsg::kNone},          {0x45, IMidiMsg::kNone},  // no top bit
      {0x80, IMidiMsg::kNoteOff},       {0x9F, IMidiMsg::kNoteOn},        {0xA1, IMidiMsg::kPolyAftertouch},
      {0xB2, IMidiMsg::kControlChange}, {0xC3, IMidiMsg::kProgramChange}, {0xD4, IMidiMsg::kChannelAftertouch},
      {0xE5, IMidiMsg::kPitchWheel},    {0xF0, IMidiMsg::kNone},          {0xF8, IMidiMsg::kNone},
      {0xFF, IMidiMsg::kNone},
  };
  for (const Case& c : cases)
  {
    IMidiMsg msg(0, c.status, 1, 2);
    EXPECT_EQ(msg.StatusMsg(), c.kind) << std::hex << int(c.status);
    EXPECT_EQ(msg.Channel(), c.status & 0x0F);
  }
}

TEST(IMidiMsg, ReadersAnswerOnlyForTheirKind)
{
  // status, NoteNumber, Velocity, PolyAfterTouch, ChannelAfterTouch, Program
  struct Case
  {
    uint8_t status;
    int note, vel, poly, chanAt, program;
  };
  // Note and velocity are read for note-off and note-on; poly aftertouch reads the note plus
  // pressure in data2. Program and channel aftertouch read data1.
  const Case cases[] = {
      {0x80, 40, 50, -1, -1, -1}, {0x90, 40, 50, -1, -1, -1}, {0xA0, 40, -1, 50, -1, -1}, {0xB0, -1, -1, -1, -1, -1},
      {0xC0, -1, -1, -1, -1, 40}, {0xD0, -1, -1, -1, 40, -1}, {0xE0, -1, -1, -1, -1, -1}, {0xF8, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases)
  {
    const IMidiMsg msg(0, c.status, 40, 50);
    SCOPED_TRACE(int(c.status));
    EXPECT_EQ(msg.NoteNumber(), c.note);
    EXPECT_EQ(msg.Velocity(), c.vel);
    EXPECT_EQ(msg.PolyAfterTouch(), c.poly);
    EXPECT_EQ(msg.ChannelAfterTouch(), c.chanAt);
    EXPECT_EQ(msg.Program(), c.program);
    EXPECT_EQ(msg.ControlChangeIdx(), 40);  // whatever the kind
  }
}

TEST(IMidiMsg, PitchWheelEncoding)
{
  struct Case
  {
    double value;
    int data1, data2;
  };
  // The value maps to 8192 + value × 8192, clamped to 0..16383, with data1 taking the low 7 bits
  // and data2 the high 7. Example: 0.5 gives 12288, which splits into 0 and 96. 1/8192 gives 8193,
  // which splits into 1 and 64.
  const Case cases[] = {
      {0.0, 0, 64},
      {0.5, 0, 96},
      {1.0, 127, 127},
      {-1.0, 0, 0},
      {2.0, 127, 127},
      {-2.0, 0, 0},
      {-0.5, 0, 32},
      {1e300, 127, 127},
      {-1e300, 0, 0},
      {1.0 / 8192.0, 1, 64},
      {-1.0 / 8192.0, 127, 63},
      {0.99999, 127, 127},  // 8191.9 truncates to 8191
  };
  for (const Case& c : cases)
  {
    IMidiMsg msg(9, 0, 0, 0);
    msg.MakePitchWheelMsg(c.value, 4);
    SCOPED_TRACE(c.value);
    // The builder clears the offset set by the constructor; channel 4 gives status 0xE4.
    EXPECT_EQ(msg.mOffset, 0);
    EXPECT_EQ(msg.mStatus, 0xE4);
    EXPECT_EQ(msg.mData1, c.data1);
    EXPECT_EQ(msg.mData2, c.data2);
  }
}

TEST(IMidiMsg, PitchWheelNaNGivesCentre)
{
  IMidiMsg msg;
  // NaN falls back to the centre value 8192.
  msg.MakePitchWheelMsg(std::nan(""), 0);
  EXPECT_EQ(msg.mData1, 0);
  EXPECT_EQ(msg.mData2, 64);
}

TEST(IMidiMsg, PitchWheelReadback)
{
  IMidiMsg msg;
  msg.MakePitchWheelMsg(0.5, 0);
  // Readback is (14-bit value − 8192) / 8192, so 16383 reads as 8191/8192 and 0 reads as -1.0.
  EXPECT_EQ(msg.PitchWheel(), 0.5);
  EXPECT_EQ(IMidiMsg(0, 0xE0, 0, 64).PitchWheel(), 0.0);
  EXPECT_EQ(IMidiMsg(0, 0xE0, 127, 127).PitchWheel(), 8191.0 / 8192.0);
  EXPECT_EQ(IMidiMsg(0, 0xE0, 0, 0).PitchWheel(), -1.0);
  // Non-pitch-wheel messages read as 0.0.
  EXPECT_EQ(IMidiMsg(0, 0xB0, 127, 127).PitchWheel(), 0.0);
}

TEST(IMidiMsg, ControlChange)
{
  IMidiMsg msg;
  msg.MakeControlChangeMsg(IMidiMsg::kPan, 1.0, 1);
  EXPECT_EQ(msg.mStatus, 0xB1);
  // Controller kPan is number 10; value 1.0 becomes 127.
  EXPECT_EQ(msg.mData1, 10);
  EXPECT_EQ(msg.mData2, 127);
  EXPECT_EQ(msg.mOffset, 0);
  EXPECT_EQ(msg.ControlChange(IMidiMsg::kPan), 1.0);
  // Asking for a controller the message does not carry gives -1.0.
  EXPECT_EQ(msg.ControlChange(IMidiMsg::kChannelVolume), -1.0);

  // Truncation toward zero, low eight bits, no clamping.
  struct Case
  {
    double value;
    int data2;
  };
  const Case cases[] = {
      {0.0, 0}, {0.5, 63}, {0.999, 126}, {1.5, 190}, {-0.5, 193}, {3.0, 125}, {1e300, 0},
  };
  for (const Case& c : cases)
  {
    msg.MakeControlChangeMsg(IMidiMsg::kModWheel, c.value, 0);
    EXPECT_EQ(msg.mData2, c.data2) << c.value;
  }
  msg.MakeControlChangeMsg(IMidiMsg::kModWheel, 0.5, 0);
  // The reader divides data2 by 127.
  EXPECT_EQ(msg.ControlChange(IMidiMsg::kModWheel), 63.0 / 127.0);
  EXPECT_EQ(IMidiMsg(0, 0x90, 1, 64).ControlChange(IMidiMsg::kModWheel), -1.0);
}

TEST(IMidiMsg, StatusNames)
{
  struct Case
  {
    int kind;
    const char* name;
  };
  const Case cases[] = {
      {0, "none"},           {1, "unknown"},        {7, "unknown"},
      {8, "noteoff"},        {9, "noteon"},         {10, "aftertouch"},
      {11, "controlchange"}, {12, "programchange"}, {13, "channelaftertouch"},
      {14, "pitchwheel"},    {15, "unknown"},       {200, "unknown"},
  };
  for (const Case& c : cases) EXPECT_STREQ(StatusMsgStr(static_cast<IMidiMsg::EStatusMsg>(c.kind)), c.name) << c.kind;
}

TEST(ISysEx, ClearResetsFields)
{
  const uint8_t bytes[] = {0xF0, 0xF7};
  // Arguments are offset, data pointer and size.
  ISysEx sysex(3, bytes, 2);
  sysex.Clear();
  EXPECT_EQ(sysex.mOffset, 0);
  EXPECT_EQ(sysex.mSize, 0);
  EXPECT_EQ(sysex.mData, nullptr);
}

TEST(ISysEx, HexDumpFitsTheBuffer)
{
  const uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01};
  struct Case
  {
    int maxLen;
    const uint8_t* data;
    int size;
    const char* text;
  };
  // Each byte is two hex digits, separated by single spaces, with no trailing space. A byte is
  // written only if it and the terminator fit. With maxLen 10, three bytes take 8 characters plus
  // the terminator; a fourth would need 12. Null data or a non-positive size gives an empty
  // string.
  const Case cases[] = {
      {10, bytes, 5, "F0 7E 7F"},
      {15, bytes, 5, "F0 7E 7F 06 01"},
      {64, bytes, 5, "F0 7E 7F 06 01"},
      {3, bytes, 5, "F0"},
      {2, bytes, 5, ""},
      {1, bytes, 5, ""},
      {64, nullptr, 5, ""},
      {64, bytes, 0, ""},
      {64, bytes, -3, ""},
  };
  for (const Case& c : cases)
  {
    char buf[80];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(SysExStr(buf, c.maxLen, c.data, c.size), buf);
    EXPECT_STREQ(buf, c.text) << c.maxLen;
    EXPECT_LE(std::strlen(buf) + 1, static_cast<size_t>(c.maxLen));
    // Nothing written past the allowed length.
    for (int i = c.maxLen; i < static_cast<int>(sizeof buf); ++i)
      ASSERT_EQ(buf[i], 'x') << "byte " << i << " maxLen " << c.maxLen;
  }
}

TEST(ISysEx, HexDumpWithNoRoomWritesNothing)
{
  const uint8_t bytes[] = {0xAB};
  char buf[4] = {'x', 'x', 'x', 'x'};
  // A zero or negative length leaves the buffer untouched, not even writing a terminator.
  EXPECT_EQ(SysExStr(buf, 0, bytes, 1), buf);
  EXPECT_EQ(SysExStr(buf, -5, bytes, 1), buf);
  EXPECT_EQ(buf[0], 'x');
}

}  // namespace
