// The command line: every option form, and a clear error for each bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

using qvrender::RenderOptions;

namespace
{

// Takes args by value so the program name can be inserted; the c_str pointers stay valid because
// args is not changed after argv is built. For example {"--output", "o.wav"} reaches
// ParseRenderOptions as argc 3, with argv[0] "quorvel-render".
bool Parse(std::vector<std::string> args, RenderOptions* o, std::string* error)
{
  args.insert(args.begin(), "quorvel-render");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  return qvrender::ParseRenderOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Mixes the "--name value" and "--name=value" forms in one command line; with no leading word such
// as 'info', the command comes out as kRender.
TEST(RenderOptions, ReadsEveryOption)
{
  RenderOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--plugin",
                     "p.so",
                     "--input",
                     "in.wav",
                     "--output=out.flac",
                     "--format",
                     "24",
                     "--bpm=140.5",
                     "--timesig",
                     "7/8",
                     "--start-bar",
                     "3",
                     "--stopped",
                     "--program",
                     "Chill",
                     "--param",
                     "Filter Cutoff=0.4",
                     "--param-normalized",
                     "8=0.5",
                     "--fxp",
                     "a.fxp",
                     "--fxb",
                     "b.fxb",
                     "--save-fxp",
                     "c.fxp",
                     "--save-fxb",
                     "d.fxb",
                     "--midi",
                     "n.txt",
                     "--block",
                     "64",
                     "--double",
                     "--tail",
                     "1.5",
                     "--plot",
                     "p.png",
                     "--ppq-resolution",
                     "1920",
                     "--quiet"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.command, RenderOptions::ECommand::kRender);
  EXPECT_EQ(o.plugin, "p.so");
  EXPECT_EQ(o.output, "out.flac");
  EXPECT_EQ(o.format, qvrender::ESampleFormat::kPCM24);
  EXPECT_DOUBLE_EQ(o.tempo, 140.5);
  // --timesig 7/8 is split at the slash into numerator 7 and denominator 8.
  EXPECT_EQ(o.numerator, 7);
  EXPECT_EQ(o.denominator, 8);
  EXPECT_TRUE(o.hasStartBar);
  EXPECT_EQ(o.startBar, 3.0);
  // --stopped is a flag with no value, and it clears playing.
  EXPECT_FALSE(o.playing);
  EXPECT_EQ(o.program, "Chill");
  // Both --param and --param-normalized append to params in command-line order and differ only in
  // the normalized flag, so the cutoff entry is index 0 and the '8' entry is index 1.
  ASSERT_EQ(o.params.size(), 2u);
  EXPECT_EQ(o.params[0].parameter, "Filter Cutoff");
  EXPECT_EQ(o.params[0].value, "0.4");
  EXPECT_FALSE(o.params[0].normalized);
  EXPECT_EQ(o.params[1].parameter, "8");
  EXPECT_TRUE(o.params[1].normalized);
  EXPECT_EQ(o.saveFxb, "d.fxb");
  EXPECT_EQ(o.blockSize, 64);
  EXPECT_TRUE(o.doublePrecision);
  EXPECT_EQ(o.tailSeconds, 1.5);
  EXPECT_EQ(o.ppqResolution, 1920);
  EXPECT_TRUE(o.quiet);
  // Without the option the positions are exact.
  ASSERT_TRUE(Parse({"--output", "o.wav"}, &o, &error)) << error;
  // o still holds the first parse's results, so this also shows that a later parse does not keep
  // the earlier 1920.
  EXPECT_EQ(o.ppqResolution, 0);
}

TEST(RenderOptions, DashedValues)
{
  RenderOptions o;
  std::string error;
  // A name that starts with dashes goes after '='; a negative number is a value, not an option.
  ASSERT_TRUE(Parse({"--output=--odd.wav", "--param", "Gain=-6"}, &o, &error)) << error;
  EXPECT_EQ(o.output, "--odd.wav");
  EXPECT_EQ(o.params.at(0).value, "-6");
  // The error calls '-5' a bad value rather than a missing one: the parser took -5 as the value of
  // --bpm and then refused it by range, as it refuses 0 in the bad cases.
  EXPECT_FALSE(Parse({"--output", "o.wav", "--bpm", "-5"}, &o, &error));
  EXPECT_NE(error.find("bad value '-5' for --bpm"), std::string::npos) << error;
}

// The short forms of the common options, and the flags without values.
TEST(RenderOptions, ShortFormsAndFlags)
{
  RenderOptions o;
  std::string error;
  // '-o -' is accepted as an output name, -n sets noOverwrite, and --no-latency-compensation
  // clears compensateLatency, which is otherwise true.
  ASSERT_TRUE(
      Parse({"-p", "MVerb", "-i", "in.wav", "-o", "-", "-n", "--verbose", "--no-latency-compensation"}, &o, &error))
      << error;
  EXPECT_EQ(o.plugin, "MVerb");
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_EQ(o.output, "-");
  EXPECT_TRUE(o.noOverwrite);
  EXPECT_TRUE(o.verbose);
  EXPECT_FALSE(o.compensateLatency);
  EXPECT_FALSE(o.hasBars);
  // Reusing o shows that each parse starts again from the defaults: compensateLatency is true
  // again, and --bars sets hasBars.
  ASSERT_TRUE(Parse({"-o", "x.wav", "-q", "--bars", "2"}, &o, &error)) << error;
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.compensateLatency);
  EXPECT_TRUE(o.hasBars);
  // --version, like --help, is accepted without the --output that a render command line needs.
  ASSERT_TRUE(Parse({"--version"}, &o, &error));
  EXPECT_EQ(o.command, RenderOptions::ECommand::kVersion);
}

TEST(RenderOptions, InfoAndHelp)
{
  RenderOptions o;
  std::string error;
  // 'info' as the first argument picks kInfo; --json is accepted here but rejected for a render,
  // and --output is rejected for info.
  ASSERT_TRUE(Parse({"info", "--plugin", "x.so", "--json"}, &o, &error)) << error;
  EXPECT_EQ(o.command, RenderOptions::ECommand::kInfo);
  EXPECT_TRUE(o.json);
  ASSERT_TRUE(Parse({"--help"}, &o, &error));
  EXPECT_EQ(o.command, RenderOptions::ECommand::kHelp);
}

// One rejected command line: args without the program name, and a piece of text the error message
// must contain.
struct BadCase
{
  std::vector<std::string> args;
  const char* message;
};

class BadOptions : public ::testing::TestWithParam<BadCase>
{
};

// Every rejected line must fail, contain the expected text and fit on one line, so each error
// prints as a single message.
TEST_P(BadOptions, GiveAClearError)
{
  RenderOptions o;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().args, &o, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

// '--output --quiet', '--plot --double' and '-o -n' show that a known option word after a
// value-taking option counts as a missing value rather than as the value, which is why a dashed
// name goes after '='; an empty string is missing too. An unknown short option such as -x is
// reported as an unexpected argument, not an unknown option. '7/6' fails because the denominator
// must be a power of two, and 19.2 fails because --ppq-resolution takes a whole number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptions,
    ::testing::Values(BadCase{{"--input", "a.wav"}, "no --output"},
                      BadCase{{"--output", "o.wav", "--frobnicate"}, "unknown option '--frobnicate'"},
                      BadCase{{"--output", "o.wav", "--bpm"}, "needs a value"},
                      BadCase{{"--input", "a.wav", "--output", "--quiet"}, "option --output needs a value"},
                      BadCase{{"--output", "o.wav", "--plot", "--double"}, "option --plot needs a value"},
                      BadCase{{"--output", "o.wav", "--bpm", "fast"}, "bad value 'fast' for --bpm"},
                      BadCase{{"--output", "o.wav", "--bpm", "0"}, "--bpm"},
                      BadCase{{"--output", "o.wav", "--timesig", "7"}, "--timesig"},
                      BadCase{{"--output", "o.wav", "--timesig", "7/6"}, "power of two"},
                      BadCase{{"--output", "o.wav", "--block", "0"}, "--block"},
                      BadCase{{"--output", "o.wav", "--format", "12"}, "--format"},
                      BadCase{{"--output", "o.wav", "--tail", "-1"}, "--tail"},
                      BadCase{{"--output", "o.wav", "--start-bar", "0"}, "--start-bar"},
                      BadCase{{"--output", "o.wav", "--ppq-resolution", "0"}, "bad value '0' for --ppq-resolution"},
                      BadCase{{"--output", "o.wav", "--ppq-resolution", "19.2"}, "--ppq-resolution"},
                      BadCase{{"--output", "o.wav", "--start-bar", "2", "--start-ppq", "4"}, "not both"},
                      BadCase{{"--output", "o.wav", "--param", "Cutoff"}, "NAME=VALUE"},
                      BadCase{{"--output", "o.wav", "--param", "=3"}, "NAME=VALUE"},
                      BadCase{{"--output", "o.wav", "--double=yes"}, "takes no value"},
                      BadCase{{"--output", "o.wav", "stray"}, "unexpected argument 'stray'"},
                      BadCase{{"--output", "o.wav", "--json"}, "only applies to 'info'"},
                      BadCase{{"info", "--output", "o.wav"}, "does not apply to 'info'"},
                      BadCase{{"--output", ""}, "needs a value"},
                      BadCase{{"-o", "-n"}, "option --output needs a value"},
                      BadCase{{"-o", "o.wav", "-x"}, "unexpected argument '-x'"},
                      BadCase{{"-o", "o.wav", "--quiet", "--verbose"}, "either --quiet or --verbose"}));

}  // namespace
