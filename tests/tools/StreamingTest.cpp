// quorvel-render streams: memory that does not grow with the input (measured
// by the test harness on a 10-minute file), warnings for inputs cut short and
// for clipping, and a render without an input that lasts as long as its MIDI.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "framework/raster/RAS_PNG.h"
#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"
#include "tools/render/WaveformPlot.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char* const kDpfSynth = "/usr/lib/vst/Kars-vst.so";
const char* const kLspCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

void Cut(const std::string& from, const std::string& to, double fraction)
{
  const auto bytes = qvtest::ReadBytes(from);
  std::ofstream(to, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() * fraction));
}

int Lines(const std::string& s)
{
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// The same render of a 1-minute and a 10-minute file, plot included: the
// peak memory of the longer one is no larger beyond a small margin (a
// property of the program, not a timing), and it stays under 64 MB.
TEST(Streaming, PeakMemoryDoesNotGrowWithTheInput)
{
  qvtest::ScratchDir dir;
  long peak[2] = {0, 0};
  const long long frames[2] = {60LL * 44100, 600LL * 44100};
  for (int i = 0; i < 2; ++i)
  {
    const std::string in = dir.Path("in" + std::to_string(i) + ".wav");
    ASSERT_TRUE(qvtest::WriteLongSine(in, 2, frames[i]));
    qvtest::RunSpec spec;
    spec.args = {"--plugin", qvtest::ProbePath(), "--input", in,    "--output", dir.Path("out.wav"),
                 "--plot",   dir.Path("p.png"),   "--block", "4096"};
    spec.measureMemory = true;
    const qvtest::ToolResult r = qvtest::RunRender(spec);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    AudioData head;
    struct stat st;
    ASSERT_EQ(stat(dir.Path("out.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 44 + frames[i] * 4);  // 16-bit stereo, every frame
    peak[i] = r.peakKb;
    ASSERT_GT(peak[i], 0);
    unlink(in.c_str());
  }
  std::printf("peak memory: 1-minute input %ld KB, 10-minute input %ld KB\n", peak[0], peak[1]);
  ::testing::Test::RecordProperty("peak_kb_1min", std::to_string(peak[0]));
  ::testing::Test::RecordProperty("peak_kb_10min", std::to_string(peak[1]));
  EXPECT_LT(peak[1], peak[0] + 16 * 1024);
  if (!kSanitized)
  {
    EXPECT_LE(peak[1], 64 * 1024);
  }
}

// Files whose header promises more than they hold (WAV, AIFF), and a FLAC
// file whose data stops: each renders the part that can be read, with one
// warning line.
TEST(Streaming, InputsCutShortAreReported)
{
  qvtest::ScratchDir dir;
  std::string error;
  const AudioData in = qvtest::Noise(2, 40000);
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("whole.wav"), in, ESampleFormat::kPCM16, &error)) << error;
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("whole.flac"), in, ESampleFormat::kPCM16, &error)) << error;
  Cut(dir.Path("whole.wav"), dir.Path("cut.wav"), 0.5);
  Cut(dir.Path("whole.flac"), dir.Path("cut.flac"), 0.5);

  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("whole.aiff"), in, ESampleFormat::kPCM16, &error)) << error;
  Cut(dir.Path("whole.aiff"), dir.Path("cut.aiff"), 0.5);
  struct Case
  {
    const char* file;
    const char* message;
  };
  for (const Case& c :
       {Case{"cut.wav", "is cut short"}, Case{"cut.aiff", "is cut short"}, Case{"cut.flac", "ends after"}})
  {
    const qvtest::ToolResult r = qvtest::RunRender(
        {"--plugin", qvtest::ProbePath(), "--input", dir.Path(c.file), "--output", dir.Path("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: '" + dir.Path(c.file) + "' "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    AudioData out;
    ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("out.wav"), &out, &error)) << error;
    EXPECT_GT(out.NumFrames(), 1000) << c.file;
    EXPECT_LT(out.NumFrames(), 40000) << c.file;
    for (long long f = 0; f < out.NumFrames(); f += 997)
      ASSERT_NEAR(out.channels[0][f], in.channels[0][f], 1.0 / 32768) << c.file << " frame " << f;
  }
  // A whole file says nothing.
  const qvtest::ToolResult r = qvtest::RunRender(
      {"--plugin", qvtest::ProbePath(), "--input", dir.Path("whole.flac"), "--output", dir.Path("out.wav")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// A WAV stream whose header does not know its length (the placeholder sizes
// of a stream writer), read through a pipe: all of it is rendered, without a
// word of an input cut short.
TEST(Streaming, StreamOfUnknownLengthThroughAPipe)
{
  qvtest::ScratchDir dir;
  std::string error;
  const AudioData in = qvtest::Noise(2, 50000);
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("in.wav"), in, ESampleFormat::kPCM16, &error)) << error;
  std::vector<unsigned char> bytes = qvtest::ReadBytes(dir.Path("in.wav"));
  ASSERT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  for (size_t at : {size_t(4), size_t(40)})
    for (size_t k = 0; k < 4; ++k) bytes[at + k] = 0xFF;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  qvtest::RunSpec spec;
  spec.args = {"--plugin", qvtest::ProbePath(), "--input", fifo,
               "--output", dir.Path("out.wav"), "--plot",  dir.Path("p.png")};
  qvtest::RunningRender render(spec);
  FILE* pipe = std::fopen(fifo.c_str(), "wb");
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), pipe), bytes.size());
  std::fclose(pipe);
  const qvtest::ToolResult r = render.Wait();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  AudioData out;
  ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("out.wav"), &out, &error)) << error;
  ASSERT_EQ(out.NumFrames(), 50000);
  for (int c = 0; c < 2; ++c)
    for (long long f = 0; f < 50000; f += 101) ASSERT_NEAR(out.channels[c][f], in.channels[c][f], 1.0 / 32768);
  std::unique_ptr<RAS_IBitmap> png(RAS_LoadPNG(dir.Path("p.png").c_str(), nullptr));
  ASSERT_TRUE(png);
}

// An integer output that clips says how often and how far; a float output
// keeps the values and says nothing; --quiet silences the warning.
TEST(Streaming, ClippingIsReported)
{
  qvtest::ScratchDir dir;
  AudioData in = qvtest::Noise(2, 10000);
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("in.wav"), in, ESampleFormat::kFloat32, &error)) << error;
  // 16-bit steps: beyond the largest positive code, or below the most negative.
  long long expected = 0;
  double peak = 0;
  for (const auto& c : in.channels)
    for (double v : c)
    {
      expected += v * 2.0 >= 1.0 - 1.0 / 65536 || v * 2.0 < -1.0 - 1.0 / 65536;
      peak = std::max(peak, std::fabs(v * 2.0));
    }
  char peakText[32];
  std::snprintf(peakText, sizeof peakText, "%.3f", peak);
  const std::vector<std::string> base = {"--plugin",         qvtest::ProbePath(), "--input",
                                         dir.Path("in.wav"), "--param",           "Gain=2"};
  auto run = [&](std::vector<std::string> extra)
  {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return qvtest::RunRender(args);
  };
  qvtest::ToolResult r = run({"--output", dir.Path("o16.wav"), "--format", "16"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + std::to_string(expected) + " samples clipped at full scale (peak " + peakText),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("dBFS"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  r = run({"--output", dir.Path("of.wav")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = run({"--output", dir.Path("oq.wav"), "--format", "16", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

// The same with a real compressor and 30 dB of make-up gain.
TEST(Streaming, ClippingOfARealCompressor)
{
  if (!qvtest::FileExists(kLspCompressor)) GTEST_SKIP() << kLspCompressor << " is not installed";
  qvtest::ScratchDir dir;
  const qvtest::ToolResult r = qvtest::RunRender(
      {"--plugin", kLspCompressor, "--bars", "1", "--param", "mk=30", "--format", "24", "--output", dir.Path("c.wav")},
      true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("samples clipped at full scale (peak "), std::string::npos) << r.err;
}

// Without an input, a note list sets the length: up to its last note's end
// (long after the chord's 8 bars) plus the tail; an instrument gets no input,
// and the plot has no input lanes.
TEST(Streaming, MidiWithoutInputLastsUntilTheLastNote)
{
  if (!qvtest::FileExists(kDpfSynth)) GTEST_SKIP() << kDpfSynth << " is not installed";
  qvtest::ScratchDir dir;
  std::ofstream(dir.Path("notes.txt")) << "0 60 100 1\n40 64 100 2\n";
  const qvtest::ToolResult r =
      qvtest::RunRender({"--plugin", kDpfSynth, "--midi", dir.Path("notes.txt"), "--bpm", "120", "--tail", "0.5",
                         "--output", dir.Path("k.wav"), "--plot", dir.Path("k.png")},
                        true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  AudioData out;
  std::string error;
  ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("k.wav"), &out, &error)) << error;
  // The last note ends at beat 42: frame 42 * 22050, which must be rendered.
  EXPECT_EQ(out.NumFrames(), 42 * 22050 + 1 + 22050);
  double late = 0;
  for (long long f = 40 * 22050; f < 42 * 22050; ++f) late = std::max(late, std::fabs(out.channels[0][f]));
  EXPECT_GT(late, 0.05) << "the note after the chord's 8 bars is heard";
  std::unique_ptr<RAS_IBitmap> png(RAS_LoadPNG(dir.Path("k.png").c_str(), nullptr));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->getHeight(), qvrender::MakePlotLayout(0, 1, out.NumFrames()).height);
}

// Notes beyond the end of an input are named, not silently dropped.
TEST(Streaming, NotesAfterTheEndAreReported)
{
  qvtest::ScratchDir dir;
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("in.wav"), qvtest::Noise(2, 22050), ESampleFormat::kFloat32, &error));
  std::ofstream(dir.Path("notes.txt")) << "0 60 100 0.5\n4 62 100 1\n";
  const qvtest::ToolResult r =
      qvtest::RunRender({"--plugin", qvtest::ProbePath(), "--input", dir.Path("in.wav"), "--midi",
                         dir.Path("notes.txt"), "--bpm", "120", "--output", dir.Path("o.wav")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: 2 MIDI events at or after the end of the render (the first at 2.000 s)"),
            std::string::npos)
      << r.err;
}

}  // namespace
