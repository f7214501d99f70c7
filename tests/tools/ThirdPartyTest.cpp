// The renderer as a host of plug-ins it was not written with: Debian's DPF
// and LSP builds (installed by scripts/setup.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"

using qvrender::AudioData;

namespace
{

const char* const kLspGate = "/usr/lib/vst/lsp-plugins/gate-stereo.so";
const char* const kDpfReverb = "/usr/lib/vst/MVerb-vst.so";  // exports only the old "main" entry
const char* const kDpfSynth = "/usr/lib/vst/Kars-vst.so";

double Rms(const AudioData& a)
{
  double s = 0;
  long long n = 0;
  for (const auto& c : a.channels)
    for (double v : c)
    {
      s += v * v;
      ++n;
    }
  return n ? std::sqrt(s / n) : 0.0;
}

class ThirdParty : public ::testing::Test
{
protected:
  void RequirePlugin(const char* path)
  {
    if (!qvtest::FileExists(path)) GTEST_SKIP() << path << " is not installed (scripts/setup.sh installs it)";
  }
  AudioData Render(const char* plugin, std::vector<std::string> extra, const std::string& out)
  {
    std::vector<std::string> args = {"--plugin", plugin, "--output", dir.Path(out), "--bars", "1", "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    const qvtest::ToolResult r = qvtest::RunRender(args, true);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    AudioData a;
    std::string error;
    EXPECT_TRUE(qvrender::ReadAudioFile(dir.Path(out), &a, &error)) << error;
    return a;
  }
  qvtest::ScratchDir dir;
};

// LSP takes values as text itself: its output gain in dB is a level we can measure.
TEST_F(ThirdParty, LspGainByValueAndChunkFiles)
{
  RequirePlugin(kLspGate);
  const AudioData plain = Render(kLspGate, {}, "plain.wav");
  const AudioData quieter = Render(kLspGate, {"--param", "g_out=-6", "--save-fxp", dir.Path("lsp.fxp")}, "q.wav");
  ASSERT_GT(Rms(plain), 0.05);
  EXPECT_NEAR(Rms(quieter) / Rms(plain), std::pow(10.0, -6.0 / 20.0), 0.005);
  // A plug-in with program chunks is saved through them, and the file brings
  // the same state back.
  const auto fxp = qvtest::ReadBytes(dir.Path("lsp.fxp"));
  ASSERT_GT(fxp.size(), 60u);
  EXPECT_EQ(std::string(fxp.begin() + 8, fxp.begin() + 12), "FPCh");
  const AudioData reloaded = Render(kLspGate, {"--fxp", dir.Path("lsp.fxp")}, "r.wav");
  EXPECT_EQ(reloaded.channels, quieter.channels);
}

TEST_F(ThirdParty, DpfReverbRendersDeterministically)
{
  RequirePlugin(kDpfReverb);
  const AudioData a = Render(kDpfReverb, {"--param", "Mix=100"}, "a.wav");
  const AudioData b = Render(kDpfReverb, {"--param", "Mix=100"}, "b.wav");
  const AudioData dry = Render(kDpfReverb, {"--param", "Mix=0"}, "dry.wav");
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_NE(a.channels, dry.channels);
  EXPECT_GT(Rms(a), 0.01);
  for (const auto& c : a.channels)
    for (double v : c) ASSERT_TRUE(std::isfinite(v));
  // It has no 64-bit processing; asking for it is a clear error.
  const qvtest::ToolResult r =
      qvtest::RunRender({"--plugin", kDpfReverb, "--output", dir.Path("d.wav"), "--bars", "1", "--double"}, true);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("cannot process 64-bit samples"), std::string::npos) << r.err;
}

// A synth sounds from the frame of its first note on, not before. Kars has
// one output, and the file holds just that one channel.
TEST_F(ThirdParty, DpfSynthPlaysTheNoteList)
{
  RequirePlugin(kDpfSynth);
  std::ofstream(dir.Path("notes.txt")) << "1 60 100 1\n2 67 90 1.5\n";
  const AudioData out = Render(kDpfSynth, {"--midi", dir.Path("notes.txt"), "--bpm", "120"}, "k.wav");
  ASSERT_EQ(out.NumChannels(), 1);
  double before = 0, after = 0;
  for (long long f = 0; f < out.NumFrames(); ++f)
  {
    const double v = std::fabs(out.channels[0][static_cast<size_t>(f)]);
    (f < 22050 ? before : after) = std::max(f < 22050 ? before : after, v);
  }
  EXPECT_EQ(before, 0.0);
  EXPECT_GT(after, 0.05);
}

TEST_F(ThirdParty, InfoShowsWhatTheHostSees)
{
  RequirePlugin(kDpfReverb);
  RequirePlugin(kLspGate);
  qvtest::ToolResult r = qvtest::RunRender({"info", "--plugin", kDpfReverb}, true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* s : {"MVerb", "'MVrb'", "parameters (9)", "Early/Late Mix", "%"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  r = qvtest::RunRender({"info", "--plugin", kLspGate, "--json"}, true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* s : {"\"name\": \"Gate Stereo\"", "\"program chunks\"", "\"name\": \"g_out\""})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

}  // namespace
