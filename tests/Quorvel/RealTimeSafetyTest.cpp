// The audio path's manners: no heap allocation once the first block has run
// (with MIDI arriving and parameters moving), and no denormal numbers after
// loud input is followed by silence, with the host's floating-point mode left
// as it was.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "framework/vst2/host/Vst2Host.h"
#include "tests/Quorvel/AllocationCounter.h"
#include "tests/Quorvel/GateRig.h"

namespace
{

// A playing transport at 120 BPM in 4/4, the host's time record from sample 0.
VstTimeInfo Playing()
{
  VstTimeInfo t = qvhost::Vst2Host::MakeTime(120.0, 4, 4);
  t.flags |= kVstTransportPlaying;
  return t;
}

}  // namespace

TEST(RealTimeSafety, NoAllocationInTheAudioPathAfterTheFirstBlock)
{
  constexpr int kBlock = 256;
  // The bare host: its callback allocates nothing and takes no lock, so every
  // allocation counted is the plug-in's.
  qvhost::Vst2Host host;
  std::string error;
  ASSERT_TRUE(host.Load(qvtest::QuorvelPath(), &error)) << error;
  host.Start(44100.0f, kBlock);
  host.SetTime(Playing());
  host.SetParameter(10, 0.8f);
  host.SetParameter(13, 0.8f);
  host.ReserveEvents(2);  // the host's list is built once

  std::vector<double> inL(kBlock, 0.3), inR(kBlock, -0.3), outL(kBlock), outR(kBlock);
  double* in[2] = {inL.data(), inR.data()};
  double* out[2] = {outL.data(), outR.data()};
  // Two notes per block.
  VstMidiEvent notes[2];
  VstEvent* events[2] = {reinterpret_cast<VstEvent*>(&notes[0]), reinterpret_cast<VstEvent*>(&notes[1])};

  host.ProcessDouble(in, out, kBlock);  // the first block may set things up
  host.AdvanceTime(kBlock);

  long inMidiMode = 0, inSequencerMode = 0;
  for (int b = 0; b < 10000; ++b)
  {
    const bool midiMode = b < 5000;
    if (b == 0 || b == 5000) host.SetParameter(36, midiMode ? 1.0f : 0.0f);
    qvtest::ResetAllocationCount();
    // In MIDI mode the notes of each block are drained by it; in sequencer mode
    // they wait in the receiver's queue, which grows outside the audio path.
    qvtest::CountAllocations(midiMode);
    notes[0] = MakeVstMidiEvent(b % 200, 0x90, static_cast<uint8_t>(48 + b % 24), 100);
    notes[1] = MakeVstMidiEvent(100 + b % 100, 0x80, static_cast<uint8_t>(48 + (b + 23) % 24), 0);
    host.SendEvents(events, 2);
    qvtest::CountAllocations(true);
    host.SetParameter(39, static_cast<float>((b % 9) / 8.0));
    host.SetParameter(1, static_cast<float>((b % 50) / 50.0));
    host.ProcessDouble(in, out, kBlock);
    qvtest::CountAllocations(false);
    host.AdvanceTime(kBlock);
    (midiMode ? inMidiMode : inSequencerMode) += qvtest::AllocationCount();
  }
  EXPECT_EQ(inMidiMode, 0);
  EXPECT_EQ(inSequencerMode, 0);
}

TEST(RealTimeSafety, SilenceAfterLoudInputLeavesNoDenormals)
{
  qvtest::GateRig rig;
  ASSERT_TRUE(rig.Load()) << rig.Error();
  rig.Start(qvtest::Transport{}, 512);
  qvtest::State s = qvtest::ProbeState();
  s[9] = 0.9;  // resonant, so the tail rings on
  s[8] = 0.2;
  rig.SetState(s);
  qvtest::Stereo out;
  rig.Run(qvtest::Constant(20000, 1.0), 512, &out, nullptr);
  out.L.clear();
  out.R.clear();
#if defined(__x86_64__) || defined(__SSE__)
  const unsigned before = _mm_getcsr();
#endif
  rig.Run(qvtest::Constant(44100 * 20, 0.0), 512, &out, nullptr);
#if defined(__x86_64__) || defined(__SSE__)
  EXPECT_EQ(_mm_getcsr() & 0x8040u, before & 0x8040u) << "the host's floating-point mode changed";
#endif
  int subnormal = 0;
  for (double v : out.L) subnormal += std::fpclassify(v) == FP_SUBNORMAL;
  EXPECT_EQ(subnormal, 0);
  EXPECT_EQ(out.L.back(), 0.0);
}

namespace
{

// 100 blocks of 512 frames of a 0.5 impulse (first sample, both channels)
// followed by silence, through one of the three process calls of a fresh
// instance. The accumulating call adds to a zeroed host buffer.
enum class Call
{
  kReplacing,
  kAccumulating,
  kDouble
};

std::vector<double> ImpulseResponse(Call call)
{
  constexpr int kBlock = 512, kBlocks = 100;
  qvtest::VstTestHost host;
  EXPECT_TRUE(host.Load(qvtest::QuorvelPath())) << host.LastError();
  host.Start(44100.0f, kBlock);
  host.SetRecording(false);
  VstTimeInfo t = Playing();
  std::vector<double> left;
  for (int b = 0; b < kBlocks; ++b)
  {
    host.SetTime(t);
    const double x = b == 0 ? 0.5 : 0.0;
    if (call == Call::kDouble)
    {
      qvtest::AudioBuffers<double> in(2, kBlock), out(2, kBlock);
      in[0][0] = in[1][0] = x;
      host.ProcessDouble(in, out);
      left.insert(left.end(), out[0].begin(), out[0].end());
    }
    else
    {
      qvtest::AudioBuffers<float> in(2, kBlock), out(2, kBlock);
      in[0][0] = in[1][0] = static_cast<float>(x);
      if (call == Call::kReplacing)
        host.ProcessReplacing(in, out);
      else
        host.ProcessAccumulating(in, out);
      left.insert(left.end(), out[0].begin(), out[0].end());
    }
    t.samplePos += kBlock;
    t.ppqPos = t.samplePos / 22050.0;
  }
  return left;
}

int Subnormals(const std::vector<double>& samples)
{
  int n = 0;
  for (double v : samples) n += std::fpclassify(static_cast<float>(v)) == FP_SUBNORMAL;
  return n;
}

}  // namespace

TEST(RealTimeSafety, ThirtyTwoBitOutputIsNeverSubnormal)
{
  // The decay tail of the 64-bit output passes through the float range's
  // subnormals; those samples reach a 32-bit host as zeros of their sign, every
  // other sample exactly as the 64-bit output rounds, and the 64-bit output
  // itself keeps them.
  const std::vector<double> wide = ImpulseResponse(Call::kDouble);
  ASSERT_GT(Subnormals(wide), 0) << "the impulse no longer reaches the subnormal range";
  for (Call call : {Call::kReplacing, Call::kAccumulating})
  {
    const std::vector<double> narrow = ImpulseResponse(call);
    ASSERT_EQ(narrow.size(), wide.size());
    EXPECT_EQ(Subnormals(narrow), 0) << static_cast<int>(call);
    for (size_t i = 0; i < wide.size(); ++i)
    {
      // The accumulating call adds to the host's +0 (which turns a -0 into +0).
      const float rounded = static_cast<float>(wide[i]);
      const float sum = call == Call::kAccumulating ? 0.0f + rounded : rounded;
      const float expected = std::fpclassify(sum) == FP_SUBNORMAL ? std::copysign(0.0f, sum) : sum;
      ASSERT_EQ(std::signbit(narrow[i]), std::signbit(expected)) << static_cast<int>(call) << " at " << i;
      ASSERT_EQ(narrow[i], expected) << static_cast<int>(call) << " at " << i;
    }
  }
}
