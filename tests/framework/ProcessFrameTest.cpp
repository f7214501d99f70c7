/*
 * Checks how the effect base moves one block between host buffers and the plug-in. Host arrays of
 * 32- or 64-bit samples are attached, run through the render loop or passed through, and written
 * back either replacing or accumulating. HostBuffers owns the samples and the pointer array that
 * the attach calls take. FillRamp gives each channel its own ramp, and Connected wires every
 * channel and announces a block size. Each block follows the same order: connections and block
 * size, AttachInputBuffers, AttachOutputBuffers, then one process call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestEffect.h"

namespace
{

// Host-side buffers of one block: n channels of frames samples.
template <class T>
struct HostBuffers
{
  // Every channel starts as frames zeros, since std::vector value-initializes its elements.
  HostBuffers(int nChannels, int frames)
      : data(static_cast<size_t>(nChannels), std::vector<T>(static_cast<size_t>(frames)))
  {
    // The pointers are taken once all vectors are built; data is not resized afterwards, so they
    // stay valid for the attach calls.
    for (auto& ch : data) ptrs.push_back(ch.data());
  }
  T** Ptrs() { return ptrs.data(); }
  std::vector<std::vector<T>> data;
  std::vector<T*> ptrs;
};

template <class T>
void FillRamp(HostBuffers<T>* b, int seed)
{
  // Sample s of channel c is 0.001 * (seed + 1) * (s + 1) - 0.3 * c; with seed 1, channel 1 starts
  // at 0.002 - 0.3 = -0.298, so channels differ by a constant offset.
  for (size_t c = 0; c < b->data.size(); ++c)
    for (size_t s = 0; s < b->data[c].size(); ++s)
      b->data[c][s] = static_cast<T>(0.001 * static_cast<double>(seed + 1) * static_cast<double>(s + 1) -
                                     0.3 * static_cast<double>(c));
}

TestEffect* Connected(TestEffect* fx, int blockSize)
{
  // Every input and output is marked connected; a test that wants a gap disconnects a channel
  // afterwards, as RunBlock does for input 1.
  fx->SetInputChannelConnections(0, fx->NInChannels(), true);
  fx->SetOutputChannelConnections(0, fx->NOutChannels(), true);
  fx->SetBlockSize(blockSize);
  return fx;
}

// A plug-in that doubles its input, to tell its render loop from the pass-through.
struct Doubler : TestEffect
{
  // Doubling tells the render loop from a plain copy; only channels 0 and 1 are written, matching
  // the two-in, two-out blocks that every caller attaches.
  void ProcessDoubleReplacing(double** in, double** out, int n) override
  {
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < n; ++s) out[c][s] = 2.0 * in[c][s];
  }
};

// Runs one block through a fresh instance in the given mode and returns its output.
enum class Mode
{
  k64,
  k32,
  k32Accumulating
};

// The same ramp goes through a fresh Doubler announced at one block size and processed at another,
// so two calls that differ only in announced can be compared sample for sample.
std::vector<std::vector<float>> RunBlock(int announced, int frames, Mode mode, bool secondInputConnected)
{
  Doubler fx;
  Connected(&fx, announced);
  if (!secondInputConnected) fx.SetInputChannelConnections(1, 1, false);
  std::vector<std::vector<float>> result;
  if (mode == Mode::k64)
  {
    HostBuffers<double> in(2, frames), out(2, frames);
    FillRamp(&in, 1);
    fx.AttachInputBuffers(0, 2, in.Ptrs(), frames);
    fx.AttachOutputBuffers(0, 2, out.Ptrs());
    fx.ProcessBuffers(0.0, frames);
    // Doubles are narrowed to float so every mode returns one type; the 64-bit comparison is made
    // after rounding.
    for (auto& ch : out.data) result.emplace_back(ch.begin(), ch.end());
  }
  else
  {
    HostBuffers<float> in(2, frames), out(2, frames);
    FillRamp(&in, 1);
    // The output starts at 0.5, so accumulating adds twice the input onto 0.5, while replacing
    // must overwrite it.
    for (auto& ch : out.data)
      for (float& v : ch) v = 0.5f;
    fx.AttachInputBuffers(0, 2, in.Ptrs(), frames);
    fx.AttachOutputBuffers(0, 2, out.Ptrs());
    if (mode == Mode::k32)
      fx.ProcessBuffers(0.0f, frames);
    else
      fx.ProcessBuffersAccumulating(0.0f, frames);
    result = out.data;
  }
  return result;
}

}  // namespace

TEST(ProcessFrame, PassThrough64BitIsExact)
{
  TestEffect fx;
  Connected(&fx, 64);
  HostBuffers<double> in(2, 64), out(2, 64);
  FillRamp(&in, 3);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 64);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  EXPECT_EQ(fx.GetInData()[0], in.data[0].data());  // 64-bit input is not copied
  fx.ProcessBuffers(0.0, 64);
  EXPECT_EQ(out.data, in.data);
}

TEST(ProcessFrame, PassThrough32BitAndAccumulating)
{
  TestEffect fx;
  Connected(&fx, 32);
  HostBuffers<float> in(2, 32), out(2, 32);
  FillRamp(&in, 5);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 32);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  fx.ProcessBuffers(0.0f, 32);
  // Float to double to float round-trips exactly, so the plain copy compares equal.
  EXPECT_EQ(out.data, in.data);

  // Accumulating: the new output is added to what the host's buffer holds.
  std::vector<std::vector<float>> expected = out.data;
  // After the replacing block out equals in, so each expected sample is twice the input.
  for (size_t c = 0; c < 2; ++c)
    for (size_t s = 0; s < 32; ++s) expected[c][s] = out.data[c][s] + in.data[c][s];
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 32);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  fx.ProcessBuffersAccumulating(0.0f, 32);
  EXPECT_EQ(out.data, expected);
}

TEST(ProcessFrame, UnconnectedInputReadsSilenceEvenAfter32BitInput)
{
  TestEffect fx;
  Connected(&fx, 16);
  HostBuffers<float> in(2, 16), out(2, 16);
  FillRamp(&in, 2);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 16);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  fx.ProcessBuffers(0.0f, 16);
  // Channel 1 carried real data, so the zeros checked below come from the disconnection and not
  // from an empty ramp.
  ASSERT_NE(out.data[1][3], 0.0f);

  // The host now connects only one input; the second channel's scratch still held
  // the last converted block, and must read as zeros from now on.
  fx.SetInputChannelConnections(1, 1, false);
  HostBuffers<float> mono(1, 16);
  FillRamp(&mono, 4);
  fx.AttachInputBuffers(0, 2, mono.Ptrs(), 16);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  fx.ProcessBuffers(0.0f, 16);
  EXPECT_EQ(out.data[0], mono.data[0]);
  EXPECT_EQ(out.data[1], std::vector<float>(16, 0.0f));
}

TEST(ProcessFrame, UnconnectedOutputIsNotWrittenToTheHost)
{
  TestEffect fx;
  Connected(&fx, 8);
  fx.SetOutputChannelConnections(1, 1, false);
  HostBuffers<float> in(2, 8), out(1, 8);
  FillRamp(&in, 1);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 8);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());  // one host pointer for the one connected output
  fx.ProcessBuffers(0.0f, 8);
  EXPECT_EQ(out.data[0], in.data[0]);
}

TEST(ProcessFrame, LargerBlockThanAnnouncedGivesTheSameOutput)
{
  // 64 announced, 700 processed: the scratch buffers grow, nothing is read or
  // written outside them (checked by the sanitizers), and the output equals that
  // of an instance that had been told 700.
  for (Mode mode : {Mode::k64, Mode::k32, Mode::k32Accumulating})
    for (bool stereoIn : {true, false})
    {
      // grown has its scratch enlarged from 64 to 700 frames while processing; announced had room
      // from the start.
      const auto grown = RunBlock(64, 700, mode, stereoIn);
      const auto announced = RunBlock(700, 700, mode, stereoIn);
      EXPECT_EQ(grown, announced) << static_cast<int>(mode) << stereoIn;
      // Sample 699 lies far past the 64 frames announced.
      EXPECT_EQ(grown[0][699], announced[0][699]);
    }
  // The same before any block size was set at all.
  const auto none = RunBlock(0, 300, Mode::k32, false);
  EXPECT_EQ(none, RunBlock(300, 300, Mode::k32, false));
}

TEST(ProcessFrame, GrowingKeepsTheAnnouncedSizeAndLaterBlocksWork)
{
  Doubler fx;
  Connected(&fx, 32);
  HostBuffers<float> in(2, 128), out(2, 128);
  FillRamp(&in, 7);
  // 128 exceeds the announced 32; smaller and larger blocks then alternate.
  for (int frames : {128, 16, 128, 32})
  {
    fx.AttachInputBuffers(0, 2, in.Ptrs(), frames);
    fx.AttachOutputBuffers(0, 2, out.Ptrs());
    fx.ProcessBuffers(0.0f, frames);
    // Doubling a float is exact, so the last sample of each block compares with ==.
    EXPECT_EQ(out.data[1][static_cast<size_t>(frames - 1)], 2.0f * in.data[1][static_cast<size_t>(frames - 1)]);
  }
  EXPECT_EQ(fx.GetBlockSize(), 32);
}

TEST(ProcessFrame, NullHostPointersAreSilenceAndDiscard)
{
  TestEffect fx;
  Connected(&fx, 8);
  HostBuffers<float> in(2, 8), out(2, 8);
  FillRamp(&in, 1);
  // Channel 1 has no input and channel 0 no output; passed through, output 1 must be silence.
  float* inPtrs[2] = {in.data[0].data(), nullptr};
  float* outPtrs[2] = {nullptr, out.data[1].data()};
  fx.AttachInputBuffers(0, 2, inPtrs, 8);
  fx.AttachOutputBuffers(0, 2, outPtrs);
  fx.ProcessBuffers(0.0f, 8);
  EXPECT_EQ(out.data[1], std::vector<float>(8, 0.0f));

  fx.AttachInputBuffers(0, 2, static_cast<double**>(nullptr), 8);
  fx.AttachOutputBuffers(0, 2, static_cast<double**>(nullptr));
  fx.ProcessBuffers(0.0, 8);  // reads zeros, writes to scratch
  EXPECT_EQ(fx.GetInData()[0][7], 0.0);
}

TEST(ProcessFrame, EmptyAndNegativeBlocksTouchNothing)
{
  TestEffect fx;
  Connected(&fx, 8);
  HostBuffers<float> in(2, 8), out(2, 8);
  FillRamp(&in, 1);
  // 7.0 marks any write to the host buffer.
  for (auto& ch : out.data)
    for (float& v : ch) v = 7.0f;
  for (int frames : {0, -5})
  {
    fx.AttachInputBuffers(0, 2, in.Ptrs(), frames);
    fx.AttachOutputBuffers(0, 2, out.Ptrs());
    fx.ProcessBuffers(0.0f, frames);
    fx.ProcessBuffersAccumulating(0.0f, frames);
  }
  EXPECT_EQ(out.data[0], std::vector<float>(8, 7.0f));
}

TEST(ProcessFrame, PassThroughBuffersIgnoreThePluginsRenderLoop)
{
  Doubler fx;
  Connected(&fx, 8);
  HostBuffers<float> in(2, 8), out(2, 8);
  FillRamp(&in, 1);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 8);
  fx.AttachOutputBuffers(0, 2, out.Ptrs());
  // The Doubler's render loop would have doubled the samples; here they are copied, in 32-bit and
  // below in 64-bit.
  fx.PassThroughBuffers(0.0f, 8);
  EXPECT_EQ(out.data, in.data);

  HostBuffers<double> din(2, 8), dout(2, 8);
  FillRamp(&din, 2);
  fx.AttachInputBuffers(0, 2, din.Ptrs(), 8);
  fx.AttachOutputBuffers(0, 2, dout.Ptrs());
  fx.PassThroughBuffers(0.0, 8);
  EXPECT_EQ(dout.data, din.data);
}

TEST(ProcessFrame, BlockSizeZeroesScratchOnlyWhenItChanges)
{
  TestEffect fx;
  Connected(&fx, 8);
  HostBuffers<float> in(2, 8);
  FillRamp(&in, 1);
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 8);  // converted into the scratch buffers
  // The scratch now holds channel 1's converted ramp, nonzero at sample 5.
  const double held = fx.GetInData()[1][5];
  ASSERT_NE(held, 0.0);
  fx.SetBlockSize(8);
  EXPECT_EQ(fx.GetInData()[1][5], held);
  fx.ZeroScratchBuffers();
  EXPECT_EQ(fx.GetInData()[1][5], 0.0);
  // Converting again refills the scratch, so the zeros after the size change come from
  // SetBlockSize itself.
  fx.AttachInputBuffers(0, 2, in.Ptrs(), 8);
  fx.SetBlockSize(16);
  EXPECT_EQ(fx.GetBlockSize(), 16);
  EXPECT_EQ(fx.GetInData()[1][5], 0.0);
  EXPECT_EQ(fx.GetInData()[1][15], 0.0);
}

TEST(ProcessFrame, BaseSingleReplacingCopiesAndSilences)
{
  // No parameters, one input and three outputs, no presets.
  TestEffect fx(0, "1-3", 0);
  std::vector<float> in0 = {1, 2, 3};
  std::vector<float> o0(3, 9), o1(3, 9), o2(3, 9);
  float* ins[1] = {in0.data()};
  float* outs[3] = {o0.data(), o1.data(), o2.data()};
  // Called directly, with no attachment; outputs start at 9 so any untouched channel would show.
  fx.ProcessSingleReplacing(ins, outs, 3);
  EXPECT_EQ(o0, in0);
  EXPECT_EQ(o1, std::vector<float>(3, 0.0f));
  EXPECT_EQ(o2, std::vector<float>(3, 0.0f));
}
