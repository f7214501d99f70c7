// The command line of quorvel-snapshot: what each option becomes, and the lines
// it refuses with a message instead of guessing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/snapshot/SnapshotOptions.h"

using snapshot::Gesture;
using snapshot::Options;

namespace
{

// The vector is taken by value so the program name can be put in front as argv[0], as main would
// receive it; the pointers in argv stay valid because args outlives the call.
bool Parse(std::vector<std::string> args, Options* o, std::string* error)
{
  args.insert(args.begin(), "quorvel-snapshot");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return snapshot::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(SnapshotOptions, ASettingAndGesturesInOrder)
{
  Options o;
  std::string error;
  // "a b.png" shows an argument with a space is taken whole, and "-o" is the short form of
  // --output.
  ASSERT_TRUE(Parse(
      {"-o",          "a b.png",   "--program", "Tranceizer", "--param",        "Filter Type=2", "--param-normalized",
       "41=0.5",      "--play-at", "1.25",      "--press",    "10,20",          "--drag",        "10,-5,shift+control",
       "--release",   "10,-5",     "--click",   "3,4,right",  "--double-click", "5,6,alt",       "--wheel",
       "7,8,-3,shift"},
      &o, &error))
      << error;
  EXPECT_EQ(o.output, "a b.png");
  EXPECT_EQ(o.program, "Tranceizer");
  ASSERT_EQ(o.params.size(), 2u);
  EXPECT_EQ(o.params[0].param, "Filter Type");
  EXPECT_EQ(o.params[0].value, "2");
  EXPECT_FALSE(o.params[0].normalized);
  // With --param-normalized the name is the index "41", the value is kept as the text "0.5" and
  // the normalized flag marks it.
  EXPECT_EQ(o.params[1].param, "41");
  EXPECT_EQ(o.params[1].value, "0.5");
  EXPECT_TRUE(o.params[1].normalized);
  EXPECT_TRUE(o.playAt);
  EXPECT_EQ(o.playAtQuarters, 1.25);

  struct Want
  {
    Gesture::EKind kind;
    int x, y, notches, mods;
  };
  // Negative coordinates such as y = -5 are accepted, modifiers joined by '+' are ORed into one
  // bit set, and notches stay 0 for every gesture but the wheel.
  const Want want[] = {
      {Gesture::kPress, 10, 20, 0, Gesture::kNone},    {Gesture::kDrag, 10, -5, 0, Gesture::kShift | Gesture::kControl},
      {Gesture::kRelease, 10, -5, 0, Gesture::kNone},  {Gesture::kClick, 3, 4, 0, Gesture::kRight},
      {Gesture::kDoubleClick, 5, 6, 0, Gesture::kAlt}, {Gesture::kWheel, 7, 8, -3, Gesture::kShift}};
  ASSERT_EQ(o.gestures.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i)
  {
    // Labels any failure with the index of the gesture it belongs to.
    SCOPED_TRACE(i);
    EXPECT_EQ(o.gestures[i].kind, want[i].kind);
    EXPECT_EQ(o.gestures[i].x, want[i].x);
    EXPECT_EQ(o.gestures[i].y, want[i].y);
    EXPECT_EQ(o.gestures[i].notches, want[i].notches);
    EXPECT_EQ(o.gestures[i].mods, want[i].mods);
  }
}

TEST(SnapshotOptions, ListAndHelpNeedNoOutput)
{
  Options o;
  std::string error;
  // Neither option asks for -o, unlike every other line.
  ASSERT_TRUE(Parse({"--list"}, &o, &error)) << error;
  EXPECT_TRUE(o.list);
  // The same Options is parsed into twice; only the help flag is checked after the second parse.
  ASSERT_TRUE(Parse({"--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.help);
}

// Each case matches only a substring of the error, so the wording around it may change.
TEST(SnapshotOptions, RefusedLines)
{
  const struct
  {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no output"},
      {{"--program", "1"}, "no output"},
      {{"-o"}, "needs a value"},
      {{"-o", ""}, "empty"},
      {{"-o", "x.png", "--frobnicate", "1"}, "unknown option --frobnicate"},
      {{"-o", "x.png", "--param", "Dry Wet"}, "NAME=VALUE"},
      {{"-o", "x.png", "--param", "=1"}, "NAME=VALUE"},
      {{"-o", "x.png", "--param", "Dry Wet="}, "NAME=VALUE"},
      {{"-o", "x.png", "--play-at", "-1"}, "quarter notes"},
      {{"-o", "x.png", "--play-at", "soon"}, "quarter notes"},
      {{"-o", "x.png", "--play-at", "nan"}, "quarter notes"},
      {{"-o", "x.png", "--press", "10"}, "X,Y[,MODS]"},
      {{"-o", "x.png", "--press", "10,20,30,40"}, "X,Y[,MODS]"},
      {{"-o", "x.png", "--press", "10,2x"}, "X,Y[,MODS]"},
      {{"-o", "x.png", "--press", "10, 20"}, "X,Y[,MODS]"},
      {{"-o", "x.png", "--press", "99999999999,1"}, "X,Y[,MODS]"},
      {{"-o", "x.png", "--drag", "1,2,hyper"}, "unknown modifier 'hyper'"},
      {{"-o", "x.png", "--click", "1,2,shift+"}, "unknown modifier ''"},
      {{"-o", "x.png", "--wheel", "1,2"}, "X,Y,NOTCHES[,MODS]"},
      {{"-o", "x.png", "--wheel", "1,2,up"}, "X,Y,NOTCHES[,MODS]"},
  };
  for (const auto& c : cases)
  {
    std::string line;
    // Joined with trailing spaces only to show the failing line in the trace; an empty argument
    // adds just a space.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Options o;
    std::string error;
    // The error must be filled on every refusal, since an empty string would fail the find below.
    EXPECT_FALSE(Parse(c.args, &o, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
