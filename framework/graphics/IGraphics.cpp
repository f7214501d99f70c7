/*
 * Runs an editor: it owns the controls, routes mouse, key and redraw events to them, and carries
 * values between them and the plug-in. Almost every entry point takes a Scope, a lock that nests
 * on one thread. The outermost Scope first applies the values the plug-in posted into
 * per-parameter and per-control slots. When released, it unlocks and then delivers the queued
 * begin, set, end and resize work. Each queued item carries the control-list generation, so a
 * display update aimed at a deleted list is skipped.
 */
#include "framework/graphics/IGraphics.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "framework/IEffectBase.h"
#include "framework/graphics/IBitmapCache.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IControl.h"
#include "framework/raster/RAS_Bitmap.h"
#include "framework/raster/RAS_PNG.h"

namespace
{

// How far the pointer moved, saturated to an int: a backend's coordinates are
// whatever its events carry, and the difference of two far-apart ones does not
// fit in an int.
int PointerDelta(int to, int from)
{
  // Example: to INT_MAX and from −1 give 2^31 in 64 bits, which clamps to INT_MAX.
  const int64_t d = static_cast<int64_t>(to) - static_cast<int64_t>(from);
  return static_cast<int>(std::clamp<int64_t>(d, INT_MIN, INT_MAX));
}

}  // namespace

// ---- The editor's lock ------------------------------------------------------------------

IGraphics::Scope::Scope(IGraphics* pGraphics, bool tryOnly) : mGraphics(pGraphics), mOwns(false)
{
  // A try-only scope lets a poster skip the editor while someone else holds it; mOwns records
  // whether unlocking is due.
  if (tryOnly)
    mOwns = mGraphics->mMutex.try_lock();
  else
  {
    mGraphics->mMutex.lock();
    mOwns = true;
  }
  // Only the first level on this thread records the owner and drains posted values, so nested
  // scopes never drain again.
  if (mOwns && mGraphics->mDepth++ == 0)
  {
    mGraphics->mOwner.store(std::this_thread::get_id());
    mGraphics->TakeOverHandedValues();
  }
}

IGraphics::Scope::~Scope()
{
  if (!mOwns) return;
  // Only the outermost scope delivers, and only once the lock is let go: the
  // plug-in is never called with the editor's lock held.
  std::vector<Outgoing> out;
  if (--mGraphics->mDepth == 0)
  {
    // The queue is taken under the lock, so any work queued during delivery waits for a later
    // scope.
    if (!mGraphics->mOutgoing.empty()) out.swap(mGraphics->mOutgoing);
    mGraphics->mOwner.store(std::thread::id());
  }
  mGraphics->mMutex.unlock();
  // Deliver runs unlocked and may take a fresh Scope to update display texts.
  if (!out.empty()) mGraphics->Deliver(&out);
}

// ---- Construction -----------------------------------------------------------------------

IGraphics::IGraphics(IEffectBase* pPlug, int w, int h, int fps)
    : mPlug(pPlug), mWidth(w), mHeight(h), mFPS(fps > 0 ? fps : 25), mParamHandOver(pPlug ? pPlug->NParams() : 0)
{
}

IGraphics::~IGraphics()
{
  mKeyCatcher.reset();
  DeleteControls();
  mDrawBitmap.reset();
  mTmpBitmap.reset();
}

void IGraphics::DeleteControls()
{
  while (!mControls.empty()) mControls.pop_back();
  // Bumping the generation makes any set still queued for a control of the old list skip its
  // display update.
  ++mGeneration;
}

void IGraphics::TakeParamSnapshot()
{
  if (mHaveParamInfo || !mPlug) return;
  // The plug-in's mutex is taken first and the editor's lock inside it, so the copy is swapped in
  // whole.
  std::lock_guard<std::recursive_mutex> lock(mPlug->GetMutex());
  std::vector<IParam> info;
  info.reserve(mPlug->NParams());
  for (int i = 0; i < mPlug->NParams(); ++i) info.push_back(*mPlug->GetParam(i));
  Scope s(this);
  mParamInfo.swap(info);
  mHaveParamInfo = true;
}

void IGraphics::PrepDraw()
{
  // The snapshot comes before this Scope, so the plug-in's mutex is not taken here while the
  // editor's lock is held.
  TakeParamSnapshot();
  Scope s(this);
  MakeSurfaces();
}

void IGraphics::MakeSurfaces()
{
  mDrawBitmap.reset(new RAS_SysBitmap(mWidth, mHeight));
  mTmpBitmap.reset(new RAS_MemBitmap());
}

// ---- Values from the plug-in and the host -----------------------------------------------

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized)
{
  if (!normalized)
  {
    // The caller holds the instance mutex, so the live parameter may be read
    // before the editor has its own copy.
    const IParam* pParam = mHaveParamInfo ? ParamInfo(paramIdx) : (mPlug ? mPlug->GetParam(paramIdx) : nullptr);
    if (!pParam) return;
    value = pParam->GetNormalized(value);
  }
  // Post succeeds when a slot exists for the index. The try-only scope drains it at once if the
  // editor is free; otherwise the holder's next outermost scope applies it.
  if (mParamHandOver.Post(paramIdx, value))
  {
    Scope s(this, true);  // takes the value over now if the editor is free
    return;
  }
  // No slot: an index that no control was bound to when the slots were made.
  Scope s(this, true);
  // Without a slot, the value is applied only if the editor's lock can be had at once.
  if (s.Owns()) ApplyParameterFromPlug(paramIdx, value);
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue)
{
  // Control values travel only through slots, indexed by control position.
  if (mControlHandOver.Post(controlIdx, normalizedValue)) Scope s(this, true);
}

void IGraphics::TakeOverHandedValues()
{
  mParamHandOver.Drain([this](int i, double v) { ApplyParameterFromPlug(i, v); });
  mControlHandOver.Drain(
      [this](int i, double v)
      {
        // The index is checked against the current list length before use.
        if (i < (int)mControls.size()) mControls[i]->SetValueFromPlug(v);
      });
}

void IGraphics::ApplyParameterFromPlug(int paramIdx, double value)
{
  for (auto& c : mControls)
  {
    if (c->ParamIdx() == paramIdx) c->SetValueFromPlug(value);
    // A control may also follow this parameter through an aux slot; a negative result means it
    // does not.
    const int aux = c->AuxParamIdx(paramIdx);
    if (aux >= 0) c->SetAuxParamValueFromPlug(aux, value);
  }
}

void IGraphics::ReserveHandOverSlots()
{
  // Example: 10 plug-in parameters and a control bound to index 14 reserve 15 slots.
  int maxIdx = mPlug ? mPlug->NParams() - 1 : -1;
  for (auto& c : mControls)
  {
    maxIdx = std::max(maxIdx, c->ParamIdx());
    for (int i = 0; i < c->NAuxParams(); ++i) maxIdx = std::max(maxIdx, c->GetAuxParam(i)->mParamIdx);
  }
  mParamHandOver.Reserve(maxIdx + 1);
  mControlHandOver.Reserve((int)mControls.size());
}

// ---- Values to the plug-in ---------------------------------------------------------------

bool IGraphics::IsPlugParam(int paramIdx) const
{
  return mPlug && paramIdx >= 0 && paramIdx < mPlug->NParams();
}

IParam* IGraphics::ParamInfo(int paramIdx)
{
  if (!IsPlugParam(paramIdx)) return nullptr;
  // Once a snapshot exists, the editor reads its own copy; before that, it reads the live
  // parameter.
  if (mHaveParamInfo) return paramIdx < (int)mParamInfo.size() ? &mParamInfo[paramIdx] : nullptr;
  return mPlug->GetParam(paramIdx);
}

void IGraphics::DescribeValue(const IParam* pParam, double normalizedValue, std::string* pDisplay, std::string* pLabel)
{
  if (!pParam) return;
  // The parameter's own rounding and texts, on a copy that holds this value.
  IParam p(*pParam);
  p.SetNormalized(normalizedValue);
  char buf[IParam::kMaxDisplayLen];
  p.GetDisplayForHost(buf);
  if (pDisplay) *pDisplay = buf;
  if (pLabel) *pLabel = p.GetLabelForHost();
}

void IGraphics::Queue(Outgoing::EKind kind, int paramIdx, double value, IControl* pControl)
{
  Scope s(this);
  Outgoing o;
  o.mKind = kind;
  o.mParamIdx = paramIdx;
  o.mValue = value;
  o.mControl = pControl;
  // The generation and size are captured at queue time; Deliver compares and uses these captured
  // values.
  o.mGeneration = mGeneration;
  o.mW = mWidth;
  o.mH = mHeight;
  mOutgoing.push_back(o);
}

void IGraphics::SendParameterFromGUI(IControl* pControl, int paramIdx, double value)
{
  if (!IsPlugParam(paramIdx)) return;
  // Only controls with display controls are carried, so Deliver knows whose texts to update.
  Queue(Outgoing::kSet, paramIdx, value, pControl && pControl->HasDisplayControls() ? pControl : nullptr);
}

bool IGraphics::SetPlugParameterFromGUI(IEffectBase* pPlug, int paramIdx, double value, std::string* pValueText,
                                        std::string* pName)
{
  if (!pPlug || paramIdx < 0 || paramIdx >= pPlug->NParams()) return false;
  pPlug->SetParameterFromGUI(paramIdx, value);
  // When no text is wanted, the plug-in's mutex is not taken.
  if (!pValueText && !pName) return true;
  std::lock_guard<std::recursive_mutex> lock(pPlug->GetMutex());
  const IParam* p = pPlug->GetParam(paramIdx);
  if (pValueText)
  {
    char display[IParam::kMaxDisplayLen];
    p->GetDisplayForHost(display);
    *pValueText = std::string(display) + " " + p->GetLabelForHost();
  }
  if (pName) *pName = p->GetNameForHost();
  return true;
}

void IGraphics::Deliver(std::vector<Outgoing>* pOut)
{
  for (const Outgoing& o : *pOut)
  {
    switch (o.mKind)
    {
      case Outgoing::kBegin:
        // Indices are checked again at delivery.
        if (IsPlugParam(o.mParamIdx)) mPlug->BeginInformHostOfParamChange(o.mParamIdx);
        break;
      case Outgoing::kEnd:
        if (IsPlugParam(o.mParamIdx)) mPlug->EndInformHostOfParamChange(o.mParamIdx);
        break;
      case Outgoing::kResize:
        if (mPlug) mPlug->ResizeGraphics(o.mW, o.mH);
        break;
      case Outgoing::kSet:
      {
        std::string valueText, name;
        const bool display = o.mControl != nullptr;
        // Delivery stops here when the set is refused or no control wants the texts.
        if (!SetPlugParameterFromGUI(mPlug, o.mParamIdx, o.mValue, display ? &valueText : nullptr,
                                     display ? &name : nullptr) ||
            !display)
          break;
        Scope s(this);
        // The control pointer is trusted only if no DeleteControls ran since the item was queued.
        if (o.mGeneration == mGeneration) o.mControl->UpdateDisplayControls(valueText.c_str(), name.c_str());
        break;
      }
    }
  }
}

// ---- Bitmaps -------------------------------------------------------------------------------

RAS_IBitmap* IGraphics::LoadPNGResource(const char* name)
{
  if (!name) return nullptr;
  const char* dot = std::strrchr(name, '.');
  // Only names whose last dot is followed by exactly three letters matching png in any case load;
  // "a.PNG" passes and "a.png8" fails.
  if (!dot || std::strlen(dot + 1) != 3) return nullptr;
  for (int i = 0; i < 3; ++i)
    if (std::tolower((unsigned char)dot[1 + i]) != "png"[i]) return nullptr;
  return RAS_LoadPNGFromNamedResource(name, nullptr);
}

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHorizontal)
{
  BitmapStorage& cache = BitmapStorage::Get();
  RAS_IBitmap* pBitmap = cache.Find(id);
  if (!pBitmap)
  {
    // Decoded outside the cache's lock; a racing load of the same id may add a
    // second entry, and the first one found wins later look-ups.
    pBitmap = OSLoadBitmap(id, name);
    cache.Add(pBitmap, id);
  }
  // A failed load yields an IBitmap with null data and zero size.
  if (!pBitmap) return IBitmap(nullptr, 0, 0, nStates, framesAreHorizontal);
  return IBitmap(pBitmap, pBitmap->getWidth(), pBitmap->getHeight(), nStates, framesAreHorizontal);
}

void IGraphics::RetainBitmap(IBitmap* pBitmap)
{
  if (pBitmap) BitmapStorage::Get().Add(pBitmap->mData, -1);
}

void IGraphics::ReleaseBitmap(IBitmap* pBitmap)
{
  if (pBitmap) BitmapStorage::Get().Remove(pBitmap->mData);
}

// ---- Control list ----------------------------------------------------------------------------

int IGraphics::AttachControl(IControl* pControl)
{
  if (!pControl) return -1;
  Scope s(this);
  pControl->SetGUI(this);
  mControls.emplace_back(pControl);
  // Slots are re-sized after each attach so the new control's parameter can receive posted values.
  ReserveHandOverSlots();
  return (int)mControls.size() - 1;
}

void IGraphics::InsertAtFront(IControl* pControl)
{
  Scope s(this);
  pControl->SetGUI(this);
  // Index 0 is drawn first and hit last, and Draw treats it as the full-redraw layer.
  mControls.emplace(mControls.begin(), pControl);
  ReserveHandOverSlots();
  // Control indices moved up: values handed over by index now would land on
  // the wrong control.
  mControlHandOver.Discard();
}

void IGraphics::AttachBackground(int id, const char* name)
{
  IBitmap bg = LoadIBitmap(id, name, 1, false);
  InsertAtFront(new IBitmapControl(mPlug, 0, 0, -1, &bg, IChannelBlend::kBlendClobber));
}

void IGraphics::AttachPanelBackground(const IColor* pColor)
{
  IRECT r(0, 0, mWidth, mHeight);
  InsertAtFront(new IPanelControl(mPlug, &r, pColor));
}

void IGraphics::AttachKeyCatcher(IControl* pControl)
{
  Scope s(this);
  if (pControl) pControl->SetGUI(this);
  mKeyCatcher.reset(pControl);
}

int IGraphics::NControls()
{
  Scope s(this);
  return (int)mControls.size();
}

IControl* IGraphics::GetControl(int idx)
{
  Scope s(this);
  // Out-of-range indices give null.
  return idx >= 0 && idx < (int)mControls.size() ? mControls[idx].get() : nullptr;
}

void IGraphics::HideControl(int paramIdx, bool hide)
{
  Scope s(this);
  for (auto& c : mControls)
    if (c->ParamIdx() == paramIdx) c->Hide(hide);
}

void IGraphics::GrayOutControl(int paramIdx, bool gray)
{
  Scope s(this);
  for (auto& c : mControls)
    if (c->ParamIdx() == paramIdx) c->GrayOut(gray);
}

void IGraphics::ClampControl(int paramIdx, double lo, double hi, bool normalized)
{
  Scope s(this);
  if (!normalized)
  {
    const IParam* pParam = ParamInfo(paramIdx);
    if (!pParam) return;
    lo = pParam->GetNormalized(lo);
    hi = pParam->GetNormalized(hi);
  }
  for (auto& c : mControls)
    if (c->ParamIdx() == paramIdx) c->Clamp(lo, hi);
}

void IGraphics::SetAllControlsDirty()
{
  Scope s(this);
  for (auto& c : mControls) c->SetDirty(false);
}

void IGraphics::AssignParamNameToolTips()
{
  Scope s(this);
  for (auto& c : mControls)
    if (const IParam* pParam = ParamInfo(c->ParamIdx())) c->SetTooltip(pParam->GetNameForHost());
}

std::string IGraphics::GetTooltipAt(int x, int y)
{
  Scope s(this);
  const int idx = GetMouseControlIdx(x, y, true);
  return idx >= 0 ? std::string(mControls[idx]->GetTooltip()) : std::string();
}

void IGraphics::SetStrictDrawing(bool strict)
{
  Scope s(this);
  mStrict = strict;
  // Every control is marked dirty so the next redraw follows the new mode.
  SetAllControlsDirty();
}

bool IGraphics::GetStrictDrawing()
{
  Scope s(this);
  return mStrict;
}

void IGraphics::HandleMouseOver(bool canHandle)
{
  Scope s(this);
  mHandleMouseOver = canHandle;
}

void IGraphics::OnGUIIdle()
{
  Scope s(this);
  for (auto& c : mControls) c->OnGUIIdle();
}

void IGraphics::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  Scope s(this);
  for (auto& c : mControls)
    if (c->ParamIdx() == paramIdx) c->SetValueFromUserInput(normalizedValue);
}

// ---- Redraw ------------------------------------------------------------------------------------

bool IGraphics::IsDirty(IRECT* pR)
{
  Scope s(this);
  bool dirty = false;
  for (auto& c : mControls)
    if (c->IsDirty())
    {
      // The area grows to cover every dirty control.
      if (pR) *pR = pR->Union(c->GetRECT());
      dirty = true;
    }
  if (dirty)
  {
    mIdleTicks = 0;
    return true;
  }
  // After 21 clean checks in a row, each control gets an idle call and the count restarts.
  if (mIdleTicks++ >= 20)
  {
    for (auto& c : mControls) c->OnGUIIdle();
    mIdleTicks = 0;
  }
  return false;
}

bool IGraphics::Draw(IRECT* pR)
{
  Scope s(this);
  // An empty editor counts as drawn; a null area counts as failure.
  if (mControls.empty()) return true;
  if (!pR) return false;
  const int n = (int)mControls.size();
  if (mStrict)
  {
    mDrawRECT = *pR;
    // Strict mode draws each visible control meeting the area in list order and cleans every
    // control, including hidden ones and those outside the area.
    for (int i = 0; i < n; ++i)
    {
      IControl* c = mControls[i].get();
      if (!c->IsHidden() && pR->Intersects(c->GetRECT())) c->Draw(this);
      c->SetClean();
    }
  }
  else if (mControls[0]->IsDirty())
  {
    // A dirty background redraws everything over its rectangle; the background is drawn even when
    // hidden.
    mDrawRECT = *mControls[0]->GetRECT();
    for (int j = 0; j < n; ++j)
    {
      IControl* c = mControls[j].get();
      if (j == 0 || !c->IsHidden())
      {
        c->Draw(this);
        c->SetClean();
      }
    }
  }
  else
  {
    // Each other dirty control is redrawn together with every visible control overlapping it, in
    // list order, so lower layers paint first.
    for (int i = 1; i < n; ++i)
    {
      IControl* ci = mControls[i].get();
      if (!ci->IsDirty()) continue;
      mDrawRECT = *ci->GetRECT();
      for (int j = 0; j < n; ++j)
      {
        IControl* cj = mControls[j].get();
        if (!cj->IsHidden() && (j == i || cj->GetRECT()->Intersects(&mDrawRECT))) cj->Draw(this);
      }
      ci->SetClean();
    }
  }
  return DrawScreen(pR);
}

bool IGraphics::RedrawTick(IRECT* pDrawn)
{
  Scope s(this);
  IRECT r;
  // The dirty controls' union becomes both the drawn area and the reported one.
  if (!IsDirty(&r)) return false;
  Draw(&r);
  if (pDrawn) *pDrawn = r;
  return true;
}

// ---- Mouse and keys -----------------------------------------------------------------------------

int IGraphics::GetMouseCapture()
{
  Scope s(this);
  return mMouseCapture;
}

int IGraphics::GetMouseOver()
{
  Scope s(this);
  return mMouseOver;
}

int IGraphics::GetIdleTicks()
{
  Scope s(this);
  return mIdleTicks;
}

void IGraphics::ReleaseMouseCapture()
{
  Scope s(this);
  mMouseCapture = -1;
}

int IGraphics::GetMouseControlIdx(int x, int y, bool mo)
{
  Scope s(this);
  // A captured control receives every event until the capture is released.
  if (mMouseCapture >= 0) return mMouseCapture;
  // The search runs from the end, so the topmost control wins.
  for (int i = (int)mControls.size() - 1; i >= 0; --i)
  {
    IControl* c = mControls[i].get();
    if (c->IsHidden()) continue;
    // Grayed controls are reached only by mouse-over look-ups, and only when they allow it.
    if (c->IsGrayed() && !(mo && c->GetMOWhenGrayed())) continue;
    if (c->IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* pMod)
{
  Scope s(this);
  // Capture is cleared first; otherwise the old capture would answer the hit test.
  ReleaseMouseCapture();
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return;
  mMouseCapture = idx;
  mMouseX = x;
  mMouseY = y;
  IControl* c = mControls[idx].get();
  // The begin is queued before the control acts, so the host sees it before any set.
  if (IsPlugParam(c->ParamIdx())) Queue(Outgoing::kBegin, c->ParamIdx());
  c->OnMouseDown(x, y, pMod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* pMod)
{
  Scope s(this);
  // The look-up happens before release, so the capturing control receives the up even when the
  // pointer has left it.
  const int idx = GetMouseControlIdx(x, y);
  ReleaseMouseCapture();
  if (idx < 0) return;
  IControl* c = mControls[idx].get();
  c->OnMouseUp(x, y, pMod);
  if (IsPlugParam(c->ParamIdx())) Queue(Outgoing::kEnd, c->ParamIdx());
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod)
{
  Scope s(this);
  if (mMouseCapture < 0 || mMouseCapture >= (int)mControls.size()) return;
  const int dX = PointerDelta(x, mMouseX), dY = PointerDelta(y, mMouseY);
  // Moves of zero are ignored.
  if (dX == 0 && dY == 0) return;
  mMouseX = x;
  mMouseY = y;
  mControls[mMouseCapture]->OnMouseDrag(x, y, dX, dY, pMod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod)
{
  Scope s(this);
  ReleaseMouseCapture();
  const int idx = GetMouseControlIdx(x, y);
  if (idx < 0) return false;
  IControl* c = mControls[idx].get();
  // A double click treated as a single one captures like a press but queues no begin.
  if (c->MouseDblAsSingleClick())
  {
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    c->OnMouseDown(x, y, pMod);
    return true;
  }
  c->OnMouseDblClick(x, y, pMod);
  return false;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* pMod, int d)
{
  Scope s(this);
  const int idx = GetMouseControlIdx(x, y);
  if (idx >= 0) mControls[idx]->OnMouseWheel(x, y, pMod, d);
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* pMod)
{
  Scope s(this);
  if (!mHandleMouseOver) return false;
  const int idx = GetMouseControlIdx(x, y, true);
  if (idx >= 0)
  {
    mMouseX = x;
    mMouseY = y;
    mControls[idx]->OnMouseOver(x, y, pMod);
    // The previous control hears it has been left only after the new one hears it is entered.
    if (mMouseOver >= 0 && mMouseOver != idx && mMouseOver < (int)mControls.size()) mControls[mMouseOver]->OnMouseOut();
  }
  mMouseOver = idx;
  return true;
}

void IGraphics::OnMouseOut()
{
  Scope s(this);
  for (auto& c : mControls) c->OnMouseOut();
  mMouseOver = -1;
}

bool IGraphics::OnKeyDown(int x, int y, int key)
{
  Scope s(this);
  const int idx = GetMouseControlIdx(x, y);
  // Index 0 never takes keys; those keys go to the key catcher.
  if (idx >= 1) return mControls[idx]->OnKeyDown(x, y, key);
  return mKeyCatcher ? mKeyCatcher->OnKeyDown(x, y, key) : false;
}

int IGraphics::GetParamIdxForPTAutomation(int x, int y)
{
  Scope s(this);
  const int idx = GetMouseControlIdx(x, y);
  // Only indices the plug-in has reach the host.
  mLastClickedParam = idx > 0 && IsPlugParam(mControls[idx]->ParamIdx()) ? mControls[idx]->ParamIdx() : -1;
  return mLastClickedParam;
}

int IGraphics::GetLastClickedParamForPTAutomation()
{
  Scope s(this);
  const int idx = mLastClickedParam;
  // Reading clears the value, so each click is reported once.
  mLastClickedParam = -1;
  return idx;
}

void IGraphics::Resize(int w, int h)
{
  Scope s(this);
  mWidth = w;
  mHeight = h;
  ReleaseMouseCapture();
  // An open field belongs to a control about to go.
  ForceEndUserEdit();
  mMouseOver = -1;
  DeleteControls();
  // Control indices are about to change, so values posted by index are dropped.
  mControlHandOver.Discard();
  mDrawBitmap.reset();
  mTmpBitmap.reset();
  MakeSurfaces();
  // The plug-in attaches its controls again; it is called once the editor's
  // lock is let go.
  Queue(Outgoing::kResize, -1);
}
