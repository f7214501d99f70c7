#include "framework/lv2/LV2UI.h"

#include <cstring>
#include <string>

#include <lv2/instance-access/instance-access.h>

#include "framework/graphics/IGraphics.h"

std::unique_ptr<LV2EditorUI> LV2EditorUI::Create(const char* pluginURI, const char* hostPluginURI,
                                                 LV2UI_Write_Function write, LV2UI_Controller controller,
                                                 const LV2_Feature* const* features)
{
  if (!pluginURI || !hostPluginURI || std::strcmp(pluginURI, hostPluginURI) || !features) return nullptr;
  void* instance = nullptr;
  uintptr_t parent = 0;
  std::unique_ptr<LV2EditorUI> ui(new LV2EditorUI());
  ui->mWrite = write;
  ui->mController = controller;
  for (const LV2_Feature* const* f = features; *f; ++f)
  {
    const char* uri = (*f)->URI;
    if (!uri) continue;
    if (!std::strcmp(uri, LV2_INSTANCE_ACCESS_URI))
      instance = (*f)->data;
    else if (!std::strcmp(uri, LV2_UI__parent))
      parent = reinterpret_cast<uintptr_t>((*f)->data);
    else if (!std::strcmp(uri, LV2_UI__resize))
      ui->mResize = static_cast<const LV2UI_Resize*>((*f)->data);
    else if (!std::strcmp(uri, LV2_UI__touch))
      ui->mTouch = static_cast<const LV2UI_Touch*>((*f)->data);
  }
  if (ui->mResize && !ui->mResize->ui_resize) ui->mResize = nullptr;
  if (ui->mTouch && !ui->mTouch->touch) ui->mTouch = nullptr;
  // Without the instance there is no editor to show, without the parent no
  // place for it; the host's generic controls serve.
  if (!instance || !parent) return nullptr;
  if (!ui->Open(static_cast<IEffectLV2*>(instance), parent)) return nullptr;
  return ui;
}

LV2EditorUI::~LV2EditorUI()
{
  Close();
}

bool LV2EditorUI::Open(IEffectLV2* plug, uintptr_t parent)
{
  mLink = plug->AttachUI();
  if (!mLink) return false;
  // A grab, a value and a release per parameter at most: the idle calls then
  // never allocate while they hold the instance mutex the audio thread needs.
  mChanges.reserve(3 * static_cast<size_t>(plug->NParams()));
  void* window = nullptr;
  int w = 0, h = 0;
  {
    std::lock_guard<std::mutex> linkLock(mLink->mMutex);
    IGraphics* pGraphics = plug->GetGUI();
    // The window opens with the instance mutex let go: the editor's thread may
    // be waiting for it.
    if (pGraphics) window = pGraphics->OpenWindow(reinterpret_cast<void*>(parent));
    if (!window)
    {
      plug->DetachUI();
      mLink.reset();
      return false;
    }
    {
      std::lock_guard<std::recursive_mutex> lock(plug->GetMutex());
      plug->OnGUIOpen();
    }
    w = pGraphics->Width();
    h = pGraphics->Height();
  }
  mWidget = window;
  mReportedW = w;
  mReportedH = h;
  if (mResize) mResize->ui_resize(mResize->handle, w, h);
  return true;
}

void LV2EditorUI::Close()
{
  if (!mLink) return;
  {
    std::lock_guard<std::mutex> linkLock(mLink->mMutex);
    if (IEffectLV2* plug = mLink->mPlug)
    {
      {
        std::lock_guard<std::recursive_mutex> lock(plug->GetMutex());
        plug->OnGUIClose();
      }
      if (IGraphics* pGraphics = plug->GetGUI()) pGraphics->CloseWindow();
      plug->DetachUI();
    }
  }
  mLink.reset();
}

int LV2EditorUI::Idle()
{
  try
  {
    if (!mLink) return 1;
    mChanges.clear();
    int w = 0, h = 0;
    {
      std::lock_guard<std::mutex> linkLock(mLink->mMutex);
      IEffectLV2* plug = mLink->mPlug;
      if (!plug) return 1;
      IGraphics* pGraphics = plug->GetGUI();
      // The window went without the host closing it (the server, the parent).
      if (!pGraphics || !pGraphics->WindowIsOpen()) return 1;
      {
        std::lock_guard<std::recursive_mutex> lock(plug->GetMutex());
        plug->OnIdle();
        pGraphics->OnHostIdle();
      }
      plug->TakeUIChanges(&mChanges);
      w = pGraphics->Width();
      h = pGraphics->Height();
    }
    // The host's functions are called with nothing of ours held.
    for (const LV2UIChange& c : mChanges)
    {
      switch (c.mKind)
      {
        case LV2UIChange::kGrab:
          if (mTouch) mTouch->touch(mTouch->handle, c.mPort, true);
          break;
        case LV2UIChange::kValue:
          if (mWrite) mWrite(mController, c.mPort, sizeof(float), 0, &c.mValue);
          break;
        case LV2UIChange::kRelease:
          if (mTouch) mTouch->touch(mTouch->handle, c.mPort, false);
          break;
      }
    }
    if ((w != mReportedW || h != mReportedH) && w > 0 && h > 0)
    {
      mReportedW = w;
      mReportedH = h;
      if (mResize) mResize->ui_resize(mResize->handle, w, h);
    }
    return 0;
  }
  catch (...)
  {
    return 1;
  }
}

void IEffectLV2::CloseEditorWindow()
{
  if (IGraphics* pGraphics = GetGUI()) pGraphics->CloseWindow();
}

// ---- The descriptor ---------------------------------------------------------------------

namespace
{

// The descriptor the host sees, first, and the plug-in it belongs to.
struct ModuleUIDescriptor
{
  LV2UI_Descriptor mDescriptor;
  const char* mPluginURI;
};

LV2UI_Handle Instantiate(const LV2UI_Descriptor* descriptor, const char* pluginURI, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
  try
  {
    if (!descriptor || !widget) return nullptr;
    const auto* module = reinterpret_cast<const ModuleUIDescriptor*>(descriptor);
    std::unique_ptr<LV2EditorUI> ui = LV2EditorUI::Create(module->mPluginURI, pluginURI, write, controller, features);
    if (!ui) return nullptr;
    *widget = ui->Widget();
    return ui.release();  // the host owns it until cleanup
  }
  catch (...)
  {
    return nullptr;
  }
}

void Cleanup(LV2UI_Handle handle)
{
  delete static_cast<LV2EditorUI*>(handle);
}

// Port changes reach the editor through the instance (see the header).
void PortEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}

int Idle(LV2UI_Handle handle)
{
  return handle ? static_cast<LV2EditorUI*>(handle)->Idle() : 1;
}

const void* ExtensionData(const char* uri)
{
  static const LV2UI_Idle_Interface idle = {Idle};
  if (uri && !std::strcmp(uri, LV2_UI__idleInterface)) return &idle;
  return nullptr;
}

}  // namespace

const LV2UI_Descriptor* LV2EditorUIDescriptor(const char* pluginURI, uint32_t index)
{
  static const std::string uri = LV2UIURI(pluginURI);
  static const ModuleUIDescriptor descriptor = {{uri.c_str(), Instantiate, Cleanup, PortEvent, ExtensionData},
                                                pluginURI};
  return index == 0 ? &descriptor.mDescriptor : nullptr;
}
