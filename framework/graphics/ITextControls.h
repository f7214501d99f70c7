#pragma once
// Controls that show text: a plain string, a parameter's value, a link, and a
// string drawn from a bitmap font.

#include <string>

#include "framework/graphics/IControl.h"

// Draws its string into its rectangle in its text style.
class ITextControl : public IControl
{
public:
  ITextControl(IEffectBase* pPlug, const IRECT* pR, const IText* pText, const char* str = "");
  // A new string from the plug-in; redrawn when it differs.
  void SetTextFromPlug(const char* str);
  const char* GetTextForPlug() const { return mStr.c_str(); }
  std::string* GetStringPtr() { return &mStr; }
  // An empty string draws nothing.
  bool Draw(IGraphics* pGraphics) override;

protected:
  ITextControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IText* pText, const char* str);
  std::string mStr;
};

// The bound parameter's value as its display text, followed by " " and its
// label when asked. A press (or double click) asks for a typed value or a menu
// when the prompt is enabled.
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IText* pText, bool showParamLabel = true);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;

protected:
  bool mShowParamLabel;
};

constexpr int kMaxURLLen = 256;  // URL, backup URL and error message, terminator included

// An invisible link: a press opens the URL (or the backup when that fails).
class IURLControl : public IControl
{
public:
  IURLControl(IEffectBase* pPlug, const IRECT* pR, const char* url, const char* backupURL = nullptr,
              const char* errMsgOnFailure = nullptr);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics*) override { return true; }

protected:
  char mURL[kMaxURLLen];
  char mBackupURL[kMaxURLLen];
  char mErrMsg[kMaxURLLen];
};

// A string drawn character by character from a glyph bitmap whose frames hold
// the characters from the space on (space = frame 1).
class IBitmapTextControl : public IControl
{
public:
  IBitmapTextControl(IEffectBase* pPlug, const IRECT* pR, const IBitmap* pGlyphs, const char* str = "",
                     const IText* pText = nullptr, int charWidth = 6, int charHeight = 12, int charOffset = 0,
                     bool multiLine = false, bool vCenter = true);
  void SetTextFromPlug(const char* str);
  std::string* GetStringPtr() { return &mStr; }
  bool Draw(IGraphics* pGraphics) override;

protected:
  std::string mStr;
  int mCharWidth, mCharHeight, mCharOffset;
  IBitmap mGlyphs;
  bool mMultiLine;
  bool mVCenter;
};

// Draws str from the glyph bitmap into r, aligned by the text style's
// alignment, on one line or wrapped; nothing for an empty string or a
// rectangle narrower than one character.
void DrawBitmapedText(IGraphics* pGraphics, IBitmap* pGlyphs, IRECT* pR, IText* pText, IChannelBlend* pBlend,
                      const char* str, bool vCenter = true, bool multiline = false, int charWidth = 6,
                      int charHeight = 12, int charOffset = 0);
