/*
 * Keeps one typed-value field's state: Open fills it, Type grows the text through the filter, and
 * Commit closes the field and applies the text.
 */
#include "framework/graphics/ITextEntry.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

void ITextEntry::Open(IControl* pControl, const IText* pText, const IRECT* pTextRect, const char* initialText,
                      IParam* pParam)
{
  if (!pControl) return;
  mOpen = true;
  mControl = pControl;
  mParam = pParam;
  mText = pText ? *pText : IText();
  mRect = pTextRect ? *pTextRect : IRECT();
  mContents = initialText ? initialText : "";
  // Without a parameter the filter is the default one, which accepts anything.
  mFilter = pParam ? ITextEntryFilter(pParam, pControl->GetTextEntryLength()) : ITextEntryFilter();
}

bool ITextEntry::Type(char ch)
{
  const std::string next = mContents + ch;
  // The filter judges the whole candidate text, so the length limit counts the new character.
  if (!mFilter.Accepts(next.c_str())) return false;
  mContents = next;
  return true;
}

bool ITextEntry::Commit(IGraphics* pGraphics)
{
  if (!mOpen) return false;
  const ITextEntry entry = *this;
  *this = ITextEntry();
  if (entry.mParam)
    pGraphics->SetFromStringAfterPrompt(entry.mControl, entry.mParam, entry.mContents.c_str());
  else
    entry.mControl->TextFromTextEntry(entry.mContents.c_str());
  return true;
}
