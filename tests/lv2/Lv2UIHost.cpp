/*
 * Finds the plug-in's X11 UI through lilv, loads its binary with dlopen and keeps the descriptor
 * whose URI matches, then instantiates that UI with the features a test picks. The static Write,
 * Resize and Touch callbacks recover the host object from their handle and record what the UI
 * reports, and tests read those records through TakeCalls and the resize counters. Instantiate
 * needs a found descriptor and no UI already open. The destructor runs Cleanup before dlclose, so
 * the UI's code is still loaded when its cleanup runs.
 */
#include "tests/lv2/Lv2UIHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>

namespace qvtest
{

Lv2UIHost::Lv2UIHost(Lv2World& world, const LilvPlugin* plugin) : mPlugin(plugin), mWorld(world.World())
{
  if (!plugin)
  {
    mError = "no plug-in";
    return;
  }
  // The URI and the binary of the X11 UI, copied out of lilv's collection.
  LilvNode* x11 = lilv_new_uri(mWorld, LV2_UI__X11UI);
  LilvUIs* uis = lilv_plugin_get_uis(plugin);
  // Only the first UI of class X11UI is taken; its URI and binary path are copied into strings
  // because the collection is freed right after the loop.
  LILV_FOREACH(uis, it, uis)
  {
    const LilvUI* ui = lilv_uis_get(uis, it);
    if (!lilv_ui_is_a(ui, x11)) continue;
    mURI = lilv_node_as_uri(lilv_ui_get_uri(ui));
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    mBinaryPath = path ? path : "";
    lilv_free(path);
    break;
  }
  lilv_uis_free(uis);
  lilv_node_free(x11);
  if (mURI.empty())
  {
    mError = "the plug-in offers no X11 UI";
    return;
  }

  // RTLD_NOW resolves every symbol at load time, so a binary with unresolved symbols fails here
  // with dlerror's text instead of at a later call.
  mLibrary = dlopen(mBinaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mLibrary)
  {
    mError = std::string("dlopen: ") + dlerror();
    return;
  }
  using DescriptorFn = const LV2UI_Descriptor* (*)(uint32_t);
  auto fn = reinterpret_cast<DescriptorFn>(dlsym(mLibrary, "lv2ui_descriptor"));
  if (!fn)
  {
    mError = "the binary has no lv2ui_descriptor";
    return;
  }
  // The binary's descriptors are indexed from 0 until it returns null; the first one whose URI
  // equals the UI's URI is kept.
  for (uint32_t i = 0;; ++i)
  {
    const LV2UI_Descriptor* d = fn(i);
    if (!d) break;
    if (d->URI && mURI == d->URI)
    {
      mDescriptor = d;
      break;
    }
  }
  if (!mDescriptor) mError = "no descriptor for " + mURI;
  // mIdle stays null when the UI offers no idle interface, and Idle then answers 1 without calling
  // into it.
  if (mDescriptor && mDescriptor->extension_data)
    mIdle = static_cast<const LV2UI_Idle_Interface*>(mDescriptor->extension_data(LV2_UI__idleInterface));
}

Lv2UIHost::~Lv2UIHost()
{
  Cleanup();
  if (mLibrary) dlclose(mLibrary);
}

std::vector<std::string> Lv2UIHost::RequiredFeatures() const
{
  std::vector<std::string> out;
  LilvNode* uri = lilv_new_uri(mWorld, mURI.c_str());
  LilvNode* required = lilv_new_uri(mWorld, LV2_CORE__requiredFeature);
  LilvNodes* nodes = lilv_world_find_nodes(mWorld, uri, required, nullptr);
  LILV_FOREACH(nodes, it, nodes)
  out.push_back(lilv_node_as_uri(lilv_nodes_get(nodes, it)));
  lilv_nodes_free(nodes);
  lilv_node_free(required);
  lilv_node_free(uri);
  return out;
}

bool Lv2UIHost::Instantiate(LilvInstance* instance, unsigned long parent, const UIFeatures& features,
                            const std::string& pluginURI)
{
  // A second Instantiate while a UI is open returns false, so the open handle is not overwritten.
  if (!mDescriptor || mHandle) return false;
  // Both feature handles point at this object, so it must outlive the UI instance that calls back
  // through them.
  mResize = {this, Resize};
  mTouch = {this, Touch};
  LV2_Feature instanceFeature = {LV2_INSTANCE_ACCESS_URI, instance ? lilv_instance_get_handle(instance) : nullptr};
  LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
  LV2_Feature resizeFeature = {LV2_UI__resize, &mResize};
  LV2_Feature touchFeature = {LV2_UI__touch, &mTouch};
  // Five slots hold at most four features plus the null terminator; with all four flags set, n
  // ends at 4 and list[4] stays null.
  const LV2_Feature* list[5] = {};
  int n = 0;
  if (features.instanceAccess) list[n++] = &instanceFeature;
  if (features.parent) list[n++] = &parentFeature;
  if (features.resize) list[n++] = &resizeFeature;
  if (features.touch) list[n++] = &touchFeature;
  const std::string plugin = pluginURI.empty() ? lilv_node_as_uri(lilv_plugin_get_uri(mPlugin)) : pluginURI;
  LV2UI_Widget widget = nullptr;
  mHandle = mDescriptor->instantiate(mDescriptor, plugin.c_str(), "", Write, this, &widget, list);
  // The widget pointer is turned into an integer, read as the UI's X window id.
  mWidget = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(widget));
  return mHandle != nullptr;
}

int Lv2UIHost::Idle()
{
  if (!mHandle || !mIdle) return 1;
  return mIdle->idle(mHandle);
}

void Lv2UIHost::Cleanup()
{
  if (!mHandle) return;
  mDescriptor->cleanup(mHandle);
  mHandle = nullptr;
  mWidget = 0;
}

std::vector<UICall> Lv2UIHost::TakeCalls()
{
  std::vector<UICall> out;
  // Swapping leaves mCalls empty, so each recorded call is returned only once.
  out.swap(mCalls);
  return out;
}

void Lv2UIHost::Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
  auto* self = static_cast<Lv2UIHost*>(controller);
  UICall c;
  c.kind = UICall::kWrite;
  c.port = port;
  c.size = size;
  c.protocol = protocol;
  // The value is filled only for a 4-byte write read as a float; other sizes keep value 0 but
  // still record size and protocol.
  if (size == sizeof(float) && buffer) std::memcpy(&c.value, buffer, sizeof(float));
  self->mCalls.push_back(c);
}

int Lv2UIHost::Resize(LV2UI_Feature_Handle handle, int w, int h)
{
  auto* self = static_cast<Lv2UIHost*>(handle);
  self->mResizeW = w;
  self->mResizeH = h;
  ++self->mResizes;
  return 0;
}

void Lv2UIHost::Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
  auto* self = static_cast<Lv2UIHost*>(handle);
  UICall c;
  c.kind = grabbed ? UICall::kGrab : UICall::kRelease;
  c.port = port;
  self->mCalls.push_back(c);
}

}  // namespace qvtest
