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

#include "tests/Quorvel/AllocationCounter.h"
#include "tests/Quorvel/GateRig.h"
#include "tests/Quorvel/LeanHost.h"

namespace
{

struct Events
{
  // Two notes per block, built once so the host side allocates nothing.
  VstMidiEvent notes[2];
  struct
  {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
  } list;

  Events()
  {
    for (VstMidiEvent& e : notes)
    {
      e = VstMidiEvent{};
      e.type = kVstMidiType;
      e.byteSize = sizeof(VstMidiEvent);
    }
    list.numEvents = 2;
    list.reserved = 0;
    list.events[0] = reinterpret_cast<VstEvent*>(&notes[0]);
    list.events[1] = reinterpret_cast<VstEvent*>(&notes[1]);
  }

  void* Block(int b)
  {
    notes[0].deltaFrames = b % 200;
    notes[0].midiData[0] = static_cast<char>(0x90);
    notes[0].midiData[1] = static_cast<char>(48 + b % 24);
    notes[0].midiData[2] = 100;
    notes[1].deltaFrames = 100 + b % 100;
    notes[1].midiData[0] = static_cast<char>(0x80);
    notes[1].midiData[1] = static_cast<char>(48 + (b + 23) % 24);
    notes[1].midiData[2] = 0;
    return &list;
  }
};

}  // namespace

TEST(RealTimeSafety, NoAllocationInTheAudioPathAfterTheFirstBlock)
{
  constexpr int kBlock = 256;
  qvtest::LeanHost host;
  ASSERT_TRUE(host.Load(qvtest::QuorvelPath()));
  host.Start(44100.0f, kBlock);
  host.SetTransport(120.0, 44100.0);
  host.SetParameter(10, 0.8f);
  host.SetParameter(13, 0.8f);

  std::vector<double> inL(kBlock, 0.3), inR(kBlock, -0.3), outL(kBlock), outR(kBlock);
  double* in[2] = {inL.data(), inR.data()};
  double* out[2] = {outL.data(), outR.data()};
  Events events;

  host.ProcessDouble(in, out, kBlock);  // the first block may set things up
  host.Advance(kBlock);

  long inMidiMode = 0, inSequencerMode = 0;
  for (int b = 0; b < 10000; ++b)
  {
    const bool midiMode = b < 5000;
    if (b == 0 || b == 5000) host.SetParameter(36, midiMode ? 1.0f : 0.0f);
    qvtest::ResetAllocationCount();
    // In MIDI mode the notes of each block are drained by it; in sequencer mode
    // they wait in the receiver's queue, which grows outside the audio path.
    qvtest::CountAllocations(midiMode);
    host.Dispatch(effProcessEvents, 0, 0, events.Block(b));
    qvtest::CountAllocations(true);
    host.SetParameter(39, static_cast<float>((b % 9) / 8.0));
    host.SetParameter(1, static_cast<float>((b % 50) / 50.0));
    host.ProcessDouble(in, out, kBlock);
    qvtest::CountAllocations(false);
    host.Advance(kBlock);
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
