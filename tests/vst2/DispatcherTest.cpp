// The dispatcher's answers: fixed values, can-do, texts and their bounds,
// parameter queries and text entry, pins, speaker arrangements, vendor-specific
// requests, editor requests without an editor, lifecycle requests.

#include <cmath>
#include <cstring>

#include "framework/vst2/VSTOpcodeNames.h"
#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

struct FixedAnswer
{
  int32_t opcode;
  int32_t index;
  intptr_t expected;
};

// VSTOpcodeStr is expected to return empty text for known opcodes and equally for effNumOpcodes,
// -1 and 1000, so no opcode here has a name.
TEST(Vst2OpcodeNames, AreCompiledOutWithTheTracing)
{
  for (int opcode : {int(effOpen), int(effProcessEvents), int(effGetSpeakerArrangement), int(effNumOpcodes), -1, 1000})
    EXPECT_STREQ(VSTOpcodeStr(opcode), "") << opcode;
}

TEST_F(Vst2Test, FixedAnswers)
{
  // effCanBeAutomated answers 1 at -5 and 999 as well as at 0, so its index is not range-checked.
  const FixedAnswer cases[] = {
      {effIdentify, 0, 0x4E764566},  // 'NvEf'
      {effGetPlugCategory, 0, 1},    // effect
      {effGetVstVersion, 0, 2400},  {effGetVendorVersion, 0, 10203}, {effGetTailSize, 0, 0},
      {effCanBeAutomated, 0, 1},    {effCanBeAutomated, -5, 1},  // any index
      {effCanBeAutomated, 999, 1},  {effGetProgram, 0, 0},
  };
  for (const FixedAnswer& c : cases)
    EXPECT_EQ(host.Dispatch(c.opcode, c.index), c.expected) << "opcode " << c.opcode << " idx " << c.index;
}

TEST_F(Vst2Test, UnhandledAndOutOfRangeOpcodesAnswerZeroAndChangeNothing)
{
  // A known state is set and recorded (started, program 2, parameter 3 at 0.75, the lifecycle log,
  // the bank chunk), so any side effect of an unhandled opcode shows as a difference at the end.
  host.Start();
  host.SetProgram(2);
  host.SetParameter(3, 0.75f);
  const std::string lifecycle = Diag(kDiagLifecycle);
  const std::vector<uint8_t> bank = host.GetChunk(false);

  char buffer[512] = {};
  const int32_t opcodes[] = {9,  16, 17, 18, 20, 21, 28, 30, 31, 32, 36, 37, 38, 39, 40, 41,  43,         44, 46,  54,
                             55, 56, 57, 59, 60, 61, 62, 63, 64, 65, 67, 68, 70, 71, 72, 100, 0x7FFFFFFF, -1, -100};
  for (int32_t op : opcodes)
  {
    // Each opcode is sent twice: once with nonzero index and value, a writable buffer and opt 1.0,
    // once with all zeros and a null pointer. Neither form may answer anything but 0.
    EXPECT_EQ(host.Dispatch(op, 1, 1, buffer, 1.0f), 0) << "opcode " << op;
    EXPECT_EQ(host.Dispatch(op, 0, 0, nullptr, 0.0f), 0) << "opcode " << op;
  }
  EXPECT_EQ(host.GetProgram(), 2);
  EXPECT_FLOAT_EQ(host.GetParameter(3), 0.75f);
  EXPECT_EQ(Diag(kDiagLifecycle), lifecycle);
  EXPECT_EQ(host.GetChunk(false), bank);
}

struct CanDoCase
{
  const char* text;
  intptr_t expected;
};

TEST_F(Vst2Test, CanDoAnswersExactTextsOnly)
{
  // Only the exact, case-sensitive texts answer 1. A capitalised, plural or shortened variant, the
  // empty text and "bypass" get 0. The two vendor-extension texts answer 0xBEEF0000, not 1.
  const CanDoCase cases[] = {
      {"receiveVstTimeInfo", 1},
      {"sendVstEvents", 1},
      {"sendVstMidiEvent", 1},
      {"receiveVstEvents", 1},
      {"receiveVstMidiEvent", 1},
      {"ReceiveVstMidiEvent", 0},
      {"receiveVstMidiEvents", 0},
      {"receiveVstMidi", 0},
      {"", 0},
      {"bypass", 0},
      {"hasVendorExtensions", 0xBEEF0000},
      {"hasVendorViewAsConfig", 0xBEEF0000},
  };
  for (const CanDoCase& c : cases) EXPECT_EQ(host.CanDo(c.text), c.expected) << c.text;
  EXPECT_EQ(host.CanDo(nullptr), 0);
}

TEST_F(Vst2Test, CanDoRemembersWhichVendorExtensionsTheHostAskedFor)
{
  // kDiagExtensions acts as a bit set: 0 before any query, 1 after hasVendorExtensions, 3 (1 | 2)
  // once hasVendorViewAsConfig is asked as well.
  EXPECT_EQ(DiagInt(kDiagExtensions), 0);
  host.CanDo("hasVendorExtensions");
  EXPECT_EQ(DiagInt(kDiagExtensions), 1);
  host.CanDo("hasVendorViewAsConfig");
  EXPECT_EQ(DiagInt(kDiagExtensions), 3);
}

TEST_F(Vst2Test, IdentityTextsAreCutToTheirFields)
{
  // Each query with a buffer of exactly the documented size: a longer text is cut
  // and terminated, nothing is written past the buffer.
  EXPECT_EQ(host.EffectName(32), std::string("Quorvel Binding Pass-Through Test Effect").substr(0, 31));
  EXPECT_FALSE(host.TextOverrun());
  EXPECT_EQ(host.VendorString(64),
            std::string("Havrik Test Laboratories for Plug-in Bindings and Their Host Interfaces").substr(0, 63));
  EXPECT_FALSE(host.TextOverrun());
  intptr_t r = -1;
  char product[64];
  // The buffer is filled with 'x' so that an unwritten buffer would fail the STREQ below. The
  // product query answers 1 yet leaves an empty text.
  std::memset(product, 'x', sizeof(product));
  r = host.Dispatch(effGetProductString, 0, 0, product);
  EXPECT_EQ(r, 1);
  EXPECT_STREQ(product, "");

  // Without a buffer each identity query answers 0.
  for (int32_t op : {effGetEffectName, effGetVendorString, effGetProductString})
    EXPECT_EQ(host.Dispatch(op, 0, 0, nullptr), 0) << op;
}

TEST_F(Vst2Test, ParameterTextsAreBoundedTo32Bytes)
{
  // The name is longer than a parameter's own field; what the host sees fits 32.
  EXPECT_EQ(host.ParamName(0, 32), std::string("A Parameter Name Of Forty Characters Long").substr(0, 31));
  EXPECT_FALSE(host.TextOverrun());
  // Every parameter's name, label and display go through a 32-byte buffer, with the overrun flag
  // checked after each single call so a failure names the call.
  for (int i = 0; i < kNumParams; ++i)
  {
    host.ParamName(i, 32);
    EXPECT_FALSE(host.TextOverrun()) << i;
    host.ParamLabel(i, 32);
    EXPECT_FALSE(host.TextOverrun()) << i;
    host.ParamDisplay(i, 32);
    EXPECT_FALSE(host.TextOverrun()) << i;
  }
}

struct ParamTextCase
{
  int idx;
  const char* name;
  const char* label;
  const char* display;
};

TEST_F(Vst2Test, ParameterNamesLabelsAndDisplays)
{
  host.SetProgram(29);  // the initial values
  const ParamTextCase cases[] = {
      {5, "Param 5", "%", "0.500"},    {kGainDb, "Gain", "dB", "0.0"},
      {kSteps, "Steps", "steps", "4"}, {kMute, "Mute", "", "off"},  // a value with a display text shows no label
      {kMode, "Mode", "", "Low"},
  };
  for (const ParamTextCase& c : cases)
  {
    EXPECT_EQ(host.ParamName(c.idx), c.name) << c.idx;
    EXPECT_EQ(host.ParamLabel(c.idx), c.label) << c.idx;
    EXPECT_EQ(host.ParamDisplay(c.idx), c.display) << c.idx;
  }
}

TEST_F(Vst2Test, ParameterQueriesOutsideTheParametersWriteNothing)
{
  for (int32_t op : {effGetParamName, effGetParamLabel, effGetParamDisplay})
    for (int32_t idx : {-1, kNumParams, 0x7FFFFFFF})
    {
      // The 'x' fill detects any write. For indexes -1, kNumParams and 0x7FFFFFFF, buffer[0] must
      // still be 'x'.
      char buffer[64];
      std::memset(buffer, 'x', sizeof(buffer));
      EXPECT_EQ(host.Dispatch(op, idx, 0, buffer), 0);
      EXPECT_EQ(buffer[0], 'x') << "opcode " << op << " idx " << idx;
      EXPECT_EQ(host.Dispatch(op, 0, 0, nullptr), 0);  // and no text without a buffer
    }
}

struct TextEntryCase
{
  int idx;
  const char* text;
  intptr_t result;
  const char* display;  // afterwards
};

TEST_F(Vst2Test, TextToParameterClampsMapsAndRefuses)
{
  host.SetProgram(29);
  // The cases run in order and each display depends on the state the previous one left. "nan" is
  // refused and so keeps "3.3" from "3.3 dB"; "high" and "1" keep "High" from the entry before
  // them.
  const TextEntryCase cases[] = {
      {kGainDb, "12.5", 1, "12.5"},    {kGainDb, "100", 1, "24.0"},  // above the maximum: the maximum
      {kGainDb, "-1e9", 1, "-24.0"},                                 // below the minimum: the minimum
      {kGainDb, "abc", 1, "0.0"},                                    // no number: 0
      {kGainDb, "3.3 dB", 1, "3.3"},                                 // the leading number
      {kGainDb, "nan", 0, "3.3"},                                    // no value: refused, unchanged
      {kGainDb, "inf", 1, "24.0"},                                   // infinitely above the maximum: the maximum
      {kGainDb, "-1e999", 1, "-24.0"}, {kMode, "High", 1, "High"},   // display texts map to their values
      {kMode, "high", 0, "High"},                                    // exactly, case-sensitive
      {kMode, "1", 0, "High"},                                       // a parameter with texts takes texts only
      {kMute, "on", 1, "on"},          {kSteps, "7", 1, "7"},
  };
  for (const TextEntryCase& c : cases)
  {
    EXPECT_EQ(host.Dispatch(effString2Parameter, c.idx, 0, const_cast<char*>(c.text)), c.result)
        << c.idx << " '" << c.text << "'";
    EXPECT_EQ(host.ParamDisplay(c.idx), c.display) << c.idx << " '" << c.text << "'";
  }
  // A null text answers 1 for a valid parameter, while the indexes -1 and kNumParams answer 0
  // whatever the text.
  EXPECT_EQ(host.Dispatch(effString2Parameter, kGainDb, 0, nullptr), 1);
  EXPECT_EQ(host.Dispatch(effString2Parameter, -1, 0, const_cast<char*>("1")), 0);
  EXPECT_EQ(host.Dispatch(effString2Parameter, kNumParams, 0, const_cast<char*>("1")), 0);
  // The host typed it: it is not told back.
  EXPECT_TRUE(host.Automation().empty());
}

struct PinCase
{
  int32_t opcode;
  int32_t idx;
  intptr_t result;
  int32_t flags;
  const char* label;
};

TEST_F(Vst2Test, PinProperties)
{
  // Pins 0 and 1 answer 1 with flags 3 and 1 and their labels. Pins 2 and -1 answer 0 and must
  // leave the preset flags -7 and label "untouched" as they were.
  const PinCase cases[] = {
      {effGetInputProperties, 0, 1, 3, "Input 1"},     {effGetInputProperties, 1, 1, 1, "Input 2"},
      {effGetInputProperties, 2, 0, -7, "untouched"},  {effGetInputProperties, -1, 0, -7, "untouched"},
      {effGetOutputProperties, 0, 1, 3, "Output 1"},   {effGetOutputProperties, 1, 1, 1, "Output 2"},
      {effGetOutputProperties, 2, 0, -7, "untouched"},
  };
  for (const PinCase& c : cases)
  {
    VstPinProperties pin;
    std::memset(&pin, 0, sizeof(pin));
    pin.flags = -7;
    // Sentinel values make an unwritten structure visible after the call.
    std::strcpy(pin.label, "untouched");
    EXPECT_EQ(host.Dispatch(c.opcode, c.idx, 0, &pin), c.result) << c.opcode << " " << c.idx;
    EXPECT_EQ(pin.flags, c.flags) << c.opcode << " " << c.idx;
    EXPECT_STREQ(pin.label, c.label);
  }
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 0, 0, nullptr), 0);
  EXPECT_EQ(host.Dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
}

TEST_F(Vst2Test, SpeakerArrangementsDescribeTheChannels)
{
  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  // The input arrangement pointer is written through the value argument and the output pointer
  // through ptr. Both describe two channels of type 1.
  EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->type, 1);  // stereo
  EXPECT_EQ(in->numChannels, 2);
  EXPECT_EQ(out->type, 1);
  EXPECT_EQ(out->numChannels, 2);
  // Either side may be asked alone.
  VstSpeakerArrangement* only = nullptr;
  // With value 0 only the output side is filled, and it points at the same object as before.
  EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, 0, &only), 1);
  EXPECT_EQ(only, out);
}

VstSpeakerArrangement Arrangement(int channels)
{
  VstSpeakerArrangement a;
  std::memset(&a, 0, sizeof(a));
  // Worked: 1 channel gives type 0, 2 give type 1 (stereo), 6 give -2.
  a.type = channels < 3 ? channels - 1 : -2;
  a.numChannels = channels;
  return a;
}

// One block through 64-bit processing: input channel c holds c + 1.
qvtest::AudioBuffers<double> ProcessConstant(qvtest::VstTestHost& host)
{
  // Input channel 0 holds 1.0 and channel 1 holds 2.0 over 16 frames, so each output sample shows
  // which input reached it through the pass-through.
  qvtest::AudioBuffers<double> in(2, 16), out(2, 16);
  in[0].assign(16, 1.0);
  in[1].assign(16, 2.0);
  host.ProcessDouble(in, out);
  return out;
}

TEST_F(Vst2Test, SettingASpeakerArrangementConnectsThatManyChannels)
{
  host.Start();
  VstSpeakerArrangement mono = Arrangement(1), stereo = Arrangement(2);
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo), 1);
  // The second input is not connected: the pass-through reads silence there.
  qvtest::AudioBuffers<double> out = ProcessConstant(host);
  EXPECT_EQ(out[0][5], 1.0);
  EXPECT_EQ(out[1][5], 0.0);

  // Going back to stereo in and out reconnects the second input, which then passes 2.0.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &stereo), 1);
  out = ProcessConstant(host);
  EXPECT_EQ(out[1][5], 2.0);
  // A call with both arrangements null still answers 1.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 1);
}

TEST_F(Vst2Test, SpeakerArrangementBeyondTheChannelsIsRefusedWhole)
{
  host.Start();
  VstSpeakerArrangement mono = Arrangement(1), stereo = Arrangement(2), surround = Arrangement(6),
                        negative = Arrangement(2);
  negative.numChannels = -3;
  // A valid input side with an impossible output side changes neither.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &surround), 0);
  // Surround in with stereo out is refused, and so is a negative channel count with a null output
  // side. After all three refusals, outputs 1.0 and 2.0 show that the stereo arrangement from
  // Start still holds.
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&surround), &stereo), 0);
  EXPECT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&negative), nullptr), 0);
  qvtest::AudioBuffers<double> out = ProcessConstant(host);
  EXPECT_EQ(out[0][5], 1.0);
  EXPECT_EQ(out[1][5], 2.0);
}

TEST_F(Vst2Test, VendorSpecificDisplayAndSteppedQueries)
{
  char text[64];
  std::strcpy(text, "untouched");
  // Vendor-specific index 7 formats the opt value for the parameter named by value, without
  // setting it: 1.0 on kMode gives "High". 0.75 on kGainDb gives "12.0", consistent with the
  // -24..24 dB clamps seen in text entry: -24 + 0.75 × 48 = 12.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, kMode, text, 1.0f), 0xBEEF);
  EXPECT_STREQ(text, "High");
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, kGainDb, text, 0.75f), 0xBEEF);
  EXPECT_STREQ(text, "12.0");
  EXPECT_EQ(host.ParamDisplay(kGainDb), "0.0");  // the parameter itself is unchanged

  std::strcpy(text, "untouched");
  // Parameters kNumParams and -1 still answer 0xBEEF but write nothing. A null text answers 0.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, kNumParams, text, 0.5f), 0xBEEF);
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, -1, text, 0.5f), 0xBEEF);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, kMode, nullptr, 0.5f), 0);

  const FixedAnswer stepped[] = {
      {effVendorSpecific, kMute, 0xBEEF},  // (index field carries the parameter here)
      {effVendorSpecific, kMode, 0xBEEF}, {effVendorSpecific, kSteps, 0xBEEF}, {effVendorSpecific, kGainDb, 0},
      {effVendorSpecific, -1, 0},         {effVendorSpecific, kNumParams, 0},
  };
  // Index 8 answers 0xBEEF for mute, mode and steps, and 0 for gain and for indexes outside the
  // parameters.
  for (const FixedAnswer& c : stepped) EXPECT_EQ(host.Dispatch(effVendorSpecific, 8, c.index), c.expected) << c.index;
  // Index 9 answers 0.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 9, 0, text), 0);
}

TEST_F(Vst2Test, EditorRequestsAnswerNoEditor)
{
  // A non-null sentinel pointer shows whether effEditGetRect writes anything, including null.
  ERect* rect = reinterpret_cast<ERect*>(0x1);
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, reinterpret_cast<ERect*>(0x1));
  EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0);
  EXPECT_EQ(host.Dispatch(effEditClose), 0);
  EXPECT_EQ(host.Effect()->flags & effFlagsHasEditor, 0);
}

TEST_F(Vst2Test, IdleRequestsReachTheEffect)
{
  EXPECT_EQ(host.Dispatch(effIdle), 0);
  EXPECT_EQ(host.Dispatch(effEditIdle), 0);
  // kDiagIdle counts both idle opcodes together: one of each gives 2.
  EXPECT_EQ(DiagInt(kDiagIdle), 2);
}

TEST_F(Vst2Test, MidiKeyNamesComeFromTheEffectBounded)
{
  intptr_t r = -1;
  EXPECT_EQ(KeyName(60, &r), "Key 60");
  EXPECT_EQ(r, 1);
  // Key 500 lies outside the effect's names and gets empty text with 0.
  EXPECT_EQ(KeyName(500, &r), "");  // the base's answer: no name
  EXPECT_EQ(r, 0);
  EXPECT_EQ(host.Dispatch(effGetMidiKeyName, 0, 0, nullptr), 0);
}

TEST_F(Vst2Test, OpenIdentifiesTheHostOnceAndPassesEveryParameter)
{
  host.SetProductString("REAPER");
  host.SetVendorVersion(40512);
  // The parameter-change count is taken first because Open must pass each of the kNumParams
  // parameters once.
  const int before = DiagInt(kDiagParamChanges);
  host.Open();
  // The second number packs 40512 as 4, 05, 12: 4 × 65536 + 5 × 256 + 12 = 263436.
  EXPECT_EQ(Diag(kDiagHost), "1 263436");  // Reaper, 0x04050C
  EXPECT_EQ(DiagInt(kDiagParamChanges), before + kNumParams);
  // After Open, the lifecycle log ends in 'H'.
  EXPECT_EQ(Diag(kDiagLifecycle).back(), 'H');
  EXPECT_EQ(host.CountCalls(audioMasterGetProductString), 1);
  // Identified once: a second open asks nothing.
  host.SetProductString("Cubase");
  host.Open();
  EXPECT_EQ(Diag(kDiagHost), "1 263436");
  EXPECT_EQ(host.CountCalls(audioMasterGetProductString), 1);
}

struct HostIdCase
{
  const char* product;
  intptr_t vendorVersion;
  const char* expected;
};

TEST(Vst2HostIdentification, FromProductStringAndVendorVersion)
{
  // Worked as for REAPER: 80400 gives 8 × 65536 + 4 × 256 = 525312, and 50000 gives 5 × 65536 =
  // 327680. An empty product yields "0 0", and a negative version yields 0.
  const HostIdCase cases[] = {
      {"REAPER", 40512, "1 263436"},
      {"Ardour", 80400, "28 525312"},
      {"", 40512, "0 0"},  // no name: unknown, and no version asked
      {"Bitwig Studio", 50000, "0 327680"},
      {"REAPER", -5, "1 0"},  // a negative version is none
  };
  for (const HostIdCase& c : cases)
  {
    qvtest::VstTestHost host;
    ASSERT_TRUE(host.Load(QV_TEST_EFFECT_PATH)) << host.LastError();
    host.SetProductString(c.product);
    host.SetVendorVersion(c.vendorVersion);
    host.Open();
    MidiKeyName k;
    std::memset(&k, 0, sizeof(k));
    // The identification is read back through a key-name query whose key number is kDiagHost. The
    // answer's keyName holds the diagnostic text.
    k.thisKeyNumber = kDiagHost;
    host.Dispatch(effGetMidiKeyName, 0, 0, &k);
    EXPECT_STREQ(k.keyName, c.expected) << c.product;
    // The vendor version is asked only when the product string is not empty.
    EXPECT_EQ(host.CountCalls(audioMasterGetVendorVersion), c.product[0] ? 1 : 0) << c.product;
  }
}

TEST_F(Vst2Test, SampleRateBlockSizeAndMainsEndInReset)
{
  // Each sample-rate or block-size change appends 'R', resume appends 'A', and suspend appends
  // "aR", so every change of these ends in a reset.
  const std::string log = Diag(kDiagLifecycle);
  host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_EQ(Diag(kDiagLifecycle), log + "R");
  host.SetBlockSize(256);
  // The rate diagnostic holds the sample rate and block size in that order.
  EXPECT_EQ(Diag(kDiagRate), "48000 256");
  EXPECT_EQ(Diag(kDiagLifecycle), log + "RR");
  host.Resume();
  EXPECT_EQ(Diag(kDiagLifecycle), log + "RRA");
  host.Suspend();
  EXPECT_EQ(Diag(kDiagLifecycle), log + "RRAaR");
}

TEST_F(Vst2Test, ImpossibleSampleRatesAndBlockSizesAreRefused)
{
  host.SetSampleRate(48000.0f);
  host.SetBlockSize(256);
  const std::string lifecycle = Diag(kDiagLifecycle);
  // Zero, negative, NaN and infinite rates must each be refused.
  for (float rate : {0.0f, -44100.0f, std::nanf(""), INFINITY}) host.SetSampleRate(rate);
  // Negative, beyond 32 bits, and one past the largest block the binding accepts (2^20).
  for (intptr_t size : {intptr_t(-1), intptr_t(1) << 31, intptr_t(1) << 40, (intptr_t(1) << 20) + 1})
    host.Dispatch(effSetBlockSize, 0, size);
  // After the refused requests, rate and block size are still 48000 and 256, and the lifecycle log
  // gained no 'R'.
  EXPECT_EQ(Diag(kDiagRate), "48000 256");
  EXPECT_EQ(Diag(kDiagLifecycle), lifecycle);  // a refused request does not reset
}

}  // namespace
}  // namespace vst2test
