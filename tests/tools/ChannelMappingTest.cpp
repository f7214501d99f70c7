// Channels and latency as hosts handle them: one linked instance per channel
// for a plug-in with fewer inputs than the file has channels, every output up
// to stereo, silent side-chains and dropped outputs named, and the plug-in's
// latency read after resume and compensated (Debian's DPF and LSP plug-ins).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"
#include "tools/render/ChannelPlan.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;

namespace
{

struct PlanCase
{
  int file, inputs, outputs;
  bool mono;
  int instances;
  std::vector<std::vector<int>> sources;         // [instance][input]
  std::vector<std::pair<int, int>> outputsFrom;  // [channel] -> instance, output
  int notes, warnings;
};

class ChannelPlans : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(ChannelPlans, FollowHostRules)
{
  const PlanCase c = GetParam();
  const qvrender::ChannelPlan plan = qvrender::PlanChannels(c.file, c.inputs, c.outputs, c.mono);
  ASSERT_EQ(plan.routing.NumInstances(), c.instances);
  EXPECT_EQ(plan.routing.inputs, c.sources);
  ASSERT_EQ(plan.routing.NumOutputs(), static_cast<int>(c.outputsFrom.size()));
  for (size_t o = 0; o < c.outputsFrom.size(); ++o)
  {
    EXPECT_EQ(plan.routing.outputs[o].instance, c.outputsFrom[o].first) << o;
    EXPECT_EQ(plan.routing.outputs[o].output, c.outputsFrom[o].second) << o;
  }
  EXPECT_EQ(static_cast<int>(plan.notes.size()), c.notes);
  EXPECT_EQ(static_cast<int>(plan.warnings.size()), c.warnings);
  EXPECT_EQ(plan.routing.monoArrangement, c.mono && c.file == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelPlans,
                         ::testing::Values(
                             // stereo effect, stereo file: one to one, nothing said
                             PlanCase{2, 2, 2, false, 1, {{0, 1}}, {{0, 0}, {0, 1}}, 0, 0},
                             // mono effect, stereo file: two linked instances
                             PlanCase{2, 1, 1, false, 2, {{0}, {1}}, {{0, 0}, {1, 0}}, 1, 0},
                             // mono-in, stereo-out effect on a stereo file: per channel, second outputs dropped
                             PlanCase{2, 1, 2, false, 2, {{0}, {1}}, {{0, 0}, {1, 0}}, 1, 1},
                             // stereo effect, mono file: both inputs fed, both outputs written
                             PlanCase{1, 2, 2, false, 1, {{0, 0}}, {{0, 0}, {0, 1}}, 1, 0},
                             // the same effect taking a mono arrangement: one to one
                             PlanCase{1, 2, 2, true, 1, {{0, -1}}, {{0, 0}}, 0, 0},
                             // side-chain inputs stay silent
                             PlanCase{2, 4, 2, false, 1, {{0, 1, -1, -1}}, {{0, 0}, {0, 1}}, 1, 1},
                             // six outputs: two written
                             PlanCase{2, 2, 6, false, 1, {{0, 1}}, {{0, 0}, {0, 1}}, 0, 1},
                             // an instrument: one output, no input; a file given to it is only a length
                             PlanCase{0, 0, 1, false, 1, {{}}, {{0, 0}}, 0, 0},
                             PlanCase{2, 0, 2, false, 1, {{}}, {{0, 0}, {0, 1}}, 0, 1},
                             // stereo in, mono out
                             PlanCase{2, 2, 1, false, 1, {{0, 1}}, {{0, 0}}, 1, 0}));

class HostChannels : public ::testing::Test
{
protected:
  void RequirePlugin(const char* path)
  {
    if (!qvtest::FileExists(path)) GTEST_SKIP() << path << " is not installed (scripts/setup.sh installs it)";
  }
  std::string Write(const AudioData& a, const std::string& name)
  {
    std::string error;
    EXPECT_TRUE(qvrender::WriteAudioFile(dir.Path(name), a, ESampleFormat::kFloat32, &error)) << error;
    return dir.Path(name);
  }
  qvtest::ToolResult Run(const char* plugin, std::vector<std::string> args)
  {
    args.insert(args.begin(), {"--plugin", plugin});
    return qvtest::RunRender(args, true);
  }
  AudioData Render(const char* plugin, std::vector<std::string> args, const std::string& out,
                   qvtest::ToolResult* result = nullptr)
  {
    args.insert(args.end(), {"--output", dir.Path(out)});
    const qvtest::ToolResult r = Run(plugin, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (result) *result = r;
    AudioData a;
    std::string error;
    EXPECT_TRUE(qvrender::ReadAudioFile(dir.Path(out), &a, &error)) << error;
    return a;
  }
  static AudioData Channel(const AudioData& a, int c)
  {
    AudioData m = a;
    m.channels = {a.channels[c]};
    return m;
  }
  qvtest::ScratchDir dir;
};

// A mono reverb or shifter on a stereo file: each side goes through its own
// instance, set up alike, so each output channel equals the render of that
// channel alone (the right one no longer copies the left).
TEST_F(HostChannels, MonoEffectsRunOncePerChannel)
{
  struct Case
  {
    const char* plugin;
    std::vector<std::string> params;
  };
  for (const Case& c : {Case{"/usr/lib/vst/MaFreeverb-vst.so", {"--param", "damp=0.2"}},
                        Case{"/usr/lib/vst/CycleShifter-vst.so", {"--param", "Input Vol=0.7"}}})
  {
    if (!qvtest::FileExists(c.plugin)) continue;
    AudioData stereo = qvtest::Noise(2, 30000, 44100.0, 3);
    for (auto& v : stereo.channels[1]) v *= 0.25;
    std::vector<std::string> args = {"--input", Write(stereo, "s.wav")};
    args.insert(args.end(), c.params.begin(), c.params.end());
    qvtest::ToolResult r;
    const AudioData both = Render(c.plugin, args, "both.wav", &r);
    EXPECT_NE(r.err.find("2 linked instances run, one per channel"), std::string::npos) << r.err;
    ASSERT_EQ(both.NumChannels(), 2);
    for (int ch = 0; ch < 2; ++ch)
    {
      std::vector<std::string> one = {"--input", Write(Channel(stereo, ch), "m.wav")};
      one.insert(one.end(), c.params.begin(), c.params.end());
      const AudioData alone = Render(c.plugin, one, "alone.wav");
      ASSERT_EQ(alone.NumChannels(), 1);
      EXPECT_EQ(both.channels[ch], alone.channels[0]) << c.plugin << " channel " << ch;
    }
    EXPECT_NE(both.channels[0], both.channels[1]);
  }
}

// A stereo reverb on a mono file: the file feeds both inputs, both outputs are
// written, as the render of the same signal on both sides of a stereo file.
TEST_F(HostChannels, StereoEffectOnAMonoFileWritesBothOutputs)
{
  const char* const mverb = "/usr/lib/vst/MVerb-vst.so";
  RequirePlugin(mverb);
  const AudioData mono = qvtest::Noise(1, 30000, 44100.0, 5);
  AudioData twin = mono;
  twin.channels.push_back(mono.channels[0]);
  qvtest::ToolResult r;
  const AudioData a = Render(mverb, {"--input", Write(mono, "m.wav"), "--param", "Mix=100"}, "a.wav", &r);
  const AudioData b = Render(mverb, {"--input", Write(twin, "t.wav"), "--param", "Mix=100"}, "b.wav");
  EXPECT_NE(r.err.find("channels: mono input -> plug-in inputs 1 and 2; plug-in outputs 1 and 2 -> stereo output"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(a.NumChannels(), 2);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_NE(a.channels[0], a.channels[1]);
}

// Inputs that get nothing and outputs that are not written are named.
TEST_F(HostChannels, SilentInputsAndDroppedOutputsAreNamed)
{
  struct Case
  {
    const char* plugin;
    const char* warning;
  };
  for (const Case& c : {Case{"/usr/lib/vst/AmplitudeImposer-vst.so",
                             "warning: plug-in inputs 3 and 4 receive silence (side-chain inputs?)"},
                        Case{"/usr/lib/vst/3BandSplitter-vst.so",
                             "warning: plug-in outputs 3 to 6 are not written (an output holds up to two channels)"},
                        Case{"/usr/lib/vst/lsp-plugins/sc-compressor-stereo.so",
                             "warning: plug-in inputs 3 and 4 receive silence (side-chain inputs?)"}})
  {
    if (!qvtest::FileExists(c.plugin)) continue;
    const qvtest::ToolResult r = Run(c.plugin, {"--bars", "1", "--output", dir.Path("o.wav")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.plugin << "\n" << r.err;
    // --quiet keeps them to itself.
    const qvtest::ToolResult q = Run(c.plugin, {"--bars", "1", "--output", dir.Path("o.wav"), "--quiet"});
    EXPECT_EQ(q.exitCode, 0) << q.err;
    EXPECT_EQ(q.err, "") << c.plugin;
  }
}

// LSP's limiter settles a latency of 220 frames once it runs: the output is
// compensated by default (aligned with the input, its end kept), left late
// with --no-latency-compensation, and 'info' prints it.
TEST_F(HostChannels, LatencyIsReadAfterResumeAndCompensated)
{
  const char* const limiter = "/usr/lib/vst/lsp-plugins/limiter-stereo.so";
  RequirePlugin(limiter);
  AudioData in = qvtest::Noise(2, 20000, 44100.0, 7);
  for (auto& c : in.channels)
    for (auto& v : c) v = static_cast<double>(static_cast<float>(v * 0.1));  // well below the threshold
  const std::string inPath = Write(in, "in.wav");
  qvtest::ToolResult r;
  const AudioData aligned = Render(limiter, {"--input", inPath, "--verbose"}, "a.wav", &r);
  EXPECT_NE(r.err.find("220 after the first block; 220 compensated"), std::string::npos) << r.err;
  const AudioData late = Render(limiter, {"--input", inPath, "--no-latency-compensation"}, "l.wav", &r);
  EXPECT_NE(r.err.find("220 frames late"), std::string::npos) << r.err;
  ASSERT_EQ(aligned.NumFrames(), in.NumFrames());
  ASSERT_EQ(late.NumFrames(), in.NumFrames());
  for (int c = 0; c < 2; ++c)
    for (long long f = 0; f < in.NumFrames(); ++f)
    {
      ASSERT_NEAR(aligned.channels[c][f], in.channels[c][f], 1e-6) << "aligned, frame " << f;
      ASSERT_NEAR(late.channels[c][f], f < 220 ? 0.0 : in.channels[c][f - 220], 1e-6) << "late, frame " << f;
    }
  qvtest::ToolResult text = qvtest::RunRender({"info", "--plugin", limiter}, true);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("latency        220 samples"), std::string::npos) << text.out;
  text = qvtest::RunRender({"info", "--plugin", limiter, "--json"}, true);
  EXPECT_NE(text.out.find("\"initialDelay\": 220"), std::string::npos) << text.out;
}

}  // namespace
