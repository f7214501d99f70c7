// MIDI and SysEx in through effProcessEvents (also damaged lists), and everything
// the instance sends back: MIDI and SysEx out, automation, edit and program notices.

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

VstEvent* AsEvent(void* e)
{
  return static_cast<VstEvent*>(e);
}

TEST_F(Vst2Test, NoteOnReachesTheEffectWithItsOffsetAndChannel)
{
  // The base effect passes MIDI through: what arrives is what it received.
  EXPECT_EQ(host.SendMidi(12, 0x93, 60, 100), 1);
  const std::vector<qvtest::SentEvent> sent = host.SentEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, kVstMidiType);
  EXPECT_EQ(sent[0].byteSize, 32);
  EXPECT_EQ(sent[0].deltaFrames, 12);
  EXPECT_EQ(sent[0].midi[0], 0x93);
  EXPECT_EQ(sent[0].midi[1], 60);
  EXPECT_EQ(sent[0].midi[2], 100);
  EXPECT_EQ(sent[0].midi[3], 0);
}

TEST_F(Vst2Test, EventsArriveInListOrderSkippingNullAndUnknownOnes)
{
  VstMidiEvent a = MakeVstMidiEvent(0, 0x90, 60, 1), b = MakeVstMidiEvent(5, 0x80, 60, 0);
  const uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  VstMidiSysexEvent x = MakeVstSysExEvent(3, dump, sizeof(dump));
  VstEvent unknown;
  std::memset(&unknown, 0, sizeof(unknown));
  unknown.type = 3;
  // A type this plug-in does not take is no damage; a null entry is.
  EXPECT_EQ(host.SendEvents({AsEvent(&a), AsEvent(&unknown)}), 1);
  host.ClearRecords();
  EXPECT_EQ(host.SendEvents({AsEvent(&a), nullptr, AsEvent(&unknown), AsEvent(&x), AsEvent(&b)}), 0);

  const std::vector<qvtest::SentEvent> sent = host.SentEvents();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].midi[0], 0x90);
  EXPECT_EQ(sent[1].type, kVstSysExType);
  EXPECT_EQ(sent[1].byteSize, 48);
  EXPECT_EQ(sent[1].deltaFrames, 3);
  EXPECT_EQ(sent[1].sysex, std::vector<uint8_t>(dump, dump + sizeof(dump)));
  EXPECT_EQ(sent[2].midi[0], 0x80);
  EXPECT_EQ(sent[2].deltaFrames, 5);
}

TEST_F(Vst2Test, EmptyAndDamagedEventListsAreHarmless)
{
  EXPECT_EQ(host.SendEvents({}), 1);
  EXPECT_EQ(host.Dispatch(effProcessEvents, 0, 0, nullptr), 0);

  // A list that claims a negative number of events is refused outright.
  VstMidiEvent a = MakeVstMidiEvent(0, 0x90, 60, 1);
  struct
  {
    VstEvents head;
    VstEvent* more[2];
  } list;
  std::memset(&list, 0, sizeof(list));
  list.head.numEvents = -3;
  list.head.events[0] = AsEvent(&a);
  EXPECT_EQ(host.Dispatch(effProcessEvents, 0, 0, &list), 0);

  // SysEx dumps that cannot be read as declared are dropped and the list is
  // answered as damaged; the rest is delivered. An empty dump is no damage.
  const uint8_t dump[] = {0xF0, 0xF7};
  VstMidiSysexEvent nullDump = MakeVstSysExEvent(0, nullptr, 5), negative = MakeVstSysExEvent(0, dump, -1),
                    empty = MakeVstSysExEvent(0, nullptr, 0);
  EXPECT_EQ(host.SendEvents({AsEvent(&nullDump)}), 0);
  EXPECT_EQ(host.SendEvents({AsEvent(&negative)}), 0);
  EXPECT_TRUE(host.SentEvents().empty());
  EXPECT_EQ(host.SendEvents({AsEvent(&nullDump), AsEvent(&negative), AsEvent(&empty), AsEvent(&a)}), 0);

  const std::vector<qvtest::SentEvent> sent = host.SentEvents();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, kVstSysExType);  // the empty dump
  EXPECT_EQ(sent[0].dumpBytes, 0);
  EXPECT_EQ(sent[1].type, kVstMidiType);
  // And the instance carries on.
  EXPECT_EQ(host.SendMidi(1, 0x90, 61, 1), 1);
  EXPECT_EQ(host.SentEvents().size(), 3u);
}

TEST_F(Vst2Test, RecordsShorterThanTheirTypeAreSkippedAsDamaged)
{
  // Each record sits in a heap block of exactly its stated size, so reading one
  // of its fields beyond that size is caught by the address sanitizer build.
  struct Case
  {
    int32_t type, byteSize;
    bool damaged;
  };
  const int32_t midiSize = sizeof(VstMidiEvent), sysexSize = sizeof(VstMidiSysexEvent);
  const Case cases[] = {
      {kVstMidiType, 16, true},
      {kVstMidiType, midiSize - 1, true},
      {kVstMidiType, 8, true},
      {kVstSysExType, 32, true},
      {kVstSysExType, sysexSize - 1, true},
      {kVstSysExType, 16, true},
      {kVstMidiType, midiSize, false},
      {kVstSysExType, sysexSize, false},
      {kVstMidiType, midiSize + 8, false},  // a host's longer record is read as far as the type goes
  };
  const uint8_t dump[] = {0xF0, 0x01, 0xF7};
  VstMidiEvent before = MakeVstMidiEvent(1, 0x90, 60, 1), after = MakeVstMidiEvent(2, 0x80, 60, 0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", byteSize " << c.byteSize);
    std::vector<uint8_t> full(static_cast<size_t>(std::max(midiSize, sysexSize)) + 8, 0);
    if (c.type == kVstMidiType)
    {
      const VstMidiEvent e = MakeVstMidiEvent(7, 0x91, 64, 99);
      std::memcpy(full.data(), &e, sizeof(e));
    }
    else
    {
      const VstMidiSysexEvent e = MakeVstSysExEvent(7, dump, sizeof(dump));
      std::memcpy(full.data(), &e, sizeof(e));
    }
    std::memcpy(full.data() + 4, &c.byteSize, 4);
    std::vector<uint8_t> record(full.begin(), full.begin() + c.byteSize);

    host.ClearRecords();
    EXPECT_EQ(host.SendEvents({AsEvent(&before), AsEvent(record.data()), AsEvent(&after)}), c.damaged ? 0 : 1);
    const std::vector<qvtest::SentEvent> sent = host.SentEvents();
    ASSERT_EQ(sent.size(), c.damaged ? 2u : 3u);
    EXPECT_EQ(sent.front().midi[0], 0x90);
    EXPECT_EQ(sent.back().midi[0], 0x80);
    if (!c.damaged)
    {
      EXPECT_EQ(sent[1].type, c.type);
      EXPECT_EQ(sent[1].deltaFrames, 7);
      if (c.type == kVstMidiType)
      {
        EXPECT_EQ(sent[1].midi[0], 0x91);
      }
      else
      {
        EXPECT_EQ(sent[1].sysex, std::vector<uint8_t>(dump, dump + sizeof(dump)));
      }
    }
  }
}

TEST_F(Vst2Test, EditorGestureSendsBeginAutomateEnd)
{
  host.Start();
  host.ClearRecords();
  EXPECT_EQ(host.SendMidi(0, 0xB0, 20, 7), 1);  // the effect moves parameter 7 to 0.5
  const std::vector<qvtest::EditNotice> edits = host.EditNotices();
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_TRUE(edits[0].begin);
  EXPECT_EQ(edits[0].index, 7);
  EXPECT_FALSE(edits[1].begin);
  EXPECT_EQ(edits[1].index, 7);
  const std::vector<qvtest::AutomationCall> automation = host.Automation();
  ASSERT_EQ(automation.size(), 1u);
  EXPECT_EQ(automation[0].index, 7);
  EXPECT_EQ(automation[0].value, 0.5f);
  EXPECT_EQ(host.GetParameter(7), 0.5f);

  // The order of the three calls as the host saw them.
  std::vector<int32_t> order;
  for (const qvtest::HostCall& c : host.Calls())
    if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterAutomate || c.opcode == audioMasterEndEdit)
      order.push_back(c.opcode);
  EXPECT_EQ(order, (std::vector<int32_t>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
}

TEST_F(Vst2Test, ProgramChangeNoticeAsksTheHostToUpdateItsDisplay)
{
  EXPECT_EQ(host.DisplayUpdates(), 0);
  host.SendMidi(0, 0xB0, 21, 0);
  EXPECT_EQ(host.DisplayUpdates(), 1);
}

}  // namespace
}  // namespace vst2test
