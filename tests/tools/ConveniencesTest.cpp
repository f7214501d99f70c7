// What a user of sox or ffmpeg expects of the command line: plug-ins found by
// name, short options, --version, --quiet and --verbose, a progress line with
// speed and time left, and a hint for Quorvel's MIDI-trigger mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"
#include "tools/render/Progress.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;

namespace
{

class Conveniences : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    input = dir.Path("in.wav");
    ASSERT_TRUE(qvrender::WriteAudioFile(input, qvtest::Noise(2, 2000), ESampleFormat::kFloat32, &error)) << error;
  }
  // A render in a clean environment: the search path is only 'vstPath', and
  // HOME is the scratch folder (no ~/.vst of the machine's).
  qvtest::ToolResult RunWith(std::vector<std::string> args, const std::string& vstPath,
                             const std::string& cwd = std::string())
  {
    qvtest::RunSpec spec;
    spec.args = args;
    spec.env = {{"VST_PATH", vstPath}, {"LXVST_PATH", ""}, {"HOME", dir.Dir()}};
    spec.cwd = cwd;
    return qvtest::RunRender(spec);
  }
  qvtest::ScratchDir dir;
  std::string input;
};

// By file name (any case, with or without .so) or effect name, in the search
// folders and their subfolders; a bare name of a file in the current folder
// is that file.
TEST_F(Conveniences, PluginsAreFoundByName)
{
  ASSERT_EQ(mkdir(dir.Path("vst").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.Path("vst/deeper").c_str(), 0755), 0);
  ASSERT_EQ(symlink(qvtest::ProbePath().c_str(), dir.Path("vst/deeper/MyProbe.so").c_str()), 0);
  ASSERT_EQ(symlink(qvtest::ProbePath().c_str(), dir.Path("here.so").c_str()), 0);
  ASSERT_EQ(mkdir(dir.Path("elsewhere").c_str(), 0755), 0);
  for (const char* name : {"MyProbe.so", "myprobe", "Probe", "PROBE"})
  {
    const qvtest::ToolResult r =
        RunWith({"-p", name, "-i", input, "-o", dir.Path("o.wav"), "--verbose"}, dir.Path("vst"));
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    EXPECT_NE(r.err.find("plug-in file " + dir.Path("vst/deeper/MyProbe.so")), std::string::npos) << r.err;
  }
  qvtest::ToolResult r = RunWith({"-p", "here.so", "-i", input, "-o", dir.Path("o.wav")}, "", dir.Dir());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = RunWith({"info", "-p", "Probe"}, dir.Path("vst"), dir.Path("elsewhere"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("'QvPr'"), std::string::npos) << r.out;
  r = RunWith({"-p", "Nonesuch", "-i", input, "-o", dir.Path("o.wav")}, dir.Path("vst"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no plug-in named 'Nonesuch'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(dir.Path("vst")), std::string::npos) << r.err;
}

TEST_F(Conveniences, VersionQuietAndVerbose)
{
  qvtest::ToolResult r = qvtest::RunRender({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("quorvel-render ", 0), 0u) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);

  const std::vector<std::string> base = {"-p", qvtest::ProbePath(), "-i",    input, "-o", dir.Path("o.wav"), "--format",
                                         "16", "--param",           "Gain=2"};
  std::vector<std::string> args = base;
  args.push_back("-q");
  r = qvtest::RunRender(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");  // not even the clipping

  args = base;
  args.push_back("--verbose");
  r = qvtest::RunRender(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* s : {"plug-in 'Probe' by 'Havrik Tests' ('QvPr'): 2 in, 2 out",
                        "parameter 1 'Gain' = 2.0000 x (normalised 1.000000)", "channels: one to one (2 channels)",
                        "latency: 0 frames reported after resume", "samples clipped"})
    EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
  EXPECT_NE(r.out.find("wrote " + dir.Path("o.wav")), std::string::npos) << r.out;
}

// The progress line: how far, how fast, how long still.
TEST(Progress, ShowsSpeedAndTimeLeft)
{
  EXPECT_EQ(qvrender::FormatProgress(441000, 1764000, 0.1, 44100.0),
            "rendering [#######-----------------------]  25%  100x real time, 0:00 left");
  EXPECT_EQ(qvrender::FormatProgress(441000, 44100LL * 3600, 1.0, 44100.0),
            "rendering [------------------------------]   0%  10x real time, 5:59 left");
  EXPECT_EQ(qvrender::FormatProgress(441000, -1, 2.0, 44100.0), "rendering 0:10 of audio, 5x real time");
}

// MIDI given to Quorvel in its step mode changes nothing; the renderer says
// which parameter switches it to MIDI-trigger mode.
TEST_F(Conveniences, QuorvelMidiModeHint)
{
  const std::string quorvel = qvtest::QuorvelPath();
  ASSERT_TRUE(qvtest::FileExists(quorvel)) << quorvel;
  std::ofstream(dir.Path("notes.txt")) << "0 60 100 0.01\n";
  const std::vector<std::string> base = {"-p", quorvel,           "-i",     input,
                                         "-o", dir.Path("o.wav"), "--midi", dir.Path("notes.txt")};
  qvtest::ToolResult r = qvtest::RunRender(base);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("\"Step On Off\""), std::string::npos) << r.err;
  std::vector<std::string> on = base;
  on.insert(on.end(), {"--param", "Step On Off=on"});
  r = qvtest::RunRender(on);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
