/*
 * Checks host lookup and host display names, version packing into major, minor and bug fields, the
 * API and architecture strings, and the small logging helpers. The version tests use a packed
 * integer with the major number in the upper 16 bits and the minor and bug numbers in one byte
 * each.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "TestEffect.h"
#include "framework/Hosts.h"
#include "framework/Log.h"
#include "framework/Versions.h"

TEST(Hosts, LookUpFromProductNames)
{
  const struct
  {
    const char* name;
    EHost host;
  } cases[] = {
      {"REAPER", kHostReaper},
      {"Cubase LE AI Elements 7", kHostCubase},
      {"Ableton Live 9", kHostAbletonLive},
      {"Digital Performer", kHostDigitalPerformer},
      {"Studio One", kHostUnknown},
      {"PreSonus Studio One", kHostStudioOne},
      {"", kHostUnknown},
      {nullptr, kHostUnknown},
      {"Nuendo and Cubase", kHostCubase},  // the first fragment in the fixed order wins
      {"Oliver Audio", kHostAbletonLive},
      {"Ardour", kHostArdour},
      {"vstmanlib", kHostVSTScanner},
      {"Fruity Wrapper", kHostFL},
      {"Adobe Audition", kHostAudition},
      {"SAWStudio", kHostSAWStudio},
      {"VST3PluginTestHost", kHostVST3TestHost},
      {"Pro Tools", kHostUnknown},
      {"ProTools", kHostProTools},
      {"Standalone", kHostStandalone},
  };
  // Names are matched by fragment, so a name counts only when it contains a known fragment; null
  // and empty names fall back to unknown.
  for (const auto& c : cases) EXPECT_EQ(LookUpHost(c.name), c.host) << (c.name ? c.name : "null");

  // Only the first 255 characters are looked at.
  const std::string padded = std::string(255, ' ') + "reaper";
  // The fragment starts at index 255, one past the part that is read.
  EXPECT_EQ(LookUpHost(padded.c_str()), kHostUnknown);
}

TEST(Hosts, DisplayNames)
{
  const struct
  {
    int host;
    const char* name;
  } cases[] = {{12, "Unknown"}, {5, "Sonar"},    {99, "Unknown"},          {-1, "Unknown"},
               {0, "Unknown"},  {7, "FLStudio"}, {23, "DigitalPerformer"}, {27, "VST3PluginTestHost"},
               {28, "Ardour"}};
  for (const auto& c : cases)
  {
    char name[kMaxHostNameLen];
    // Ids outside the known set, negative ones included, give "Unknown".
    GetHostNameStr(static_cast<EHost>(c.host), name);
    EXPECT_STREQ(name, c.name) << c.host;
  }
}

TEST(Versions, PartsDecimalAndText)
{
  int maj, min, bug;
  // 0x10001 splits into major 1, minor 0 and bug 1.
  GetVersionParts(0x10001, &maj, &min, &bug);
  EXPECT_EQ(maj, 1);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(bug, 1);
  EXPECT_EQ(GetDecimalVersion(0x10001), 10001);
  // 0x04050C has major 4, minor 5 and bug 12, so 4 × 10000 + 5 × 100 + 12 = 40512.
  EXPECT_EQ(GetDecimalVersion(0x04050C), 40512);
  char str[kMaxVersionStrLen];
  GetVersionStr(0x10001, str);
  EXPECT_STREQ(str, "v1.0.1");
  // All bits set gives the largest field values: 65535, 255 and 255.
  GetVersionStr(-1, str);
  EXPECT_STREQ(str, "v65535.255.255");
}

TEST(Versions, EffectAndHost)
{
  TestEffect fx;
  // true asks for the decimal form, false for the packed one.
  EXPECT_EQ(fx.GetEffectVersion(true), 10001);
  EXPECT_EQ(fx.GetEffectVersion(false), 0x10001);
  char str[kMaxVersionStrLen];
  fx.GetEffectVersionStr(str);
  EXPECT_STREQ(str, "v1.0.1");

  fx.SetHost("REAPER", 0x04050C);
  EXPECT_EQ(fx.GetHost(), kHostReaper);
  EXPECT_EQ(fx.GetHostVersion(true), 40512);
  EXPECT_EQ(fx.GetHostVersion(false), 0x04050C);
  fx.GetHostVersionStr(str);
  EXPECT_STREQ(str, "v4.5.12");

  // A null name resets the host to unknown.
  fx.SetHost(nullptr, 0);
  EXPECT_EQ(fx.GetHost(), kHostUnknown);
}

TEST(Versions, ApiAndArchitecture)
{
  const struct
  {
    int api;
    const char* name;
  } cases[] = {{0, "VST2"},       {1, "VST3"}, {2, "AU"}, {3, "RTAS"}, {4, "AAX"},
               {5, "Standalone"}, {6, "LV2"},  {7, ""},   {-1, ""}};
  // Values past the known APIs, and negative ones, give an empty string.
  for (const auto& c : cases) EXPECT_STREQ(GetAPIString(static_cast<EAPI>(c.api)), c.name) << c.api;
  TestEffect fx;
  EXPECT_STREQ(fx.GetAPIString(), "VST2");
  EXPECT_STREQ(fx.GetArchString(), "x64");
}

TEST(LogUtilities, Timestamps)
{
  std::string s;
  CompileTimestamp("Dec  5 2026", "14:07:33", &s);
  // The result is the month, the two characters after the one skipped, then hours and minutes
  // without seconds, all in brackets.
  EXPECT_EQ(s, "[Dec 5 14:07]");
  // The character after the month always goes, and the time fills to 12.
  CompileTimestamp("Dec 15 2026", "09:30:00", &s);
  EXPECT_EQ(s, "[Dec15 09:30]");
  // Missing date and time still give the brackets and the separating space.
  CompileTimestamp(nullptr, nullptr, &s);
  EXPECT_EQ(s, "[ ]");
  // The same bracketed stamp goes after the given text and one space.
  EXPECT_STREQ(AppendTimestamp("Jan  1 2027", "00:00:01", "Quorvel"), "Quorvel [Jan 1 00:00]");

  // "20261205 14:07 +0100"
  const std::string now = CurrentTime();
  const std::string shape = "dddddddd dd:dd sdddd";
  // The date as eight digits, hours and minutes, then a signed four-digit offset.
  ASSERT_EQ(now.size(), shape.size()) << now;
  for (size_t i = 0; i < shape.size(); ++i)
  {
    const char c = now[i];
    const bool ok = shape[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
                    : shape[i] == 's' ? (c == '+' || c == '-')
                                      : c == shape[i];
    EXPECT_TRUE(ok) << now << " at " << i;
  }
}

TEST(LogUtilities, TextHelpers)
{
  // Only these four count as whitespace; vertical tab and form feed do not.
  for (char c : {' ', '\t', '\n', '\r'}) EXPECT_TRUE(IsWhitespace(c));
  for (char c : {'a', '\v', '\f', '\0'}) EXPECT_FALSE(IsWhitespace(c));
  char out[16];
  ToLower(out, "ReApEr 6.0");
  EXPECT_STREQ(out, "reaper 6.0");
  Trace("f", 1, "%d %s", 1, "ignored");  // inert

  Timer t;
  // Right after construction an interval of 1000 has not passed, while a negative one has.
  EXPECT_FALSE(t.Every(1000.0));
  EXPECT_TRUE(t.Every(-1.0));
}
