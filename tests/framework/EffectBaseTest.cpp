/*
 * Tests the effect base class through TestEffect and HostlessEffect. The covered areas are
 * construction defaults and name limits, parsing of the channel IO string, channel connections and
 * labels, samples per beat, MIDI sending and pass-through, parameter changes from the editor, and
 * the recursive mutex. The tests observe TestEffect through its recording members: mSent collects
 * sent messages, mSendResults supplies per-message send results, mInformed collects (index,
 * normalized value) pairs, and mChanges collects parameter indices.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "HostlessEffect.h"
#include "TestEffect.h"

// A default TestEffect has 42 parameters and 30 uninitialized presets named "empty". GetParam
// returns null outside 0..41.
TEST(EffectBaseConstruction, IdentityAndInitialState)
{
  TestEffect fx;
  EXPECT_STREQ(fx.GetEffectName(), "Quorvel");
  EXPECT_STREQ(fx.GetProductName(), "");
  EXPECT_STREQ(fx.GetMfrName(), "Havrik");
  EXPECT_EQ(fx.GetUniqueID(), kTestUniqueID);
  EXPECT_EQ(fx.GetMfrID(), kTestMfrID);
  EXPECT_EQ(fx.NParams(), 42);
  EXPECT_EQ(fx.NPresets(), 30);
  EXPECT_EQ(fx.GetHost(), kHostUninit);
  EXPECT_EQ(fx.GetAPI(), kAPIVST2);
  EXPECT_EQ(fx.GetSampleRate(), 44100.0);
  EXPECT_EQ(fx.GetBlockSize(), 0);
  EXPECT_EQ(fx.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(fx.GetTailSize(), 0);
  EXPECT_TRUE(fx.DoesMIDI());
  EXPECT_FALSE(fx.DoesChunks());
  EXPECT_FALSE(fx.IsInst());
  EXPECT_EQ(fx.GetGUI(), nullptr);
  for (int i = 0; i < fx.NPresets(); ++i)
  {
    EXPECT_STREQ(fx.GetPresetName(i), "empty");
    EXPECT_FALSE(fx.GetPreset(i)->mInitialized);
  }
  // A blank parameter: kind none, 0 in 0..1.
  EXPECT_EQ(fx.GetParam(0)->Type(), IParam::kTypeNone);
  EXPECT_EQ(fx.GetParam(0)->Value(), 0.0);
  EXPECT_EQ(fx.GetParam(42), nullptr);
  EXPECT_EQ(fx.GetParam(-1), nullptr);
}

// A 300-character name is cut to 127 characters, and a null name becomes an empty string.
TEST(EffectBaseConstruction, LongNamesAreCut)
{
  const std::string longName(300, 'q');
  struct Fx : HostlessEffect
  {
    Fx(const char* n) : HostlessEffect(0, nullptr, 0, n, n, n, 1, 0, 0, 0, false, false, false, kAPIVST2) {}
  } fx(longName.c_str());
  EXPECT_EQ(std::strlen(fx.GetEffectName()), 127u);
  EXPECT_EQ(std::strlen(fx.GetProductName()), 127u);
  EXPECT_EQ(std::strlen(fx.GetMfrName()), 127u);
  Fx unnamed(nullptr);
  EXPECT_STREQ(unnamed.GetEffectName(), "");
}

// The IO string is space-separated in-out pairs. The channel counts are the largest values over
// all pairs, and every token counts as a pair, even one that does not parse. For example, "0-2 1-2
// 2-6" gives 2 inputs, 6 outputs and 3 pairs. In the last case, 1025 sizes nothing while 1024
// does, giving 1024 inputs.
TEST(EffectBaseChannels, ParsingTheChannelIOString)
{
  const struct
  {
    const char* io;
    int nIn, nOut, nPairs;
  } cases[] = {
      {"1-1 2-2", 2, 2, 2},
      {"2-2", 2, 2, 1},
      {"0-2 1-2 2-6", 2, 6, 3},
      {nullptr, 0, 0, 0},
      {"", 0, 0, 1},  // one token that does not parse
      {"x-y 2-2", 2, 2, 2},
      {"-3--4 1-1", 1, 1, 2},  // negative counts mean none
      // counts beyond the most channels an instance can have size nothing
      {"2147483647-1 2-2", 2, 2, 2},
      {"1025-1 1024-3", 1024, 3, 2},
  };
  for (const auto& c : cases)
  {
    TestEffect fx(0, c.io, 0);
    EXPECT_EQ(fx.NInChannels(), c.nIn) << (c.io ? c.io : "null");
    EXPECT_EQ(fx.NOutChannels(), c.nOut) << (c.io ? c.io : "null");
    EXPECT_EQ(fx.NChannelIO(), c.nPairs) << (c.io ? c.io : "null");
  }
}

// An argument of -1 matches any count. An effect with no pairs rejects everything, including (-1,
// -1).
TEST(EffectBaseChannels, LegalIO)
{
  TestEffect fx;
  EXPECT_TRUE(fx.LegalIO(1, -1));
  EXPECT_TRUE(fx.LegalIO(2, 2));
  EXPECT_TRUE(fx.LegalIO(-1, -1));
  EXPECT_FALSE(fx.LegalIO(1, 2));
  EXPECT_FALSE(fx.LegalIO(3, -1));

  TestEffect none(0, nullptr, 0);
  EXPECT_FALSE(none.LegalIO(-1, -1));
  EXPECT_FALSE(none.LegalIO(0, 0));

  TestEffect stereo(0, "2-2", 0);
  EXPECT_FALSE(stereo.LegalIO(1, -1));

  // Pairs keep what the string says: a token that does not parse is (0, 0), a
  // negative entry stays negative (it adds no channels and matches no count).
  TestEffect odd(0, "-3--4 1-1", 0);
  EXPECT_FALSE(odd.LegalIO(0, -1));
  EXPECT_FALSE(odd.LegalIO(-1, 0));
  EXPECT_TRUE(odd.LegalIO(1, 1));
  TestEffect junk(0, "x 2-2", 0);
  EXPECT_TRUE(junk.LegalIO(0, 0));
}

// Outputs 1 to 3 are connected and output 0 is not. The empty and inverted ranges change nothing,
// so input 3 stays connected. Out-of-range queries return false.
TEST(EffectBaseChannels, ConnectionsAndLabels)
{
  TestEffect fx(0, "4-4", 0);
  fx.SetInputChannelConnections(0, 4, true);
  fx.SetOutputChannelConnections(1, 10, true);  // clipped at the channel count
  EXPECT_FALSE(fx.IsOutChannelConnected(0));
  EXPECT_TRUE(fx.IsOutChannelConnected(3));
  fx.SetInputChannelConnections(3, 0, false);   // empty range
  fx.SetInputChannelConnections(-1, 3, false);  // inverted range
  EXPECT_TRUE(fx.IsInChannelConnected(3));
  EXPECT_FALSE(fx.IsInChannelConnected(5));
  EXPECT_FALSE(fx.IsInChannelConnected(-1));

  // After this call inputs 2 and 3 are disconnected while input 1 stays connected, and output 2
  // stays connected.
  fx.LimitToStereoIO();
  EXPECT_TRUE(fx.IsInChannelConnected(1));
  EXPECT_FALSE(fx.IsInChannelConnected(2));
  EXPECT_FALSE(fx.IsInChannelConnected(3));
  EXPECT_TRUE(fx.IsOutChannelConnected(2));
  EXPECT_FALSE(fx.IsOutChannelConnected(0));

  // A label index with no matching channel is ignored and reads back as an empty string. A second
  // bus label replaces the first.
  fx.SetInputLabel(1, "side");
  fx.SetInputLabel(9, "ignored");
  fx.SetOutputLabel(0, "main");
  EXPECT_STREQ(fx.GetInputLabel(1), "side");
  EXPECT_STREQ(fx.GetInputLabel(9), "");
  EXPECT_STREQ(fx.GetOutputLabel(0), "main");

  fx.SetInputBusLabel(1, "sidechain");
  fx.SetInputBusLabel(1, "key");
  fx.SetInputBusLabel(2, "nope");
  fx.SetOutputBusLabel(0, "out");
  EXPECT_STREQ(fx.GetInputBusLabel(0), "");
  EXPECT_STREQ(fx.GetInputBusLabel(1), "key");
  EXPECT_STREQ(fx.GetInputBusLabel(2), "");
  EXPECT_STREQ(fx.GetOutputBusLabel(0), "out");
}

// The default of 22050 at 44100 Hz matches sample rate × 60 / tempo at 120 BPM. At 90 BPM and 48
// kHz this gives 48000 × 60 / 90 = 32000. A zero or negative tempo gives 0.
TEST(EffectBaseRate, SamplesPerBeat)
{
  TestEffect fx;
  EXPECT_EQ(fx.GetSamplesPerBeat(), 22050.0);
  fx.SetSampleRate(48000.0);
  fx.mTempo = 90.0;
  EXPECT_DOUBLE_EQ(fx.GetSamplesPerBeat(), 32000.0);
  fx.mTempo = 0.0;
  EXPECT_EQ(fx.GetSamplesPerBeat(), 0.0);
  fx.mTempo = -120.0;
  EXPECT_EQ(fx.GetSamplesPerBeat(), 0.0);
}

// Every message is sent even after one fails, and the result is false if any send failed. With
// mSendResults empty, sends succeed. An empty vector returns true.
TEST(EffectBaseMidi, SendMidiMsgsSendsAllAndReportsFailure)
{
  TestEffect fx;
  std::vector<IMidiMsg> msgs(3);
  msgs[0].MakeNoteOnMsg(60, 100, 0);
  msgs[1].MakeNoteOnMsg(62, 100, 5);
  msgs[2].MakeNoteOffMsg(60, 9);
  fx.mSendResults = {true, false, true};
  EXPECT_FALSE(fx.SendMidiMsgs(&msgs));
  ASSERT_EQ(fx.mSent.size(), 3u);
  EXPECT_EQ(fx.mSent[2].mOffset, 9);

  fx.mSent.clear();
  fx.mSendResults.clear();
  EXPECT_TRUE(fx.SendMidiMsgs(&msgs));
  std::vector<IMidiMsg> empty;
  EXPECT_TRUE(fx.SendMidiMsgs(&empty));

  // The base passes received MIDI through.
  fx.mSent.clear();
  IMidiMsg m;
  m.MakeNoteOnMsg(64, 1, 3, 2);
  fx.ProcessMidiMsg(&m);
  ASSERT_EQ(fx.mSent.size(), 1u);
  // 0x92 is a note-on status on channel 2, so the message passes through unchanged.
  EXPECT_EQ(fx.mSent[0].mStatus, 0x92);
}

TEST(EffectBaseSlots, BaseBehaviours)
{
  TestEffect fx;
  char name[8] = "xxxxxxx";
  // The base clears the name buffer and returns false. A null buffer also returns false.
  EXPECT_FALSE(fx.MidiNoteName(60, name));
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(fx.MidiNoteName(60, nullptr));
  EXPECT_FALSE(fx.HostRequestingAboutBox());
  EXPECT_FALSE(fx.IsRenderingOffline());
  ISysEx sysex;
  EXPECT_FALSE(fx.SendSysEx(&sysex));
  fx.SetLatency(64);
  EXPECT_EQ(fx.GetLatency(), 64);
  // Without an editor these do nothing.
  fx.AttachGraphics(nullptr);
  fx.RedrawParamControls();
  EXPECT_EQ(fx.GetGUI(), nullptr);
}

// Parameter 1 is an integer from 2 to 16, so normalized 0.5 maps to 2 + 0.5 × 14 = 9. Both plug-in
// and host see the change once.
TEST(EffectBaseParams, ChangesFromTheEditorReachPluginAndHost)
{
  TestEffect fx;
  fx.DefineParams();
  fx.SetParameterFromGUI(1, 0.5);  // int 2..16: 9 exactly
  EXPECT_EQ(fx.GetParam(1)->Value(), 9.0);
  ASSERT_EQ(fx.mInformed.size(), 1u);
  EXPECT_EQ(fx.mInformed[0], std::make_pair(1, 0.5));
  EXPECT_EQ(fx.mChanges, std::vector<int>{1});

  fx.SetParameterFromGUI(42, 0.5);  // not a parameter: nothing happens
  fx.SetParameterFromGUI(-1, 0.5);
  EXPECT_EQ(fx.mChanges.size(), 1u);

  fx.mChanges.clear();
  // The reset reports every index in ascending order, one per parameter.
  fx.OnParamReset();
  ASSERT_EQ(fx.mChanges.size(), 42u);
  for (int i = 0; i < 42; ++i) EXPECT_EQ(fx.mChanges[static_cast<size_t>(i)], i);

  fx.mInformed.clear();
  fx.DirtyParameters();
  ASSERT_EQ(fx.mInformed.size(), 42u);
  EXPECT_EQ(fx.mInformed[0].second, fx.GetParam(0)->GetNormalized());

  TestEffect empty(0);
  empty.OnParamReset();
  EXPECT_TRUE(empty.mChanges.empty());
}

// With the mutex held on this thread, the base's own calls lock again without deadlock, while
// another thread's try_lock fails. If it ever succeeds, the other thread unlocks so the mutex is
// not left held.
TEST(EffectBaseMutex, IsRecursiveAndSerialisesThreads)
{
  TestEffect fx;
  fx.DefineParams();
  std::lock_guard<std::recursive_mutex> outer(fx.GetMutex());
  // The base's own operations lock again on the same thread without blocking.
  fx.Reset();
  fx.OnActivate(true);
  fx.SetParameterFromGUI(0, 1.0);
  bool otherGotIn = true;
  std::thread other(
      [&]
      {
        otherGotIn = fx.GetMutex().try_lock();
        if (otherGotIn) fx.GetMutex().unlock();
      });
  other.join();
  EXPECT_FALSE(otherGotIn);
}
