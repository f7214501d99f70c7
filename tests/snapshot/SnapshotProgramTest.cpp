// quorvel-snapshot run as a user runs it: its pictures are the editor's golden
// images (the same editor states reached from the command line), and every
// refusal is a message and a failing exit status, with no picture written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/raster/RAS_Draw.h"
#include "framework/raster/RAS_PNG.h"

namespace
{

// status stays -1 when popen fails or the program does not exit normally.
struct RunResult
{
  int status = -1;
  std::string output;  // standard output and error together
};

// Wraps s in single quotes for the shell and turns each quote inside into '\'' (close, escaped
// quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  return q + "'";
}

RunResult Snapshot(const std::vector<std::string>& args)
{
  std::string cmd = Quote(QV_SNAPSHOT_EXE);
  for (const std::string& a : args) cmd += " " + Quote(a);
  // Sends standard error into the same pipe, so messages from both streams end up in output.
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  // pclose gives a wait status; only a normal exit yields the program's exit code.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool Exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Pixels whose colour differs from the golden image's (-1: a picture is missing).
int DifferingFromGolden(const std::string& path, const char* golden)
{
  std::unique_ptr<RAS_IBitmap> a(RAS_LoadPNG(path.c_str(), nullptr));
  std::unique_ptr<RAS_IBitmap> b(RAS_LoadPNG((std::string(QV_QUORVEL_GOLDEN_DIR) + "/" + golden).c_str(), nullptr));
  if (!a || !b) return -1;
  // A size mismatch counts every pixel of the produced picture as differing, so the test cannot
  // pass by accident.
  if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight()) return a->getWidth() * a->getHeight();
  int differing = 0;
  for (int y = 0; y < a->getHeight(); ++y)
    for (int x = 0; x < a->getWidth(); ++x)
      if ((RAS_GetPixel(a.get(), x, y) | 0xFF) != (RAS_GetPixel(b.get(), x, y) | 0xFF)) ++differing;
  return differing;
}

class SnapshotProgram : public testing::Test
{
protected:
  void SetUp() override
  {
    char tmpl[] = "/tmp/qv-snapshot-XXXXXX";
    // mkdtemp rewrites the X's in place, so each test gets its own new directory.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mDir = tmpl;
  }
  void TearDown() override
  {
    // Skipped when SetUp failed and no directory was made; the path is quoted for the shell.
    if (!mDir.empty()) std::system(("rm -rf " + Quote(mDir)).c_str());
  }
  std::string Path(const char* name) { return mDir + "/" + name; }

  std::string mDir;
};

// Several cases reach the same golden image by different routes, so a command-line setting, a
// gesture and a program must all lead to the same editor state.
TEST_F(SnapshotProgram, PicturesOfTheEditorStates)
{
  const struct
  {
    const char* golden;
    std::vector<std::string> args;
  } cases[] = {
      {"editor_initial.png", {"--program", "27"}},
      {"editor_initial.png", {"--program", "Empty"}},
      {"editor_tranceizer.png", {"--program", "Tranceizer"}},
      // Filter Type dragged over its whole height, or set, shows its third frame.
      {"editor_filter_type_3.png",
       {"--program", "Empty", "--press", "295,66", "--drag", "295,30", "--drag", "295,-6", "--release", "295,-6"}},
      {"editor_filter_type_3.png", {"--program", "Empty", "--param", "Filter Type=2"}},
      {"editor_filter_type_3.png", {"--program", "Empty", "--param-normalized", "17=1"}},
      {"editor_step4_on.png", {"--program", "Empty", "--click", "133,435"}},
      {"editor_step4_on.png", {"--program", "Empty", "--param", "Step Seq 4=on"}},
      {"editor_push_pressed.png", {"--program", "Empty", "--press", "404,58"}},
      {"editor_initial.png", {"--program", "Empty", "--press", "404,58", "--release", "404,58"}},
      {"editor_initial.png", {"--program", "Empty", "--wheel", "584,101,-25", "--double-click", "584,101"}},
      {"editor_step6_lit.png", {"--program", "Empty", "--play-at", "1.25"}},
  };
  int i = 0;
  for (const auto& c : cases)
  {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    // Each case writes its own file, so a picture left by an earlier case cannot satisfy this one.
    const std::string out = Path(("shot" + std::to_string(i++) + ".png").c_str());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--output", out});
    const RunResult r = Snapshot(args);
    ASSERT_EQ(r.status, 0) << r.output;
    // A successful run prints nothing at all.
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(DifferingFromGolden(out, c.golden), 0) << c.golden;
  }
}

TEST_F(SnapshotProgram, RefusalsWriteNothing)
{
  const std::string out = Path("never.png");
  const struct
  {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "no output"},
      {{"--output", out, "--zoom", "2"}, 2, "unknown option --zoom"},
      {{"--output", out, "--press", "1"}, 2, "X,Y[,MODS]"},
      {{"--output", out, "--program", "Nope"}, 1, "no program 'Nope'"},
      {{"--output", out, "--program", "30"}, 1, "no program '30'"},
      {{"--output", out, "--param", "Loudness=1"}, 1, "no parameter 'Loudness'"},
      {{"--output", out, "--param", "42=1"}, 1, "no parameter '42'"},
      {{"--output", out, "--param", "Dry Wet=2"}, 1, "\"Dry Wet\" cannot be 2 (from 0 to 1)"},
      {{"--output", out, "--param", "Step Seq 1=maybe"}, 1, "'maybe' is no value of \"Step Seq 1\""},
      {{"--output", out, "--param-normalized", "0=1.5"}, 1, "from 0 to 1"},
      {{"--output", out, "--param-normalized", "0=on"}, 1, "no value"},
      {{"--output", mDir + "/no/such/dir/x.png"}, 1, "cannot write"},
  };
  for (const auto& c : cases)
  {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const RunResult r = Snapshot(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // The same never.png is checked after every case, so any refusal that wrote a picture shows
    // here.
    EXPECT_FALSE(Exists(out));
  }
}

TEST_F(SnapshotProgram, ListsEveryControlWithItsRectangle)
{
  const RunResult r = Snapshot({"--list"});
  ASSERT_EQ(r.status, 0) << r.output;
  int lines = 0;
  for (char c : r.output) lines += c == '\n';
  // One heading line plus 59 controls, numbered 0 to 58 as "58 \"Dry Wet\"" shows.
  EXPECT_EQ(lines, 1 + 59);
  // Matched as exact text, so the column spacing inside these strings is part of what is checked.
  for (const char* s : {"editor 664 x 472", " 0  background", " 6  step light              (186, 402, 208, 420)",
                        "34  \"Filter Type\"           (278, 30, 312, 102)", "58  \"Dry Wet\""})
    EXPECT_NE(r.output.find(s), std::string::npos) << s;
}

TEST_F(SnapshotProgram, HelpDescribesTheGestures)
{
  const RunResult r = Snapshot({"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* s : {"--output", "--program", "--param", "--play-at", "--press", "--drag", "--release", "--wheel",
                        "--double-click", "--list"})
    EXPECT_NE(r.output.find(s), std::string::npos) << s;
}

}  // namespace
