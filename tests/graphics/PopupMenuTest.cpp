// Pop-up menus and typed values: the menu model, the prompt flows of a control
// bound to a parameter, the field's input filter and the reading of the text.

#include <gtest/gtest.h>

#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/ISwitchControls.h"
#include "framework/graphics/ITextEntryFilter.h"
#include "tests/graphics/EditorFixture.h"

namespace gfxtest
{
namespace
{

// ---- The menu model --------------------------------------------------------------------------

TEST(IPopupMenu, PrefixesNumberEveryEntry)
{
  // Five items plus a separator added at index 2 make six entries, so "four" sits at index 4 and
  // "five" at index 5.
  IPopupMenu menu;
  for (const char* t : {"one", "two", "three", "four", "five"}) menu.AddItem(t);
  menu.AddSeparator(2);
  EXPECT_EQ(menu.GetItemDisplayText(4), "four");
  // A prefix width of 2 numbers each entry one-based with two zero-padded digits: index 4 becomes
  // "05". The separator takes a position, so the numbers follow list positions, not item count.
  menu.SetPrefix(2);
  EXPECT_EQ(menu.GetItemDisplayText(4), "05: four");  // the separator counts
  menu.SetPrefix(1);
  EXPECT_EQ(menu.GetItemDisplayText(0), "1: one");
  menu.SetPrefix(3);
  EXPECT_EQ(menu.GetItemDisplayText(5), "006: five");
  // Only widths 0 to 3 are taken. Values outside that range leave the previous width in place.
  menu.SetPrefix(4);
  EXPECT_EQ(menu.GetPrefix(), 3);  // ignored
  menu.SetPrefix(-1);
  EXPECT_EQ(menu.GetPrefix(), 3);
  menu.SetPrefix(0);
  EXPECT_EQ(menu.GetItemDisplayText(5), "five");
  // An index past the last entry yields an empty display text instead of failing.
  EXPECT_EQ(menu.GetItemDisplayText(6), "");
}

TEST(IPopupMenu, InsertionIndicesAreHeldToTheList)
{
  IPopupMenu menu;
  menu.AddItem("a");
  menu.AddItem("b");
  menu.AddItem("c");
  // An insertion index above the count appends and a negative one puts the item at the front.
  // "second" at 1 then lands between "front" and "a".
  menu.AddItem(new IPopupMenuItem("end"), 100);
  menu.AddItem(new IPopupMenuItem("front"), -5);
  menu.AddItem("second", 1);
  ASSERT_EQ(menu.GetNItems(), 6);
  const char* expected[] = {"front", "second", "a", "b", "c", "end"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(menu.GetItemText(i), expected[i]);
  // A null item is refused with a null return, and the count stays at six.
  EXPECT_EQ(menu.AddItem((IPopupMenuItem*)nullptr), nullptr);
  EXPECT_EQ(menu.GetNItems(), 6);
  EXPECT_EQ(menu.GetItem(6), nullptr);
  EXPECT_EQ(menu.GetItem(-1), nullptr);
  EXPECT_STREQ(menu.GetItemText(9), "");
}

TEST(IPopupMenu, CheckedEntries)
{
  IPopupMenu sub;
  IPopupMenu menu;
  // Index -1 appends, so "a" is entry 0 and starts checked through the flag.
  menu.AddItem("a", -1, IPopupMenuItem::kChecked);
  menu.AddItem("b");
  IPopupMenuItem* withSub = menu.AddItem("more", &sub);
  EXPECT_EQ(withSub->GetSubmenu(), &sub);
  EXPECT_EQ(withSub->GetFlags(), IPopupMenuItem::kNoFlags);
  EXPECT_TRUE(menu.IsItemChecked(0));
  // CheckItem reports whether the index exists. With entries a, b and more, index 3 is out of
  // range and returns false.
  EXPECT_TRUE(menu.CheckItem(1, true));
  EXPECT_FALSE(menu.CheckItem(3, true));
  EXPECT_FALSE(menu.IsItemChecked(3));
  // CheckItemAlone checks one entry and clears every other, which is how the current choice of an
  // enum menu is shown.
  menu.CheckItemAlone(1);
  EXPECT_FALSE(menu.IsItemChecked(0));
  EXPECT_TRUE(menu.IsItemChecked(1));
  EXPECT_FALSE(menu.IsItemChecked(2));
  EXPECT_TRUE(menu.AddSeparator()->GetIsSeparator());
  // No entry chosen yet is reported as -1.
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
}

// ---- The field's filter ------------------------------------------------------------------------

TEST(ITextEntryFilter, AcceptsTheCharactersOfTheKindUpToTheLength)
{
  // One parameter of each kind, and one never initialised, whose kind is none.
  IParam d, i, b, none;
  d.InitDouble("d", 0.0, -1.0, 1.0, 0.01);
  i.InitInt("i", 0, 0, 10);
  b.InitBool("b", false);
  struct Case
  {
    const IParam* param;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {&d, "-0.5", true},
      {&d, "+12.75", true},
      {&d, "1e3", false},
      {&d, "1234567", true},
      {&d, "12345678", false},  // an eighth character
      {&i, "42", true},
      {&i, "4.2", false},
      {&i, "12a", false},
      {&b, "1", true},
      {&none, "", true},
      {&none, "1", false},  // no kind: nothing can be typed
      {nullptr, "anything at all, however long", true},
  };
  for (const Case& c : cases)
  {
    // A maximum length of 7 applies to each case. Doubles take digits, sign and point but no
    // exponent letter. Integers take no point or letters. No kind takes nothing but the empty
    // text. A null parameter gives a filter that accepts text of any length.
    const ITextEntryFilter f(c.param, 7);
    EXPECT_EQ(f.Accepts(c.text), c.accepted) << c.text;
  }
}

// ---- Prompt flows ------------------------------------------------------------------------------

class Prompts : public EditorFixture
{
protected:
  // A knob with the prompt switched on, over the whole bottom of the editor.
  IKnobMultiControl* PromptingKnob(int paramIdx, int x = 0)
  {
    // The knob sits at (0, 100). Its centre (24, 124) is what the text field is placed around.
    IBitmap knob = Load(kKnob30);
    auto* k = Add(new IKnobMultiControl(&plug, x, 100, paramIdx, &knob));
    // The argument false switches the prompt on. A right click then opens a menu or a field
    // instead of doing nothing.
    k->DisablePrompt(false);
    return k;
  }
};

TEST_F(Prompts, AnEnumOffersItsNamesWithTheCurrentOneChecked)
{
  auto* k = PromptingKnob(kMode);
  Attach();
  // The choice is queued before the click because the menu is shown and answered within the click.
  gui->QueueMenuChoice(2);
  gui->Click(10, 110, kMouseButtonRight);
  ASSERT_EQ(gui->ShownMenus().size(), 1u);
  const auto& shown = gui->ShownMenus()[0];
  EXPECT_EQ(shown.mTexts, (std::vector<std::string>{"low", "band", "high"}));
  // Mode's default 1 ("band") is the checked entry, so the menu marks the current value.
  EXPECT_EQ(shown.mFlags, (std::vector<int>{0, IPopupMenuItem::kChecked, 0}));
  EXPECT_EQ(shown.mArea, *k->GetRECT());
  // Choosing entry 2 of 0..2 gives the normalised 1.0 on the control, the real 2.0 on the
  // parameter, and 1.0 sent from the editor.
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kMode)->Value(), 2.0);
  ASSERT_FALSE(plug.mFromGUI.empty());
  EXPECT_DOUBLE_EQ(plug.mFromGUI.back().second, 1.0);
}

TEST_F(Prompts, ADismissedMenuChangesNothing)
{
  auto* k = PromptingKnob(kOn);
  Attach();
  // No choice is queued, so the shown menu is dismissed. The value stays 0 and nothing reaches the
  // plug-in.
  gui->Click(10, 110, kMouseButtonLeft, IGraphicsHeadless::kModControl);  // Control+click: the right click
  ASSERT_EQ(gui->ShownMenus().size(), 1u);
  EXPECT_EQ(gui->ShownMenus()[0].mTexts, (std::vector<std::string>{"off", "on"}));
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
  EXPECT_TRUE(plug.mFromGUI.empty());
}

TEST_F(Prompts, OtherParametersGetACentredFieldShowingTheNumber)
{
  auto* k = PromptingKnob(kGain);
  Attach();
  gui->Click(10, 110, kMouseButtonRight);
  ASSERT_TRUE(gui->TextEntryIsOpen());
  EXPECT_EQ(gui->TextEntryContents(), "0.0");
  // 40 x 16 around the knob's centre (24, 124).
  EXPECT_EQ(gui->TextEntryRect(), IRECT(4, 116, 44, 132));
  EXPECT_EQ(gui->TextEntryFilter().AcceptedChars(), "0123456789.-+");
  EXPECT_EQ(gui->TextEntryFilter().MaxLength(), 7);

  gui->SetTextEntryContents("");
  // TypeText passes each character through the filter and returns how many were kept. Here x and y
  // of the seven are dropped, leaving 5.
  EXPECT_EQ(gui->TypeText("-1x2.5y"), 5);  // the letters are refused
  EXPECT_EQ(gui->TextEntryContents(), "-12.5");
  EXPECT_TRUE(gui->KeyDown(IGraphicsHeadless::kKeyReturn));
  EXPECT_FALSE(gui->TextEntryIsOpen());
  EXPECT_NEAR(plug.GetParam(kGain)->Value(), -12.5, 1e-9);
  // The control gets the normalised value (value - min) / (max - min) = (-12.5 + 24) / 48.
  EXPECT_DOUBLE_EQ(k->GetValue(), (24.0 - 12.5) / 48.0);
  EXPECT_EQ(plug.mFromGUI.size(), 1u);  // applied once
  // A second commit with the field already closed sends nothing more.
  gui->CommitTextEntry();
  EXPECT_EQ(plug.mFromGUI.size(), 1u);
}

TEST_F(Prompts, TypedTextIsReadAsItsLeadingNumber)
{
  auto* steps = PromptingKnob(kSteps);
  auto* offset = PromptingKnob(kOffset, 60);
  auto* level = PromptingKnob(kLevel, 120);
  Attach();
  struct Case
  {
    IControl* control;
    int paramIdx;
    const char* text;
    double real;
  };
  // " .25e1junk" shows that leading space is skipped and the exponent is read: 2.5, held to
  // Level's maximum of 1. "0x1p-1" is read as its leading 0.
  const Case cases[] = {
      {steps, kSteps, "12abc", 12.0},                                // digits then letters, arrived by other means
      {steps, kSteps, "abc", 1.0},                                   // no number: 0, held to the minimum
      {steps, kSteps, "99", 16.0},    {offset, kOffset, "-6", 6.0},  // the display is negated, so is the typed value
      {level, kLevel, "nan", 0.0},                                   // only plain decimals count
      {level, kLevel, "0x1p-1", 0.0}, {level, kLevel, " .25e1junk", 1.0}, {level, kLevel, "0.125", 0.125},
  };
  for (const Case& c : cases)
  {
    // The knobs sit at x 0, 60 and 120. Ten pixels in from each left edge hits the right one.
    const int x = c.control->GetRECT()->L + 10;
    gui->Click(x, 110, kMouseButtonRight);
    ASSERT_TRUE(gui->TextEntryIsOpen()) << c.text;
    // Setting the contents directly bypasses the filter, so letters and other non-numeric text
    // reach the reading.
    gui->SetTextEntryContents(c.text);
    gui->CommitTextEntry();
    EXPECT_NEAR(plug.GetParam(c.paramIdx)->Value(), c.real, 1e-9) << c.text;
  }
}

TEST_F(Prompts, LettersCannotBeTypedIntoAnIntegerField)
{
  PromptingKnob(kSteps);
  Attach();
  gui->Click(10, 110, kMouseButtonRight);
  gui->SetTextEntryContents("");
  // Keys go through the integer filter, so q and w are dropped while 7 and the sign stay.
  for (const char* k = "7q-w"; *k; ++k) gui->KeyDown(*k);
  EXPECT_EQ(gui->TextEntryContents(), "7-");
  gui->KeyDown(IGraphicsHeadless::kKeyBackspace);
  EXPECT_EQ(gui->TextEntryContents(), "7");
  // Escape closes the field without applying "7".
  gui->KeyDown(IGraphicsHeadless::kKeyEscape);  // cancelled: nothing applied
  EXPECT_FALSE(gui->TextEntryIsOpen());
  EXPECT_TRUE(plug.mFromGUI.empty());
}

TEST_F(Prompts, TheWheelAndClosingTheEditorDropAnOpenField)
{
  PromptingKnob(kGain);
  Attach();
  gui->Click(10, 110, kMouseButtonRight);
  gui->TypeText("5");
  gui->MouseDrag(0, 0);  // drags do not reach the editor while the field is open
  // The wheel closes the field without applying the typed "5". The one value sent is the wheel's
  // own change.
  gui->MouseWheel(10, 110, 1.0f);
  EXPECT_FALSE(gui->TextEntryIsOpen());
  const size_t sent = plug.mFromGUI.size();  // the wheel's own change only
  EXPECT_EQ(sent, 1u);
  gui->Click(10, 110, kMouseButtonRight);
  EXPECT_TRUE(gui->TextEntryIsOpen());
  // Closing the editor drops an open field, and the typed text is not sent.
  gui->CloseWindow();
  EXPECT_FALSE(gui->TextEntryIsOpen());
  EXPECT_EQ(plug.mFromGUI.size(), sent);
}

TEST_F(Prompts, OnlyOneFieldAtATimeAndATextWithoutParameterGoesToTheControl)
{
  // A control with no parameter. Committed text reaches it through TextFromTextEntry instead of
  // going to the plug-in.
  class Receiver : public IControl
  {
  public:
    Receiver(IEffectBase* pPlug, IRECT r) : IControl(pPlug, &r) {}
    bool Draw(IGraphics*) override { return true; }
    void TextFromTextEntry(const char* txt) override { mTexts.push_back(txt); }
    std::vector<std::string> mTexts;
  };
  auto* r = Add(new Receiver(&plug, IRECT(0, 0, 50, 20)));
  Attach();
  IRECT area(0, 0, 50, 20);
  gui->CreateTextEntry(r, r->GetText(), &area, "first", nullptr);
  // A second request while a field is open is ignored, so the contents stay "first".
  gui->CreateTextEntry(r, r->GetText(), &area, "second", nullptr);
  EXPECT_EQ(gui->TextEntryContents(), "first");
  EXPECT_FALSE(gui->TextEntryFilter().IsActive());
  gui->TypeText(" letters & all");
  // A newline key commits like Return, and the whole unfiltered text goes to the control.
  gui->KeyDown('\n');
  EXPECT_EQ(r->mTexts, std::vector<std::string>{"first letters & all"});
  // Without a control no field is opened.
  gui->CreateTextEntry(nullptr, nullptr, &area, "x", nullptr);
  EXPECT_FALSE(gui->TextEntryIsOpen());
}

TEST_F(Prompts, TheResponderAnswersAtOnce)
{
  auto* k = PromptingKnob(kLevel);
  Attach();
  // The responder runs while the click opens the field. The value is already applied and the field
  // closed when Click returns.
  gui->SetTextEntryResponder(
      [](IGraphicsHeadless* g)
      {
        g->SetTextEntryContents("");
        g->TypeText("0.75");
        g->CommitTextEntry();
      });
  gui->Click(10, 110, kMouseButtonRight);
  EXPECT_FALSE(gui->TextEntryIsOpen());
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(plug.GetParam(kLevel)->Value(), 0.75);
}

TEST_F(Prompts, MenusChosenAndPopUpSwitches)
{
  IBitmap three = Load(kSwitch3);
  auto* s = Add(new ISwitchPopUpControl(&plug, 0, 0, kMode, &three));
  Attach();
  // With the prompt off (the default), a press only sends the value again.
  gui->Click(5, 5);
  EXPECT_TRUE(gui->ShownMenus().empty());
  s->DisablePrompt(false);
  // The responder stands in for the user and picks entry 0 ("low") of the shown menu.
  gui->SetMenuResponder(
      [](IPopupMenu* pMenu, const IRECT&)
      {
        pMenu->SetChosenItemIdx(0);
        return pMenu;
      });
  gui->Click(5, 5);
  ASSERT_EQ(gui->ShownMenus().size(), 1u);
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(kMode)->Value(), 0.0);
}

TEST_F(Prompts, TypedNamesMapThroughTheDisplayTexts)
{
  auto* k = PromptingKnob(kLevel);
  Attach();
  IParam named;
  named.InitEnum("e", 0, 3);
  named.SetDisplayText(0, "low");
  named.SetDisplayText(1, "band");
  named.SetDisplayText(2, "high");
  // The name is looked up among the display texts. "high" is index 2 of 0..2, which sets the knob
  // to the normalised 1.0 even though the knob is bound to Level.
  gui->SetFromStringAfterPrompt(k, &named, "high");
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  gui->SetFromStringAfterPrompt(k, &named, "High");  // case-sensitive: no match gives 0
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
  gui->SetFromStringAfterPrompt(k, nullptr, "1");  // no parameter: nothing
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.0);
  // With no control and no parameter, no menu is shown.
  gui->PromptUserInput(k, nullptr, nullptr);
  EXPECT_TRUE(gui->ShownMenus().empty());
}

}  // namespace
}  // namespace gfxtest
