// The bundle as LV2 hosts find it: the Debian tools list and describe the
// plug-in, the Turtle validates against the LV2 schemas, every port says what
// the plug-in's own parameter says, and the module shows the host its
// descriptors only.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/units/units.h>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2Turtle.h"
#include "tests/host/ElfExports.h"
#include "tests/lv2/Lv2Support.h"
#include "tests/lv2/Lv2TestHost.h"

namespace
{

// Fixture whose SetUpTestSuite runs once before any test of the suite, so LV2_PATH already names
// only the build's bundles when a test builds a lilv world or spawns a tool through RunTool.
class LV2Bundle : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { qvtest::UseBuildBundle(); }
};

// Counts non-overlapping occurrences: each search resumes at the end of the previous match, so
// Count("aaaa", "aa") is 2 and Count("aaa", "aa") is 1.
int Count(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// lv2ls prints one URI per line for every plug-in it finds, so exact equality with the single URI
// and its newline fails as soon as any other bundle is visible on LV2_PATH.
TEST_F(LV2Bundle, Lv2lsListsThePluginAndNothingElse)
{
  if (!qvtest::HaveTool("lv2ls")) GTEST_SKIP() << "lv2ls (lilv-utils) is not installed";
  const qvtest::ToolResult r = qvtest::RunTool({"lv2ls"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string(qvtest::kQuorvelURI) + "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(LV2Bundle, Lv2infoDescribesFortyTwoControlPortsTheirDefaultsTheUIAndNoWarning)
{
  if (!qvtest::HaveTool("lv2info")) GTEST_SKIP() << "lv2info (lilv-utils) is not installed";
  const qvtest::ToolResult r = qvtest::RunTool({"lv2info", qvtest::kQuorvelURI});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // lilv reports every Turtle problem on stderr.
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Name:              Quorvel"), std::string::npos);
  EXPECT_NE(r.out.find("Author:            Havrik"), std::string::npos);
  // lv2info writes each port's classes as full URIs, so counting a class URI counts the ports of
  // that class: 42 control, 4 audio and 1 atom port, 47 in all.
  EXPECT_EQ(Count(r.out, "lv2core#ControlPort"), 42);
  EXPECT_EQ(Count(r.out, "lv2core#AudioPort"), 4);
  EXPECT_EQ(Count(r.out, "atom#AtomPort"), 1);
  EXPECT_NE(r.out.find("Extension Data:    http://lv2plug.in/ns/ext/state#interface"), std::string::npos);
  // The editor's X11 UI, in the plug-in's own binary, where the module has the
  // X11 editor; no UI otherwise.
  const std::string binary = "file://" + qvtest::BundleDir() + "/Quorvel.so";
#if defined(QV_LV2_X11_UI)
  // The whole UI block is matched as one string, with lv2info's tab indentation and the absolute
  // file URI of the binary under BundleDir, so a UI of another class or in another binary does not
  // match.
  EXPECT_NE(r.out.find("UIs:\n\t\turn:havrik:quorvel#ui\n\t\t\tClass:  http://lv2plug.in/ns/extensions/ui#X11UI\n"
                       "\t\t\tBinary: " +
                       binary + "\n"),
            std::string::npos)
      << r.out;
#else
  EXPECT_EQ(r.out.find("UIs:"), std::string::npos) << r.out;
#endif

  // A few rows of the parameter table as lv2info prints them.
  const struct
  {
    // The expected bounds and defaults are the strings lv2info prints, with six decimals, so 0.01
    // appears as 0.010000.
    int port;
    const char* symbol;
    const char* minimum;
    const char* maximum;
    const char* defaultValue;
  } rows[] = {
      {0, "amplitude_attack", "0.010000", "1.000000", "0.010000"},
      {1, "amplitude_decay", "0.010000", "15.000000", "0.500000"},
      {8, "filter_cutoff", "0.010000", "0.990000", "0.990000"},
      {11, "lfo_rate", "0.000000", "7.000000", "2.000000"},
      {17, "filter_type", "0.000000", "2.000000", "0.000000"},
      {18, "lfo_amp_type", "0.000000", "2.000000", "2.000000"},
      {20, "step_seq_1", "0.000000", "1.000000", "1.000000"},
      {22, "step_seq_3", "0.000000", "1.000000", "0.000000"},
      {25, "step_seq_6", "0.000000", "1.000000", "1.000000"},
      {38, "arp_intervall", "2.000000", "16.000000", "16.000000"},
      {39, "arp_speed", "1.000000", "9.000000", "5.000000"},
      {41, "dry_wet", "0.000000", "1.000000", "1.000000"},
  };
  for (const auto& row : rows)
  {
    // The colon and newline in the header keep port 1 from matching the headers of ports 10 to 19.
    const std::string head = "\tPort " + std::to_string(row.port) + ":\n";
    const size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << row.port;
    // The block ends at the next port header; for the last port find returns npos, and substr then
    // takes the rest of the output.
    const std::string block = r.out.substr(at, r.out.find("\tPort ", at + head.size()) - at);
    EXPECT_NE(block.find(std::string("Symbol:      ") + row.symbol + "\n"), std::string::npos) << block;
    EXPECT_NE(block.find(std::string("Minimum:     ") + row.minimum + "\n"), std::string::npos) << block;
    EXPECT_NE(block.find(std::string("Maximum:     ") + row.maximum + "\n"), std::string::npos) << block;
    EXPECT_NE(block.find(std::string("Default:     ") + row.defaultValue + "\n"), std::string::npos) << block;
  }
}

TEST_F(LV2Bundle, TurtleValidatesAgainstTheLV2Schemas)
{
  // sord_validate is given every .ttl file of every *.lv2 directory under /usr/lib/lv2 together
  // with the bundle's three Turtle files, so the plug-in's data is checked against schema
  // definitions loaded in the same run.
  if (!qvtest::HaveTool("sord_validate")) GTEST_SKIP() << "sord_validate (sordi) is not installed";
  // Debian's lv2-dev installs the specifications with their schemas here.
  std::vector<std::string> args = {"sord_validate"};
  const std::string root = "/usr/lib/lv2";
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(root.c_str()), closedir);
  if (!dir) GTEST_SKIP() << "no LV2 specifications under " << root;
  while (dirent* e = readdir(dir.get()))
  {
    const std::string name = e->d_name;
    // Only entries whose names end in ".lv2" are opened; "." and ".." and every other entry are
    // skipped.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lv2") != 0) continue;
    std::unique_ptr<DIR, int (*)(DIR*)> bundle(opendir((root + "/" + name).c_str()), closedir);
    // A matching entry that fails to open as a directory gives a null handle, and the loop skips
    // it.
    while (bundle && (e = readdir(bundle.get())))
    {
      const std::string file = e->d_name;
      if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ttl") == 0)
        args.push_back(root + "/" + name + "/" + file);
    }
  }
  // More than 20 schema files is the sign that the specifications are installed; with fewer the
  // test fails instead of validating against a partial set.
  ASSERT_GT(args.size(), 20u) << "the LV2 schemas are missing";
  for (const char* file : {"manifest.ttl", "quorvel.ttl", "presets.ttl"})
    args.push_back(qvtest::BundleDir() + "/" + file);
  const qvtest::ToolResult r = qvtest::RunTool(args);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The summary line and the absence of any error or warning line are checked in addition to the
  // exit code.
  EXPECT_NE(r.out.find("Found 0 errors"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(Count(r.out, "error:"), 0) << r.out;
  EXPECT_EQ(Count(r.out, "warning:"), 0) << r.out;
}

// The defined dynamic symbols of the module, sorted, must be exactly the two descriptor entry
// points; any other exported function or variable fails the test.
TEST_F(LV2Bundle, TheModuleExportsItsDescriptorsOnly)
{
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(qvtest::DefinedDynamicSymbols(qvtest::BundleDir() + "/Quorvel.so", &names, &error)) << error;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"lv2_descriptor", "lv2ui_descriptor"}));
}

// Every port of the Turtle, as lilv reads it, against the parameter of an
// instance of the same code.
TEST_F(LV2Bundle, EveryControlPortIsItsParameter)
{
  qvtest::Lv2World world;
  const LilvPlugin* plugin = world.Plugin(qvtest::kQuorvelURI);
  ASSERT_NE(plugin, nullptr);
  IInstanceInfo info;
  info.mPluginURI = qvtest::kQuorvelURI;
  // The instance comes straight from CreatePluginInstance in this process, not through lilv, so
  // its parameters are an independent source to hold against what lilv read from the Turtle.
  std::unique_ptr<IEffectLV2> plug(CreatePluginInstance(info));
  ASSERT_NE(plug, nullptr);
  ASSERT_EQ(plug->NParams(), 42);
  // The loop below relies on ports 0 to 41 being the parameters in parameter order: port i is
  // compared with parameter i.
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), static_cast<uint32_t>(plug->Ports().Count()));

  LilvWorld* w = world.World();
  LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
  LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
  LilvNode* toggled = lilv_new_uri(w, LV2_CORE__toggled);
  LilvNode* integer = lilv_new_uri(w, LV2_CORE__integer);
  LilvNode* unit = lilv_new_uri(w, LV2_UNITS__unit);
  LilvNode* seconds = lilv_new_uri(w, LV2_UNITS__s);
  int controls = 0;
  for (int i = 0; i < plug->NParams(); ++i)
  {
    SCOPED_TRACE(i);
    const IParam* param = plug->GetParam(i);
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input));
    controls += lilv_port_is_a(plugin, port, control) ? 1 : 0;
    EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), LV2Symbol(param->GetNameForHost()));
    LilvNode* name = lilv_port_get_name(plugin, port);
    EXPECT_STREQ(lilv_node_as_string(name), param->GetNameForHost());
    lilv_node_free(name);
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    // The host's floats are the floats of the parameter's doubles.
    EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(param->Value()));
    EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(param->GetMin()));
    EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(param->GetMax()));
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    // lv2:toggled marks exactly the boolean parameters, and lv2:integer exactly the int and enum
    // parameters.
    EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), param->Type() == IParam::kTypeBool);
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer),
              param->Type() == IParam::kTypeInt || param->Type() == IParam::kTypeEnum);
    LilvNodes* units = lilv_port_get_value(plugin, port, unit);
    const bool isTime = i <= 7 && i != 2 && i != 6;  // attack, decay and release of both envelopes
    // lilv returns null when a port has no units:unit, which the `units &&` turns into false.
    EXPECT_EQ(units && lilv_nodes_contains(units, seconds), isTime);
    lilv_nodes_free(units);
  }
  EXPECT_EQ(controls, 42);
  // Nodes made with lilv_new_uri belong to the test and are freed here; the symbol nodes read
  // above belong to their ports and are not freed.
  for (LilvNode* n : {control, input, toggled, integer, unit, seconds}) lilv_node_free(n);
}

// Each listed value must be among the port's scale points with the given label; scale points not
// listed are not rejected. Port 20 has the off and on labels but must not be lv2:enumeration.
TEST_F(LV2Bundle, EnumeratedPortsNameTheirValues)
{
  qvtest::Lv2World world;
  const LilvPlugin* plugin = world.Plugin(qvtest::kQuorvelURI);
  ASSERT_NE(plugin, nullptr);
  LilvNode* enumeration = lilv_new_uri(world.World(), LV2_CORE__enumeration);
  const struct
  {
    int port;
    std::vector<std::pair<float, std::string>> points;
  } cases[] = {
      {17, {{0, "Low-pass"}, {1, "High-pass"}, {2, "Band-pass"}}},
      {18, {{0, "Falling ramp"}, {1, "Square"}, {2, "Sine"}}},
      {19, {{0, "Falling ramp"}, {1, "Square"}, {2, "Sine"}}},
      {39, {{1, "1/8"}, {5, "1/16"}, {7, "1/32"}, {8, "1/64"}, {9, "1/128"}}},
      {20, {{0, "off"}, {1, "on"}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.port);
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(c.port));
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), c.port != 20);
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    ASSERT_NE(points, nullptr);
    for (const auto& expected : c.points)
    {
      bool found = false;
      // Every scale point with the expected value has its label checked; found records that at
      // least one matched.
      LILV_FOREACH(scale_points, it, points)
      {
        const LilvScalePoint* p = lilv_scale_points_get(points, it);
        if (lilv_node_as_float(lilv_scale_point_get_value(p)) == expected.first)
        {
          found = true;
          EXPECT_EQ(lilv_node_as_string(lilv_scale_point_get_label(p)), expected.second);
        }
      }
      EXPECT_TRUE(found) << expected.second;
    }
    lilv_scale_points_free(points);
  }
  lilv_node_free(enumeration);
}

TEST(LV2Turtle, SymbolsAndNumbers)
{
  const struct
  {
    const char* name;
    const char* symbol;
  } symbols[] = {{"Step Seq 1", "step_seq_1"}, {"Push!!", "push"},         {"Dry Wet", "dry_wet"},
                 {"  LFO  Rate ", "lfo_rate"}, {"1st Knob", "p_1st_knob"}, {"!!", "p"}};
  // The expected symbols are lowercase, with leading and trailing punctuation and spaces dropped,
  // inner runs turned into one underscore, a "p_" prefix before a leading digit and "p" when
  // nothing remains.
  for (const auto& s : symbols) EXPECT_EQ(LV2Symbol(s.name), s.symbol) << s.name;

  const double numbers[] = {0.01, 0.693829, 1.0 / 3.0, 15.0, -2.0, 1e-5, 0.1, 2.434015};
  // Each value, 1/3 included, must read back through strtod to the identical double; whole numbers
  // are written without a decimal point and NaN as "0".
  for (double v : numbers) EXPECT_EQ(std::strtod(LV2Number(v).c_str(), nullptr), v) << LV2Number(v);
  EXPECT_EQ(LV2Number(15.0), "15");
  EXPECT_EQ(LV2Number(0.5), "0.5");
  EXPECT_EQ(LV2Number(NAN), "0");
  // Quote, backslash and newline are escaped with a backslash for a Turtle string literal.
  EXPECT_EQ(LV2Escape("a \"b\" \\ c\n"), "a \\\"b\\\" \\\\ c\\n");
}

}  // namespace
