// quorvel-render with the plug-in it was made for: exact dry signal, the gate
// pattern in the audio and in the plot, programs and parameters by name,
// mono, MIDI mode and the errors for names Quorvel does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/RAS_PNG.h"
#include "tests/tools/PlotCheck.h"
#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"
#include "tools/render/WaveformPlot.h"

using qvrender::AudioData;

namespace
{

class QuorvelRender : public ::testing::Test
{
protected:
  void SetUp() override
  {
    plugin = qvtest::QuorvelPath();
    ASSERT_TRUE(qvtest::FileExists(plugin)) << plugin;
  }
  std::string Write(const AudioData& a, const std::string& name)
  {
    std::string error;
    EXPECT_TRUE(qvrender::WriteAudioFile(dir.Path(name), a, qvrender::ESampleFormat::kFloat32, &error)) << error;
    return dir.Path(name);
  }
  AudioData Render(std::vector<std::string> args, const std::string& out = "out.wav")
  {
    args.insert(args.begin(), {"--plugin", plugin, "--output", dir.Path(out), "--quiet"});
    const qvtest::ToolResult r = qvtest::RunRender(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    AudioData a;
    std::string error;
    EXPECT_TRUE(qvrender::ReadAudioFile(dir.Path(out), &a, &error)) << error;
    return a;
  }
  static float FloatAt(const std::vector<unsigned char>& b, size_t at)
  {
    const uint32_t u = (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  std::string plugin;
  qvtest::ScratchDir dir;
};

// "Dry Wet" 0 passes the input through exactly, in both precisions and in mono.
TEST_F(QuorvelRender, DryOnlyIsBitExact)
{
  for (int channels : {2, 1})
  {
    const AudioData in = qvtest::Noise(channels, 20000);
    const std::string inPath = Write(in, "in.wav");
    for (bool dbl : {false, true})
    {
      std::vector<std::string> args = {"--input", inPath, "--param", "Dry Wet=0", "--block", "333"};
      if (dbl) args.push_back("--double");
      const AudioData out = Render(args);
      ASSERT_EQ(out.NumChannels(), channels);
      for (int c = 0; c < channels; ++c)
        EXPECT_EQ(out.channels[c], in.channels[c]) << channels << " channels, double " << dbl;
    }
  }
}

// A mono file runs Quorvel one-in/one-out: its channel is the left channel of
// a stereo render with the same left input.
TEST_F(QuorvelRender, MonoMatchesTheLeftChannel)
{
  const AudioData stereo = qvtest::Noise(2, 30000);
  AudioData mono = stereo;
  mono.channels.resize(1);
  const AudioData a = Render({"--input", Write(stereo, "s.wav"), "--program", "Tranceizer"}, "a.wav");
  const AudioData b = Render({"--input", Write(mono, "m.wav"), "--program", "Tranceizer"}, "b.wav");
  ASSERT_EQ(b.NumChannels(), 1);
  EXPECT_EQ(b.channels[0], a.channels[0]);
}

// The built-in chord through "Tranceizer" with a short release: every fourth
// sixteenth is closed, and the plot shows exactly those gaps.
TEST_F(QuorvelRender, TranceizerGapsInAudioAndPlot)
{
  const AudioData out =
      Render({"--program", "Tranceizer", "--param", "Amplitude Release=0.001", "--plot", dir.Path("p.png")});
  // 8 bars of 4/4 at 128 BPM, at 44.1 kHz.
  ASSERT_EQ(out.NumFrames(), 661500);
  ASSERT_EQ(out.NumChannels(), 2);
  std::unique_ptr<RAS_IBitmap> png(RAS_LoadPNG(dir.Path("p.png").c_str(), nullptr));
  ASSERT_TRUE(png);
  const qvrender::PlotLayout layout = qvrender::MakePlotLayout(2, 2, out.NumFrames());
  // Quorvel's own grid at 128 BPM: a 1/64 note of 1291 samples, steps of 5164,
  // bars of 82687 samples.
  const char* pattern = "1110111011101110";
  for (int bar = 0; bar < 8; ++bar)
    for (int step = 0; step < 16; ++step)
    {
      const long long start = bar * 82687LL + step * 5164LL;
      const long long mid = start + 2582;
      double peak = 0;
      for (long long f = start + 600; f < start + 5164 - 200; ++f)
        peak = std::max(peak, std::fabs(out.channels[0][static_cast<size_t>(f)]));
      const bool on = pattern[step] == '1';
      if (on)
        EXPECT_GT(peak, 0.01) << "bar " << bar << " step " << step;
      else
        EXPECT_LT(peak, qvrender::kPlotSilence) << "bar " << bar << " step " << step;
      EXPECT_EQ(qvtest::WaveformAt(png.get(), layout, mid, true), on) << "plot, bar " << bar << " step " << step;
    }
}

// Which steps of a render are open: for every step that lies whole inside the
// output, '1' if the gate lets the chord through in its middle, '0' if silent.
// barStart is the frame of a bar line (it may be before the render's start).
std::string OpenSteps(const AudioData& out, long long barStart, long long barLen, long long stepLen)
{
  std::string steps;
  const std::vector<double>& x = out.channels[0];
  for (long long bar = barStart; bar < out.NumFrames(); bar += barLen)
    for (int k = 0; k < 16; ++k)
    {
      const long long start = bar + k * stepLen;
      if (start < 0 || start + stepLen > out.NumFrames()) continue;
      double peak = 0;
      for (long long f = start + 600; f < start + stepLen - 200; ++f)
        peak = std::max(peak, std::fabs(x[static_cast<size_t>(f)]));
      steps += peak > 0.01 ? '1' : peak < qvrender::kPlotSilence ? '0' : '?';
    }
  return steps;
}

std::string Repeat(const std::string& pattern, size_t from, size_t length)
{
  std::string s;
  for (size_t i = 0; i < length; ++i) s += pattern[(from + i) % pattern.size()];
  return s;
}

// A host that rounds its position to 1/1920 (Ardour) or 1/960 quarter note
// hands over block starts up to half a tick off. "Tranceizer" at 128 BPM and
// 48 kHz over 12 seconds must still open exactly the steps an exact host opens,
// at every block size. Quorvel's grid there: steps of 5624 frames, bars of 90000.
TEST_F(QuorvelRender, RoundedHostPositionsOpenTheSameSteps)
{
  const std::vector<std::string> common = {"--program",     "Tranceizer", "--param", "Amplitude Release=0.001",
                                           "--sample-rate", "48000",      "--bars",  "7"};
  for (const char* block : {"64", "512", "2048"})
    for (const char* resolution : {"", "1920", "960"})
    {
      SCOPED_TRACE(testing::Message() << "block " << block << ", resolution " << (*resolution ? resolution : "exact"));
      std::vector<std::string> args = common;
      args.insert(args.end(), {"--block", block});
      if (*resolution) args.insert(args.end(), {"--ppq-resolution", resolution});
      const AudioData out = Render(args);
      ASSERT_EQ(out.NumFrames(), 630000);
      EXPECT_EQ(OpenSteps(out, 0, 90000, 5624), Repeat("1110", 0, 7 * 16));
    }
}

// A render that starts at beat 3 plays the second half of the bar's pattern
// first, exactly where a render from bar 1 plays it: the steps are located in
// the bar, not counted from wherever the transport started. (Step 6 off, so
// the pattern does not repeat every eight steps.) 128 BPM at 44.1 kHz: beats
// of 20671.875 frames, steps of 5164, bars of 82687.
TEST_F(QuorvelRender, StartAtBeatThreePlaysThatPartOfThePattern)
{
  const std::string pattern = "1110101011101110";
  for (const char* start : {"2", "1.5", "0"})
  {
    SCOPED_TRACE(testing::Message() << "--start-ppq " << start);
    const AudioData out = Render({"--program", "Tranceizer", "--param", "Amplitude Release=0.001", "--param",
                                  "Step Seq 6=0", "--bars", "3", "--start-ppq", start});
    const long long startFrame = static_cast<long long>(std::atof(start) * 20671.875);
    const long long firstWhole = (startFrame + 5163) / 5164;  // the first step that starts in the render
    const std::string steps = OpenSteps(out, -startFrame, 82687, 5164);
    ASSERT_GE(steps.size(), 40u);
    EXPECT_EQ(steps, Repeat(pattern, static_cast<size_t>(firstWhole), steps.size()));
  }
}

// Real values by name, including switches and list entries given as numbers,
// land in the plug-in as the normalised values the program file records.
TEST_F(QuorvelRender, ParametersByNameAndValue)
{
  Render({"--program",
          "Tranceizer",
          "--bars",
          "1",
          "--param",
          "Filter Cutoff=0.4",
          "--param",
          "LFO Triple=1",
          "--param",
          "Filter Type=1",
          "--param",
          "Arp Speed=7",
          "--param",
          "Step Seq 3=on",
          "--param",
          "Step Seq 4=0",
          "--param",
          "Amplitude Release=15",
          "--param-normalized",
          "Dry Wet=0.25",
          "--param-normalized",
          "9=0.5",
          "--save-fxp",
          dir.Path("p.fxp")});
  const auto fxp = qvtest::ReadBytes(dir.Path("p.fxp"));
  ASSERT_EQ(fxp.size(), 224u);
  EXPECT_STREQ(reinterpret_cast<const char*>(fxp.data() + 28), "Tranceizer");
  auto param = [&](int i) { return FloatAt(fxp, 56 + 4 * static_cast<size_t>(i)); };
  EXPECT_EQ(param(8), static_cast<float>((0.4 - 0.01) / (0.99 - 0.01)));
  EXPECT_EQ(param(12), 1.0f);
  EXPECT_EQ(param(17), 0.5f);
  EXPECT_EQ(param(39), 0.75f);
  EXPECT_EQ(param(22), 1.0f);
  EXPECT_EQ(param(23), 0.0f);
  EXPECT_EQ(param(3), 1.0f);  // the maximum
  EXPECT_EQ(param(41), 0.25f);
  EXPECT_EQ(param(9), 0.5f);
  EXPECT_EQ(param(13), static_cast<float>(std::sqrt(0.405411)));  // Tranceizer's own, untouched
}

// In MIDI mode the gate opens only with notes, which arrive at their frames.
TEST_F(QuorvelRender, MidiModeOpensWithNotes)
{
  std::ofstream(dir.Path("notes.txt")) << "2 60 100 1\n";
  const AudioData in = qvtest::Noise(2, 4 * 22050);
  const AudioData out = Render({"--input", Write(in, "in.wav"), "--bpm", "120", "--param", "Step On Off=on", "--param",
                                "Amplitude Release=0.001", "--midi", dir.Path("notes.txt")});
  double before = 0, during = 0, after = 0;
  for (long long f = 0; f < out.NumFrames(); ++f)
  {
    const double v = std::fabs(out.channels[0][static_cast<size_t>(f)]);
    if (f < 44100)
      before = std::max(before, v);
    else if (f >= 44100 + 1000 && f < 66150 - 1000)
      during = std::max(during, v);
    else if (f >= 66150 + 1000)
      after = std::max(after, v);
  }
  EXPECT_LT(before, qvrender::kPlotSilence);  // the envelopes rest at their floor level
  EXPECT_GT(during, 0.01);
  EXPECT_LT(after, qvrender::kPlotSilence);
}

// Writing the program and the bank (which visits every program) happens after
// the render: in MIDI mode each visited program would release the envelopes.
TEST_F(QuorvelRender, SavingFilesLeavesTheAudioAlone)
{
  std::ofstream(dir.Path("notes.txt")) << "1 60 100 2\n";
  const std::vector<std::string> args = {"--program", "Tranceizer",     "--bars", "1",
                                         "--param",   "Step On Off=on", "--midi", dir.Path("notes.txt")};
  const AudioData plain = Render(args, "plain.wav");
  std::vector<std::string> saving = args;
  saving.insert(saving.end(), {"--save-fxb", dir.Path("b.fxb"), "--save-fxp", dir.Path("p.fxp")});
  const AudioData saved = Render(saving, "saved.wav");
  ASSERT_EQ(saved.NumChannels(), 2);
  EXPECT_EQ(saved.channels, plain.channels);
  EXPECT_EQ(qvtest::ReadBytes(dir.Path("b.fxb")).size(), 6876u);
}

// Without --plugin the Quorvel.so built beside the program is used, without
// --input the built-in chord: one bar at 128 BPM.
TEST_F(QuorvelRender, DefaultPluginAndInput)
{
  const qvtest::ToolResult r = qvtest::RunRender({"--output", dir.Path("d.wav"), "--bars", "1", "--format", "24"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  AudioData a;
  std::string error;
  ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("d.wav"), &a, &error)) << error;
  EXPECT_EQ(a.NumFrames(), 82688);
  EXPECT_EQ(a.NumChannels(), 2);
  EXPECT_EQ(a.format, qvrender::ESampleFormat::kPCM24);
}

TEST_F(QuorvelRender, InfoListsParametersAndPrograms)
{
  const qvtest::ToolResult r = qvtest::RunRender({"info", "--plugin", plugin, "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* s :
       {"\"name\": \"Quorvel\"", "\"vendor\": \"Havrik\"", "\"uniqueId\": \"Rizi\"", "\"version\": 10001",
        "\"flags\": 4121", "{\"index\": 1, \"name\": \"Tranceizer\"}", "{\"index\": 29, \"name\": \"Empty\"}",
        "\"name\": \"Dry Wet\"", "\"name\": \"Filter Cutoff\", \"label\": \"\", \"display\": \"0.286\"",
        "\"min\": \"0.010\", \"max\": \"0.990\""})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

// Names Quorvel does not have, and values outside a parameter's range: one
// rule for all of them, an error that names the range, whether the plug-in
// would have clamped the value or not.
TEST_F(QuorvelRender, UnknownNamesAndOutOfRangeValuesAreErrors)
{
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--program", "Chilly"}, "unknown program 'Chilly'"},
      {{"--param", "Cutoff=0.4"}, "unknown parameter 'Cutoff'"},
      {{"--param", "Filter Type=Band Pass"}, "has no value 'Band Pass'"},
      {{"--param", "Filter Cutoff=0..4"}, "has no value '0..4'"},
      {{"--param", "Filter Cutoff=2"}, "value 2 is outside the range of 'Filter Cutoff' (0.010 to 0.990)"},
      {{"--param", "Filter Cutoff=0.005"}, "outside the range of 'Filter Cutoff' (0.010 to 0.990)"},
      {{"--param", "Amplitude Release=99"}, "outside the range of 'Amplitude Release' (0.001 to 15.000)"},
      {{"--param", "Arp Speed=12"}, "outside the range of 'Arp Speed'"},
      {{"--param", "Filter Type=3"}, "value 3 is outside the range of 'Filter Type' (0 to 2)"}};
  for (const auto& c : cases)
  {
    std::vector<std::string> all = {"--plugin", plugin, "--output", dir.Path("x.wav"), "--bars", "1"};
    all.insert(all.end(), c.first.begin(), c.first.end());
    const qvtest::ToolResult r = qvtest::RunRender(all);
    EXPECT_NE(r.exitCode, 0) << c.first[1];
    EXPECT_NE(r.err.find(c.second), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(qvtest::FileExists(dir.Path("x.wav")));
  }
  // The ends themselves, as displayed, are inside.
  Render({"--bars", "1", "--param", "Filter Cutoff=0.99", "--param", "Filter Cutoff=0.01"});
}

// Program names match without regard to case; the exact name wins.
TEST_F(QuorvelRender, ProgramNamesInAnyCase)
{
  const AudioData in = qvtest::Noise(2, 20000);
  const std::string inPath = Write(in, "in.wav");
  const AudioData exact = Render({"--input", inPath, "--program", "Tranceizer"}, "a.wav");
  const AudioData lower = Render({"--input", inPath, "--program", "tRANCEIZER"}, "b.wav");
  const AudioData other = Render({"--input", inPath, "--program", "0"}, "c.wav");
  EXPECT_EQ(lower.channels, exact.channels);
  EXPECT_NE(other.channels, exact.channels);
}

}  // namespace
