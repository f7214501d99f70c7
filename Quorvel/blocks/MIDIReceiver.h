#pragma once
// Turns the host's note messages into note-on and note-off callbacks at the
// sample where they are due. Monophonic in its signalling: only the last note
// sounds, and only its release emits a note-off.

#include <cstdint>

#include "Quorvel/blocks/Signal2.h"
#include "framework/IMidiMsg.h"
#include "framework/IMidiQueue.h"

class MIDIReceiver
{
public:
  // Queues note-on and note-off messages of any channel; everything else is
  // ignored. Returns false if a note message had to be dropped or was ignored.
  bool onMessageReceived(const IMidiMsg& msg)
  {
    const IMidiMsg::EStatusMsg kind = msg.StatusMsg();
    if (kind != IMidiMsg::kNoteOff && kind != IMidiMsg::kNoteOn) return false;
    return mMidiQueue.Add(msg);
  }
  bool onMessageReceived(const IMidiMsg* pMsg) { return pMsg && onMessageReceived(*pMsg); }

  // Handles every message due at the current sample, then counts the sample.
  void advance()
  {
    while (!mMidiQueue.Empty() && mMidiQueue.Peek().mOffset <= mSampleOffset)
    {
      handle(mMidiQueue.Peek());
      mMidiQueue.Remove();
    }
    ++mSampleOffset;
  }

  int getLastNoteNumber() const { return mLastNoteNumber; }
  int getLastVelocity() const { return mLastVelocity; }
  int64_t getSampleOffset() const { return mSampleOffset; }
  const IMidiQueue& getQueue() const { return mMidiQueue; }

  // Connected by the owner: note-on with (note, velocity), note-off with
  // (note, velocity of the note-on that started it).
  Signal2<int, int> mNoteOn;
  Signal2<int, int> mNoteOff;

private:
  void handle(const IMidiMsg& msg);

  IMidiQueue mMidiQueue;
  int mLastNoteNumber = -1;  // -1: no note sounding
  int mLastVelocity = 0;
  // Samples advanced since construction; never set back. 64 bits, so it cannot
  // overflow in any instance's lifetime (a 32-bit count would after about 13.5
  // hours at 44.1 kHz).
  int64_t mSampleOffset = 0;
};
