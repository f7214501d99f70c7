// MIDI input: note lists and standard MIDI files become frame-stamped messages.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/TestSupport.h"
#include "tools/render/MidiInput.h"

using qvrender::MidiTiming;
using qvrender::TimedMidiEvent;

namespace
{

const MidiTiming k120{44100.0, 120.0};  // a beat is 22050 frames

struct Expected
{
  long long frame;
  int status, data1, data2;
};

void ExpectEvents(const std::vector<TimedMidiEvent>& got, const std::vector<Expected>& want)
{
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_EQ(got[i].frame, want[i].frame) << "event " << i;
    EXPECT_EQ(got[i].bytes[0], want[i].status) << "event " << i;
    EXPECT_EQ(got[i].bytes[1], want[i].data1) << "event " << i;
    if (got[i].size == 3)
    {
      EXPECT_EQ(got[i].bytes[2], want[i].data2) << "event " << i;
    }
  }
}

TEST(NoteList, BeatsBecomeFramesWithNoteOffsFirst)
{
  std::vector<TimedMidiEvent> ev;
  std::string error;
  // Two notes back to back on the same key: at beat 1 the old one must end
  // before the new one starts.
  ASSERT_TRUE(
      qvrender::ParseNoteList("# beat note velocity length\n"
                              "0 60 100 1\n"
                              "\n"
                              "1   60 90 0.5   # same key again\n"
                              "0.25 64 1 0.001\n",
                              k120, &ev, &error))
      << error;
  ExpectEvents(ev, {{0, 0x90, 60, 100},
                    {5513, 0x90, 64, 1},  // 0.25 beat = 5512.5 frames, rounded
                    {5535, 0x80, 64, 64},
                    {22050, 0x80, 60, 64},
                    {22050, 0x90, 60, 90},
                    {33075, 0x80, 60, 64}});
}

TEST(NoteList, NoteWithinOneFrameStillStartsBeforeItEnds)
{
  std::vector<TimedMidiEvent> ev;
  std::string error;
  // 0.00001 beat is a fifth of a frame: on and off land on frame 22050, where
  // the previous note on the same key also ends.
  ASSERT_TRUE(qvrender::ParseNoteList("0 60 100 1\n1 60 90 0.00001\n", k120, &ev, &error)) << error;
  ExpectEvents(ev, {{0, 0x90, 60, 100}, {22050, 0x80, 60, 64}, {22050, 0x90, 60, 90}, {22050, 0x80, 60, 64}});
}

struct BadLine
{
  const char* text;
  const char* message;
};

class NoteListErrors : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(NoteListErrors, NameTheLine)
{
  std::vector<TimedMidiEvent> ev;
  std::string error;
  EXPECT_FALSE(qvrender::ParseNoteList(GetParam().text, k120, &ev, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteListErrors,
                         ::testing::Values(BadLine{"0 60 100", "line 1: expected"},
                                           BadLine{"0 60 100 1\nx 60 100 1", "line 2: bad beat"},
                                           BadLine{"-1 60 100 1", "bad beat"}, BadLine{"0 128 100 1", "bad note"},
                                           BadLine{"0 60.5 100 1", "bad note"}, BadLine{"0 60 0 1", "bad velocity"},
                                           BadLine{"0 60 100 0", "bad length"}, BadLine{"0 60 100 nan", "bad length"}));

// A type-1 file with 96 ticks per quarter: a tempo track and two note tracks,
// one of them using running status and a note-on of velocity 0 as note-off.
std::vector<uint8_t> TypeOneFile()
{
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96,
          // track 1: tempo (ignored), end
          'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
          // track 2: note on at 0, running-status note "off" at 96 ticks, CC at 144, end
          'M', 'T', 'r', 'k', 0, 0, 0, 16, 0x00, 0x91, 60, 100, 0x60, 60, 0, 0x30, 0xB1, 7, 100, 0x00, 0xFF, 0x2F, 0x00,
          0x00,
          // track 3: SysEx (skipped), program change at 48 ticks, end
          'M', 'T', 'r', 'k', 0, 0, 0, 13, 0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7, 0x30, 0xC2, 5, 0x00, 0xFF, 0x2F, 0x00};
}

TEST(StandardMidiFile, TypeOneTracksMerge)
{
  std::vector<TimedMidiEvent> ev;
  std::string error;
  ASSERT_TRUE(qvrender::ParseStandardMidiFile(TypeOneFile(), k120, &ev, &error)) << error;
  ExpectEvents(ev, {{0, 0x91, 60, 100}, {11025, 0xC2, 5, 0}, {22050, 0x91, 60, 0}, {33075, 0xB1, 7, 100}});
  EXPECT_EQ(ev[1].size, 2);
}

TEST(StandardMidiFile, TypeZeroAndSmpteDivision)
{
  // 25 fps x 40 ticks = 1000 ticks per second; a note at 500 ticks is half a second.
  const std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0,    6,    0,    0,  0,  1,    0xE7, 40,   'M', 'T',
                                    'r', 'k', 0,   0,   0, 9, 0x83, 0x74, 0x90, 64, 80, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<TimedMidiEvent> ev;
  std::string error;
  ASSERT_TRUE(qvrender::ParseStandardMidiFile(smf, k120, &ev, &error)) << error;
  ExpectEvents(ev, {{22050, 0x90, 64, 80}});
}

TEST(StandardMidiFile, ZeroLengthNoteStartsBeforeItEnds)
{
  // 96 ticks per quarter: a note on key 60 from tick 0 to 96; at tick 96 a
  // zero-length note on the same key (on, then off at delta 0, running status).
  const std::vector<uint8_t> smf = {'M',  'T',  'h',  'd', 0,   0, 0, 6, 0,  0,    0,    1,  0,
                                    96,   'M',  'T',  'r', 'k', 0, 0, 0, 19, 0x00, 0x90, 60, 100,  // on at 0
                                    0x60, 0x80, 60,   0,                                           // off at 96
                                    0x00, 0x90, 60,   90,                                          // on at 96
                                    0x00, 60,   0,  // off at 96 (velocity 0)
                                    0x00, 0xFF, 0x2F, 0x00};
  std::vector<TimedMidiEvent> ev;
  std::string error;
  ASSERT_TRUE(qvrender::ParseStandardMidiFile(smf, k120, &ev, &error)) << error;
  ExpectEvents(ev, {{0, 0x90, 60, 100}, {22050, 0x80, 60, 0}, {22050, 0x90, 60, 90}, {22050, 0x90, 60, 0}});
}

struct BadFile
{
  std::vector<uint8_t> bytes;
  const char* message;
};

class MidiFileErrors : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(MidiFileErrors, AreReported)
{
  std::vector<TimedMidiEvent> ev;
  std::string error;
  EXPECT_FALSE(qvrender::ParseStandardMidiFile(GetParam().bytes, k120, &ev, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

std::vector<uint8_t> Header(int format, int tracks)
{
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks), 0, 96};
}
std::vector<uint8_t> With(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileErrors,
    ::testing::Values(BadFile{{'M', 'T', 'h', 'd', 0, 0}, "no MThd header"},
                      BadFile{With(Header(2, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 0}), "type 2"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0}), "runs past the end"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0, 60, 100}), "without a status"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 3, 0, 0x90, 60}), "truncated"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0x90, 0x80, 1}), "above 127"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x01, 9}), "truncated meta"},
                      BadFile{With(Header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
                              "bad delta"},
                      BadFile{With(Header(0, 1), {'X', 'T', 'r', 'k', 0, 0, 0, 0}), "no track"}));

TEST(MidiInputFile, ToldApartByContent)
{
  qvtest::ScratchDir dir;
  const auto smf = TypeOneFile();
  std::ofstream(dir.Path("a.mid"), std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), smf.size());
  std::ofstream(dir.Path("notes.txt")) << "2 48 64 1\n";
  std::vector<TimedMidiEvent> ev;
  std::string error;
  ASSERT_TRUE(qvrender::LoadMidiInput(dir.Path("a.mid"), k120, &ev, &error)) << error;
  EXPECT_EQ(ev.size(), 4u);
  ASSERT_TRUE(qvrender::LoadMidiInput(dir.Path("notes.txt"), k120, &ev, &error)) << error;
  ExpectEvents(ev, {{44100, 0x90, 48, 64}, {66150, 0x80, 48, 64}});
  EXPECT_FALSE(qvrender::LoadMidiInput(dir.Path("none.mid"), k120, &ev, &error));
  EXPECT_NE(error.find("cannot open MIDI input"), std::string::npos) << error;
}

}  // namespace
