#include "tools/render/EditCommand.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "framework/vst2/vst2_abi.h"
#include "tools/render/EditorWindow.h"

namespace qvrender
{

namespace
{

// Host-callback opcodes an editor host answers beyond those of our header.
constexpr int32_t kMasterSizeWindow = 15;
constexpr int32_t kMasterGetSampleRate = 16;
constexpr int32_t kMasterGetBlockSize = 17;
constexpr int32_t kMasterCanDo = 37;

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;
constexpr int kIdleHz = 30;
constexpr int kDefaultW = 400, kDefaultH = 300;

// What the host side knows while the editor runs; reached from the callback
// through the effect record's user pointer.
struct EditSession
{
  FILE* mOut = nullptr;
  bool mVerbose = false;
  std::atomic<int> mWantW{0}, mWantH{0};
  VstTimeInfo mTime;
};

void CopyText(void* ptr, const char* text, size_t size)
{
  if (!ptr || size == 0) return;
  std::strncpy(static_cast<char*>(ptr), text, size - 1);
  static_cast<char*>(ptr)[size - 1] = '\0';
}

intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  EditSession* session = effect ? static_cast<EditSession*>(effect->user) : nullptr;
  switch (opcode)
  {
    case audioMasterVersion:
      return 2400;
    case audioMasterCurrentId:
      return effect ? effect->uniqueID : 0;
    case audioMasterGetTime:
      return session ? reinterpret_cast<intptr_t>(&session->mTime) : 0;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelUser;
    case audioMasterGetVendorString:
      CopyText(ptr, "Havrik", 64);
      return 1;
    case audioMasterGetProductString:
      CopyText(ptr, "quorvel-render", 64);
      return 1;
    case audioMasterGetVendorVersion:
      return 10001;
    case audioMasterUpdateDisplay:
      return 1;
    case kMasterGetSampleRate:
      return (intptr_t)kSampleRate;
    case kMasterGetBlockSize:
      return kBlockSize;
    case kMasterCanDo:
      return ptr && (std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ||
                     std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0)
                 ? 1
                 : 0;
    case kMasterSizeWindow:
      // Applied by the window's thread: the plug-in may ask from any thread.
      if (!session || index <= 0 || value <= 0) return 0;
      session->mWantW = index;
      session->mWantH = (int)value;
      return 1;
    case audioMasterAutomate:
      if (session && session->mVerbose)
      {
        // Line by line, also into a pipe: someone is watching it happen.
        std::fprintf(session->mOut, "parameter %d = %g\n", index, (double)opt);
        std::fflush(session->mOut);
      }
      return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      if (session && session->mVerbose)
      {
        std::fprintf(session->mOut, "parameter %d %s\n", index, opcode == audioMasterBeginEdit ? "begin" : "end");
        std::fflush(session->mOut);
      }
      return 1;
    default:
      return 0;
  }
}

// The plug-in module and its instance.
class LoadedPlugin
{
public:
  ~LoadedPlugin() { Unload(); }
  bool Load(const std::string& path, EditSession* session, std::string* error)
  {
    // A bare file name means the one here, not one on the library path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    mModule = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mModule)
    {
      const char* why = dlerror();
      *error = "cannot load " + path + ": " + (why ? why : "unknown error");
      return false;
    }
    typedef AEffect* (*Entry)(audioMasterCallback);
    Entry entry = reinterpret_cast<Entry>(dlsym(mModule, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<Entry>(dlsym(mModule, "main"));
    if (!entry)
    {
      *error = path + " is not a VST 2 plug-in (no VSTPluginMain)";
      return false;
    }
    mEffect = entry(HostCallback);
    if (!mEffect || mEffect->magic != kEffectMagic || !mEffect->dispatcher)
    {
      mEffect = nullptr;
      *error = path + " did not make a plug-in instance";
      return false;
    }
    mEffect->user = session;
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, (float)kSampleRate);
    Dispatch(effSetBlockSize, 0, kBlockSize);
    Dispatch(effMainsChanged, 0, 1);
    return true;
  }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return mEffect ? mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt) : 0;
  }
  AEffect* Effect() const { return mEffect; }
  void Unload()
  {
    if (mEffect)
    {
      Dispatch(effMainsChanged, 0, 0);
      Dispatch(effClose);
    }
    mEffect = nullptr;
    if (mModule) dlclose(mModule);
    mModule = nullptr;
  }

private:
  void* mModule = nullptr;
  AEffect* mEffect = nullptr;
};

// The editor's size from effEditGetRect; false when it gives none.
bool EditorSize(LoadedPlugin* plugin, int* w, int* h)
{
  ERect* rect = nullptr;
  if (!plugin->Dispatch(effEditGetRect, 0, 0, &rect) && !rect) return false;
  if (!rect || rect->right - rect->left <= 0 || rect->bottom - rect->top <= 0) return false;
  *w = rect->right - rect->left;
  *h = rect->bottom - rect->top;
  return true;
}

}  // namespace

const char* EditUsage()
{
  return "usage: quorvel-render edit PLUGIN.so [--verbose]\n"
         "\n"
         "Opens the plug-in's editor in a window of its own and runs it until the window\n"
         "is closed, as a host does. --verbose prints the parameter changes and the\n"
         "begin and end of each edit the plug-in reports.\n";
}

int RunEdit(int argc, char** argv, FILE* out, FILE* err)
{
  std::string path;
  EditSession session;
  session.mOut = out;
  for (int i = 0; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      std::fputs(EditUsage(), out);
      return 0;
    }
    if (arg == "--verbose")
      session.mVerbose = true;
    else if (!arg.empty() && arg[0] != '-' && path.empty())
      path = arg;
    else
    {
      std::fprintf(err, "quorvel-render: error: edit: unexpected argument '%s'\n%s", arg.c_str(), EditUsage());
      return 2;
    }
  }
  if (path.empty())
  {
    std::fprintf(err, "quorvel-render: error: edit: no plug-in given\n%s", EditUsage());
    return 2;
  }

  std::memset(&session.mTime, 0, sizeof(session.mTime));
  session.mTime.sampleRate = kSampleRate;
  session.mTime.tempo = 120.0;
  session.mTime.timeSigNumerator = 4;
  session.mTime.timeSigDenominator = 4;
  session.mTime.flags = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;

  LoadedPlugin plugin;
  std::string error;
  if (!plugin.Load(path, &session, &error))
  {
    std::fprintf(err, "quorvel-render: error: %s\n", error.c_str());
    return 1;
  }
  if (!(plugin.Effect()->flags & effFlagsHasEditor))
  {
    std::fprintf(err, "quorvel-render: error: %s has no editor\n", path.c_str());
    return 1;
  }
  char name[kVstMaxEffectNameLen * 2 + 1] = {};
  plugin.Dispatch(effGetEffectName, 0, 0, name);
  std::string title = name[0] ? name : path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);

  int w = kDefaultW, h = kDefaultH;
  const bool sized = EditorSize(&plugin, &w, &h);
  EditorWindow window;
  if (!window.Create(title, w, h, &error))
  {
    std::fprintf(err, "quorvel-render: error: %s\n", error.c_str());
    return 1;
  }
  window.Show();
  plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>((uintptr_t)window.Id()));
  // Some editors know their size only once open.
  int w2 = w, h2 = h;
  if (EditorSize(&plugin, &w2, &h2) && (!sized || w2 != w || h2 != h)) window.Resize(w2, h2);

  const auto period = std::chrono::microseconds(1000000 / kIdleHz);
  auto nextIdle = std::chrono::steady_clock::now();
  while (window.HandleEvents())
  {
    const int wantW = session.mWantW.exchange(0), wantH = session.mWantH.exchange(0);
    if (wantW > 0 && wantH > 0) window.Resize(wantW, wantH);
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextIdle)
    {
      plugin.Dispatch(effEditIdle);
      nextIdle += period;
      if (nextIdle <= now) nextIdle = now + period;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - now).count();
    window.Wait((int)(wait > 0 ? wait : 0));
  }
  plugin.Dispatch(effEditClose);
  window.Destroy();
  plugin.Unload();
  return 0;
}

}  // namespace qvrender
