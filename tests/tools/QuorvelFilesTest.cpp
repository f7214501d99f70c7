// Program and bank files written the host's way, through the interface,
// against the framework's own file operations on the very same instance:
// byte for byte equal. The instance is loaded into this process; its base is
// reached through the effect record's object field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/vst2/IEffectVST.h"
#include "tests/tools/TestSupport.h"
#include "tools/render/PluginControl.h"
#include "tools/render/PluginHost.h"
#include "tools/render/ProgramFiles.h"
#include "tools/render/Transport.h"

namespace
{

class QuorvelFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string path = qvtest::QuorvelPath();
    std::string error;
    ASSERT_TRUE(host.Load(path, &error)) << error;
    host.SetTransport(&transport);
    host.Open(44100.0, 512);
  }
  IEffectBase* Base() { return static_cast<IEffectVST*>(host.Effect()->object); }
  std::vector<unsigned char> FrameworkFxp()
  {
    const std::string p = dir.Path("fw.fxp");
    EXPECT_TRUE(Base()->SaveProgramAsFXP(&p));
    return qvtest::ReadBytes(p);
  }
  std::vector<unsigned char> FrameworkFxb()
  {
    const std::string p = dir.Path("fw.fxb");
    EXPECT_TRUE(Base()->SaveBankAsFXB(&p));
    return qvtest::ReadBytes(p);
  }
  void Set(const std::string& name, const std::string& value)
  {
    std::string error;
    const int index = qvrender::FindParameter(host, name);
    ASSERT_GE(index, 0) << name;
    ASSERT_TRUE(qvrender::SetParameterByValue(host, index, value, &error)) << error;
  }
  qvrender::PluginHost host;
  qvrender::Transport transport;
  qvtest::ScratchDir dir;
};

TEST_F(QuorvelFiles, ProgramFileEqualsTheFrameworks)
{
  const auto fresh = FrameworkFxp();
  EXPECT_EQ(qvrender::MakeProgramBytes(host), fresh);
  EXPECT_EQ(fresh.size(), 224u);

  std::string error;
  ASSERT_TRUE(qvrender::SelectProgram(host, "Boring in the you essay", &error)) << error;  // the longest name
  Set("Filter Cutoff", "0.4");
  Set("LFO Rate", "6");
  Set("Step Seq 16", "on");
  Set("Filter Type", "2");
  const auto edited = FrameworkFxp();
  EXPECT_EQ(qvrender::MakeProgramBytes(host), edited);
  EXPECT_NE(edited, fresh);
}

TEST_F(QuorvelFiles, BankFileEqualsTheFrameworks)
{
  std::string error;
  ASSERT_TRUE(qvrender::SelectProgram(host, "Chill", &error)) << error;
  const auto bank = FrameworkFxb();
  ASSERT_EQ(bank.size(), 6876u);
  EXPECT_EQ(qvrender::MakeBankBytes(host), bank);
  // Reading the bank visited every program; the plug-in is left on "Chill" as it was.
  EXPECT_EQ(host.CurrentProgram(), 21);
  EXPECT_EQ(qvrender::MakeBankBytes(host), bank);

  // A bank loaded the host's way and saved the framework's way comes back unchanged,
  // renamed and edited programs included.
  ASSERT_TRUE(qvrender::SelectProgram(host, "3", &error)) << error;
  Set("Amplitude Release", "2.5");
  host.SetProgramName("Renamed Normal");
  ASSERT_TRUE(qvrender::SelectProgram(host, "Chill", &error)) << error;
  const auto edited = FrameworkFxb();
  ASSERT_NE(edited, bank);
  qvrender::PluginHost other;
  ASSERT_TRUE(other.Load(qvtest::QuorvelPath(), &error)) << error;
  other.Open(44100.0, 512);
  ASSERT_TRUE(qvrender::ApplyBankBytes(other, edited, &error)) << error;
  const std::string p = dir.Path("other.fxb");
  ASSERT_TRUE(static_cast<IEffectBase*>(static_cast<IEffectVST*>(other.Effect()->object))->SaveBankAsFXB(&p));
  EXPECT_EQ(qvtest::ReadBytes(p), edited);
}

// quorvel-render's --save-fxp and --save-fxb after a program and parameter
// settings write what the framework writes for that state: the program file
// with the edited values, the bank with every program as stored.
TEST_F(QuorvelFiles, RendererWritesWhatTheFrameworkWrites)
{
  const qvtest::ToolResult r = qvtest::RunRender(
      {"--plugin", qvtest::QuorvelPath(), "--output", dir.Path("x.wav"), "--bars", "1", "--quiet", "--program", "Chill",
       "--param", "Dry Wet=0.5", "--param", "Filter Type=2", "--param-normalized", "Step Seq 2=1", "--save-fxp",
       dir.Path("r.fxp"), "--save-fxb", dir.Path("r.fxb")});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::string error;
  ASSERT_TRUE(qvrender::SelectProgram(host, "Chill", &error)) << error;
  Set("Dry Wet", "0.5");
  Set("Filter Type", "2");
  ASSERT_TRUE(qvrender::SetParameterNormalized(host, qvrender::FindParameter(host, "Step Seq 2"), "1", &error));
  EXPECT_EQ(qvtest::ReadBytes(dir.Path("r.fxp")), FrameworkFxp());
  EXPECT_EQ(qvtest::ReadBytes(dir.Path("r.fxb")), FrameworkFxb());
}

// The framework's own loaders take what the host's way writes.
TEST_F(QuorvelFiles, FrameworkLoadsHostFiles)
{
  std::string error;
  ASSERT_TRUE(qvrender::SelectProgram(host, "Gargara", &error)) << error;
  Set("Dry Wet", "0.5");
  ASSERT_TRUE(qvrender::SaveProgramFile(host, dir.Path("h.fxp"), &error)) << error;
  qvrender::PluginHost other;
  ASSERT_TRUE(other.Load(qvtest::QuorvelPath(), &error)) << error;
  other.Open(44100.0, 512);
  auto* base = static_cast<IEffectBase*>(static_cast<IEffectVST*>(other.Effect()->object));
  const std::string p = dir.Path("h.fxp");
  ASSERT_TRUE(base->LoadProgramFromFXP(&p));
  for (int i = 0; i < host.NumParams(); ++i) EXPECT_EQ(other.GetParameter(i), host.GetParameter(i)) << i;
}

}  // namespace
