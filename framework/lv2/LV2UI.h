#pragma once
// The LV2 X11 UI: the instance's own editor inside the host's window.
//
// The UI lives in the plug-in's module (the same binary, so the instance it
// reaches is of the very code it was built with) and needs three host
// features: instance access (the editor belongs to the instance), the parent
// window (the editor opens as a child of it) and the idle interface (the host's
// UI thread, the only thread the UI may call the host from). A host that offers
// no instance access gets no UI (instantiation fails and the host's generic
// controls serve); the Turtle says so, so most hosts do not even try.
//
// What the UI does for the host, on the host's UI thread:
//   - instantiation attaches the UI to the instance (one UI at a time), opens
//     the editor's window in the parent and reports the editor's size through
//     ui:resize when the host offers it;
//   - each idle call gives the plug-in its idle call, passes on what the
//     editor changed since the last one (ui:touch around gestures, when
//     offered, and the new values through the write function, so the host's
//     port values stay in step with the plug-in), reports a new editor size,
//     and answers 1 (close me) once the window is gone;
//   - port events change nothing: every port change reaches the editor from
//     the instance's run, which applies it to the parameter;
//   - cleanup closes the window and detaches the UI.
// The editor's window runs on the backend's own thread; it is opened and
// closed with the instance mutex let go, as under VST 2.

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include "framework/lv2/IEffectLV2.h"
#include "framework/lv2/LV2Description.h"

class LV2EditorUI
{
public:
  // The UI of the instance the host's features name, for the plug-in
  // pluginURI. Null, with nothing opened or changed, when a feature it needs is
  // missing, the host names another plug-in, the instance has no editor or
  // shows it in another UI already, or the window does not open.
  static std::unique_ptr<LV2EditorUI> Create(const char* pluginURI, const char* hostPluginURI,
                                             LV2UI_Write_Function write, LV2UI_Controller controller,
                                             const LV2_Feature* const* features);
  // Closes the window (when the instance is still there) and detaches.
  ~LV2EditorUI();
  LV2EditorUI(const LV2EditorUI&) = delete;
  LV2EditorUI& operator=(const LV2EditorUI&) = delete;

  // The editor's X window id.
  LV2UI_Widget Widget() const { return mWidget; }
  // 0 while the editor's window is open, 1 when the host should close the UI.
  int Idle();

private:
  LV2EditorUI() = default;
  bool Open(IEffectLV2* plug, uintptr_t parent);
  void Close();
  void ReportSize(IEffectLV2* plug);

  std::shared_ptr<LV2UILink> mLink;
  LV2UI_Write_Function mWrite = nullptr;
  LV2UI_Controller mController = nullptr;
  const LV2UI_Resize* mResize = nullptr;
  const LV2UI_Touch* mTouch = nullptr;
  LV2UI_Widget mWidget = nullptr;
  int mReportedW = 0, mReportedH = 0;
  std::vector<LV2UIChange> mChanges;  // room for every change of one idle call
};

// The module's UI descriptor for the plug-in pluginURI (null for an index
// other than 0). pluginURI must outlive the module.
const LV2UI_Descriptor* LV2EditorUIDescriptor(const char* pluginURI, uint32_t index);
