// The plug-in's editor (headless, in this process) under any sequence of
// gestures: presses, drags, releases, clicks, double clicks and wheel turns
// anywhere (also far outside the window), with any modifiers, keys, pop-up
// menu choices (also past the last entry) and typed values (any bytes, typed
// or pasted), mixed with host automation of any value, program changes,
// blocks of audio, redraws, idle calls and the editor closed and opened again.
// After every input: every parameter in 0..1, texts within their bounds, the
// state's round trip exact, audio finite.
//
// Input: operations, each an opcode byte and its arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/platform/IGraphicsHeadless.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Quorvel/FuzzPlugin.h"
#include "tests/host/PluginInvariants.h"
#include "tools/snapshot/EditorSession.h"

using namespace qvfuzz;

namespace
{

constexpr int kEditorW = 664, kEditorH = 472;

int Coordinate(FuzzInput& in, int extent)
{
  const uint8_t how = in.U8();
  if (how % 16 == 0) return in.I32();  // anywhere at all
  return static_cast<int>(in.Below(static_cast<uint32_t>(extent + 40))) - 20;
}

std::string Text(FuzzInput& in)
{
  const std::vector<uint8_t> bytes = in.Bytes(in.U8() % 48);
  return std::string(bytes.begin(), bytes.end());  // cut at a NUL by the editor, as C text
}

void Block(snapshot::EditorSession& s, int frames)
{
  std::vector<float> inL(static_cast<size_t>(frames), 0.25f), inR(inL), outL(inL), outR(inL);
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  s.Effect()->processReplacing(s.Effect(), ins, outs, frames);
  Require(qvtest::CheckOutput(outs, 2, frames, true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 8192) return 0;
  FuzzInput in(data, size);
  snapshot::EditorSession s;
  if (!s.Create()) Fail("no instance");
  if (!s.OpenEditor()) Fail("the editor did not open");
  AEffect* effect = s.Effect();
  const int nParams = effect->numParams;

  // A typed-value field gets fuzz bytes, typed or pasted, committed or left open.
  auto respond = [&in](IGraphicsHeadless* g)
  {
    const std::string text = Text(in);
    if (in.Bool())
      g->TypeText(text.c_str());
    else
      g->SetTextEntryContents(text.c_str());
    if (in.U8() % 4 != 0) g->CommitTextEntry();
  };
  if (IGraphicsHeadless* e = s.Editor()) e->SetTextEntryResponder(respond);

  for (int op = 0; op < 300 && !in.Empty(); ++op)
  {
    IGraphicsHeadless* editor = s.Editor();
    const uint8_t code = in.U8();
    switch (code % 12)
    {
      case 0:
      case 1:
      case 2:
      case 3:
      {
        snapshot::Gesture g;
        g.kind = static_cast<snapshot::Gesture::EKind>(in.U8() % 6);
        g.x = Coordinate(in, kEditorW);
        g.y = Coordinate(in, kEditorH);
        g.notches = static_cast<int8_t>(in.U8());
        g.mods = in.U8() & 15;
        s.Play(g);
        break;
      }
      case 4:
        if (editor && s.EditorOpen()) editor->KeyDown(in.Bool() ? static_cast<int>(in.U8()) : in.I32());
        break;
      case 5:
        if (editor) editor->QueueMenuChoice(static_cast<int>(in.U8()) - 2);
        break;
      case 6:
      {
        const uint8_t pick = in.U8();
        s.SetParameter(pick == 255 ? in.I32() : static_cast<int>(pick % (nParams + 4)) - 2, in.WildFloat());
        break;
      }
      case 7:
        if (in.U8() % 4 == 0) s.Redraw();
        s.Idle();
        break;
      case 8:
        Block(s, static_cast<int>(in.Below(600)));
        break;
      case 9:
        s.Dispatch(effSetProgram, 0, static_cast<intptr_t>(static_cast<int8_t>(in.U8())));
        break;
      case 10:
        // Closed (with whatever gesture or field was under way) and opened again.
        s.CloseEditor();
        if (in.U8() % 8 != 0 && s.OpenEditor() && s.Editor()) s.Editor()->SetTextEntryResponder(respond);
        break;
      default:
        if (editor && s.EditorOpen())
        {
          if (in.Bool())
            editor->MouseMove(Coordinate(in, kEditorW), Coordinate(in, kEditorH), in.U8() & 7);
          else
            editor->MouseLeave();
        }
        break;
    }
    Require(qvtest::CheckParameters(effect));
  }
  if (s.EditorOpen() && s.Editor()) s.Editor()->ForceEndUserEdit();
  s.Redraw();
  Block(s, 256);
  Require(qvtest::CheckTexts(effect));
  Require(qvtest::CheckStateRoundTrip(effect));
  s.CloseEditor();
  return 0;
}
