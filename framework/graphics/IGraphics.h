#pragma once
// The editor of one plug-in instance: an ordered list of controls it owns, an
// off-screen drawing surface the size of the editor, and the bitmaps and fonts
// the controls draw with. It binds controls to the plug-in's parameters both
// ways, decides on every timer tick which controls to redraw, lets them draw
// onto the surface through the drawing interface below, hands the changed
// region to its platform backend and routes the backend's mouse and key events
// to the control under the pointer.
//
// The plug-in base and the format bindings own and drive their editor only
// through the virtual operations of the first group (value pushes, drawing
// preparation, window open and close, size), so the framework library links
// nothing of the editor library: dependencies run editor -> framework -> raster.
//
// Threads and locks. The editor's state (controls, surface, capture, queues)
// is guarded by the editor's own recursive lock; every public operation takes
// it, and the timer draws under it. The plug-in's instance mutex is always
// taken before the editor's lock, never after it:
// - The host pushes values (SetParameterFromPlug, SetControlFromPlug) while
//   holding the instance mutex, often on its audio thread. Those pushes never
//   wait for the editor: they leave the value in a lock-free slot and take the
//   editor's lock only when it is free at once; otherwise the editor takes the
//   value over the next time it runs (before any event, tick or draw). A slow
//   draw therefore never stalls processing.
// - What the editor sends to the plug-in (a control's new value, the host's
//   begin and end of an edit, a resize) is queued while the editor's lock is
//   held and delivered when the outermost editor operation lets it go. Only
//   then is the instance mutex taken, for the plug-in's SetParameterFromGUI and
//   the read of the parameter's display text that follows it. A draw never
//   takes the instance mutex at all: controls paint from their own values and
//   from the editor's copy of the parameters' descriptions (ParamInfo).
// - So a backend may take the editor's lock (OpenWindow, CloseWindow, a tick)
//   from a thread that holds the instance mutex, and the editor's event and
//   timer paths can never wait for the instance mutex while holding theirs.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/IParam.h"
#include "framework/graphics/IGraphicsTypes.h"
#include "framework/graphics/IValueHandOver.h"

class IEffectBase;
class IControl;
class IPopupMenu;
class RAS_IBitmap;
class RAS_MemBitmap;
class RAS_SysBitmap;

class IGraphics
{
public:
  // fps 0 (or less) runs the timer at 25 ticks per second. Nothing is
  // allocated for drawing until PrepDraw.
  IGraphics(IEffectBase* pPlug, int w, int h, int fps = 0);
  // Deletes the key catcher, every control (last to first) and both surfaces.
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- What the plug-in base and the bindings call ------------------------------
  // Shows a parameter's value in the controls bound to it (and in those that
  // show it as an auxiliary parameter). Unless normalized, the value is first
  // normalised by the parameter. Any thread; never waits for the editor.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized);
  // Creates the drawing surface and the scratch bitmap, and takes the editor's
  // copy of the parameters' descriptions (once; the caller holds the instance
  // mutex, as AttachGraphics does).
  virtual void PrepDraw();
  // The platform backend: a window inside the host's parent, or null.
  virtual void* OpenWindow(void* pParent) = 0;
  virtual void CloseWindow() = 0;
  virtual bool WindowIsOpen() = 0;
  // The host's idle request has just reached the plug-in (called under the
  // instance mutex; it must not wait for the editor). A backend whose timer
  // runs on its own can call the plug-in's OnIdle itself while a host sends no
  // idle requests.
  virtual void OnHostIdle() {}
  virtual int Width() const { return mWidth; }
  virtual int Height() const { return mHeight; }

  IEffectBase* GetPlug() { return mPlug; }
  int FPS() const { return mFPS; }

  // The value of one control by its index (for controls bound to no parameter,
  // such as step lights); an index outside the list is ignored. Any thread;
  // never waits for the editor.
  void SetControlFromPlug(int controlIdx, double normalizedValue);

  // ---- Bitmaps (the process-wide bitmap cache) ------------------------------------
  // The cached bitmap of this id (the name is then not looked at), else the
  // backend's OSLoadBitmap, cached under the id. A bitmap that cannot be loaded
  // gives an IBitmap without data, which draws nothing.
  IBitmap LoadIBitmap(int id, const char* name, int nStates = 1, bool framesAreHorizontal = false);
  // The cache takes ownership of a bitmap made at run time.
  void RetainBitmap(IBitmap* pBitmap);
  // Removes the bitmap from the cache and deletes it.
  void ReleaseBitmap(IBitmap* pBitmap);
  // A new bitmap with the whole source drawn scaled (bilinear, plain copy).
  IBitmap ScaleBitmap(IBitmap* pBitmap, int destW, int destH);
  // A new bitmap holding a plain copy of the region r of the source.
  IBitmap CropBitmap(IBitmap* pBitmap, IRECT* pR);

  // ---- Control list ----------------------------------------------------------------
  // Appends; the list takes ownership (also of a control that is null-checked
  // away: null gives -1). Returns the control's index.
  int AttachControl(IControl* pControl);
  int AttachControl(std::unique_ptr<IControl> pControl) { return AttachControl(pControl.release()); }
  // The bitmap as an IBitmapControl at (0, 0), blend clobber, inserted at index 0.
  void AttachBackground(int id, const char* name);
  // A panel of the colour over the whole editor, inserted at index 0.
  void AttachPanelBackground(const IColor* pColor);
  // Receives the keys no control takes; owned, not in the list.
  void AttachKeyCatcher(IControl* pControl);
  int NControls();
  IControl* GetControl(int idx);
  IControl* GetKeyCatcher() { return mKeyCatcher.get(); }
  void HideControl(int paramIdx, bool hide);
  void GrayOutControl(int paramIdx, bool gray);
  // Unless normalized, lo and hi are normalised by the parameter first.
  void ClampControl(int paramIdx, double lo, double hi, bool normalized);
  void SetAllControlsDirty();
  void AssignParamNameToolTips();
  // The tool tip of the control under the pointer ("" when none).
  std::string GetTooltipAt(int x, int y);
  void SetStrictDrawing(bool strict);
  bool GetStrictDrawing();
  void HandleMouseOver(bool canHandle);
  void OnGUIIdle();

  // ---- Parameter binding -------------------------------------------------------------
  // A value for a parameter that must reach the plug-in (a menu choice, a typed
  // value): every control bound to paramIdx takes it as user input.
  void SetParameterFromGUI(int paramIdx, double normalizedValue);
  // A menu of the parameter's named values, or a typed-value field.
  void PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pR);
  // Applies a typed or chosen text to the control as user input.
  void SetFromStringAfterPrompt(IControl* pControl, IParam* pParam, const char* txt);
  // The editor's copy of a parameter's description (name, kind, range, shape,
  // display texts, label), safe to read on the editor's side whatever the host
  // does to the parameter's value; null for an index the plug-in lacks. Its
  // value is not the parameter's: format a control's value with
  // DescribeValue.
  IParam* ParamInfo(int paramIdx);
  // Whether the plug-in has a parameter of this index.
  bool IsPlugParam(int paramIdx) const;
  // The display text ("%d", "%.*f" or the value's display text) and the label
  // the parameter would show for a normalised value.
  static void DescribeValue(const IParam* pParam, double normalizedValue, std::string* pDisplay, std::string* pLabel);
  // Queues a control's new value for the plug-in (see the notes at the top);
  // pControl may be null (no display controls to update). An index the plug-in
  // lacks is dropped here.
  void SendParameterFromGUI(IControl* pControl, int paramIdx, double value);
  // Calls the plug-in's SetParameterFromGUI and reads back what display controls
  // show: the display text and label, and the name. False (nothing done) for an
  // index the plug-in lacks. Must not be called with the editor's lock held.
  static bool SetPlugParameterFromGUI(IEffectBase* pPlug, int paramIdx, double value, std::string* pValueText,
                                      std::string* pName);

  // ---- Redraw and events, called by the backend ---------------------------------------
  // Unites the rectangles of the dirty controls into *pR; false (and one more
  // clean tick counted; the 21st in a row calls OnGUIIdle) when none is dirty.
  bool IsDirty(IRECT* pR);
  // Draws the controls that meet pR (strict) or the dirty ones, then presents
  // the surface through DrawScreen and returns its result.
  bool Draw(IRECT* pR);
  void OnMouseDown(int x, int y, IMouseMod* pMod);
  void OnMouseUp(int x, int y, IMouseMod* pMod);
  void OnMouseDrag(int x, int y, IMouseMod* pMod);
  // True when the control took the double click as a press.
  bool OnMouseDblClick(int x, int y, IMouseMod* pMod);
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  // False when mouse-over handling is off.
  bool OnMouseOver(int x, int y, IMouseMod* pMod);
  void OnMouseOut();
  // False when no control took the key: the backend passes it on to the host.
  bool OnKeyDown(int x, int y, int key);
  void ReleaseMouseCapture();
  int GetMouseControlIdx(int x, int y, bool mo = false);
  // The parameter of the control at (x, y), -1 for none or the background.
  int GetParamIdxForPTAutomation(int x, int y);
  int GetLastClickedParamForPTAutomation();
  // New size: every control goes (the plug-in attaches them again in its
  // ResizeGraphics), the surfaces are made anew.
  void Resize(int w, int h);
  int GetMouseCapture();
  int GetMouseOver();
  int GetIdleTicks();

  // ---- Drawing, for the controls' Draw (runs under the editor's lock) ---------------------
  // state counts from 1; 1 or less draws the first frame.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int state, const IChannelBlend* pBlend = nullptr);
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY, const IChannelBlend* pBlend = nullptr);
  // angle in radians; the whole bitmap, centred at (destCtrX, destCtrY).
  bool DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle, int yOffsetZeroDeg = 0,
                         const IChannelBlend* pBlend = nullptr);
  // angle in degrees: base, with its alpha taken from mask rotated, under top rotated.
  bool DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                       const IChannelBlend* pBlend = nullptr);
  bool DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  // Writes the colour straight into the surface (a point outside it is ignored).
  bool ForcePixel(const IColor* pColor, int x, int y);
  bool DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2, const IChannelBlend* pBlend = nullptr,
                bool antiAlias = false);
  bool DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
               const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  bool DrawCircle(const IColor* pColor, float cx, float cy, float r, const IChannelBlend* pBlend = nullptr,
                  bool antiAlias = false);
  bool RoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cornerradius, bool aa);
  bool FillRoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cornerradius, bool aa);
  bool FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend = nullptr);
  bool FillCircle(const IColor* pColor, int cx, int cy, float r, const IChannelBlend* pBlend = nullptr,
                  bool antiAlias = false);
  bool FillTriangle(const IColor* pColor, int x1, int y1, int x2, int y2, int x3, int y3,
                    const IChannelBlend* pBlend = nullptr);
  bool FillIConvexPolygon(const IColor* pColor, int* x, int* y, int npoints, const IChannelBlend* pBlend = nullptr);
  bool DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi);
  bool DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi);
  // x (0-1) across the rectangle.
  bool DrawVerticalLine(const IColor* pColor, IRECT* pR, float x);
  // y (0-1) up from the rectangle's bottom.
  bool DrawHorizontalLine(const IColor* pColor, IRECT* pR, float y);
  // The outline includes the exclusive R and B edges.
  bool DrawRect(const IColor* pColor, IRECT* pR);
  // angle in radians, 0 straight up, clockwise.
  bool DrawRadialLine(const IColor* pColor, float cx, float cy, float angle, float rMin, float rMax,
                      const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  // Draws str into pR (or, with measure, only fits pR to the text). False when
  // no font can be had.
  bool DrawIText(IText* pTxt, const char* str, IRECT* pR, bool measure = false);
  bool MeasureIText(IText* pTxt, const char* str, IRECT* pR) { return DrawIText(pTxt, str, pR, true); }
  // The surface pixel; transparent outside the surface or before PrepDraw.
  IColor GetPoint(int x, int y);
  RAS_Pixel* GetBits();
  RAS_IBitmap* GetDrawBitmap();
  const IRECT* GetDrawRECT() const { return &mDrawRECT; }

  // ---- What a platform backend supplies ----------------------------------------------
  // Besides OpenWindow (close any window still open, make one of Width() x
  // Height() inside the host's parent, start the timer at FPS() ticks per
  // second), CloseWindow (stop the timer, close an open text field, remove the
  // window; the editor and its surface live on) and WindowIsOpen above, a
  // backend:
  // - runs the redraw cycle on each timer tick: IsDirty into an empty rectangle,
  //   and when it is true Draw of that region (RedrawTick does both);
  // - presents the surface in DrawScreen and returns true;
  // - delivers events in editor pixels: a left press with a click count of 2 or
  //   more to OnMouseDblClick, other presses to OnMouseDown, releases to
  //   OnMouseUp, drags to OnMouseDrag (not while a text field is open), moves to
  //   OnMouseOver, the wheel to OnMouseWheel (closing an open text field first)
  //   with the vertical delta truncated; modifiers through MakeMouseMod;
  //   characters through IKeyFromChar (and the arrows) to OnKeyDown at the last
  //   mouse position, passing a key the editor does not take on to the host;
  // - loads bitmaps in OSLoadBitmap (LoadPNGResource does it from the module's
  //   compiled-in resources);
  // - shows menus and typed-value fields (CreateIPopupMenu, CreateTextEntry;
  //   ITextEntryFilter holds the accepted characters of a field). They are
  //   asked for from inside an event, with the editor's lock held: a modal menu
  //   that runs an event loop of its own runs it on that same thread (the lock
  //   is recursive), and a field hands its text back through
  //   SetFromStringAfterPrompt or the control's TextFromTextEntry later;
  // - answers the desktop operations (message box, URL, file and colour
  //   prompts, clipboard, paths), sensibly also without a desktop.
  virtual void* GetWindow() = 0;
  virtual bool DrawScreen(IRECT* pR) = 0;
  virtual RAS_IBitmap* OSLoadBitmap(int id, const char* name) = 0;
  // Shows the menu (modal) and returns the menu whose chosen item index is set
  // (the menu itself or one of its sub-menus), or null when it was dismissed.
  virtual IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) = 0;
  // Opens a field over the area showing initialText; nothing when pControl is
  // null or a field is already open. When editing ends the text reaches
  // SetFromStringAfterPrompt (with a parameter) or the control's
  // TextFromTextEntry (without), exactly once.
  virtual void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                               IParam* pParam) = 0;
  // Closes an open text field without applying its text.
  virtual void ForceEndUserEdit() = 0;
  virtual void HideMouseCursor() = 0;
  virtual void ShowMouseCursor() = 0;
  virtual void UpdateTooltips() = 0;
  // Returns the button chosen; 0 when no box could be shown.
  virtual int ShowMessageBox(const char* text, const char* caption, int type) = 0;
  virtual bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
                       const char* errMsgOnFailure = nullptr) = 0;
  // Leaves *pFilename empty when no file was chosen.
  virtual void PromptForFile(std::string* pFilename, EFileAction action = kFileOpen, std::string* pDir = nullptr,
                             const char* extensions = "") = 0;
  virtual bool PromptForColor(IColor* pColor, const char* prompt = "") = 0;
  virtual bool GetTextFromClipboard(std::string* pStr) = 0;
  virtual void HostPath(std::string* pPath) = 0;
  virtual void PluginPath(std::string* pPath) = 0;
  virtual void DesktopPath(std::string* pPath) = 0;
  virtual void AppSupportPath(std::string* pPath) = 0;
  virtual void SandboxSafeAppSupportPath(std::string* pPath) = 0;
  // Hosting the editor in a child window of a host window (not used by the
  // VST 2 open path).
  virtual void AttachSubWindow(void* hostWindow) = 0;
  virtual void RemoveSubWindow() = 0;

  // Whether the calling thread holds the editor's lock (a check for tests and
  // debug builds: the plug-in must never be called while it does).
  bool LockHeldByThisThread() const { return mOwner.load() == std::this_thread::get_id(); }

  // The bundle identifier of the plug-in whose resources the loader reads.
  void SetBundleID(const char* bundleID) { mBundleID = bundleID ? bundleID : ""; }
  const char* GetBundleID() const { return mBundleID.c_str(); }

protected:
  // A name ending in ".png" (any case) looked up among the module's compiled-in
  // resources by its base name (directory and extension play no part) and
  // decoded; null for any other name or when there is no such resource.
  static RAS_IBitmap* LoadPNGResource(const char* name);
  // One timer tick: IsDirty, then Draw of the dirty region. True when it drew;
  // *pDrawn (when given) receives the region.
  bool RedrawTick(IRECT* pDrawn = nullptr);

  // Holds the editor's lock for one operation. The outermost one first takes
  // over the values the host left in the hand-over slots, and once it has let
  // the lock go delivers what the editor queued for the plug-in. A try-scope
  // (the host's pushes) does all that only when the lock is free at once.
  class Scope
  {
  public:
    explicit Scope(IGraphics* pGraphics, bool tryOnly = false);
    ~Scope();
    bool Owns() const { return mOwns; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    IGraphics* mGraphics;
    bool mOwns;
  };

  IEffectBase* mPlug;
  IRECT mDrawRECT;
  bool mCursorHidden = false;
  int mHiddenMousePointX = -1, mHiddenMousePointY = -1;
  int mWidth, mHeight;
  int mFPS;

private:
  // What the editor sends to the plug-in, in order.
  struct Outgoing
  {
    enum EKind
    {
      kBegin,
      kSet,
      kEnd,
      kResize
    };
    EKind mKind;
    int mParamIdx;
    double mValue;
    IControl* mControl;  // for the display controls; checked against mGeneration
    unsigned mGeneration;
    int mW, mH;
  };

  void TakeParamSnapshot();
  void MakeSurfaces();
  void TakeOverHandedValues();
  void ApplyParameterFromPlug(int paramIdx, double value);
  void ReserveHandOverSlots();
  void Deliver(std::vector<Outgoing>* pOut);
  void Queue(Outgoing::EKind kind, int paramIdx, double value = 0.0, IControl* pControl = nullptr);
  void DeleteControls();
  void InsertAtFront(IControl* pControl);

  std::recursive_mutex mMutex;  // the editor's lock
  int mDepth = 0;               // nesting of Scopes on the thread holding mMutex
  std::atomic<std::thread::id> mOwner{};
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<RAS_SysBitmap> mDrawBitmap;
  std::unique_ptr<RAS_MemBitmap> mTmpBitmap;
  int mIdleTicks = 0;
  int mMouseCapture = -1;
  int mMouseOver = -1;
  int mMouseX = 0, mMouseY = 0;
  int mLastClickedParam = -1;
  bool mHandleMouseOver = false;
  bool mStrict = true;
  std::unique_ptr<IControl> mKeyCatcher;
  std::string mBundleID;

  std::vector<IParam> mParamInfo;  // the parameters' descriptions, taken once
  bool mHaveParamInfo = false;
  IValueHandOver mParamHandOver;    // slot = parameter index
  IValueHandOver mControlHandOver;  // slot = control index
  std::vector<Outgoing> mOutgoing;
  unsigned mGeneration = 0;  // counts the times the control list was emptied
};
