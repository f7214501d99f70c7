// quorvel-snapshot: draws Quorvel's editor without a display, optionally after
// a program, parameter settings, a played block and mouse gestures, and writes
// it as a PNG. See UsageText in SnapshotOptions.cpp.

#include <cstdio>
#include <string>

#include "framework/IEffectBase.h"
#include "framework/IParam.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "tools/snapshot/EditorSession.h"
#include "tools/snapshot/SnapshotOptions.h"

namespace
{

int Fail(const std::string& message)
{
  std::fprintf(stderr, "quorvel-snapshot: %s\n", message.c_str());
  return 1;
}

// One line per control: index, parameter, rectangle (right and bottom exclusive).
void ListControls(snapshot::EditorSession& session)
{
  IGraphicsHeadless* pEditor = session.Editor();
  IEffectBase* pPlug = session.Plug();
  std::printf("editor %d x %d\n", pEditor->Width(), pEditor->Height());
  for (int i = 0; i < pEditor->NControls(); ++i)
  {
    IControl* c = pEditor->GetControl(i);
    const IRECT* r = c->GetRECT();
    const int p = c->ParamIdx();
    std::string what;
    if (i == 0)
      what = "background";
    else if (p >= 0 && p < pPlug->NParams())
      what = std::string("\"") + pPlug->GetParam(p)->GetNameForHost() + "\"";
    else
      what = "step light";
    std::printf("%2d  %-22s  (%d, %d, %d, %d)\n", i, what.c_str(), r->L, r->T, r->R, r->B);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  snapshot::Options options;
  std::string error;
  if (!snapshot::ParseOptions(argc, argv, &options, &error))
  {
    std::fprintf(stderr, "quorvel-snapshot: %s\n\n%s", error.c_str(), snapshot::UsageText());
    return 2;
  }
  if (options.help)
  {
    std::fputs(snapshot::UsageText(), stdout);
    return 0;
  }

  snapshot::EditorSession session;
  if (!session.Create()) return Fail("the plug-in gave no instance");
  if (!session.Editor()) return Fail("the plug-in has no editor");
  if (options.list)
  {
    ListControls(session);
    return 0;
  }

  if (!options.program.empty())
  {
    const int program = session.FindProgram(options.program);
    if (program < 0) return Fail("no program '" + options.program + "'");
    session.SetProgram(program);
  }
  for (const snapshot::ParamSetting& s : options.params)
    if (!session.ApplySetting(s, &error)) return Fail(error);
  if (options.playAt) session.PlayAt(options.playAtQuarters);

  if (!session.OpenEditor()) return Fail("the editor did not open");
  session.Idle();
  session.Redraw();
  for (const snapshot::Gesture& g : options.gestures)
  {
    session.Play(g);
    session.Redraw();
  }
  // What the gestures changed in the sequencer shows after the host's next idle call.
  session.Idle();
  session.Redraw();
  if (!session.SavePNG(options.output, &error)) return Fail(error);
  return 0;
}
