// The entry points, the effect record a host sees, what the module exports, and
// the instance's life from entry to close.

#include <algorithm>
#include <cstring>

#include "tests/host/ElfExports.h"
#include "tests/vst2/Vst2Fixture.h"

namespace vst2test {
namespace {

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

TEST_F(Vst2Test, ModuleExportsOnlyItsEntryPoints)
{
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(qvtest::DefinedDynamicSymbols(QV_TEST_EFFECT_PATH, &names, &error)) << error;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"}));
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
