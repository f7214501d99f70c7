// quorvel-render never loses a file: an output that names a file read or
// written by anything else is refused before anything is read (through links
// too); outputs are checked before the render; an interrupted or failed write
// leaves the old file; the format comes from the name.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;

namespace
{

class OutputSafety : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    input = dir.Path("in.wav");
    ASSERT_TRUE(qvrender::WriteAudioFile(input, qvtest::Noise(2, 3000), ESampleFormat::kFloat32, &error)) << error;
    inputBytes = qvtest::ReadBytes(input);
  }
  std::vector<std::string> Base() const { return {"--plugin", qvtest::ProbePath(), "--quiet"}; }
  // Files in the scratch folder that are neither expected nor the input:
  // leftovers of a write that did not finish.
  std::vector<std::string> Leftovers(const std::vector<std::string>& expected) const
  {
    std::vector<std::string> extra;
    for (const std::string& n : qvtest::ListDir(dir.Dir()))
      if (std::find(expected.begin(), expected.end(), n) == expected.end()) extra.push_back(n);
    return extra;
  }
  qvtest::ScratchDir dir;
  std::string input;
  std::vector<unsigned char> inputBytes;
};

struct CollisionCase
{
  const char* label;
  std::vector<std::string> args;  // "@name" is a path in the scratch folder
  const char* message;
};

class SameFile : public OutputSafety, public ::testing::WithParamInterface<CollisionCase>
{
};

// The second name of a file, through a symbolic link, a hard link or another
// spelling, is the same file: refused with one line, nothing read or written.
TEST_P(SameFile, IsRefusedBeforeAnythingIsRead)
{
  ASSERT_EQ(symlink(input.c_str(), dir.Path("link.wav").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), dir.Path("hard.wav").c_str()), 0);
  ASSERT_EQ(symlink("in.wav", dir.Path("in.png").c_str()), 0);
  std::ofstream(dir.Path("notes.txt")) << "0 60 100 1\n";
  std::vector<std::string> args = Base();
  for (const std::string& a : GetParam().args) args.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
  const qvtest::ToolResult r = qvtest::RunRender(args);
  EXPECT_EQ(r.exitCode, 1) << GetParam().label;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("refusing to overwrite"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_EQ(qvtest::ReadBytes(input), inputBytes) << GetParam().label;
  EXPECT_EQ(Leftovers({"in.wav", "link.wav", "hard.wav", "in.png", "notes.txt"}), std::vector<std::string>())
      << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFile,
    ::testing::Values(
        CollisionCase{"output is input", {"--input", "@in.wav", "--output", "@in.wav"}, "--output"},
        CollisionCase{"through a symlink", {"--input", "@in.wav", "--output", "@link.wav"}, "--output"},
        CollisionCase{"through a hard link", {"--input", "@hard.wav", "--output", "@in.wav"}, "--output"},
        CollisionCase{"another spelling", {"--input", "@in.wav", "--output", "@./in.wav"}, "--output"},
        CollisionCase{
            "plot over the input", {"--input", "@in.wav", "--output", "@o.wav", "--plot", "@in.png"}, "--plot"},
        CollisionCase{"program over the input",
                      {"--input", "@in.wav", "--output", "@o.wav", "--save-fxp", "@link.wav"},
                      "--save-fxp"},
        CollisionCase{
            "bank over the output", {"--input", "@in.wav", "--output", "@o.wav", "--save-fxb", "@o.wav"}, "--save-fxb"},
        CollisionCase{"two new outputs",
                      {"--input", "@in.wav", "--output", "@o.wav", "--save-fxp", "@x.fxp", "--save-fxb", "@./x.fxp"},
                      "--save-fxb"},
        CollisionCase{"over the MIDI",
                      {"--input", "@in.wav", "--output", "@o.wav", "--midi", "@notes.txt", "--save-fxp", "@notes.txt"},
                      "--save-fxp"}));

// A folder that does not exist, for any output, is found before the render:
// no audio is written and the old output stays.
TEST_F(OutputSafety, EveryOutputIsCheckedBeforeTheRender)
{
  std::ofstream(dir.Path("old.wav")) << "old content";
  const std::vector<std::vector<std::string>> cases = {{"--plot", dir.Path("no/such/folder/p.png")},
                                                       {"--save-fxp", "/nonexistent/x.fxp"},
                                                       {"--save-fxb", dir.Path("in.wav/x.fxb")},
                                                       {"--plot", dir.Path("p.jpg")},
                                                       {"--output", dir.Path("o.mp4")},
                                                       {"--output", dir.Path("noextension")},
                                                       {"--output", dir.Dir()}};
  for (const auto& extra : cases)
  {
    std::vector<std::string> args = Base();
    args.insert(args.end(), {"--input", input});
    if (extra[0] != "--output") args.insert(args.end(), {"--output", dir.Path("old.wav")});
    args.insert(args.end(), extra.begin(), extra.end());
    const qvtest::ToolResult r = qvtest::RunRender(args);
    EXPECT_EQ(r.exitCode, 1) << extra[1];
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    std::ifstream f(dir.Path("old.wav"));
    std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old content") << extra[1];
    EXPECT_EQ(Leftovers({"in.wav", "old.wav"}), std::vector<std::string>()) << extra[1];
  }
}

struct SignalCase
{
  int sig;
  const char* name;
};

class Interrupted : public OutputSafety, public ::testing::WithParamInterface<SignalCase>
{
};

// A signal while the output is being written: the input is a named pipe that
// delivers part of a file and then nothing more, so the renderer is held in
// the middle of its write for as long as the test needs. The temporary file
// goes, the old file stays, and the program ends by the signal with one line.
TEST_P(Interrupted, DuringTheWriteKeepsTheOldFile)
{
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(dir.Path("out.wav")) << "the old take";
  qvtest::RunSpec spec;
  spec.args = {"--plugin", qvtest::ProbePath(), "--input", fifo, "--output", dir.Path("out.wav")};
  qvtest::RunningRender render(spec);
  // An integer WAV header announcing a long file, then well over a second of
  // it: more than the renderer reads and writes in one piece.
  std::vector<unsigned char> bytes;
  {
    std::string error;
    ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("long.wav"), qvtest::Noise(2, 200000), ESampleFormat::kPCM16, &error))
        << error;
    bytes = qvtest::ReadBytes(dir.Path("long.wav"));
    unlink(dir.Path("long.wav").c_str());
  }
  FILE* pipe = std::fopen(fifo.c_str(), "wb");  // waits for the renderer to open it
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, 44 + 4 * 60000, pipe), 44u + 4 * 60000);
  std::fflush(pipe);

  // The temporary output exists and holds rendered audio beyond its header.
  auto partial = [&]()
  {
    for (const std::string& n : qvtest::ListDir(dir.Dir()))
    {
      struct stat st;
      if (n.rfind(".out.wav.part-", 0) == 0 && stat(dir.Path(n).c_str(), &st) == 0 && st.st_size > 44 + 4 * 4096)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(qvtest::WaitFor(partial)) << "the renderer never started writing";
  kill(render.Pid(), GetParam().sig);
  const qvtest::ToolResult r = render.Wait();
  std::fclose(pipe);
  EXPECT_EQ(r.termSignal, GetParam().sig) << r.err;
  EXPECT_NE(r.err.find(std::string("interrupted by ") + GetParam().name), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  std::ifstream f(dir.Path("out.wav"));
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "the old take");
  EXPECT_EQ(Leftovers({"in.wav", "in.fifo", "out.wav"}), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"}, SignalCase{SIGTERM, "SIGTERM"}));

// A plug-in that crashes in the middle of the render takes the program down,
// but the old output stays and no unfinished file is left. (Sanitizer builds
// leave crashes to the sanitizer's own report.)
TEST_F(OutputSafety, APluginCrashKeepsTheOldFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "crashes are the sanitizer's to report in this build";
#endif
  std::string error;
  ASSERT_TRUE(
      qvrender::WriteAudioFile(dir.Path("long.wav"), qvtest::Noise(2, 200000), ESampleFormat::kFloat32, &error));
  std::ofstream(dir.Path("out.wav")) << "the old take";
  const qvtest::ToolResult r = qvtest::RunRender(
      {"--plugin", qvtest::ProbePath(5), "--input", dir.Path("long.wav"), "--output", dir.Path("out.wav")});
  EXPECT_EQ(r.termSignal, SIGSEGV) << r.err;
  EXPECT_NE(r.err.find("error: crashed with SIGSEGV"), std::string::npos) << r.err;
  std::ifstream f(dir.Path("out.wav"));
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "the old take");
  EXPECT_EQ(Leftovers({"in.wav", "long.wav", "out.wav"}), std::vector<std::string>());
}

// An existing output is replaced as a whole, keeping its permissions; through
// a symbolic link the file it points to is replaced and the link stays; with
// --no-overwrite (-n) an existing output is refused.
TEST_F(OutputSafety, ReplacingAndNoOverwrite)
{
  const std::string out = dir.Path("out.wav");
  std::ofstream(out) << "old";
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(symlink("out.wav", dir.Path("via.wav").c_str()), 0);

  std::vector<std::string> args = Base();
  args.insert(args.end(), {"-i", input, "-o", dir.Path("via.wav")});
  qvtest::ToolResult r = qvtest::RunRender(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(dir.Path("via.wav").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  AudioData a, in;
  std::string error;
  ASSERT_TRUE(qvrender::ReadAudioFile(out, &a, &error)) << error;
  ASSERT_TRUE(qvrender::ReadAudioFile(input, &in, &error)) << error;
  EXPECT_EQ(a.channels, in.channels);

  const auto before = qvtest::ReadBytes(out);
  for (const char* flag : {"-n", "--no-overwrite"})
  {
    std::vector<std::string> again = Base();
    again.insert(again.end(), {"-i", input, "-o", out, "--param", "Gain=0.5", flag});
    r = qvtest::RunRender(again);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    EXPECT_EQ(qvtest::ReadBytes(out), before);
  }
  EXPECT_EQ(Leftovers({"in.wav", "out.wav", "via.wav"}), std::vector<std::string>());
}

struct FormatCase
{
  const char* name;
  int major;
  int subtype;  // 0: any
};

class OutputFormats : public OutputSafety, public ::testing::WithParamInterface<FormatCase>
{
};

// The container (and codec) is the one the name says.
TEST_P(OutputFormats, FollowTheExtension)
{
  std::vector<std::string> args = Base();
  args.insert(args.end(), {"--input", input, "--output", dir.Path(GetParam().name)});
  const qvtest::ToolResult r = qvtest::RunRender(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* f = sf_open(dir.Path(GetParam().name).c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_close(f);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, GetParam().major) << GetParam().name;
  if (GetParam().subtype)
  {
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, GetParam().subtype) << GetParam().name;
  }
  EXPECT_EQ(info.channels, 2);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputFormats,
                         ::testing::Values(FormatCase{"o.wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT},
                                           FormatCase{"o.AIFF", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
                                           FormatCase{"o.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
                                           FormatCase{"o.ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
                                           FormatCase{"o.mp3", SF_FORMAT_MPEG, 0}));

// Names it cannot write are refused, with the formats it can.
TEST_F(OutputSafety, UnwritableNamesAreRefused)
{
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"cannot write .mp4 files", {"--output", dir.Path("o.mp4")}},
      {"from its name", {"--output", dir.Path("o")}},
      {"--format does not apply to Ogg Vorbis", {"--output", dir.Path("o.ogg"), "--format", "16"}},
      {"FLAC cannot hold 32-bit float", {"--output", dir.Path("o.flac"), "--format", "float"}},
      {"PNG", {"--output", dir.Path("o.wav"), "--plot", dir.Path("p.jpg")}}};
  for (const auto& c : cases)
  {
    std::vector<std::string> args = Base();
    args.insert(args.end(), {"--input", input});
    args.insert(args.end(), c.second.begin(), c.second.end());
    const qvtest::ToolResult r = qvtest::RunRender(args);
    EXPECT_EQ(r.exitCode, 1) << c.first;
    EXPECT_NE(r.err.find(c.first), std::string::npos) << r.err;
    EXPECT_EQ(Leftovers({"in.wav"}), std::vector<std::string>()) << c.first;
  }
}

// "--output -" is a WAV stream on standard output with the same samples as a
// file render; nothing else reaches standard output.
TEST_F(OutputSafety, StandardOutputStream)
{
  for (const char* format : {"16", "24", "float"})
  {
    std::vector<std::string> args = {"--plugin", qvtest::ProbePath(), "--input", input, "--format",
                                     format,     "--output",          "-"};
    const qvtest::ToolResult r = qvtest::RunRender(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("wrote standard output"), std::string::npos) << r.err;
    std::ofstream(dir.Path("stream.wav"), std::ios::binary) << r.out;
    args.back() = dir.Path("file.wav");
    ASSERT_EQ(qvtest::RunRender(args).exitCode, 0);
    AudioData fromStream, fromFile;
    std::string error;
    ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("stream.wav"), &fromStream, &error)) << error;
    ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("file.wav"), &fromFile, &error)) << error;
    EXPECT_EQ(fromStream.NumFrames(), 3000) << format;
    EXPECT_EQ(fromStream.format, fromFile.format) << format;
    EXPECT_EQ(fromStream.channels, fromFile.channels) << format;
  }
}

}  // namespace
