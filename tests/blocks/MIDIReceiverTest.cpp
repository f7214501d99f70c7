/*
 * Tests a MIDI receiver that queues note messages and replays them one sample at a time to a
 * connected listener. Messages go in through onMessageReceived and wait in a queue. Each advance()
 * call handles the current sample, emitting mNoteOn or mNoteOff for every message due, and then
 * moves a sample counter on. The receiver tracks one held note: getLastNoteNumber is -1 when no
 * note is held. Listener records each signal as an Event, so a test can compare whole sequences at
 * once.
 */
#include "Quorvel/blocks/MIDIReceiver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Equality covers all three fields, so EXPECT_EQ on a vector of events checks kind, note and
// velocity in call order.
struct Event
{
  bool on;
  int note, velocity;
  bool operator==(const Event& o) const { return on == o.on && note == o.note && velocity == o.velocity; }
};

struct Listener
{
  std::vector<Event> events;
  void onNoteOn(int note, int velocity) { events.push_back({true, note, velocity}); }
  void onNoteOff(int note, int velocity) { events.push_back({false, note, velocity}); }
};

class MIDIReceiverTest : public ::testing::Test
{
protected:
  // ASSERT stops the test here if a connection fails, before any expectation about recorded
  // events.
  void SetUp() override
  {
    ASSERT_TRUE(rx.mNoteOn.Connect(&listener, &Listener::onNoteOn));
    ASSERT_TRUE(rx.mNoteOff.Connect(&listener, &Listener::onNoteOff));
  }
  // The message is delivered at once but only queued. The offset is the sample within the block at
  // which it becomes due.
  void noteOn(int note, int velocity, int offset = 0, int channel = 0)
  {
    IMidiMsg msg;
    msg.MakeNoteOnMsg(note, velocity, offset, channel);
    rx.onMessageReceived(msg);
  }
  // Note-offs are always built on channel 0.
  void noteOff(int note, int offset = 0)
  {
    IMidiMsg msg;
    msg.MakeNoteOffMsg(note, offset, 0);
    rx.onMessageReceived(msg);
  }

  MIDIReceiver rx;
  Listener listener;
};

using Events = std::vector<Event>;

// The message has offset 0, so the first advance handles sample 0 and emits it. The counter then
// reads 1.
TEST_F(MIDIReceiverTest, NoteOnFiresAtTheFirstSample)
{
  EXPECT_EQ(rx.getLastNoteNumber(), -1);
  noteOn(60, 100);
  EXPECT_TRUE(listener.events.empty());  // nothing before advance
  rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}}));
  EXPECT_EQ(rx.getLastNoteNumber(), 60);
  EXPECT_EQ(rx.getLastVelocity(), 100);
  EXPECT_EQ(rx.getSampleOffset(), 1);
}

// All four messages are due at sample 0 and handled in one advance. Note 64 replaces the held 60
// with a new note-on. The off for 60 is ignored because 60 is no longer held. The off for 64
// releases the note, so the last note returns to -1.
TEST_F(MIDIReceiverTest, MonophonicNoteRules)
{
  noteOn(60, 100);
  noteOn(64, 90);
  noteOff(60);
  noteOff(64);
  rx.advance();
  // The note-off event reports the held note's velocity, 90, and not a velocity of its own.
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}, {true, 64, 90}, {false, 64, 90}}));
  EXPECT_EQ(rx.getLastNoteNumber(), -1);
}

// A note-off for a note that is not held (61) emits nothing.
TEST_F(MIDIReceiverTest, RepeatedNoteOnAndStrayNoteOffAreIgnored)
{
  noteOn(60, 100);
  noteOn(60, 50);  // same note again: no signal, velocity kept
  noteOff(61);
  noteOff(60);
  rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}, {false, 60, 100}}));
}

// A note-on with velocity 0 is handled as a note-off, and it reports the held velocity of 80.
TEST_F(MIDIReceiverTest, NoteOnWithVelocityZeroIsANoteOff)
{
  noteOn(62, 80);
  noteOn(62, 0);
  rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 62, 80}, {false, 62, 80}}));
}

// Control change, pitch wheel, poly aftertouch and clock messages are all refused with false, and
// the queue stays empty. A null pointer is refused too. Notes on channel 15 are accepted.
TEST_F(MIDIReceiverTest, OnlyNoteMessagesAreQueued)
{
  IMidiMsg msg;
  msg.MakeControlChangeMsg(IMidiMsg::kModWheel, 0.5, 0);
  EXPECT_FALSE(rx.onMessageReceived(msg));
  msg.MakePitchWheelMsg(0.5, 0);
  EXPECT_FALSE(rx.onMessageReceived(msg));
  EXPECT_FALSE(rx.onMessageReceived(IMidiMsg(0, 0xA0, 60, 10)));  // poly aftertouch
  EXPECT_FALSE(rx.onMessageReceived(IMidiMsg(0, 0xF8, 0, 0)));    // clock
  EXPECT_EQ(rx.getQueue().ToDo(), 0);
  EXPECT_FALSE(rx.onMessageReceived(static_cast<const IMidiMsg*>(nullptr)));
  noteOn(70, 1, 0, 15);  // any channel
  EXPECT_EQ(rx.getQueue().ToDo(), 1);
  IMidiMsg off;
  off.MakeNoteOffMsg(70, 0, 15);
  EXPECT_TRUE(rx.onMessageReceived(&off));
  EXPECT_EQ(rx.getQueue().ToDo(), 2);
}

// Trace: ten advances handle samples 0 to 9 with nothing due. The eleventh handles sample 10 and
// fires the note-on. By the end of the block the counter is at 64. A later message with offset 10
// is already behind the counter, so the next advance fires it.
TEST_F(MIDIReceiverTest, MessagesAreDueAtTheirOffsetInTheFirstBlockOnly)
{
  noteOn(60, 100, 10);
  for (int s = 0; s < 10; ++s) rx.advance();
  EXPECT_TRUE(listener.events.empty());
  rx.advance();  // sample 10
  EXPECT_EQ(listener.events.size(), 1u);
  for (int s = 11; s < 64; ++s)  // rest of a 64-sample block
    rx.advance();

  // Second block: the counter is past the block, so the message is taken at once.
  noteOff(60, 10);
  rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}, {false, 60, 100}}));
}

// The messages arrive with offsets 5, 2 and 7 but come out sorted by offset: on at 2, off at 5, on
// at 7.
TEST_F(MIDIReceiverTest, NotesQueuedWhileNotAdvancingArePlayedInOffsetOrder)
{
  // The plug-in in sequencer mode queues but does not advance.
  noteOff(60, 5);
  noteOn(60, 100, 2);
  noteOn(72, 30, 7);
  rx.advance();
  EXPECT_TRUE(listener.events.empty());  // offsets 2..7 not yet due in the first block
  // These seven advances handle samples 1 to 7, which reaches the last offset.
  for (int s = 1; s < 8; ++s) rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}, {false, 60, 100}, {true, 72, 30}}));
}

// The counter must go past 2^31 without wrapping. Afterwards a message with offset INT_MAX is
// behind it and fires on the next advance. The loop runs about two billion advances.
TEST_F(MIDIReceiverTest, SampleCounterPassesThe32BitLimit)
{
  const int64_t limit = 2147483647;
  for (int64_t i = 0; i <= limit; ++i) rx.advance();
  EXPECT_EQ(rx.getSampleOffset(), limit + 1);
  noteOn(60, 100, 2147483647);  // the largest offset a message can carry
  rx.advance();
  EXPECT_EQ(listener.events, (Events{{true, 60, 100}}));
}

}  // namespace
