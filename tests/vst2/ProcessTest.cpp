// The three processing callbacks (bit-exact pass-through, accumulation, hosts
// that break the rules), get/set parameter, and entries from two threads.

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

enum class Mode
{
  kReplacing32,
  kAccumulating32,
  kDouble64
};

const char* ModeName(Mode m)
{
  switch (m)
  {
    case Mode::kReplacing32:
      return "32-bit replacing";
    case Mode::kAccumulating32:
      return "32-bit accumulating";
    default:
      return "64-bit";
  }
}

// Full-range normal values, zeros, signs and denormals of the sample type.
template <typename T>
void FillRandom(qvtest::AudioBuffers<T>& b, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  const T tiniest = std::numeric_limits<T>::denorm_min();
  for (int c = 0; c < b.Channels(); ++c)
    for (int s = 0; s < b.Frames(); ++s)
    {
      if (s % 97 == 0)
        b[c][s] = T(0);
      else if (s % 31 == 0)
        b[c][s] = static_cast<T>(tiniest * static_cast<T>(1 + s % 1000) * (s % 2 ? T(1) : T(-1)));
      else
        b[c][s] = static_cast<T>(std::ldexp(unit(rng), exponent(rng)));
    }
}

// What a 32-bit host receives for a sample the render loop produced: the sample
// itself, but never a subnormal one (handed over as a zero of its sign).
float HostFloat(float f)
{
  return std::fpclassify(f) == FP_SUBNORMAL ? std::copysign(0.0f, f) : f;
}

// Runs one block in the given mode on random input; checks the output bit for bit.
void ExpectPassThrough(qvtest::VstTestHost& host, Mode mode, int frames, unsigned seed)
{
  SCOPED_TRACE(testing::Message() << ModeName(mode) << ", " << frames << " frames");
  if (mode == Mode::kDouble64)
  {
    qvtest::AudioBuffers<double> in(2, frames), out(2, frames);
    FillRandom(in, seed);
    out.Fill(-99.0);
    host.ProcessDouble(in, out);
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(std::memcmp(in[c].data(), out[c].data(), frames * sizeof(double)), 0) << "channel " << c;
    return;
  }
  qvtest::AudioBuffers<float> in(2, frames), out(2, frames), expected(2, frames);
  FillRandom(in, seed);
  if (mode == Mode::kAccumulating32)
  {
    FillRandom(out, seed + 1);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < frames; ++s) expected[c][s] = HostFloat(out[c][s] + in[c][s]);
    host.ProcessAccumulating(in, out);
  }
  else
  {
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < frames; ++s) expected[c][s] = HostFloat(in[c][s]);
    out.Fill(-99.0f);
    host.ProcessReplacing(in, out);
  }
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(std::memcmp(expected[c].data(), out[c].data(), frames * sizeof(float)), 0) << "channel " << c;
}

class Vst2ProcessTest : public Vst2Test, public testing::WithParamInterface<Mode>
{
};

TEST_P(Vst2ProcessTest, PassesAudioBitExactly)
{
  host.Start(44100.0f, 512);
  unsigned seed = 1;
  for (int frames : {1, 2, 63, 512, 1024}) ExpectPassThrough(host, GetParam(), frames, seed++);
}

TEST_P(Vst2ProcessTest, BeforeOpenAndBeforeMainsOn)
{
  // No dispatcher request at all yet, then opened but never resumed.
  ExpectPassThrough(host, GetParam(), 256, 7);
  host.Open();
  ExpectPassThrough(host, GetParam(), 256, 8);
}

TEST_P(Vst2ProcessTest, MoreFramesThanAnnounced)
{
  host.Start(48000.0f, 64);
  ExpectPassThrough(host, GetParam(), 5000, 9);
  ExpectPassThrough(host, GetParam(), 64, 10);
  host.SetBlockSize(0);
  ExpectPassThrough(host, GetParam(), 300, 11);
}

TEST_P(Vst2ProcessTest, EmptyAndNegativeBlocksTouchNoSampleButReachTheRenderLoop)
{
  host.Start();
  host.SetTime(qvtest::VstTestHost::MakeTime(93.0, 5, 8, 4410.0, 2.0));
  for (int frames : {0, -1, -4096})
  {
    qvtest::AudioBuffers<double> inD(2, 8), outD(2, 8);
    qvtest::AudioBuffers<float> inF(2, 8), outF(2, 8);
    inD.Fill(1.0);
    outD.Fill(-5.0);
    inF.Fill(1.0f);
    outF.Fill(-5.0f);
    switch (GetParam())
    {
      case Mode::kReplacing32:
        host.ProcessReplacing(inF, outF, frames);
        break;
      case Mode::kAccumulating32:
        host.ProcessAccumulating(inF, outF, frames);
        break;
      case Mode::kDouble64:
        host.ProcessDouble(inD, outD, frames);
        break;
    }
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 8; ++s)
      {
        ASSERT_EQ(outD[c][s], -5.0);
        ASSERT_EQ(outF[c][s], -5.0f);
      }
  }
  // Each empty block reached the render loop with no frames, and its view of the
  // host's transport is fresh.
  EXPECT_EQ(Diag(kDiagBlocks), "3 0");
  EXPECT_EQ(Diag(kDiagTimeA), "93 4410 2 -1");
  ExpectPassThrough(host, GetParam(), 16, 12);
}

TEST_P(Vst2ProcessTest, AsksForMidiEveryCallAndRestoresTheHostsFloatingPointState)
{
  host.Start();
  // The control bits (rounding, masks, FTZ, DAZ) are the host's mode; the low six
  // bits are sticky exception flags that the sample conversions may legitimately set.
  constexpr unsigned kControlBits = ~0x3Fu;
  const unsigned csr = _mm_getcsr() & kControlBits;
  for (int i = 0; i < 3; ++i) ExpectPassThrough(host, GetParam(), 32, 20 + i);
  EXPECT_EQ(_mm_getcsr() & kControlBits, csr);
  EXPECT_EQ(host.CountCalls(audioMasterWantMidi), 3);
  EXPECT_EQ(Diag(kDiagBlocks), "3 32");
}

TEST_P(Vst2ProcessTest, RenderLoopFlushesDenormalsWhileTinySamplesPassExactly)
{
  host.Start();
  // Denormal samples come back bit for bit from a 64-bit host; to a 32-bit host
  // as zeros of their sign.
  ExpectPassThrough(host, GetParam(), 64, 40);
#if defined(__SSE__) || defined(__x86_64__)
  EXPECT_EQ(DiagInt(kDiagRenderFlush), 0x8040);  // flush-to-zero and denormals-are-zero
#endif
}

TEST_F(Vst2Test, TinyThirtyTwoBitInputReachesTheRenderLoopExactly)
{
  // Added to the smallest normal float, a subnormal input shows in the sum's last
  // bits: had it been flushed on its way in, the sums would all be FLT_MIN. Taken
  // away from it, the result is subnormal and reaches the host as zero.
  host.Start();
  qvtest::AudioBuffers<float> in(2, 8), out(2, 8);
  for (int s = 0; s < 8; ++s)
  {
    in[0][s] = std::numeric_limits<float>::denorm_min() * static_cast<float>(s + 1);
    in[1][s] = -in[0][s];
  }
  out.Fill(std::numeric_limits<float>::min());
  host.ProcessAccumulating(in, out);
  for (int s = 0; s < 8; ++s)
  {
    EXPECT_EQ(out[0][s], std::numeric_limits<float>::min() + in[0][s]) << s;
    EXPECT_NE(out[0][s], std::numeric_limits<float>::min()) << s;
    EXPECT_EQ(out[1][s], 0.0f) << s;
    EXPECT_FALSE(std::signbit(out[1][s])) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrecisions, Vst2ProcessTest,
                         testing::Values(Mode::kReplacing32, Mode::kAccumulating32, Mode::kDouble64));

TEST_F(Vst2Test, MissingHostBuffersReadAsSilenceAndAreNotWritten)
{
  host.Start();
  float in0[8], out0[8];
  for (int s = 0; s < 8; ++s) in0[s] = 0.25f * s;
  float* ins[2] = {in0, nullptr};
  float* outs[2] = {out0, nullptr};
  host.Effect()->processReplacing(host.Effect(), ins, outs, 8);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(out0[s], 0.25f * s);
  // Whole arrays missing.
  host.Effect()->processReplacing(host.Effect(), nullptr, outs, 8);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(out0[s], 0.0f);
  host.Effect()->processReplacing(host.Effect(), ins, nullptr, 8);
  host.Effect()->processDoubleReplacing(host.Effect(), nullptr, nullptr, 8);
  ExpectPassThrough(host, Mode::kReplacing32, 8, 30);
}

TEST_F(Vst2Test, GetAndSetParameterUseNormalisedValues)
{
  host.SetParameter(3, 0.375f);
  EXPECT_EQ(host.GetParameter(3), 0.375f);
  // A stepped parameter rounds: Steps 1..16 at 0.5 is 8.5, rounded up to 9.
  host.SetParameter(kSteps, 0.5f);
  EXPECT_EQ(host.ParamDisplay(kSteps), "9");
  EXPECT_FLOAT_EQ(host.GetParameter(kSteps), 8.0f / 15.0f);
  // Each change reaches the effect; the host is not told back.
  const int changes = DiagInt(kDiagParamChanges);
  host.SetParameter(4, 0.5f);
  EXPECT_EQ(DiagInt(kDiagParamChanges), changes + 1);
  EXPECT_EQ(host.CountCalls(audioMasterAutomate), 0);
}

struct HostValueCase
{
  int idx;
  float value;
  float normalized;     // what getParameter answers afterwards
  const char* display;  // and what the host then shows
};

TEST_F(Vst2Test, HostValuesOutsideZeroToOneAreHeldInsideTheRange)
{
  host.SetProgram(29);  // the initial values: Gain 0 dB, Shaped 0.25
  const HostValueCase cases[] = {
      {kGainDb, -0.5f, 0.0f, "-24.0"},  // not -48 dB below a -24 dB minimum
      {kGainDb, 1.5f, 1.0f, "24.0"},
      {kGainDb, -INFINITY, 0.0f, "-24.0"},
      {kGainDb, std::nanf(""), 0.0f, "-24.0"},  // no number: nothing changes
      {kOddOnly, -0.5f, 0.0f, "0.000"},         // shaped: not (-0.5)^2 = 0.25
      {kSteps, -1.0f, 0.0f, "1"},
      {kSteps, 2.0f, 1.0f, "16"},
  };
  for (const HostValueCase& c : cases)
  {
    const int changes = DiagInt(kDiagParamChanges);
    host.SetParameter(c.idx, c.value);
    EXPECT_EQ(host.GetParameter(c.idx), c.normalized) << c.idx << " " << c.value;
    EXPECT_EQ(host.ParamDisplay(c.idx), c.display) << c.idx << " " << c.value;
    EXPECT_EQ(DiagInt(kDiagParamChanges), changes + (std::isnan(c.value) ? 0 : 1));
  }
}

TEST_F(Vst2Test, ParameterIndexOutsideTheParametersIsIgnored)
{
  const std::vector<uint8_t> state = host.GetChunk(true);
  const int changes = DiagInt(kDiagParamChanges);
  for (int32_t idx : {-1, kNumParams, 0x7FFFFFFF, -0x7FFFFFFF - 1})
  {
    EXPECT_EQ(host.GetParameter(idx), 0.0f) << idx;
    host.SetParameter(idx, 0.9f);
  }
  EXPECT_EQ(host.GetChunk(true), state);
  EXPECT_EQ(DiagInt(kDiagParamChanges), changes);
}

TEST_F(Vst2Test, HostThreadsMayProcessAndConfigureAtTheSameTime)
{
  host.Start(44100.0f, 128);
  const std::vector<uint8_t> bank = host.GetChunk(false);
  std::thread audio(
      [this]
      {
        qvtest::AudioBuffers<float> in(2, 128), out(2, 128), expected(2, 128);
        FillRandom(in, 3);
        for (int s = 0; s < 128; ++s) expected[0][s] = HostFloat(in[0][s]);
        for (int i = 0; i < 400; ++i)
        {
          host.ProcessReplacing(in, out);
          ASSERT_EQ(std::memcmp(expected[0].data(), out[0].data(), 128 * sizeof(float)), 0);
          host.SetParameter(i % kNumParams, static_cast<float>(i % 10) / 10.0f);
        }
      });
  for (int i = 0; i < 100; ++i)
  {
    host.SetProgram(i % kNumPresets);
    host.SendMidi(i % 64, 0x90, 60, 100);
    host.ParamDisplay(i % kNumParams);
    if (i % 10 == 0)
    {
      EXPECT_EQ(host.SetChunk(false, bank), 1);
    }
  }
  audio.join();
  EXPECT_EQ(host.SetChunk(false, bank), 1);
}

}  // namespace
}  // namespace vst2test
