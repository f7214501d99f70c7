#pragma once
// The base of every editor control: a normalised value in 0-1, optionally bound
// to one plug-in parameter by index (and to further auxiliary parameters), a
// rectangle it draws into and a target rectangle it reacts to the mouse in.
//
// A change made by the user travels to the plug-in through SetDirty(true); a
// change from the plug-in or the host arrives through SetValueFromPlug. Every
// operation here runs with the editor's lock held (the editor's event, timer
// and hand-over paths take it); a control never calls into the plug-in itself
// while that lock is held: what it sends is queued by the editor and delivered
// once the lock is released (see IGraphics).

#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

class IEffectBase;
class IGraphics;
class IParam;

class IControl
{
public:
  // A further parameter shown by the same control.
  struct AuxParam
  {
    double mValue = 0.0;
    int mParamIdx = -1;
  };

  IControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx = -1,
           IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendNone);
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Virtual operations, in their fixed order ------------------------------------
  // A press with the right flag (right button, or Control+left) asks for a typed
  // value or a menu (which stays off while the prompt is disabled).
  virtual void OnMouseDown(int x, int y, IMouseMod* pMod);
  virtual void OnMouseUp(int x, int y, IMouseMod* pMod);
  virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod);
  // Returns to the default value (the first value received from the plug-in);
  // nothing before one was received.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  virtual void OnMouseWheel(int x, int y, IMouseMod* pMod, int d);
  virtual bool OnKeyDown(int x, int y, int key);
  virtual void OnMouseOver(int x, int y, IMouseMod* pMod);
  virtual void OnMouseOut();
  virtual bool Draw(IGraphics* pGraphics) = 0;
  // A value from the plug-in or the host: stored (the first one also becomes the
  // default), drawn, never sent back.
  virtual void SetValueFromPlug(double value);
  // A value picked in a menu or typed in: stored, drawn and sent to the plug-in.
  virtual void SetValueFromUserInput(double value);
  // The text of a typed-value field opened without a parameter.
  virtual void TextFromTextEntry(const char* txt);
  virtual void Hide(bool hide);
  // Grayed: drawn at weight 0.25 and never hit.
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y);
  // Clamps the value to the clamp range and marks the control for drawing; with
  // pushParamToPlug the value goes to the plug-in (and the host), but only for an
  // index the plug-in has: a control bound to an index without a parameter (a
  // step light, say) never reaches the plug-in or the host.
  virtual void SetDirty(bool pushParamToPlug = true);
  // A control that asked for a redraw stays dirty for one more redraw.
  virtual void SetClean();
  virtual bool IsDirty();
  virtual void OnGUIIdle();
  virtual void SetAuxParamValueFromPlug(int auxParamIdx, double value);

  // ---- Binding and state -----------------------------------------------------------
  int ParamIdx() const { return mParamIdx; }
  double GetValue() const { return mValue; }
  double GetDefaultValue() const { return mDefaultValue; }
  void Clamp(double lo, double hi)
  {
    mClampLo = lo;
    mClampHi = hi;
  }
  double GetClampLo() const { return mClampLo; }
  double GetClampHi() const { return mClampHi; }
  const IRECT* GetRECT() const { return &mRECT; }
  const IRECT* GetTargetRECT() const { return &mTargetRECT; }
  void SetTargetArea(IRECT r) { mTargetRECT = r; }
  bool IsHidden() const { return mHide; }
  bool IsGrayed() const { return mGrayed; }
  bool GetMOWhenGrayed() const { return mMOWhenGrayed; }
  void SetMOWhenGrayed(bool b) { mMOWhenGrayed = b; }
  bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool PromptDisabled() const { return mDisablePrompt; }
  bool RedrawRequested() const { return mRedraw; }
  const IChannelBlend* GetBlend() const { return &mBlend; }
  IText* GetText() { return &mText; }
  void SetText(const IText* pTxt)
  {
    if (pTxt) mText = *pTxt;
  }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int len) { mTextEntryLength = len; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  void SetTooltip(const char* tooltip) { mTooltip = tooltip ? tooltip : ""; }
  IEffectBase* GetPlug() { return mPlug; }
  // The editor the control is attached to, null before it is attached.
  IGraphics* GetGUI() { return mGraphics; }
  void SetGUI(IGraphics* pGraphics) { mGraphics = pGraphics; }

  // Text controls (ITextControl and its kin, IBitmapTextControl) that show the
  // bound parameter's value and label, and its name. Not owned.
  void SetValDisplayControl(IControl* pValDisplayControl) { mValDisplayControl = pValDisplayControl; }
  void SetNameDisplayControl(IControl* pNameDisplayControl) { mNameDisplayControl = pNameDisplayControl; }
  bool HasDisplayControls() const { return mValDisplayControl || mNameDisplayControl; }
  // The display controls show these texts (from the parameter as the plug-in
  // holds it after a change); each one that differs is redrawn.
  void UpdateDisplayControls(const char* valueText, const char* nameText);

  // ---- Prompts ---------------------------------------------------------------------
  // Only with a bound parameter and the prompt enabled: a menu of the parameter's
  // display texts over the control, or a 40 x 16 typed-value field centred on it.
  void PromptUserInput();
  void PromptUserInput(IRECT* pTextRect);

  // ---- Auxiliary parameters ----------------------------------------------------------
  void AddAuxParam(int paramIdx);
  AuxParam* GetAuxParam(int i);
  // The first entry bound to paramIdx, -1 when none is.
  int AuxParamIdx(int paramIdx) const;
  int NAuxParams() const { return static_cast<int>(mAuxParams.size()); }
  // Sends every entry's value to the plug-in, in order (entries for indices the
  // plug-in lacks are left out).
  void SetAllAuxParamsFromGUI();

protected:
  // The string shown by a display control, or null when it is not a text control.
  static std::string* DisplayString(IControl* pControl);

  int mTextEntryLength = 7;
  IText mText;
  IEffectBase* mPlug;
  IRECT mRECT;
  IRECT mTargetRECT;
  int mParamIdx;
  std::vector<AuxParam> mAuxParams;
  double mValue = 0.0;
  double mDefaultValue = -1.0;
  double mClampLo = 0.0, mClampHi = 1.0;
  bool mDirty = true;
  bool mHide = false;
  bool mGrayed = false;
  bool mRedraw = false;
  bool mDisablePrompt = true;
  bool mDblAsSingleClick = false;
  bool mMOWhenGrayed = false;
  IChannelBlend mBlend;
  IControl* mValDisplayControl = nullptr;
  IControl* mNameDisplayControl = nullptr;
  std::string mTooltip;
  IGraphics* mGraphics = nullptr;
};
