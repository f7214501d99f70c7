// The renderer's program and bank file readers with any bytes, applied to the
// real plug-in: a file that is refused changes nothing; one that is taken
// leaves every parameter in 0..1 with texts in bounds, and the audio finite.
//
// Input: one byte (bit 0: bank file, bit 1: read as the other kind after),
// then the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"
#include "tools/render/PluginHost.h"
#include "tools/render/ProgramFiles.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  FuzzInput in(data, size);
  const uint8_t mode = in.U8();
  const std::vector<uint8_t> file = in.Rest();

  // The fuzz host keeps the module mapped; the renderer's host loads it again.
  FuzzPlugin anchor;
  qvrender::PluginHost plugin;
  std::string error;
  if (!plugin.Load(PluginPath(), &error)) Fail(error);
  plugin.Open(44100.0, 512);

  for (int pass = 0; pass < ((mode & 2) ? 2 : 1); ++pass)
  {
    const bool bank = ((mode & 1) != 0) != (pass == 1);
    const std::vector<float> before = qvtest::ReadParameters(plugin);
    std::vector<uint8_t> bankBefore;
    plugin.GetChunk(false, &bankBefore);
    const bool taken =
        bank ? qvrender::ApplyBankBytes(plugin, file, &error) : qvrender::ApplyProgramBytes(plugin, file, &error);
    if (!taken)
    {
      if (error.empty()) Fail("a refused file gave no reason");
      if (qvtest::ReadParameters(plugin) != before) Fail("a refused file changed a parameter");
      std::vector<uint8_t> bankAfter;
      plugin.GetChunk(false, &bankAfter);
      if (bankAfter != bankBefore) Fail("a refused file changed the stored programs");
    }
    Require(qvtest::CheckParameters(plugin));
  }
  Require(qvtest::CheckTexts(plugin));
  Require(qvtest::CheckStateRoundTrip(plugin));
  // Written back out, the file reads in again.
  const std::vector<uint8_t> bankFile = qvrender::MakeBankBytes(plugin);
  if (!qvrender::ApplyBankBytes(plugin, bankFile, &error)) Fail("the renderer refused its own bank file: " + error);
  const std::vector<uint8_t> programFile = qvrender::MakeProgramBytes(plugin);
  if (!qvrender::ApplyProgramBytes(plugin, programFile, &error))
    Fail("the renderer refused its own program file: " + error);
  plugin.Close();
  return 0;
}
