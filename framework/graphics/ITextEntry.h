#pragma once
// An open typed-value field as every backend keeps it: the control (and the
// parameter, if any) it edits, where it stands, its text style, what has been
// typed so far and the filter each keystroke must pass. The backends differ only
// in how they show it and where the keystrokes come from.

#include <string>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/graphics/ITextEntryFilter.h"

class IControl;
class IGraphics;
class IParam;

struct ITextEntry
{
  bool mOpen = false;
  IControl* mControl = nullptr;
  IParam* mParam = nullptr;
  IText mText;
  IRECT mRect;
  std::string mContents;
  ITextEntryFilter mFilter;

  // Opens the field for pControl with initialText; the filter follows the
  // parameter's kind and the control's maximum length. Nothing without a control.
  void Open(IControl* pControl, const IText* pText, const IRECT* pTextRect, const char* initialText, IParam* pParam);
  // Appends ch when the filter accepts the longer text; whether it did.
  bool Type(char ch);
  // Applies the typed text to its parameter (or to the control without one) and
  // closes the field. The field is closed before the text is applied, so the text
  // is applied exactly once even if applying it opens another field. Whether a
  // field was open.
  bool Commit(IGraphics* pGraphics);
};
