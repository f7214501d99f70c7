// The info table as a person reads it: every parameter row lines up, whatever
// characters the plug-in's texts hold.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/render/PluginInfo.h"

namespace
{

// Terminal columns of a UTF-8 text.
size_t Columns(const std::string& s)
{
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

qvrender::ParamInfo Param(int index, const std::string& name, const std::string& display, const std::string& label)
{
  qvrender::ParamInfo p;
  p.index = index;
  p.name = name;
  p.display = display;
  p.label = label;
  p.normalized = 0.5f;
  p.minDisplay = "-60.0";
  p.maxDisplay = "60.0";
  return p;
}

TEST(PluginInfoText, ParameterColumnsLineUp)
{
  qvrender::PluginInfo info;
  info.effectName = "Two\nLines";
  info.params = {Param(0, "t", "20.0",
                       "\xC2\xB0"
                       "C"),
                 Param(1, "time", "0.000", "ms"),
                 Param(2,
                       "gr\xC3\xB6\xC3\x9F"
                       "e",
                       "1\t2", "\xC2\xB5s")};
  info.programs = {"Init", "Tab\there"};
  const std::string text = qvrender::FormatInfoText(info);

  std::vector<std::string> rows;
  std::istringstream in(text);
  bool inParams = false;
  int programRows = 0;
  for (std::string line; std::getline(in, line);)
  {
    if (line.rfind("parameters", 0) == 0)
      inParams = true;
    else if (line.empty())
      inParams = false;
    else if (inParams)
      rows.push_back(line);
    if (line.find("Tab here") != std::string::npos) ++programRows;
  }
  ASSERT_EQ(rows.size(), 4u) << text;  // the heading and three parameters
  // The normalised value starts in the same column on every row.
  const size_t headingColumn = Columns(rows[0].substr(0, rows[0].find("normalised")));
  for (size_t i = 1; i < rows.size(); ++i)
  {
    const size_t at = rows[i].find("0.500000");
    ASSERT_NE(at, std::string::npos) << rows[i];
    EXPECT_EQ(Columns(rows[i].substr(0, at)), headingColumn) << rows[i];
  }
  // A plug-in's newline or tab never splits or skews a row.
  EXPECT_NE(text.find("name           Two Lines\n"), std::string::npos) << text;
  EXPECT_EQ(programRows, 1) << text;
  EXPECT_EQ(text.find('\t'), std::string::npos);
}

}  // namespace
