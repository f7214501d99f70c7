// What the instance asks its host: time and transport (GetTime and the three
// single queries, with their field rules), and the render mode.

#include <climits>
#include <cmath>

#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

// One parameterised block: the time record the host answers with, or none at all, and the effect's
// diagnostic strings expected after processing it.
struct TimeCase
{
  const char* what;
  // When false, the case calls SetNoTime and its record field is ignored.
  bool hasRecord;
  VstTimeInfo record;
  // The effect's view after one block: GetTime fields, and GetTempo, GetTimeSig, GetSamplePos.
  const char* timeA;    // tempo samplePos ppqPos lastBar
  const char* timeB;    // cycleStart cycleEnd num den running loop
  const char* queries;  // tempo num den samplePos
};

// Google Test names each instantiated case by this description instead of printing the struct's
// bytes.
void PrintTo(const TimeCase& c, std::ostream* os)
{
  *os << c.what;
}

// MakeTime fills tempo, signature and positions; bar, cycle and flags are then overwritten, so a
// case's flags replace whatever MakeTime set.
VstTimeInfo Record(double samplePos, double ppq, double tempo, double bar, double cycleStart, double cycleEnd, int num,
                   int den, int flags)
{
  VstTimeInfo t = qvtest::VstTestHost::MakeTime(tempo, num, den, samplePos, ppq);
  t.barStartPos = bar;
  t.cycleStartPos = cycleStart;
  t.cycleEndPos = cycleEnd;
  t.flags = flags;
  return t;
}

// Transport bits (playing, cycle) are not part of this set; cases add them where the effect should
// see a running transport.
constexpr int kAllValid = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;

class Vst2TimeTest : public Vst2Test, public testing::WithParamInterface<TimeCase>
{
};

TEST_P(Vst2TimeTest, OneBlockSeesWhatTheHostReports)
{
  const TimeCase& c = GetParam();
  // The host's answer is chosen before Start, so the first processed block already sees it.
  if (c.hasRecord)
    host.SetTime(c.record);
  else
    host.SetNoTime();
  host.Start();
  qvtest::AudioBuffers<float> in(2, 16), out(2, 16);
  host.ProcessReplacing(in, out);
  EXPECT_EQ(Diag(kDiagTimeA), c.timeA);
  EXPECT_EQ(Diag(kDiagTimeB), c.timeB);
  EXPECT_EQ(Diag(kDiagQueries), c.queries);
  // Each query asks once, for exactly the fields it reads.
  EXPECT_EQ(host.TimeRequestMasks(), (std::vector<intptr_t>{0x3E00, 0x400, 0x2000, 0}));
}

// A worked pair: 1234.5 is reported as sample position 1235, 1234.4 as 1234. Without a record the
// snapshot keeps its defaults of tempo 120, 4/4 and -1 positions, and the single queries answer 0.
const TimeCase kTimeCases[] = {
    {"no record", false, {}, "120 -1 -1 -1", "-1 -1 4 4 0 0", "0 0 0 0"},
    {"everything valid, playing in a loop", true,
     Record(1234.5, 3.5, 140, 2, 1, 9, 3, 4, kAllValid | kVstTransportPlaying | kVstTransportCycleActive),
     "140 1234.5 3.5 2", "1 9 3 4 1 1", "140 3 4 1235"},
    {"sample position rounds half up", true, Record(1234.4, 0, 90, 0, 0, 0, 4, 4, kAllValid), "90 1234.4 0 0",
     "0 0 4 4 0 0", "90 4 4 1234"},
    {"tempo 0 is kept out of the snapshot, reported alone", true, Record(0, 1, 0, 0, 0, 0, 4, 4, kAllValid),
     "120 0 1 0", "0 0 4 4 0 0", "0 4 4 0"},
    {"only the playing flag: nothing changes", true, Record(1234.4, 8, 100, 4, 0, 0, 7, 8, kVstTransportPlaying),
     "120 -1 -1 -1", "-1 -1 4 4 0 0", "0 0 0 1234"},
    {"time signature 0/0 is kept out of the snapshot, reported alone", true,
     Record(0, 0, 120, 0, 0, 0, 0, 0, kAllValid), "120 0 0 0", "0 0 4 4 0 0", "120 0 0 0"},
    {"negative positions are not taken", true, Record(-64, -1.5, 120, -2, -1, 4, 4, 4, kAllValid), "120 -64 -1 -1",
     "-1 -1 4 4 0 0", "120 4 4 0"},
    {"a sample position beyond the int range saturates", true, Record(1e12, 0, 120, 0, 0, 0, 4, 4, kAllValid),
     "120 1e+12 0 0", "0 0 4 4 0 0", "120 4 4 2147483647"},
    {"a tempo that is not a number is not taken", true, Record(0, 0, std::nan(""), 0, 0, 0, 4, 4, kAllValid),
     "120 0 0 0", "0 0 4 4 0 0", "0 4 4 0"},
    {"tempo valid but time signature not flagged", true, Record(0, 0, 128, 0, 0, 0, 5, 4, kVstTempoValid),
     "128 0 -1 -1", "-1 -1 4 4 0 0", "128 0 0 0"},
};

INSTANTIATE_TEST_SUITE_P(HostRecords, Vst2TimeTest, testing::ValuesIn(kTimeCases));

TEST_F(Vst2Test, FieldsTheHostStopsReportingKeepTheirLastValues)
{
  host.Start();
  qvtest::AudioBuffers<float> in(2, 16), out(2, 16);
  host.SetTime(Record(100, 2, 150, 1, 0, 4, 6, 8, kAllValid | kVstTransportPlaying));
  host.ProcessReplacing(in, out);
  // Only the ppq bit is set here: ppq 3 and sample position 200 are taken, while tempo 150, bar 1,
  // the cycle and 6/8 keep their earlier values. The playing bit is gone, so running falls to 0.
  host.SetTime(Record(200, 3, 0, 0, 0, 0, 0, 0, kVstPpqPosValid));
  host.ProcessReplacing(in, out);
  EXPECT_EQ(Diag(kDiagTimeA), "150 200 3 1");
  EXPECT_EQ(Diag(kDiagTimeB), "0 4 6 8 0 0");  // transport follows every answer
  // With no record at all, the snapshot stays exactly as the last answer left it.
  host.SetNoTime();
  host.ProcessReplacing(in, out);
  EXPECT_EQ(Diag(kDiagTimeA), "150 200 3 1");
}

TEST_F(Vst2Test, HostThatIgnoresTheRequestMaskIsReadTheSameWay)
{
  // This host fills every field whatever the mask asks for. The extra nanos flag changes nothing
  // the effect reports.
  host.SetTimeMaskAware(false);
  host.SetTime(Record(10, 1, 100, 0, 0, 0, 3, 4, kAllValid | kVstNanosValid | kVstTransportPlaying));
  host.Start();
  qvtest::AudioBuffers<double> in(2, 16), out(2, 16);
  host.ProcessDouble(in, out);
  EXPECT_EQ(Diag(kDiagTimeA), "100 10 1 0");
  EXPECT_EQ(Diag(kDiagQueries), "100 3 4 10");
}

TEST_F(Vst2Test, RenderingOfflineOnlyAtProcessLevelFour)
{
  // Only 4 reads as offline; 5, just past it, does not.
  const std::pair<intptr_t, const char*> cases[] = {{4, "1"}, {2, "0"}, {0, "0"}, {1, "0"}, {5, "0"}};
  for (const auto& c : cases)
  {
    host.SetProcessLevel(c.first);
    EXPECT_EQ(Diag(kDiagOffline), c.second) << c.first;
  }
}

}  // namespace
}  // namespace vst2test
