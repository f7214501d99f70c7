// The prompts a control can offer instead of a mouse gesture: a menu of a
// parameter's named values, or a field for a typed value, and the reading of
// the text that comes back.

#include <cctype>
#include <cstdlib>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IPopupMenu.h"

namespace
{

// The decimal number at the start of txt (sign, digits, fraction, exponent);
// the rest is ignored and no number gives 0. Only plain decimals count: not
// "nan", "inf" or hexadecimal, which a general parser would take.
double LeadingNumber(const char* txt)
{
  if (!txt) return 0.0;
  const char* p = txt;
  while (std::isspace((unsigned char)*p)) ++p;
  std::string num;
  if (*p == '+' || *p == '-') num += *p++;
  bool digits = false;
  while (std::isdigit((unsigned char)*p))
  {
    num += *p++;
    digits = true;
  }
  if (*p == '.')
  {
    num += *p++;
    while (std::isdigit((unsigned char)*p))
    {
      num += *p++;
      digits = true;
    }
  }
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E')
  {
    std::string exp(1, *p);
    const char* q = p + 1;
    if (*q == '+' || *q == '-') exp += *q++;
    if (std::isdigit((unsigned char)*q))
    {
      while (std::isdigit((unsigned char)*q)) exp += *q++;
      num += exp;
    }
  }
  return std::strtod(num.c_str(), nullptr);
}

}  // namespace

void IGraphics::PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pR)
{
  if (!pControl || !pParam || !pR) return;
  Scope s(this);
  const int n = pParam->GetNDisplayTexts();
  // The current value is the control's, which follows the parameter: the
  // editor never reads the live parameter while its lock is held.
  std::string current;
  DescribeValue(pParam, pControl->GetValue(), &current, nullptr);

  if (pParam->Type() == IParam::kTypeEnum || (pParam->Type() == IParam::kTypeBool && n > 0))
  {
    IPopupMenu menu;
    for (int v = 0; v < n; ++v)
    {
      const char* text = pParam->GetDisplayText(v);
      menu.AddItem(text, -1, current == text ? IPopupMenuItem::kChecked : IPopupMenuItem::kNoFlags);
    }
    if (CreateIPopupMenu(&menu, pR))
    {
      const int chosen = menu.GetChosenItemIdx();
      if (chosen >= 0) pControl->SetValueFromUserInput(pParam->GetNormalized((double)chosen));
    }
    return;
  }

  // A number, never a display text.
  IParam p(*pParam);
  p.SetNormalized(pControl->GetValue());
  char number[IParam::kMaxDisplayLen];
  p.GetDisplayForHost(number, false);
  CreateTextEntry(pControl, pControl->GetText(), pR, number, pParam);
}

void IGraphics::SetFromStringAfterPrompt(IControl* pControl, IParam* pParam, const char* txt)
{
  if (!pControl || !pParam) return;
  Scope s(this);
  double v = 0.0;
  if (pParam->Type() == IParam::kTypeBool || pParam->Type() == IParam::kTypeEnum)
  {
    int mapped = 0;
    pParam->MapDisplayText(txt ? txt : "", &mapped);
    v = (double)mapped;
  }
  else
  {
    v = LeadingNumber(txt);
    if (pParam->GetNegateDisplay()) v = -v;
  }
  pControl->SetValueFromUserInput(pParam->GetNormalized(v));
}
