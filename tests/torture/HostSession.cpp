// One whole host session with the plug-in, as a program, for valgrind: load,
// open, process with every program (MIDI notes included), state read and set,
// the editor opened and closed, suspend, close, unload. Exits 1 when a check
// fails; valgrind's own exit code reports memory errors and leaks.
//
//   host_session [module]   (default: the Quorvel module built beside it)

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/vst2/host/Vst2Host.h"
#include "tests/host/PluginInvariants.h"
#if QV_SESSION_X11
#include "tests/x11/TestDisplay.h"
#include "tests/x11/XvfbServer.h"
#endif

namespace
{

int gFailures = 0;

void Expect(const std::string& error, const char* when)
{
  if (error.empty()) return;
  std::fprintf(stderr, "host_session: %s: %s\n", when, error.c_str());
  ++gFailures;
}

}  // namespace

int main(int argc, char** argv)
{
  const std::string path = argc > 1 ? argv[1] : QV_QUORVEL_PATH;
  {
    qvhost::Vst2Host host;
    std::string error;
    if (!host.Load(path, &error))
    {
      std::fprintf(stderr, "host_session: %s\n", error.c_str());
      return 1;
    }
    host.Start(44100.0f, 512);
    VstTimeInfo t = qvhost::Vst2Host::MakeTime(128.0, 4, 4);
    t.flags |= kVstTransportPlaying;
    host.SetTime(t);

    constexpr int kFrames = 512;
    qvhost::AudioBuffers<float> in(2, kFrames), out(2, kFrames);
    qvhost::AudioBuffers<double> din(2, kFrames), dout(2, kFrames);
    for (int i = 0; i < kFrames; ++i)
      for (int c = 0; c < 2; ++c)
      {
        in[c][i] = static_cast<float>(0.5 * std::sin(0.02 * i + c));
        din[c][i] = in[c][i];
      }

    for (int program = 0; program < host.NumPrograms(); ++program)
    {
      host.Dispatch(effSetProgram, 0, program);
      for (int block = 0; block < 16; ++block)
      {
        if (block % 4 == 0) host.SendMidi(block, 0x90, static_cast<uint8_t>(48 + block), 100);
        if (block % 4 == 2) host.SendMidi(0, 0x80, static_cast<uint8_t>(46 + block), 0);
        host.ProcessReplacing(in, out);
        Expect(qvtest::CheckOutput(out.Pointers(), 2, kFrames, true), "replacing");
        host.AdvanceTime(kFrames);
      }
      host.ProcessDouble(din, dout);
      Expect(qvtest::CheckOutput(dout.Pointers(), 2, kFrames, true), "double");
      host.ProcessAccumulating(in, out);
    }
    // MIDI mode for one program, then back.
    host.SetParameter(36, 1.0f);
    host.SendMidi(0, 0x90, 60, 100);
    host.ProcessReplacing(in, out);
    host.SetParameter(36, 0.0f);

    Expect(qvtest::CheckTexts(host), "texts");
    Expect(qvtest::CheckParameters(host), "parameters");
    Expect(qvtest::CheckStateRoundTrip(host), "state");

    // The editor, opened and closed twice while audio runs in between: in a
    // window of this host on a private X server where the module's editor is
    // the X11 one, else without a parent (the headless editor needs none).
    ERect* rect = nullptr;
    host.Dispatch(effEditGetRect, 0, 0, &rect);
    void* parent = nullptr;
#if QV_SESSION_X11
    x11test::XvfbServer server;
    x11test::TestDisplay display;
    if (!server.Start() || (server.Export(), !display.Open()))
    {
      std::fprintf(stderr, "host_session: no X server for the editor: %s\n", server.Error().c_str());
      return 1;
    }
    parent = reinterpret_cast<void*>(display.MakeWindow(700, 500));
#endif
    for (int round = 0; round < 2; ++round)
    {
      if (host.Dispatch(effEditOpen, 0, 0, parent) != 1) Expect("did not open", "editor");
#if QV_SESSION_X11
      // Until the editor's own thread has drawn and shown its window.
      x11test::WaitFor([&] { return display.Children(reinterpret_cast<Window>(parent)).size() == 1; });
#endif
      host.Dispatch(effEditIdle);
      host.ProcessReplacing(in, out);
      host.Dispatch(effEditIdle);
      host.Dispatch(effEditClose);
    }
    host.Dispatch(effMainsChanged, 0, 0);
    host.Close();
  }
  std::printf("host_session: %s\n", gFailures ? "FAILED" : "ok");
  return gFailures ? 1 : 0;
}
