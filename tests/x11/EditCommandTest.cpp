// quorvel-render edit as a real host: it opens a plug-in's editor in a
// top-level window of its own, runs it, and ends when the window manager's
// close button is used. Shown with the X11 test effect (our backend) and with
// a Debian DPF plug-in's own X11 editor (someone else's).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/x11/X11Fixture.h"

namespace x11test
{
namespace
{

using namespace x11effect;

// quorvel-render run with arguments, its standard output in a file.
class RenderProcess
{
public:
  // foreignLeaksOk: a third-party plug-in runs in it, whose own leaks are not
  // ours to find (in sanitizer builds).
  RenderProcess(const std::vector<std::string>& args, const std::string& outFile, bool foreignLeaksOk = false)
      : mOutFile(outFile)
  {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QV_RENDER_PATH));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    mPid = fork();
    if (mPid == 0)
    {
      const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 1);
      if (foreignLeaksOk)
      {
        const char* old = std::getenv("ASAN_OPTIONS");
        const std::string opts = std::string(old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0";
        setenv("ASAN_OPTIONS", opts.c_str(), 1);
      }
      execv(QV_RENDER_PATH, argv.data());
      _exit(127);
    }
  }
  ~RenderProcess()
  {
    if (mPid > 0 && !mExited)
    {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  // Waits for the end; the exit status, or -1 when it did not end in time.
  int Wait()
  {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(mPid, &status, WNOHANG) == mPid; });
    if (!ended) return -1;
    mExited = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool Running() { return !mExited && waitpid(mPid, nullptr, WNOHANG) == 0; }
  std::string Output() const
  {
    std::ifstream in(mOutFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

private:
  pid_t mPid = -1;
  bool mExited = false;
  std::string mOutFile;
};

std::string OutFile(const char* name)
{
  return std::string(QV_X11_TEST_OUT_DIR) + "/" + name + ".out";
}

// quorvel-render's window: the one top-level window titled so, with the
// editor as its only child.
bool FindHostWindow(TestDisplay* d, const std::string& title, Window* pTop, Window* pEditor)
{
  return WaitFor(
      [&]
      {
        const std::vector<Window> tops = d->TopLevelsNamed(title);
        if (tops.size() != 1 || !d->Viewable(tops[0])) return false;
        const std::vector<Window> children = d->Children(tops[0]);
        if (children.size() != 1 || !d->Viewable(children[0])) return false;
        *pTop = tops[0];
        *pEditor = children[0];
        return true;
      });
}

TEST_F(X11Test, RenderEditRunsOurEditorInItsWindowUntilTheWindowIsClosed)
{
  RenderProcess render({"edit", QV_X11_TEST_EFFECT_PATH, "--verbose"}, OutFile("edit-test-effect"));
  Window top = 0, editor = 0;
  ASSERT_TRUE(FindHostWindow(&mDisplay, "X11 Test Effect", &top, &editor));
  int w = 0, h = 0;
  ASSERT_TRUE(mDisplay.Geometry(top, nullptr, nullptr, &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);

  // The editor is live in this host: a click changes the parameter, and the
  // host hears of it.
  ExpectedControl off, on;
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 1, kStepX, kStepY, &off));
  ASSERT_TRUE(ComposeControl("switch2.png", 2, 2, kStepX, kStepY, &on));
  Screenshot shot;
  ASSERT_TRUE(WaitFor([&] { return mDisplay.Grab(top, &shot) && Mismatches(shot, kStepX, kStepY, off) == 0; }));
  mDisplay.Click(editor, kStepX + 4, kStepY + 4);
  EXPECT_TRUE(WaitFor([&] { return mDisplay.Grab(top, &shot) && Mismatches(shot, kStepX, kStepY, on) == 0; }));
  EXPECT_TRUE(WaitFor([&] { return render.Output().find("parameter 0 = 1\n") != std::string::npos; }));

  mDisplay.AskToClose(top);
  EXPECT_EQ(render.Wait(), 0);
  const std::string out = render.Output();
  EXPECT_NE(out.find("parameter 0 begin\n"), std::string::npos) << out;
  EXPECT_NE(out.find("parameter 0 end\n"), std::string::npos) << out;
  EXPECT_TRUE(mDisplay.TopLevelsNamed("X11 Test Effect").empty());
}

TEST_F(X11Test, RenderEditHostsADebianDPFPluginsOwnX11Editor)
{
  const char* plugin = "/usr/lib/vst/3BandEQ-vst.so";
  if (access(plugin, R_OK) != 0)
    GTEST_SKIP() << plugin << " is not installed (scripts/setup.sh installs dpf-plugins-vst)";
  RenderProcess render({"edit", plugin}, OutFile("edit-dpf"), true);
  Window top = 0, editor = 0;
  ASSERT_TRUE(FindHostWindow(&mDisplay, "3 Band EQ", &top, &editor));
  // The plug-in's own window fills ours, and it drew its picture (many
  // colours, not a blank window).
  int w = 0, h = 0, ew = 0, eh = 0;
  ASSERT_TRUE(mDisplay.Geometry(top, nullptr, nullptr, &w, &h));
  ASSERT_TRUE(mDisplay.Geometry(editor, nullptr, nullptr, &ew, &eh));
  EXPECT_EQ(w, ew);
  EXPECT_EQ(h, eh);
  Screenshot shot;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        if (!mDisplay.Grab(top, &shot)) return false;
        std::vector<uint32_t> colours(shot.mPixels);
        std::sort(colours.begin(), colours.end());
        return std::unique(colours.begin(), colours.end()) - colours.begin() > 50;
      }));
  mDisplay.AskToClose(top);
  EXPECT_EQ(render.Wait(), 0);
  EXPECT_TRUE(mDisplay.TopLevelsNamed("3 Band EQ").empty());
}

TEST_F(X11Test, RenderEditFindsAPluginByNameAsTheOtherCommandsDo)
{
  // By file name (without ".so") in a folder of VST_PATH, as with --plugin.
  const std::string path = QV_X11_TEST_EFFECT_PATH;
  setenv("VST_PATH", path.substr(0, path.rfind('/')).c_str(), 1);
  RenderProcess render({"edit", "qvx11test"}, OutFile("edit-by-name"));
  Window top = 0, editor = 0;
  EXPECT_TRUE(FindHostWindow(&mDisplay, "X11 Test Effect", &top, &editor));
  if (top) mDisplay.AskToClose(top);
  EXPECT_EQ(render.Wait(), 0);
  unsetenv("VST_PATH");
}

TEST_F(X11Test, RenderEditRefusesAPluginWithoutAnEditorAndAMissingFile)
{
  RenderProcess noEditor({"edit", QV_PASS_THROUGH_EFFECT_PATH}, OutFile("edit-no-editor"));
  EXPECT_EQ(noEditor.Wait(), 1);
  RenderProcess missing({"edit", "/nonexistent/Plugin.so"}, OutFile("edit-missing"));
  EXPECT_EQ(missing.Wait(), 1);
  RenderProcess noPlugin({"edit"}, OutFile("edit-none"));
  EXPECT_EQ(noPlugin.Wait(), 2);
}

}  // namespace
}  // namespace x11test
