// The whole program as a host, watched from the plug-in side by the probe
// effect: audio, mono, MIDI timing, transport, parameters by value, programs,
// program and bank files, and misbehaving modules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;
using qvtest::RunRender;

namespace
{

// Shared by the probe suites. Each test gets its own scratch directory, and the helpers write and
// read audio files there and run the renderer with the probe plug-in. The helpers report failures
// with EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
// value. They still return, so the calling test goes on to report its own failures.
class ProbeHost : public ::testing::Test
{
protected:
  // Float32 is the default, so noise written here reads back unchanged and the bit-exact
  // comparisons hold. The returned path lies inside the scratch directory.
  std::string Write(const AudioData& a, const std::string& name, ESampleFormat f = ESampleFormat::kFloat32)
  {
    std::string error;
    const std::string path = dir.Path(name);
    EXPECT_TRUE(qvrender::WriteAudioFile(path, a, f, &error)) << error;
    return path;
  }
  AudioData Read(const std::string& name)
  {
    AudioData a;
    std::string error;
    EXPECT_TRUE(qvrender::ReadAudioFile(dir.Path(name), &a, &error)) << error;
    return a;
  }
  // Renders through the probe; the arguments come after --plugin/--output.
  AudioData Render(std::vector<std::string> args, const std::string& out = "out.wav")
  {
    // The fixed arguments go in front, so every render uses the probe, writes into the scratch
    // directory and passes --quiet. The test's own arguments follow them.
    args.insert(args.begin(), {"--plugin", qvtest::ProbePath(), "--output", dir.Path(out), "--quiet"});
    const qvtest::ToolResult r = RunRender(args);
    // A failed run is recorded, but the output path is still read, which adds a read failure to
    // the report.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Read(out);
  }
  qvtest::ScratchDir dir;
};

// The channel count of the noise input, the value passed to --block, and whether --double is
// added.
struct PassCase
{
  int channels;
  int block;
  bool dbl;
};

class ProbePassThrough : public ProbeHost, public ::testing::WithParamInterface<PassCase>
{
};

// A float file through a unity-gain plug-in comes out bit for bit, whatever
// the block size or precision; a mono file stays mono.
TEST_P(ProbePassThrough, IsBitExact)
{
  const PassCase c = GetParam();
  // 10007 is prime, so no block size above one divides it, and every run ends on a partial block.
  const AudioData in = qvtest::Noise(c.channels, 10007);
  const std::string inPath = Write(in, "in.wav");
  std::vector<std::string> args = {"--input", inPath, "--block", std::to_string(c.block)};
  if (c.dbl) args.push_back("--double");
  const AudioData out = Render(args);
  ASSERT_EQ(out.NumChannels(), c.channels);
  ASSERT_EQ(out.NumFrames(), in.NumFrames());
  EXPECT_EQ(out.format, ESampleFormat::kFloat32);
  for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(out.channels[ch], in.channels[ch]) << "channel " << ch;
}

// Stereo at 512, stereo in single-frame blocks, stereo in double precision at 4096, and two mono
// runs, one of them double.
INSTANTIATE_TEST_SUITE_P(Cases, ProbePassThrough,
                         ::testing::Values(PassCase{2, 512, false}, PassCase{2, 1, false}, PassCase{2, 4096, true},
                                           PassCase{1, 300, false}, PassCase{1, 64, true}));

TEST_F(ProbeHost, IntegerFileKeepsItsFormatAndTailIsSilent)
{
  // The samples are quantised to steps of 1/32768, the 16-bit PCM grid, so writing them as PCM16
  // loses nothing and the check below can demand equality.
  AudioData in = qvtest::Noise(2, 3000);
  for (auto& c : in.channels)
    for (auto& v : c) v = std::round(v * 32768.0) / 32768.0;
  const AudioData out = Render({"--input", Write(in, "in16.wav", ESampleFormat::kPCM16), "--tail", "0.01"});
  EXPECT_EQ(out.format, ESampleFormat::kPCM16);
  // A tail of 0.01 s at 44100 Hz adds 0.01 * 44100 = 441 frames after the input's 3000.
  ASSERT_EQ(out.NumFrames(), 3000 + 441);
  for (int c = 0; c < 2; ++c)
    for (long long i = 0; i < out.NumFrames(); ++i)
      ASSERT_EQ(out.channels[c][i], i < 3000 ? in.channels[c][i] : 0.0) << c << ":" << i;
}

// Each note arrives in the block that holds its frame, at the right offset.
TEST_F(ProbeHost, MidiArrivesAtItsFrames)
{
  // Each line holds a start in beats, a note, a velocity and a length in beats. At 120 BPM a beat
  // is 22050 frames.
  std::ofstream(dir.Path("notes.txt")) << "0 60 100 0.5\n1.01 62 7 2\n3.99 127 127 0.0001\n";
  const AudioData silent = qvtest::Noise(2, 4 * 22050 + 1000);
  const AudioData out = Render({"--input", Write(silent, "in.wav"), "--bpm", "120", "--block", "333", "--midi",
                                dir.Path("notes.txt"), "--param", "Mode=midi", "--double"});
  std::vector<std::pair<long long, double>> hits;
  for (long long i = 0; i < out.NumFrames(); ++i)
    if (out.channels[0][i] != 0.0) hits.push_back({i, out.channels[0][i]});
  // Packs status and two data bytes into one number. For example, note-on 0x90 (144) with 60 and
  // 100 gives 144 * 65536 + 60 * 256 + 100 = 9452644.
  auto code = [](int s, int d1, int d2) { return s * 65536.0 + d1 * 256.0 + d2; };
  // The frames are beats * 22050, rounded to the nearest frame. For example, 1.01 beats gives
  // 22270.5, which becomes 22271, and its end 3.01 beats gives 66370.5, which becomes 66371. The
  // third note starts at 87979.5, so frame 87980, and ends at 87981.7, so frame 87982. Note-offs
  // carry velocity 64.
  const std::vector<std::pair<long long, double>> expected = {
      {0, code(0x90, 60, 100)},    {11025, code(0x80, 60, 64)},   {22271, code(0x90, 62, 7)},
      {66371, code(0x80, 62, 64)}, {87980, code(0x90, 127, 127)}, {87982, code(0x80, 127, 64)}};
  EXPECT_EQ(hits, expected);
  // Any non-zero sample on the right channel fails the test.
  for (long long i = 0; i < out.NumFrames(); ++i) ASSERT_EQ(out.channels[1][i], 0.0) << "event outside its block";
}

// Extra arguments for the render, followed by the tempo, the position in quarter notes at frame 0
// and whether the transport runs, which the checks expect.
struct TimeCase
{
  std::vector<std::string> args;
  double bpm, startPpq;
  bool playing;
};

class ProbeTransport : public ProbeHost, public ::testing::WithParamInterface<TimeCase>
{
};

// The probe writes the position it was told at each block start.
TEST_P(ProbeTransport, PositionsAdvanceByBlocks)
{
  const TimeCase c = GetParam();
  std::vector<std::string> args = {
      "--input", Write(qvtest::Noise(2, 5000), "in.wav"), "--block", "700", "--param", "Mode=time", "--double"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const AudioData out = Render(args);
  // At 5000 frames, blocks start at 0, 700 and so on up to 4900. The last block is 100 frames
  // long.
  for (long long start = 0; start < out.NumFrames(); start += 700)
  {
    // A stopped transport reports the same position at every block.
    const double frames = c.playing ? static_cast<double>(start) : 0.0;
    // Channel 0 carries quarter notes and channel 1 carries samples. At 140 BPM, starting at bar 3
    // of 7/8 means two bars of 3.5 quarters, which is 7 quarters, or 7 * 60 / 140 * 44100 = 132300
    // samples.
    EXPECT_NEAR(out.channels[0][start], c.startPpq + frames * c.bpm / 60.0 / 44100.0, 2e-6) << start;
    EXPECT_NEAR(out.channels[1][start], c.startPpq * 60.0 / c.bpm * 44100.0 + frames, 1e-3) << start;
    // The value holds for a whole block: its last sample equals its first. For the short final
    // block the index is clamped to the last frame.
    EXPECT_EQ(out.channels[0][start + 699 < out.NumFrames() ? start + 699 : out.NumFrames() - 1],
              out.channels[0][start]);
  }
}

// The defaults (120 BPM, from 0, playing), a time signature with a start bar, and an explicit
// start position while stopped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTransport,
    ::testing::Values(TimeCase{{}, 120.0, 0.0, true},
                      TimeCase{{"--bpm", "140", "--timesig", "7/8", "--start-bar", "3"}, 140.0, 7.0, true},
                      TimeCase{{"--bpm", "90", "--start-ppq", "5.5", "--stopped"}, 90.0, 5.5, false}));

// The probe cannot convert text to values, so real values are found from its
// displays: a list entry by its text, a number by its displayed value.
TEST_F(ProbeHost, ParametersByValueWithoutPluginConversion)
{
  const AudioData in = qvtest::Noise(2, 2000);
  const std::string inPath = Write(in, "in.wav");
  // Gain is given as a displayed value, so the right channel is only required to come within 1e-4
  // of half.
  const AudioData half = Render({"--input", inPath, "--param", "Gain=0.5"});
  for (long long i = 0; i < in.NumFrames(); ++i) ASSERT_NEAR(half.channels[1][i], in.channels[1][i] * 0.5, 1e-4);
  // Index 1 is Gain, whose display runs from 0 to 2 in the info output. The normalised value 0.25
  // must give exactly the input times 0.5, rounded through float.
  const AudioData byIndex = Render({"--input", inPath, "--param-normalized", "1=0.25"});
  for (long long i = 0; i < in.NumFrames(); ++i)
    ASSERT_EQ(byIndex.channels[0][i], static_cast<double>(static_cast<float>(in.channels[0][i] * 0.5)));
}

TEST_F(ProbeHost, ProgramsByNumberAndName)
{
  const AudioData in = qvtest::Noise(2, 1000);
  const std::string inPath = Write(in, "in.wav");
  // "Alpha" by name and "1" by number must both select the program that halves the level.
  for (const char* program : {"Alpha", "1"})
  {
    const AudioData out = Render({"--input", inPath, "--program", program});
    for (long long i = 0; i < in.NumFrames(); ++i)
      ASSERT_EQ(out.channels[0][i], static_cast<double>(static_cast<float>(in.channels[0][i] * 0.5))) << program;
  }
}

TEST_F(ProbeHost, ProgramAndBankFilesRoundTrip)
{
  const AudioData in = qvtest::Noise(2, 1000);
  const std::string inPath = Write(in, "in.wav");
  Render({"--input", inPath, "--program", "Alpha", "--save-fxp", dir.Path("a.fxp"), "--save-fxb", dir.Path("b.fxb")});
  const auto fxp = qvtest::ReadBytes(dir.Path("a.fxp"));
  // The file holds 56 header bytes plus one 4-byte value for each of two parameters, 64 bytes in
  // all.
  ASSERT_EQ(fxp.size(), 56u + 2 * 4);
  // Chunk magic at 0, the program tag at 8, the plug-in id at 16 and the program name at 28.
  EXPECT_EQ(std::string(fxp.begin(), fxp.begin() + 4), "CcnK");
  EXPECT_EQ(std::string(fxp.begin() + 8, fxp.begin() + 12), "FxCk");
  EXPECT_EQ(std::string(fxp.begin() + 16, fxp.begin() + 20), "QvPr");
  EXPECT_STREQ(reinterpret_cast<const char*>(fxp.data() + 28), "Alpha");
  const auto fxb = qvtest::ReadBytes(dir.Path("b.fxb"));
  // The file holds a 156-byte bank header plus three 64-byte program records.
  ASSERT_EQ(fxb.size(), 156u + 3 * 64);
  // Byte 31 is the low byte of the big-endian current-program field at 28, so it shows that Alpha
  // was selected.
  EXPECT_EQ(fxb[31], 1);  // current program
  // The third record starts at 156 + 128, and its name sits 28 bytes into the record.
  EXPECT_STREQ(reinterpret_cast<const char*>(fxb.data() + 156 + 64 * 2 + 28), "Beta");

  // Loaded back into a fresh instance, each reproduces the halved level.
  for (const auto& load :
       std::vector<std::vector<std::string>>{{"--fxp", dir.Path("a.fxp")}, {"--fxb", dir.Path("b.fxb")}})
  {
    // Each file is loaded into a fresh render, and the program it restores must halve sample 10.
    std::vector<std::string> args = {"--input", inPath};
    args.insert(args.end(), load.begin(), load.end());
    const AudioData out = Render(args);
    EXPECT_EQ(out.channels[0][10], static_cast<double>(static_cast<float>(in.channels[0][10] * 0.5))) << load[0];
  }
}

// Arguments with placeholders for scratch paths and probe builds, followed by a text the error
// line must contain.
struct ErrorCase
{
  std::vector<std::string> args;
  const char* message;
};

class ProbeErrors : public ProbeHost, public ::testing::WithParamInterface<ErrorCase>
{
};

// Bad input of every kind: one line on standard error, a non-zero exit, no output.
TEST_P(ProbeErrors, OneLineAndNonZeroExit)
{
  const AudioData in = qvtest::Noise(2, 100);
  Write(in, "in.wav");
  std::ofstream(dir.Path("junk.txt")) << "junk\n";
  // A program file of another plug-in, and one cut short.
  Render({"--input", dir.Path("in.wav"), "--save-fxp", dir.Path("good.fxp")}, "tmp.wav");
  auto bytes = qvtest::ReadBytes(dir.Path("good.fxp"));
  auto other = bytes;
  // Byte 19 is the last byte of the plug-in id, so 'QvPr' becomes 'QvPx', the id the error message
  // names.
  other[19] = 'x';
  std::ofstream(dir.Path("other.fxp"), std::ios::binary)
      .write(reinterpret_cast<const char*>(other.data()), other.size());
  // Keeps 60 of the file's 64 bytes.
  std::ofstream(dir.Path("short.fxp"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 60);

  std::vector<std::string> args;
  for (const std::string& a : GetParam().args)
  {
    std::string s = a;
    const size_t at = s.find('@');
    // "@name" becomes the scratch path of name, and any text before the '@' is kept.
    if (at != std::string::npos) s = s.substr(0, at) + dir.Path(s.substr(at + 1));
    if (s == "PROBE") s = qvtest::ProbePath();
    // "PROBE1" to "PROBE4" select the numbered probe builds.
    for (int v = 1; v <= 4; ++v)
      if (s == "PROBE" + std::to_string(v)) s = qvtest::ProbePath(v);
    args.push_back(s);
  }
  const qvtest::ToolResult r = RunRender(args);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Exactly one newline, and it is the last character.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  // The prefix "quorvel-render: error:" is exactly 22 characters.
  EXPECT_EQ(r.err.compare(0, 22, "quorvel-render: error:"), 0) << r.err;
  // No output file may be left behind after an error.
  EXPECT_FALSE(qvtest::FileExists(dir.Path("out.wav")));
}

// Cases cover a missing or non-audio input, plug-ins that are missing, unloadable or broken,
// unknown programs and parameters, out-of-range values, foreign, truncated or misdirected program
// files, a bad note list and a bad number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeErrors,
    ::testing::Values(
        ErrorCase{{"--plugin", "PROBE", "--input", "@missing.wav", "--output", "@out.wav"}, "cannot open"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@junk.txt", "--output", "@out.wav"}, "as audio"},
        ErrorCase{{"--plugin", "@nothing.so", "--input", "@in.wav", "--output", "@out.wav"}, "does not exist"},
        ErrorCase{{"--plugin", "@junk.txt", "--input", "@in.wav", "--output", "@out.wav"}, "cannot load plug-in"},
        ErrorCase{{"--plugin", "PROBE1", "--input", "@in.wav", "--output", "@out.wav"}, "returned null"},
        ErrorCase{{"--plugin", "PROBE2", "--input", "@in.wav", "--output", "@out.wav"}, "wrong magic"},
        ErrorCase{{"--plugin", "PROBE3", "--input", "@in.wav", "--output", "@out.wav"}, "no VSTPluginMain"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--program", "Gamma"},
                  "unknown program 'Gamma'"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--program", "3"},
                  "program 3 does not exist"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--param", "Volume=1"},
                  "unknown parameter 'Volume'"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--param", "Mode=loud"},
                  "has no value 'loud'"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--param", "Gain=7"},
                  "outside the range of 'Gain'"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--param-normalized", "Gain=1.5"},
                  "from 0 to 1"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--fxp", "@other.fxp"},
                  "belongs to plug-in 'QvPx'"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--fxp", "@short.fxp"},
                  "cut short"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--fxb", "@good.fxp"},
                  "program file; load it with --fxp"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--fxp", "@junk.txt"},
                  "not a program file"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--midi", "@junk.txt"},
                  "note list line 1"},
        ErrorCase{{"--plugin", "PROBE", "--input", "@in.wav", "--output", "@out.wav", "--bpm", "x"},
                  "bad value 'x' for --bpm"}));

TEST_F(ProbeHost, InfoAsTextAndJson)
{
  qvtest::ToolResult r = RunRender({"info", "--plugin", qvtest::ProbePath()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The text form must show identity, buses, the mono capability, parameter values and ranges, the
  // marked current program and the MIDI capability.
  for (const char* s : {"Probe", "Havrik Tests", "'QvPr'", "2 in, 2 out", "can mono", "Mode", "pass", "time",
                        "0.0000 .. 2.0000", "* 0   Init", "Beta", "receiveVstMidiEvent"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  r = RunRender({"info", "--plugin", qvtest::ProbePath(), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* s : {"\"name\": \"Probe\"", "\"uniqueId\": \"QvPr\"", "\"inputs\": 2",
                        "{\"index\": 1, \"name\": \"Gain\", \"label\": \"x\", \"display\": \"1.0000\"",
                        "{\"index\": 2, \"name\": \"Beta\"}", "\"currentProgram\": 0"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

// Unterminated 600-byte names and a negative program count neither crash the
// host nor leak into the output beyond the bound.
TEST_F(ProbeHost, SurvivesMisbehavingAnswers)
{
  const qvtest::ToolResult r = RunRender({"info", "--plugin", qvtest::ProbePath(4), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The name comes out as exactly 255 'x' characters inside its quotes.
  EXPECT_NE(r.out.find("\"name\": \"" + std::string(255, 'x') + "\""), std::string::npos);
  // A negative program count gives an empty list.
  EXPECT_NE(r.out.find("\"programs\": []"), std::string::npos) << r.out;
  const AudioData in = qvtest::Noise(2, 500);
  const qvtest::ToolResult render = RunRender({"--plugin", qvtest::ProbePath(4), "--input", Write(in, "in.wav"),
                                               "--output", dir.Path("o.wav"), "--save-fxb", dir.Path("b.fxb")});
  EXPECT_EQ(render.exitCode, 0) << render.err;
  // With no programs, the bank file is only its 156-byte header.
  EXPECT_EQ(qvtest::ReadBytes(dir.Path("b.fxb")).size(), 156u);
}

}  // namespace
