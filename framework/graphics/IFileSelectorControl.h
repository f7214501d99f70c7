#pragma once
// A file prompt behind a bitmap: a press asks the backend for a file, shows
// the bitmap while asking, and tells the plug-in that a choice was made by
// moving its value.

#include <string>

#include "framework/graphics/IControl.h"

class IFileSelectorControl : public IControl
{
public:
  enum EFileSelectorState
  {
    kFSNone = 0,
    kFSSelecting = 1,
    kFSDone = 2
  };

  IFileSelectorControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IBitmap* pBitmap, EFileAction action,
                       const char* dir = "", const char* extensions = "");

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;
  // Also true once after a choice was made.
  bool IsDirty() override;

  void GetLastSelectedFileForPlug(std::string* pStr) const;
  void SetLastSelectedFileFromPlug(const char* file);
  EFileSelectorState GetState() const { return mState; }

protected:
  IBitmap mBitmap;
  std::string mDir, mFile, mExtensions;
  EFileAction mFileAction;
  EFileSelectorState mState = kFSNone;
};
