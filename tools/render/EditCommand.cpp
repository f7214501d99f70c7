#include "tools/render/EditCommand.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "tools/render/EditorWindow.h"
#include "tools/render/Messages.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PluginSearch.h"
#include "tools/render/Transport.h"

namespace qvrender
{

namespace
{

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;
constexpr int kIdleHz = 30;
constexpr int kDefaultW = 400, kDefaultH = 300;

// The renderer's host with what an editor needs of it: a window the plug-in
// may ask to resize, a user-level (not offline) process level, and, with
// --verbose, each parameter change and edit gesture printed as it happens.
// The plug-in may call from its editor's own thread: what is shared with the
// window's thread is atomic, and printing goes through stdio's own lock.
class EditHost : public PluginHost
{
public:
  EditHost(FILE* out, bool verbose) : mOut(out), mVerbose(verbose) {}
  ~EditHost() override { Close(); }

  // The size the plug-in last asked for, once; false when it asked for none.
  bool TakeWantedSize(int* w, int* h)
  {
    const uint64_t want = mWantedSize.exchange(0);
    if (want == 0) return false;
    *w = static_cast<int>(want >> 32);
    *h = static_cast<int>(want & 0xFFFFFFFFu);
    return true;
  }

protected:
  intptr_t OnPluginCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override
  {
    switch (opcode)
    {
      case audioMasterSizeWindow:
        if (index <= 0 || value <= 0 || index > kMaxWindowSide || value > kMaxWindowSide) return 0;
        mWantedSize = (static_cast<uint64_t>(index) << 32) | static_cast<uint64_t>(value);
        return 1;
      case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelUser;
      case audioMasterCanDo:
        if (ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0) return 1;
        if (ptr && std::strcmp(static_cast<const char*>(ptr), "offline") == 0) return 0;
        break;
      case audioMasterAutomate:
        if (mVerbose)
        {
          // Line by line, also into a pipe: someone is watching it happen.
          std::fprintf(mOut, "parameter %d = %g\n", index, static_cast<double>(opt));
          std::fflush(mOut);
        }
        return 0;
      case audioMasterBeginEdit:
      case audioMasterEndEdit:
        if (mVerbose)
        {
          std::fprintf(mOut, "parameter %d %s\n", index, opcode == audioMasterBeginEdit ? "begin" : "end");
          std::fflush(mOut);
        }
        return 1;
      case audioMasterUpdateDisplay:
        return 1;
      default:
        break;
    }
    return PluginHost::OnPluginCall(opcode, index, value, ptr, opt);
  }

private:
  // Larger than any screen; a larger request is a damaged value.
  static constexpr intptr_t kMaxWindowSide = 16384;
  FILE* mOut;
  bool mVerbose;
  std::atomic<uint64_t> mWantedSize{0};
};

// The editor's size from effEditGetRect; false when it gives none.
bool EditorSize(PluginHost* plugin, int* w, int* h)
{
  ERect* rect = nullptr;
  plugin->Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0) return false;
  *w = rect->right - rect->left;
  *h = rect->bottom - rect->top;
  return true;
}

}  // namespace

const char* EditUsage()
{
  return "usage: quorvel-render edit PLUGIN [--verbose]\n"
         "\n"
         "Opens the plug-in's editor in a window of its own and runs it until the window\n"
         "is closed, as a host does. PLUGIN is a path or a name, looked for as with\n"
         "--plugin. --verbose prints the parameter changes and the begin and end of each\n"
         "edit the plug-in reports.\n";
}

int RunEdit(int argc, char** argv, FILE* out, FILE* err)
{
  std::string name;
  bool verbose = false;
  for (int i = 0; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      std::fputs(EditUsage(), out);
      return 0;
    }
    if (arg == "--verbose" || arg == "-v")
      verbose = true;
    else if (!arg.empty() && arg[0] != '-' && name.empty())
      name = arg;
    else
    {
      std::fprintf(err, "quorvel-render: error: edit: unexpected argument '%s'\n%s", arg.c_str(), EditUsage());
      return 2;
    }
  }
  if (name.empty())
  {
    std::fprintf(err, "quorvel-render: error: edit: no plug-in given\n%s", EditUsage());
    return 2;
  }

  const Messages say(err, Messages::ELevel::kNormal);
  std::string error, path;
  if (!ResolvePlugin(name, &path, &error)) return say.Error(error);
  // The transport stands still, as in a host that is not playing.
  TransportSettings stopped;
  stopped.sampleRate = kSampleRate;
  stopped.playing = false;
  Transport transport(stopped);
  EditHost plugin(out, verbose);
  plugin.SetTransport(&transport);
  if (!plugin.Load(path, &error)) return say.Error(error);
  plugin.Open(kSampleRate, kBlockSize);
  plugin.Resume();
  if (!plugin.HasFlag(effFlagsHasEditor)) return say.Error(path + " has no editor");
  std::string title = plugin.EffectName();
  if (title.empty()) title = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);

  int w = kDefaultW, h = kDefaultH;
  const bool sized = EditorSize(&plugin, &w, &h);
  EditorWindow window;
  if (!window.Create(title, w, h, &error)) return say.Error(error);
  window.Show();
  if (!plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(window.Id()))))
    return say.Error(path + " did not open its editor");
  // Some editors know their size only once open.
  int w2 = w, h2 = h;
  if (EditorSize(&plugin, &w2, &h2) && (!sized || w2 != w || h2 != h)) window.Resize(w2, h2);

  const auto period = std::chrono::microseconds(1000000 / kIdleHz);
  auto nextIdle = std::chrono::steady_clock::now();
  while (window.HandleEvents())
  {
    int wantW = 0, wantH = 0;
    if (plugin.TakeWantedSize(&wantW, &wantH)) window.Resize(wantW, wantH);
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextIdle)
    {
      plugin.Dispatch(effEditIdle);
      nextIdle += period;
      if (nextIdle <= now) nextIdle = now + period;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - now).count();
    window.Wait(static_cast<int>(wait > 0 ? wait : 0));
  }
  plugin.Dispatch(effEditClose);
  window.Destroy();
  plugin.Close();
  return 0;
}

}  // namespace qvrender
