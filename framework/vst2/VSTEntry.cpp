// The plug-in module's entry points. This file is compiled into every plug-in
// module (not into the binding library): each module defines
// CreatePluginInstance, and the entry point is the only code the host calls by
// name. Everything else in the module is hidden.

#include <algorithm>
#include <memory>
#include <mutex>

#include "framework/vst2/IEffectVST.h"

#define QV_VST2_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// Serialises instance creation across host threads. Created on first use, lives
// until the module is unloaded.
std::recursive_mutex& CreationMutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

QV_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
  try
  {
    std::lock_guard<std::recursive_mutex> lock(CreationMutex());
    IInstanceInfo info;
    info.mVSTHostCallback = hostCallback;
    std::unique_ptr<IEffectVST> plug(CreatePluginInstance(info));
    if (!plug) return nullptr;
    plug->EnsureDefaultPreset();
    // Recall the first program, so the program the host shows, the parameters and
    // the sound agree from the start (and the first program change does not store
    // the initial values over preset 0).
    if (plug->NPresets() > 0) plug->RestorePreset(0);
    AEffect* effect = plug->GetAEffect();
    effect->numPrograms = std::max(effect->numPrograms, 1);
    plug.release();  // from now on the host owns it, until effClose
    return effect;
  }
  catch (...)
  {
    return nullptr;
  }
}

// The older entry name. A C++ function cannot be called main with this
// signature, so the symbol name is given to the linker directly. A program that
// links a plug-in into itself has a main of its own and builds this file with
// QV_VST2_IN_PROCESS.
#ifndef QV_VST2_IN_PROCESS
QV_VST2_EXPORT AEffect* VSTPluginMainAlias(audioMasterCallback hostCallback) __asm__("main");

AEffect* VSTPluginMainAlias(audioMasterCallback hostCallback)
{
  return VSTPluginMain(hostCallback);
}
#endif
