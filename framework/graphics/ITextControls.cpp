/*
 * Draws the text controls and the bitmap-font text they share. Plain and bitmap text controls keep
 * a string set by the plug-in and call SetDirty only when it changes. The caption control rebuilds
 * its string from its own value on each draw, then draws it as plain text. The link control copies
 * its strings into fixed buffers and passes them to the editor's OpenURL on a press.
 */
#include "framework/graphics/ITextControls.h"

#include <cstring>

#include "framework/graphics/IGraphics.h"

namespace
{

// Copies at most kMaxURLLen - 1 characters and always terminates, so dst must hold kMaxURLLen
// chars; a null or empty source leaves dst empty.
void CopyBounded(char* dst, const char* src)
{
  dst[0] = '\0';
  if (src && *src)
  {
    std::strncpy(dst, src, kMaxURLLen - 1);
    dst[kMaxURLLen - 1] = '\0';
  }
}

}  // namespace

// ---- ITextControl -----------------------------------------------------------------------

ITextControl::ITextControl(IEffectBase* pPlug, const IRECT* pR, const IText* pText, const char* str)
    : ITextControl(pPlug, pR, -1, pText, str)
{
}

ITextControl::ITextControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IText* pText, const char* str)
    : IControl(pPlug, pR, paramIdx), mStr(str ? str : "")
{
  SetText(pText);
}

void ITextControl::SetTextFromPlug(const char* str)
{
  const char* s = str ? str : "";
  // Only a changed string calls SetDirty; setting the same text again does nothing, and null
  // counts as empty.
  if (mStr != s)
  {
    SetDirty(false);
    mStr = s;
  }
}

bool ITextControl::Draw(IGraphics* pGraphics)
{
  if (mStr.empty()) return true;
  return pGraphics->DrawIText(&mText, mStr.c_str(), &mRECT);
}

// ---- ICaptionControl --------------------------------------------------------------------

ICaptionControl::ICaptionControl(IEffectBase* pPlug, const IRECT* pR, int paramIdx, const IText* pText,
                                 bool showParamLabel)
    : ITextControl(pPlug, pR, paramIdx, pText, ""), mShowParamLabel(showParamLabel)
{
  mDisablePrompt = true;
}

void ICaptionControl::OnMouseDown(int, int, IMouseMod* pMod)
{
  // Only a left or right press prompts; a press without a modifier record is ignored.
  if (pMod && (pMod->L || pMod->R)) PromptUserInput();
}

void ICaptionControl::OnMouseDblClick(int, int, IMouseMod*)
{
  PromptUserInput();
}

bool ICaptionControl::Draw(IGraphics* pGraphics)
{
  // The control's own value, formatted as the parameter formats it: the
  // editor paints without reading the live parameter.
  std::string display, label;
  // mStr is rebuilt from mValue on every draw, so any string set earlier is overwritten; e.g.
  // display "440" and label "Hz" give "440 Hz".
  IGraphics::DescribeValue(pGraphics->ParamInfo(mParamIdx), mValue, &display, &label);
  mStr = display;
  if (mShowParamLabel)
  {
    mStr += " ";
    mStr += label;
  }
  return ITextControl::Draw(pGraphics);
}

// ---- IURLControl ------------------------------------------------------------------------

IURLControl::IURLControl(IEffectBase* pPlug, const IRECT* pR, const char* url, const char* backupURL,
                         const char* errMsgOnFailure)
    : IControl(pPlug, pR)
{
  CopyBounded(mURL, url);
  CopyBounded(mBackupURL, backupURL);
  CopyBounded(mErrMsg, errMsgOnFailure);
}

void IURLControl::OnMouseDown(int, int, IMouseMod*)
{
  // Without an attached editor nothing opens. The backup is tried only when the main URL is empty
  // or OpenURL reports failure.
  if (!mGraphics) return;
  bool opened = false;
  if (mURL[0]) opened = mGraphics->OpenURL(mURL, nullptr, nullptr, mErrMsg);
  if (!opened && mBackupURL[0]) mGraphics->OpenURL(mBackupURL, nullptr, nullptr, mErrMsg);
}

// ---- IBitmapTextControl -----------------------------------------------------------------

IBitmapTextControl::IBitmapTextControl(IEffectBase* pPlug, const IRECT* pR, const IBitmap* pGlyphs, const char* str,
                                       const IText* pText, int charWidth, int charHeight, int charOffset,
                                       bool multiLine, bool vCenter)
    : IControl(pPlug, pR),
      mStr(str ? str : ""),
      mCharWidth(charWidth),
      mCharHeight(charHeight),
      mCharOffset(charOffset),
      mGlyphs(pGlyphs ? *pGlyphs : IBitmap()),
      mMultiLine(multiLine),
      mVCenter(vCenter)
{
  SetText(pText);
}

void IBitmapTextControl::SetTextFromPlug(const char* str)
{
  const char* s = str ? str : "";
  if (mStr != s)
  {
    SetDirty(false);
    mStr = s;
  }
}

bool IBitmapTextControl::Draw(IGraphics* pGraphics)
{
  if (mStr.empty()) return true;
  DrawBitmapedText(pGraphics, &mGlyphs, &mRECT, &mText, &mBlend, mStr.c_str(), mVCenter, mMultiLine, mCharWidth,
                   mCharHeight, mCharOffset);
  return true;
}

void DrawBitmapedText(IGraphics* pGraphics, IBitmap* pGlyphs, IRECT* pR, IText* pText, IChannelBlend* pBlend,
                      const char* str, bool vCenter, bool multiline, int charWidth, int charHeight, int charOffset)
{
  if (!pGraphics || !pGlyphs || !pR || !str || !*str || charWidth < 1) return;
  const int len = (int)std::strlen(str);
  // Vertical centring example: T = 10, B = 40, charHeight = 12 gives y = 10 + 18 / 2 = 19.
  const int y = vCenter ? pR->T + (pR->B - (pR->T + charHeight)) / 2 : pR->T;
  // The run's width counts charWidth per character only, not charOffset, and is computed in 64
  // bits so a long string cannot overflow it.
  const long long tw = (long long)len * charWidth;
  const int align = pText ? pText->mAlign : IText::kAlignCenter;
  int startX = pR->L;
  // Near keeps the left edge and far right-aligns; any other alignment, and a missing text style,
  // centres. Example: L = 0, R = 100 and five 6-pixel characters give tw = 30 and startX = 35.
  if (align == IText::kAlignFar)
    startX = TruncToInt((double)(pR->R - tw));
  else if (align != IText::kAlignNear)
    startX = TruncToInt((double)(pR->L + (pR->R - (tw + pR->L)) / 2));

  const int width = pR->W();
  int charsPerLine = width / charWidth, nLines = 1;
  // Multi-line text that fits stays on one line; overflowing text breaks every width / charWidth
  // characters into tw / width + 1 lines, e.g. 20 characters of 6 pixels in 100 pixels give 16 per
  // line and 2 lines. Single-line text stops after width / charWidth characters.
  if (multiline && tw <= width) charsPerLine = len;
  if (multiline && tw > width && width > 0) nLines = TruncToInt((double)(tw / width + 1));
  if (charsPerLine < 1) return;

  int i = 0;
  for (int l = 0; l < nLines && i < len; ++l)
  {
    int x = startX;
    for (int k = 0; k < charsPerLine && i < len; ++k, ++i)
    {
      IRECT glyph(x, y + l * charHeight, x + charWidth, y + l * charHeight + charHeight);
      // Frames count from the space: byte 32 is frame 1 and '!' is frame 2; the unsigned cast
      // keeps bytes above 127 positive.
      pGraphics->DrawBitmap(pGlyphs, &glyph, (int)(unsigned char)str[i] - 31, pBlend);
      x += charWidth + charOffset;
    }
  }
}
