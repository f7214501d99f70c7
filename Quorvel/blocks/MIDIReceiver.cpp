#include "Quorvel/blocks/MIDIReceiver.h"

void MIDIReceiver::handle(const IMidiMsg& msg)
{
  const IMidiMsg::EStatusMsg kind = msg.StatusMsg();
  const int note = msg.NoteNumber();
  const int velocity = msg.Velocity();
  if (kind == IMidiMsg::kNoteOn && velocity != 0)
  {
    // A repeated note-on for the sounding note changes nothing.
    if (note != mLastNoteNumber)
    {
      mLastNoteNumber = note;
      mLastVelocity = velocity;
      mNoteOn.Emit(note, velocity);
    }
  }
  else if (note == mLastNoteNumber)
  {
    // Note-off, or note-on with velocity 0: only the sounding note's release counts.
    mLastNoteNumber = -1;
    mNoteOff.Emit(note, mLastVelocity);
  }
}
