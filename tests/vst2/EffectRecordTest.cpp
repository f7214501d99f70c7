// The entry points, the effect record a host sees, what the module exports, and
// the instance's life from entry to close.

#include <algorithm>
#include <cstring>
#include <thread>

#include "tests/host/ElfExports.h"
#include "tests/vst2/Vst2Fixture.h"

namespace vst2test
{
namespace
{

TEST_F(Vst2Test, EffectRecordHoldsTheDeclaredIdentityAndEntries)
{
  const AEffect* e = host.Effect();
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_NE(e->dispatcher, nullptr);
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
  EXPECT_NE(e->setParameter, nullptr);
  EXPECT_NE(e->getParameter, nullptr);
  EXPECT_NE(e->object, nullptr);
  EXPECT_EQ(e->numPrograms, kNumPresets);
  EXPECT_EQ(e->numParams, kNumParams);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  // can replace, can double-replace, can mono ("1-1" is legal); no editor, no chunks.
  EXPECT_EQ(e->flags, 0x1018);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_EQ(e->uniqueID, 0x51765074);
  EXPECT_EQ(e->version, 10203);  // decimal, from the packed 0x10203
  EXPECT_EQ(e->resvd1, 0);
  EXPECT_EQ(e->resvd2, 0);
  EXPECT_EQ(e->realQualities, 0);
  EXPECT_EQ(e->offQualities, 0);
  const char zeros[sizeof(e->future)] = {};
  EXPECT_EQ(std::memcmp(e->future, zeros, sizeof(zeros)), 0);
}

TEST(Vst2Module, ExportsOnlyItsEntryPoints)
{
  for (const char* path : {QV_TEST_EFFECT_PATH, QV_BARE_EFFECT_PATH})
  {
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(qvtest::DefinedDynamicSymbols(path, &names, &error)) << error;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"})) << path;
  }
}

TEST(Vst2Entry, OlderEntryNameMakesAnIndependentWorkingInstance)
{
  qvtest::VstTestHost a, b;
  ASSERT_TRUE(a.Load(QV_TEST_EFFECT_PATH, "main")) << a.LastError();
  ASSERT_TRUE(b.Load(QV_TEST_EFFECT_PATH)) << b.LastError();
  ASSERT_NE(a.Effect(), b.Effect());
  EXPECT_EQ(a.Effect()->uniqueID, b.Effect()->uniqueID);
  a.SetParameter(5, 0.125f);
  EXPECT_EQ(a.GetParameter(5), 0.125f);
  EXPECT_NE(b.GetParameter(5), 0.125f);
}

TEST(Vst2Entry, InstancesMayBeCreatedFromSeveralThreadsAtOnce)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(
        []
        {
          for (int i = 0; i < 10; ++i)
          {
            qvtest::VstTestHost host;
            ASSERT_TRUE(host.Load(QV_TEST_EFFECT_PATH)) << host.LastError();
            host.Start();
            EXPECT_EQ(host.ProgramName(), "Unity");
            qvtest::AudioBuffers<float> in(2, 64), out(2, 64);
            in.Fill(0.5f);
            host.ProcessReplacing(in, out);
            EXPECT_EQ(out[1][63], 0.5f);
          }
        });
  for (std::thread& t : threads) t.join();
}

TEST_F(Vst2Test, NewInstanceShowsAndSoundsItsFirstProgram)
{
  // Preset 0 ("Unity") stores 0.25 for parameter 0, "Mid" for the mode and 0.0
  // for the parameters it does not name; the defaults are 0.5 and "Low".
  EXPECT_EQ(host.GetProgram(), 0);
  EXPECT_EQ(host.ProgramName(), "Unity");
  EXPECT_FLOAT_EQ(host.GetParameter(0), 0.25f);
  EXPECT_FLOAT_EQ(host.GetParameter(1), 0.0f);
  EXPECT_EQ(host.ParamDisplay(kMode), "Mid");

  // The first program change keeps preset 0 intact: going back recalls it.
  host.SetProgram(1);
  host.SetProgram(0);
  EXPECT_FLOAT_EQ(host.GetParameter(0), 0.25f);
  EXPECT_EQ(host.ParamDisplay(kMode), "Mid");
}

TEST_F(Vst2Test, PresetsTheEffectDidNotMakeAreEmptyWithTheInitialState)
{
  for (int i = 3; i < kNumPresets; ++i) EXPECT_EQ(host.ProgramNameIndexed(i), "Empty") << i;
  host.SetProgram(29);
  EXPECT_FLOAT_EQ(host.GetParameter(0), 0.5f);  // the construction-time default
  EXPECT_EQ(host.ParamDisplay(kMode), "Low");
}

TEST_F(Vst2Test, CloseEndsTheInstanceAndARecordWithoutInstanceAnswersNothing)
{
  AEffect copy = *host.Effect();
  host.Close();
  EXPECT_FALSE(host.IsLoaded());
  // A record whose object field is empty is refused by every entry.
  copy.object = nullptr;
  EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(copy.getParameter(&copy, 0), 0.0f);
  copy.setParameter(&copy, 0, 1.0f);
  float in[4] = {1, 2, 3, 4}, out[4] = {};
  float* ins[2] = {in, in};
  float* outs[2] = {out, out};
  copy.processReplacing(&copy, ins, outs, 4);
  EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
}  // namespace vst2test

namespace vst2test
{
namespace
{

class Vst2BareTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(host.Load(QV_BARE_EFFECT_PATH)) << host.LastError(); }
  qvtest::VstTestHost host;
};

TEST_F(Vst2BareTest, InstrumentWithChunksLatencyAndNoPresets)
{
  const AEffect* e = host.Effect();
  EXPECT_EQ(e->numPrograms, 1);  // raised to 1, though no preset exists behind it
  EXPECT_EQ(e->numParams, 1);
  // can replace, double-replace, chunks, synth; no mono flag without a one-input configuration
  EXPECT_EQ(e->flags, 0x1130);
  EXPECT_EQ(e->initialDelay, 64);
  EXPECT_EQ(e->version, 20304);
  EXPECT_EQ(host.Dispatch(effGetPlugCategory), 2);
  EXPECT_EQ(host.ProductString(64), "Bare Product");
}

TEST_F(Vst2BareTest, TheOneProgramWithoutAPresetIsEmpty)
{
  EXPECT_EQ(host.SetProgram(0), 0);
  EXPECT_EQ(host.GetProgram(), 0);
  EXPECT_EQ(host.ProgramName(), "");
  intptr_t r = -1;
  EXPECT_EQ(host.ProgramNameIndexed(0, &r), "");
  EXPECT_EQ(r, 0);
  // The bank is the header alone and reads back.
  const std::vector<uint8_t> bank = host.GetChunk(false);
  EXPECT_EQ(bank.size(), 8u);
  EXPECT_EQ(host.SetChunk(false, bank), 1);
}

TEST_F(Vst2BareTest, WithoutMidiNeitherMidiCanDosNorMidiRequests)
{
  for (const char* text : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"})
    EXPECT_EQ(host.CanDo(text), 0) << text;
  EXPECT_EQ(host.CanDo("receiveVstTimeInfo"), 1);
  host.Start();
  qvtest::AudioBuffers<float> in(2, 32), out(2, 32);
  in.Fill(0.5f);
  host.ProcessReplacing(in, out);
  EXPECT_EQ(out[1][31], 0.5f);
  EXPECT_EQ(host.CountCalls(audioMasterWantMidi), 0);
}

}  // namespace
}  // namespace vst2test

namespace vst2test
{
namespace
{

TEST(Vst2TestHost, LoadingFailsCleanlyForMissingModulesAndSymbols)
{
  qvtest::VstTestHost missing;
  EXPECT_FALSE(missing.Load("/nonexistent/NoSuchPlugin.so"));
  EXPECT_NE(missing.LastError().find("cannot load plug-in"), std::string::npos) << missing.LastError();
  qvtest::VstTestHost wrongSymbol;
  EXPECT_FALSE(wrongSymbol.Load(QV_TEST_EFFECT_PATH, "CreatePluginInstance"));  // hidden
  EXPECT_FALSE(wrongSymbol.IsLoaded());
  EXPECT_EQ(wrongSymbol.Dispatch(effGetVstVersion), 0);
}

TEST(Vst2TestHost, ExportReaderRefusesWhatIsNotAnElfObject)
{
  std::vector<std::string> names;
  std::string error;
  EXPECT_FALSE(qvtest::DefinedDynamicSymbols("/nonexistent/file.so", &names, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(qvtest::DefinedDynamicSymbols(__FILE__, &names, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace vst2test
