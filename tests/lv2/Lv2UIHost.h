#pragma once
// The UI side of the LV2 test host: it finds the plug-in's X11 UI through lilv
// (its class and binary), loads the binary with dlopen as hosts do, and
// instantiates the UI with the features a test chooses (instance access to a
// lilv instance, the parent window, ui:resize, ui:touch). It records what the
// UI tells the host, drives the idle interface and cleans up.

#include <cstdint>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/ui/ui.h>

#include "tests/lv2/Lv2TestHost.h"

namespace qvtest
{

// What the UI told the host, in order.
struct UICall
{
  enum EKind
  {
    kWrite,
    kGrab,
    kRelease
  };
  EKind kind = kWrite;
  uint32_t port = 0;
  float value = 0.0f;
  uint32_t size = 0, protocol = 0;  // of a write
};

struct UIFeatures
{
  bool instanceAccess = true;
  bool parent = true;
  bool resize = true;
  bool touch = true;
};

class Lv2UIHost
{
public:
  Lv2UIHost(Lv2World& world, const LilvPlugin* plugin);
  // Cleans up a UI left open, then lets the binary go.
  ~Lv2UIHost();
  Lv2UIHost(const Lv2UIHost&) = delete;
  Lv2UIHost& operator=(const Lv2UIHost&) = delete;

  // The plug-in's X11 UI was found and its descriptor loaded (else Error()).
  bool Found() const { return mDescriptor != nullptr; }
  const std::string& Error() const { return mError; }
  const std::string& URI() const { return mURI; }
  const std::string& BinaryPath() const { return mBinaryPath; }
  // The UI's required features, as lilv reads the Turtle.
  std::vector<std::string> RequiredFeatures() const;

  // Instantiates the UI for the instance in the parent window; false when the
  // UI refuses (nothing is left open then). pluginURI: the plug-in the host
  // names, the lilv plug-in's own when empty.
  bool Instantiate(LilvInstance* instance, unsigned long parent, const UIFeatures& features = {},
                   const std::string& pluginURI = "");
  bool IsOpen() const { return mHandle != nullptr; }
  // The widget the UI handed back (its X window id).
  unsigned long Widget() const { return mWidget; }
  // One idle call; its answer.
  int Idle();
  void Cleanup();

  // The calls recorded since the last TakeCalls.
  std::vector<UICall> TakeCalls();
  int ResizeW() const { return mResizeW; }
  int ResizeH() const { return mResizeH; }
  int Resizes() const { return mResizes; }

private:
  static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
  static int Resize(LV2UI_Feature_Handle handle, int w, int h);
  static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);

  const LilvPlugin* mPlugin = nullptr;
  LilvWorld* mWorld = nullptr;
  std::string mURI, mBinaryPath, mError;
  void* mLibrary = nullptr;
  const LV2UI_Descriptor* mDescriptor = nullptr;
  LV2UI_Handle mHandle = nullptr;
  const LV2UI_Idle_Interface* mIdle = nullptr;
  unsigned long mWidget = 0;
  std::vector<UICall> mCalls;
  int mResizeW = 0, mResizeH = 0, mResizes = 0;
  LV2UI_Resize mResize{};
  LV2UI_Touch mTouch{};
};

}  // namespace qvtest
