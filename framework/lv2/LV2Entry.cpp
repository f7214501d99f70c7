// The plug-in module's LV2 entry point. This file is compiled into every LV2
// plug-in module (not into the binding library): each module defines
// CreatePluginInstance and PluginLV2Description (whose URI the descriptors
// carry), and lv2_descriptor and lv2ui_descriptor (the editor's X11 UI, in the
// same binary) are the only code the host calls by name.
// Everything else in the module is hidden.

#include <cstring>
#include <memory>
#include <mutex>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2Description.h"
#include "framework/lv2/LV2UI.h"

namespace
{

// Serialises instance creation across host threads. Created on first use, lives
// until the module is unloaded.
std::recursive_mutex& CreationMutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

IEffectLV2* FromHandle(LV2_Handle handle)
{
  return static_cast<IEffectLV2*>(handle);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
  try
  {
    std::lock_guard<std::recursive_mutex> lock(CreationMutex());
    IInstanceInfo info;
    info.mSampleRate = rate;
    info.mPluginURI = PluginLV2Description().mURI;
    info.mFeatures = features;
    std::unique_ptr<IEffectLV2> plug(CreatePluginInstance(info));
    if (!plug) return nullptr;
    plug->EnsureDefaultPreset();
    plug->Open();
    return plug.release();  // the host owns it until cleanup
  }
  catch (...)
  {
    return nullptr;
  }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data)
{
  if (IEffectLV2* plug = FromHandle(handle)) plug->ConnectPort(port, data);
}

void Activate(LV2_Handle handle)
{
  if (IEffectLV2* plug = FromHandle(handle)) plug->Activate();
}

void Run(LV2_Handle handle, uint32_t nFrames)
{
  if (IEffectLV2* plug = FromHandle(handle)) plug->Run(nFrames);
}

void Deactivate(LV2_Handle handle)
{
  if (IEffectLV2* plug = FromHandle(handle)) plug->Deactivate();
}

void Cleanup(LV2_Handle handle)
{
  if (IEffectLV2* plug = FromHandle(handle)) plug->CloseFromHost();
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*)
{
  IEffectLV2* plug = FromHandle(handle);
  return plug ? plug->SaveState(store, state) : LV2_STATE_ERR_UNKNOWN;
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*)
{
  IEffectLV2* plug = FromHandle(handle);
  return plug ? plug->RestoreState(retrieve, state) : LV2_STATE_ERR_UNKNOWN;
}

const void* ExtensionData(const char* uri)
{
  static const LV2_State_Interface state = {Save, Restore};
  if (uri && !std::strcmp(uri, LV2_STATE__interface)) return &state;
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
  static const LV2_Descriptor descriptor = {
      PluginLV2Description().mURI, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData};
  return index == 0 ? &descriptor : nullptr;
}

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
  return LV2EditorUIDescriptor(PluginLV2Description().mURI, index);
}
