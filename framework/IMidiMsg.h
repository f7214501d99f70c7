#pragma once
// Short MIDI messages and system-exclusive dumps as plain values. A message carries
// the sample offset inside the current block at which it is due.

#include <cstdint>

struct IMidiMsg
{
  // The upper four bits of the status byte.
  enum EStatusMsg : int
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  // Controller number (0-127) in data1 of a control-change message; any number
  // in range is valid, the names are only the common ones.
  enum EControlChangeMsg : int
  {
    kModWheel = 1,
    kBreathController = 2,
    kFootController = 4,
    kPortamentoTime = 5,
    kChannelVolume = 7,
    kBalance = 8,
    kPan = 10,
    kExpressionController = 11,
    kSustainOnOff = 64,
    kPortamentoOnOff = 65,
    kSustenutoOnOff = 66,
    kSoftPedalOnOff = 67,
    kAllSoundOff = 120,
    kResetAllControllers = 121,
    kAllNotesOff = 123
  };

  int32_t mOffset;
  uint8_t mStatus;
  uint8_t mData1;
  uint8_t mData2;

  IMidiMsg(int32_t offset = 0, uint8_t status = 0, uint8_t data1 = 0, uint8_t data2 = 0)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }

  // The channel (0-15) is OR-ed into the status byte as given.
  void MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel = 0);
  void MakeNoteOffMsg(int noteNumber, int offset, int channel = 0);
  // value -1..+1; beyond the range it clamps, a NaN gives the centre.
  void MakePitchWheelMsg(double value, int channel = 0);
  // value 0..1; data2 is the low eight bits of value * 127 truncated toward zero.
  void MakeControlChangeMsg(EControlChangeMsg idx, double value, int channel = 0);
  void Clear();

  int Channel() const;
  EStatusMsg StatusMsg() const;
  int NoteNumber() const;
  int Velocity() const;
  int PolyAfterTouch() const;
  int ChannelAfterTouch() const;
  int Program() const;
  double PitchWheel() const;
  EControlChangeMsg ControlChangeIdx() const;
  double ControlChange(EControlChangeMsg idx) const;
  void LogMsg() const {}
};

struct ISysEx
{
  int32_t mOffset;
  int32_t mSize;
  const uint8_t* mData;  // borrowed: valid only during the call that carries it

  ISysEx(int32_t offset = 0, const uint8_t* data = nullptr, int32_t size = 0)
      : mOffset(offset), mSize(size), mData(data)
  {
  }

  void Clear();
  void LogMsg() const {}
};

// "noteon", "controlchange", ...; "unknown" for values without a kind.
const char* StatusMsgStr(IMidiMsg::EStatusMsg msg);

// Writes as many bytes as fit as "F0 7E 7F" into str (at most maxLen characters
// including the terminator) and returns str. Nothing is written when maxLen < 1.
char* SysExStr(char* str, int maxLen, const uint8_t* pData, int size);
