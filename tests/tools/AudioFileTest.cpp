// Audio files through libsndfile: bit-exact round trips, the integer scaling
// and clipping, other containers, and the errors for unusable files.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>

#include "tests/tools/TestSupport.h"
#include "tools/render/AudioFile.h"

using qvrender::AudioData;
using qvrender::ESampleFormat;

namespace
{

// Compares floats by their bits, so -0.0 and 0.0 or two denormals count as equal only when they
// are identical, which == would not ensure.
uint32_t Bits(float f)
{
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct FloatCase
{
  int channels;
  double rate;
  const char* ext;
};

class FloatRoundTrip : public ::testing::TestWithParam<FloatCase>
{
};

// Runs for each FloatCase below: mono and stereo WAV and stereo AIFF at three sample rates.
TEST_P(FloatRoundTrip, IsBitExact)
{
  const FloatCase c = GetParam();
  qvtest::ScratchDir dir;
  AudioData a = qvtest::Noise(c.channels, 5000, c.rate);
  // Values a float file can hold but integer scaling would spoil.
  const float specials[] = {
      1.0f,   -1.0f, 1.5f, -3.25f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(),
      1e-30f, 0.0f,  -0.0f};
  // Overwrites the first nine frames of channel 0 with the special values; the rest stays noise.
  for (size_t i = 0; i < sizeof specials / sizeof specials[0]; ++i) a.channels[0][i] = specials[i];
  const std::string path = dir.Path(std::string("f.") + c.ext);
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(path, a, ESampleFormat::kFloat32, &error)) << error;
  AudioData b;
  ASSERT_TRUE(qvrender::ReadAudioFile(path, &b, &error)) << error;
  EXPECT_EQ(b.format, ESampleFormat::kFloat32);
  EXPECT_EQ(b.sampleRate, c.rate);
  ASSERT_EQ(b.NumChannels(), c.channels);
  ASSERT_EQ(b.NumFrames(), a.NumFrames());
  for (int ch = 0; ch < c.channels; ++ch)
    for (long long i = 0; i < a.NumFrames(); ++i)
      ASSERT_EQ(Bits(static_cast<float>(b.channels[ch][i])), Bits(static_cast<float>(a.channels[ch][i])))
          << "channel " << ch << " frame " << i;
}

// The same audio written twice, a second apart, gives the same bytes: nothing
// in the file records when it was written.
TEST_P(FloatRoundTrip, SameAudioSameBytes)
{
  const FloatCase c = GetParam();
  qvtest::ScratchDir dir;
  const AudioData a = qvtest::Noise(c.channels, 1000, c.rate);
  const std::string first = dir.Path(std::string("1.") + c.ext), second = dir.Path(std::string("2.") + c.ext);
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(first, a, ESampleFormat::kFloat32, &error)) << error;
  // Waits more than a second, so a timestamp with one-second resolution would make the two files
  // differ.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_TRUE(qvrender::WriteAudioFile(second, a, ESampleFormat::kFloat32, &error)) << error;
  EXPECT_EQ(qvtest::ReadBytes(first), qvtest::ReadBytes(second));
}

INSTANTIATE_TEST_SUITE_P(Files, FloatRoundTrip,
                         ::testing::Values(FloatCase{1, 44100, "wav"}, FloatCase{2, 48000, "wav"},
                                           FloatCase{2, 96000, "aiff"}));

struct IntCase
{
  ESampleFormat format;
  int bits;
  const char* ext;
};

class IntegerFiles : public ::testing::TestWithParam<IntCase>
{
};

// Every value on the format's grid survives a write and a read unchanged, and
// the file holds exactly the integers a reader of that depth expects.
TEST_P(IntegerFiles, RoundTripAndScaling)
{
  const IntCase c = GetParam();
  qvtest::ScratchDir dir;
  // One step of the integer grid, 2 to the power 1 - bits: 1/32768 for 16 bits.
  const double step = std::ldexp(1.0, -(c.bits - 1));
  AudioData a;
  a.sampleRate = 44100;
  a.channels.assign(2, std::vector<double>(2000));
  for (int i = 0; i < 2000; ++i)
  {
    // Channel 0 runs from -7000 to +6993 steps and channel 1 from 0 down to -1999 steps, all whole
    // multiples of step and so exactly representable at every depth.
    a.channels[0][i] = (i - 1000) * step * 7.0;
    a.channels[1][i] = -(i * step);
  }
  a.channels[0][0] = -1.0;        // the most negative code
  a.channels[0][1] = 1.0 - step;  // the most positive code
  const std::string path = dir.Path(std::string("i.") + c.ext);
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(path, a, c.format, &error)) << error;
  AudioData b;
  ASSERT_TRUE(qvrender::ReadAudioFile(path, &b, &error)) << error;
  EXPECT_EQ(b.format, c.format);
  ASSERT_EQ(b.NumFrames(), 2000);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(b.channels[ch][i], a.channels[ch][i]) << ch << ":" << i;

  if (c.bits == 16)
  {  // the raw codes, read back by libsndfile itself
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    short s[4];
    // Two stereo frames arrive interleaved in four shorts, so s[0] and s[2] are channel 0 of
    // frames 0 and 1.
    ASSERT_EQ(sf_readf_short(f, s, 2), 2);
    sf_close(f);
    // -1.0 must map to -32768 and 1 - 1/32768 to 32767, so the scale is 32768, not 32767.
    EXPECT_EQ(s[0], -32768);
    EXPECT_EQ(s[2], 32767);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, IntegerFiles,
                         ::testing::Values(IntCase{ESampleFormat::kPCM16, 16, "wav"},
                                           IntCase{ESampleFormat::kPCM24, 24, "wav"},
                                           IntCase{ESampleFormat::kPCM32, 32, "wav"},
                                           IntCase{ESampleFormat::kPCM24, 24, "flac"},
                                           IntCase{ESampleFormat::kPCM16, 16, "aif"}));

TEST(IntegerFiles, RoundToNearestAndClipAtFullScale)
{
  qvtest::ScratchDir dir;
  AudioData a;
  a.channels = {{2.0, -2.0, 1.0, 0.4 / 32768.0, 0.6 / 32768.0, -0.6 / 32768.0, NAN}};
  std::string error;
  ASSERT_TRUE(qvrender::WriteAudioFile(dir.Path("c.wav"), a, ESampleFormat::kPCM16, &error)) << error;
  AudioData b;
  ASSERT_TRUE(qvrender::ReadAudioFile(dir.Path("c.wav"), &b, &error)) << error;
  const double q = 1.0 / 32768.0;
  // Traced through the 16-bit grid: 2.0 clips to 32767 and -2.0 to -32768, 1.0 also clips to
  // 32767, 0.4 of a step rounds to 0, 0.6 rounds to 1 and -0.6 to -1, and NaN is written as 0.
  const std::vector<double> expected = {32767 * q, -1.0, 32767 * q, 0.0, q, -q, 0.0};
  EXPECT_EQ(b.channels[0], expected);
}

TEST(AudioFileErrors, ReportTheReason)
{
  qvtest::ScratchDir dir;
  // The temporary stream writes and closes the file at the end of this statement, before it is
  // read.
  std::ofstream(dir.Path("text.wav")) << "this is not audio\n";
  AudioData a;
  std::string error;
  EXPECT_FALSE(qvrender::ReadAudioFile(dir.Path("missing.wav"), &a, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  EXPECT_FALSE(qvrender::ReadAudioFile(dir.Path("text.wav"), &a, &error));
  EXPECT_NE(error.find("as audio"), std::string::npos) << error;

  AudioData ok = qvtest::Noise(1, 10);
  // A FLAC file cannot hold 32-bit float samples, so the write is refused with a message naming
  // FLAC.
  EXPECT_FALSE(qvrender::WriteAudioFile(dir.Path("x.flac"), ok, ESampleFormat::kFloat32, &error));
  EXPECT_NE(error.find("FLAC"), std::string::npos) << error;
  EXPECT_FALSE(qvrender::WriteAudioFile(dir.Path("no/such/dir/x.wav"), ok, ESampleFormat::kFloat32, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(SampleFormats, ParseNames)
{
  ESampleFormat f;
  EXPECT_TRUE(qvrender::ParseSampleFormat("16", &f));
  EXPECT_EQ(f, ESampleFormat::kPCM16);
  EXPECT_TRUE(qvrender::ParseSampleFormat("FLOAT", &f));
  EXPECT_EQ(f, ESampleFormat::kFloat32);
  // Only the depths the writer supports are accepted; "8" and an empty name are refused.
  EXPECT_FALSE(qvrender::ParseSampleFormat("8", &f));
  EXPECT_FALSE(qvrender::ParseSampleFormat("", &f));
}

}  // namespace
