// The LV2 module plays what the VST 2 module plays: through lv2apply (a host
// without transport) against quorvel-render with a stopped transport at the
// same block size, and through our lilv host sending time:Position (every
// block, or once and then running on) against quorvel-render's transport, at
// 120 and 137 BPM in 4/4 and 7/8. MIDI in the atom sequence plays as MIDI
// events through the VST 2 dispatcher do. lv2bench runs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/VstTestHost.h"
#include "tests/lv2/Lv2Support.h"
#include "tests/lv2/Lv2TestHost.h"

namespace
{

constexpr double kRate = 44100.0;

class LV2Render : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { qvtest::UseBuildBundle(); }

  // The preset's URI by its name, as hosts list it.
  static std::string PresetURI(qvtest::Lv2World& world, const std::string& name)
  {
    for (const auto& p : world.Presets(world.Plugin(qvtest::kQuorvelURI)))
      if (p.second == name) return p.first;
    return "";
  }
};

// lv2apply runs one frame per call and gives no transport; quorvel-render with
// one frame per block and a stopped transport is the same situation under VST 2
// (the position is re-read every frame and the sequencer rests).
TEST_F(LV2Render, Lv2applyEqualsTheVst2RenderWithTheSameSettings)
{
  if (!qvtest::HaveTool("lv2apply")) GTEST_SKIP() << "lv2apply (lilv-utils) is not installed";
  qvtest::ScratchDir dir;
  const std::string in = dir.Path("in.wav");
  ASSERT_FALSE(qvtest::WriteNoise(in, 22050).empty());

  const struct
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> lv2;  // port symbol, value
    std::vector<std::string> vst;                          // --param texts
  } cases[] = {
      {"defaults", {}, {}},
      {"band-pass, half cutoff, half wet, sustain",
       {{"filter_type", "2"}, {"filter_cutoff", "0.5"}, {"dry_wet", "0.5"}, {"amplitude_sustain", "0.25"}},
       {"Filter Type=2", "Filter Cutoff=0.5", "Dry Wet=0.5", "Amplitude Sustain=0.25"}},
      {"high-pass with resonance, square LFOs",
       {{"filter_type", "1"}, {"filter_resonance", "0.5"}, {"lfo_amp_type", "1"}},
       {"Filter Type=1", "Filter Resonance=0.5", "LFO Amp Type=1"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string lv2Out = dir.Path("lv2.wav"), vstOut = dir.Path("vst.wav");
    std::vector<std::string> lv2 = {"lv2apply", "-i", in, "-o", lv2Out};
    for (const auto& kv : c.lv2) lv2.insert(lv2.end(), {"-c", kv.first, kv.second});
    lv2.push_back(qvtest::kQuorvelURI);
    const qvtest::ToolResult a = qvtest::RunTool(lv2);
    ASSERT_EQ(a.exitCode, 0) << a.out << a.err;

    // Program 27 is an "Empty" one: the parameters' initial values, which are
    // the LV2 ports' defaults.
    std::vector<std::string> vst = {"--plugin", qvtest::QuorvelPath(), "--input",   in,   "--output", vstOut, "--block",
                                    "1",        "--stopped",           "--program", "27", "--quiet"};
    for (const auto& p : c.vst) vst.insert(vst.end(), {"--param", p});
    const qvtest::ToolResult v = qvtest::RunRender(vst);
    ASSERT_EQ(v.exitCode, 0) << v.out << v.err;

    const auto lv2Samples = qvtest::ReadSamples(lv2Out);
    const auto vstSamples = qvtest::ReadSamples(vstOut);
    ASSERT_EQ(lv2Samples.size(), 2u);
    EXPECT_EQ(qvtest::FirstDifference(lv2Samples, vstSamples), -1);
    // The settings are heard: not the input passed through.
    EXPECT_NE(qvtest::FirstDifference(lv2Samples, qvtest::ReadSamples(in)), -1);
  }
}

struct TransportCase
{
  double bpm;
  int num, den;
  const char* program;
  int block;
  bool everyBlock;  // a position per block (a VST 2 host's habit) or only the first
  int startBar;     // counted from 1
};

void PrintTo(const TransportCase& c, std::ostream* os)
{
  *os << c.bpm << " BPM " << c.num << "/" << c.den << " \"" << c.program << "\" blocks of " << c.block
      << (c.everyBlock ? ", a position per block" : ", one position") << ", from bar " << c.startBar;
}

class LV2Transport : public LV2Render, public ::testing::WithParamInterface<TransportCase>
{
};

TEST_P(LV2Transport, PlaysTheStepsOfTheVst2Module)
{
  const TransportCase& c = GetParam();
  qvtest::ScratchDir dir;
  const std::string in = dir.Path("in.wav"), vstOut = dir.Path("vst.wav");
  // Two bars and a little more of the slowest case.
  const auto input = qvtest::WriteNoise(in, 160000, 7);
  ASSERT_FALSE(input.empty());
  const std::string timesig = std::to_string(c.num) + "/" + std::to_string(c.den);
  const qvtest::ToolResult v =
      qvtest::RunRender({"--plugin", qvtest::QuorvelPath(), "--input", in, "--output", vstOut, "--block",
                         std::to_string(c.block), "--bpm", std::to_string(c.bpm), "--timesig", timesig, "--start-bar",
                         std::to_string(c.startBar), "--program", c.program, "--quiet"});
  ASSERT_EQ(v.exitCode, 0) << v.out << v.err;

  qvtest::Lv2World world;
  qvtest::Lv2TestHost host(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(host.Instantiate(kRate, c.block));
  ASSERT_TRUE(host.ApplyPreset(PresetURI(world, c.program)));
  std::vector<std::vector<float>> out;
  // The position a VST 2 host reports for each block, as an LV2 host sends it.
  const double startPpq = (c.startBar - 1) * c.num * 4.0 / c.den;
  const double startFrame = startPpq * (60.0 / c.bpm * kRate);
  host.Render(input, &out, c.block,
              [&](int64_t start, uint32_t)
              {
                std::vector<qvtest::HostEvent> events;
                if (c.everyBlock || start == 0)
                {
                  const double ppq = qvtest::TransportPpq(startPpq, static_cast<double>(start), c.bpm, kRate);
                  events.push_back(qvtest::HostEvent::Position(0, ppq, c.bpm, c.num, c.den,
                                                               startFrame + static_cast<double>(start)));
                }
                return events;
              });
  const auto vstSamples = qvtest::ReadSamples(vstOut);
  EXPECT_EQ(qvtest::FirstDifference(out, vstSamples), -1);
  // The gate moves: the output is neither silent nor the input.
  EXPECT_NE(qvtest::FirstDifference(out, input), -1);
  double energy = 0.0;
  for (float s : out[0]) energy += static_cast<double>(s) * s;
  EXPECT_GT(energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(TempoAndMeter, LV2Transport,
                         ::testing::Values(TransportCase{120.0, 4, 4, "Tranceizer", 256, true, 1},
                                           TransportCase{137.0, 4, 4, "Tranceizer", 256, true, 1},
                                           TransportCase{120.0, 7, 8, "Syncopated", 256, true, 1},
                                           TransportCase{137.0, 7, 8, "Gargara", 512, true, 3},
                                           TransportCase{137.0, 7, 8, "Falling Drops", 300, false, 2},
                                           TransportCase{120.0, 4, 4, "Spastics", 64, false, 5}));

// A position inside a block splits it there: the same as two blocks, each with
// its position at its start.
TEST_F(LV2Render, APositionInsideABlockStartsTheRenderAfreshThere)
{
  qvtest::Lv2World world;
  qvtest::Lv2TestHost whole(world, qvtest::kQuorvelURI), split(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(whole.Instantiate(kRate, 1024));
  ASSERT_TRUE(split.Instantiate(kRate, 1024));
  const std::string preset = PresetURI(world, "Tranceizer");
  ASSERT_TRUE(whole.ApplyPreset(preset));
  ASSERT_TRUE(split.ApplyPreset(preset));

  const auto input = qvtest::Noise(2, 44100 * 2);
  std::vector<std::vector<float>> in(2);
  for (int ch = 0; ch < 2; ++ch)
    for (double s : input.channels[static_cast<size_t>(ch)])
      in[static_cast<size_t>(ch)].push_back(static_cast<float>(s));

  // The host jumps to beat 9.5 at frame 300 of every block of 1024.
  const auto jump = [](int64_t start, int64_t at)
  {
    return qvtest::HostEvent::Position(at, 9.5 + static_cast<double>(start) / 22050.0, 120.0, 4, 4,
                                       static_cast<double>(start + at));
  };
  std::vector<std::vector<float>> a, b;
  whole.Render(in, &a, 1024,
               [&](int64_t start, uint32_t n)
               {
                 std::vector<qvtest::HostEvent> events = {qvtest::HostEvent::Position(
                     0, static_cast<double>(start) / 22050.0, 120.0, 4, 4, static_cast<double>(start))};
                 if (n > 300) events.push_back(jump(start, 300));
                 return events;
               });
  b.assign(2, std::vector<float>(in[0].size()));
  for (size_t start = 0; start < in[0].size(); start += 1024)
  {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(1024, in[0].size() - start));
    const uint32_t first = std::min<uint32_t>(n, 300);
    const float* ins[2] = {in[0].data() + start, in[1].data() + start};
    float* outs[2] = {b[0].data() + start, b[1].data() + start};
    split.Run(ins, outs, first,
              {qvtest::HostEvent::Position(0, static_cast<double>(start) / 22050.0, 120.0, 4, 4,
                                           static_cast<double>(start))});
    if (n > first)
    {
      const float* ins2[2] = {ins[0] + first, ins[1] + first};
      float* outs2[2] = {outs[0] + first, outs[1] + first};
      qvtest::HostEvent e = jump(static_cast<int64_t>(start), 300);
      e.frames = 0;
      split.Run(ins2, outs2, n - first, {e});
    }
  }
  EXPECT_EQ(qvtest::FirstDifference(a, b), -1);
}

// In MIDI mode notes open and close the gate: the same notes at the same
// offsets sound the same through the atom port as through effProcessEvents.
TEST_F(LV2Render, MidiNotesPlayAsThroughTheVst2Dispatcher)
{
  const int block = 256;
  const auto input = qvtest::Noise(2, 44100);
  const struct
  {
    int64_t frame;
    uint8_t status, note, velocity;
  } notes[] = {{10, 0x90, 60, 100}, {9000, 0x80, 60, 0}, {13000, 0x91, 64, 90}, {30011, 0x81, 64, 0}};

  qvtest::VstTestHost vst;
  ASSERT_TRUE(vst.Load(qvtest::QuorvelPath())) << vst.LastError();
  vst.Start(static_cast<float>(kRate), block);
  vst.SetProgram(27);
  vst.SetParameter(36, 1.0f);  // "Step On Off": MIDI mode
  qvtest::AudioBuffers<float> vin(2, block), vout(2, block);
  std::vector<std::vector<float>> vstOut(2);

  qvtest::Lv2World world;
  qvtest::Lv2TestHost lv2(world, qvtest::kQuorvelURI);
  ASSERT_TRUE(lv2.Instantiate(kRate, block));
  ASSERT_TRUE(lv2.SetControl("step_on_off", 1.0f));
  std::vector<std::vector<float>> in(2);
  for (int ch = 0; ch < 2; ++ch)
    for (double s : input.channels[static_cast<size_t>(ch)])
      in[static_cast<size_t>(ch)].push_back(static_cast<float>(s));
  std::vector<std::vector<float>> lv2Out;
  lv2.Render(in, &lv2Out, block,
             [&](int64_t start, uint32_t n)
             {
               std::vector<qvtest::HostEvent> events;
               for (const auto& note : notes)
                 if (note.frame >= start && note.frame < start + n)
                   events.push_back(qvtest::HostEvent::Midi(note.frame - start, note.status, note.note, note.velocity));
               return events;
             });

  for (size_t start = 0; start < in[0].size(); start += block)
  {
    const int n = static_cast<int>(std::min<size_t>(block, in[0].size() - start));
    for (const auto& note : notes)
      if (note.frame >= static_cast<int64_t>(start) && note.frame < static_cast<int64_t>(start) + n)
        vst.SendMidi(static_cast<int32_t>(note.frame - static_cast<int64_t>(start)), note.status, note.note,
                     note.velocity);
    for (int ch = 0; ch < 2; ++ch)
      std::copy(in[static_cast<size_t>(ch)].begin() + static_cast<long>(start),
                in[static_cast<size_t>(ch)].begin() + static_cast<long>(start) + n, vin[ch].begin());
    vst.ProcessReplacing(vin, vout, n);
    for (int ch = 0; ch < 2; ++ch)
      vstOut[static_cast<size_t>(ch)].insert(vstOut[static_cast<size_t>(ch)].end(), vout[ch].begin(),
                                             vout[ch].begin() + n);
  }
  EXPECT_EQ(qvtest::FirstDifference(lv2Out, vstOut), -1);
  EXPECT_NE(qvtest::FirstDifference(lv2Out, in), -1);
}

TEST_F(LV2Render, Lv2benchRunsThePlugin)
{
  if (!qvtest::HaveTool("lv2bench")) GTEST_SKIP() << "lv2bench (lilv-utils) is not installed";
  const qvtest::ToolResult r = qvtest::RunTool({"lv2bench", "-n", "44100", "-b", "512", qvtest::kQuorvelURI});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // One line: the seconds the run took, then the URI.
  EXPECT_NE(r.out.find(std::string(" ") + qvtest::kQuorvelURI + "\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
