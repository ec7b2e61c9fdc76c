/*
 * Carries out the menu actions that work on page elements: writing and erasing text, filling and
 * stepping lists, switching buttons and opening a page of a named package. Parameters are read
 * from the action's data at each run, and a missing target ends the run with nothing changed.
 * Appended texts and numbers share one length check, and both list arrows share one stepping
 * routine that also arms the host's auto-repeat. The last part serves a real keyboard: it reads
 * from the actions bound to an on-screen key what a click would type, then activates that key, so
 * typed characters take the same path as clicks.
 */
#include "menus/actions/elementactions.h"

#include <algorithm>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetStringText, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetIntText, sorvo::Action);
SORVO_DEFINE_TYPE(ActionKeyboardDelete, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEraseField, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxItem, sorvo::Action);
SORVO_DEFINE_TYPE(ActionAddListboxItemIntRange, sorvo::Action);
SORVO_DEFINE_TYPE(ActionListboxNextItem, sorvo::Action);
SORVO_DEFINE_TYPE(ActionListboxPrevItem, sorvo::Action);
SORVO_DEFINE_TYPE(ActionButtonStateListbox, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetButtonStates, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPackageControl, sorvo::Action);

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;

// Hover is read, and the pressed, selected and over flags are cleared, for this one input; flags
// of other inputs are left alone.
const sorvo::InputType FIRST_ELEMENT_INPUT(0);

// The text of a reference: null for an invalid reference or one without text.
sorvo::StringResource* poFindResource(const sorvo::StringResourceExternalId& roReference) {
    // The server is tested as well, so a valid reference still gives null while there is no string
    // server.
    const sorvo::StringServer* poServer = sorvo::StringServer::S();
    return roReference.IsValid() && poServer ? poServer->FindStringResource(roReference) : nullptr;
}

Text NumberText(int iValue) { return sorvo::StringUtil::ToUnicode(sorvo::StringUtil::FormatString("%d", iValue)); }

// Appends to the target's text unless the result would pass "MaxChars" (or reach it, unless
// bMayReachMax); then the text stays and the page "OnMaxChars" opens.
void AppendWithin(const sorvo::UserData& roData, sorvo::Element* poTarget, const Text& roAdded, bool bMayReachMax) {
    const Text oCurrent = H::GetElementText(poTarget);
    const int iMaxChars = H::GetParamInteger(roData, "MaxChars");
    // Summed in 64 bits, so that two long texts cannot overflow the comparison.
    const long long llLength = static_cast<long long>(oCurrent.size()) + static_cast<long long>(roAdded.size());
    // With "MaxChars" 4 and "123" in the field, one more character makes 4: accepted when the
    // maximum may be reached (4 > 4 is false), refused otherwise (4 >= 4). A limit of 0, which a
    // missing key also reads as, or a negative one means no limit.
    const bool bTooLong = iMaxChars > 0 && (bMayReachMax ? llLength > iMaxChars : llLength >= iMaxChars);
    if (bTooLong) {
        // Nothing is cut to fit: an addition that is too long is dropped whole.
        H::PushPage(H::GetParamPage(roData, "OnMaxChars"));
        return;
    }
    H::SetElementText(poTarget, oCurrent + roAdded);
}

sorvo::Focusable* poParamButton(const sorvo::UserData& roData, const char* szKey) {
    // Null for a missing element and also for one that cannot take focus.
    return sorvo::cast<sorvo::Focusable>(H::GetParamElement(roData, szKey));
}

// Steps the list one item (iDirection +1 or -1) and arms the host's auto-repeat on the hovered
// arrow.
void StepList(const sorvo::UserData& roData, int iDirection) {
    sorvo::ListBox* poList = H::GetParamListBox(roData, "Target");
    if (!poList) return;
    const int iCount = poList->GetItemCount();
    // An empty list has no item to step to, and the count is used as a divisor further down.
    if (iCount <= 0) return;
    const int iCurrent = poList->GetCurrentItem();
    int iNext = iCurrent;
    if (iDirection > 0) {
        // In a wrapping list of 5, item 4 is followed by 0; without wrapping, 4 stays 4.
        if (poList->IsWrapAround()) iNext = iCurrent < iCount - 1 ? iCurrent + 1 : 0;
        else if (iCurrent + 1 <= iCount - 1) iNext = iCurrent + 1;
    } else {
        // The mirror case: in a wrapping list of 5, item 0 steps back to 4; without wrapping it
        // stays 0.
        if (poList->IsWrapAround()) iNext = iCurrent > 0 ? iCurrent - 1 : iCount - 1;
        else if (iCurrent - 1 >= 0) iNext = iCurrent - 1;
    }
    // At the end of a list that does not wrap, or in a wrapping list of one item, the index is
    // unchanged and the list is not told of a selection.
    if (iNext != iCurrent) poList->SetCurrentItem(iNext, true, true);

    // Short lists step once a click. The return comes after the selection above, so only the
    // repeat is left out.
    if (iCount < LIST_REPEAT_MIN_ITEMS) return;
    SorvoManager* poHost = SorvoManager::GetSingleton();
    const sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    const sorvo::Page* poTop = poStack ? poStack->Peek(false, 0) : nullptr;
    // The action's data names the list but not the arrow, so the arrow is taken to be whatever the
    // pointer is over on the top page.
    sorvo::Focusable* poHovered = poTop ? poTop->GetHoverElement(FIRST_ELEMENT_INPUT) : nullptr;
    // A repeat already armed is left as it is, so steps made while it runs do not arm it anew with
    // the starting interval.
    if (!poHovered || poHost->bIsRepeatArmed()) return;
    const int iInterval = H::GetParamInteger(roData, "RepeatInterval");
    // A negative interval would turn into a huge unsigned number, so it becomes 0.
    const unsigned int uiInterval = iInterval > 0 ? static_cast<unsigned int>(iInterval) : 0u;
    // The shortest interval shrinks with the length of the list, so long lists can scroll faster:
    // 1000 over 20 items gives 50, or LIST_REPEAT_MIN_INTERVAL if that is larger.
    const unsigned int uiMin = std::max(uiInterval / static_cast<unsigned int>(iCount), LIST_REPEAT_MIN_INTERVAL);
    poHost->ArmRepeat(poHovered, uiInterval, uiMin, LIST_REPEAT_STEP);
}

void EnableButton(sorvo::Focusable* poButton, bool bEnable) {
    // Callers may run this repeatedly; the flags below are touched only when the state really
    // changes.
    if (bEnable == poButton->IsEnabled()) return;
    if (!bEnable) {
        // Cleared first, so that a button disabled under the pointer does not stay pressed,
        // selected or hovered.
        poButton->SetPressed(FIRST_ELEMENT_INPUT, false);
        poButton->SetSelected(FIRST_ELEMENT_INPUT, false);
        poButton->SetOver(FIRST_ELEMENT_INPUT, false);
    }
    poButton->Enable(bEnable);
}

// Rule 0: some character other than a space, over the whole text.
bool bHasNonSpace(const Text& roText) {
    // An empty text gives false, as does "   "; one other character anywhere, as in "  a", gives
    // true.
    return std::any_of(roText.begin(), roText.end(),
                       [](unsigned short us) { return sorvo::StringUtil::ToAnsi(us) != ' '; });
}

}  // namespace

bool ActionSetStringText::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    const sorvo::StringResourceExternalId oReference = H::GetParamReference(*this, "StringID");
    sorvo::StringResource* poResource = poFindResource(oReference);
    if (!poTarget || !poResource) return false;  // a valid reference without a text stops here too
    // Three ways to write: appending goes through the length check, an edit box receives the
    // characters, and any other widget is given the string resource itself as a property.
    if (H::GetParamBool(*this, "Append")) {
        AppendWithin(*this, poTarget, poResource->GetString(), true);
    } else if (sorvo::cast<sorvo::EditBox>(poTarget->GetWidget())) {
        H::SetElementText(poTarget, poResource->GetString());
    } else {
        // Built on the first run that gets here and reused by every later one.
        static const sorvo::DetailedProperty oResourceProperty(sorvo::genericproperty::STRING_RESOURCE);
        poTarget->SetDirectProperty<sorvo::EngineObject*>(oResourceProperty, poResource);
    }
    return false;
}

bool ActionSetIntText::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    if (!poTarget) return false;
    const Text oNumber = NumberText(H::GetParamInteger(*this, "Integer"));
    // Numbers must stay below "MaxChars", while SetStringText may reach it: with 4, a digit is
    // added to "12" but not to "123". The whole number counts, so 12 needs room for two.
    if (H::GetParamBool(*this, "Append")) AppendWithin(*this, poTarget, oNumber, false);
    else H::SetElementText(poTarget, oNumber);
    return false;
}

bool ActionKeyboardDelete::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poTarget = H::GetParamElement(*this, "Target");
    Text oText = H::GetElementText(poTarget);
    // pop_back needs at least one character, so an empty field is left untouched.
    if (!poTarget || oText.empty()) return false;
    oText.pop_back();
    H::SetElementText(poTarget, oText);
    return false;
}

bool ActionEraseField::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poField = H::GetParamElement(*this, "Text_Field");
    if (!poField) return false;
    Text oText = H::GetElementText(poField);
    // Erases one character at a time and writes each result back: "abc" passes through "ab" and
    // "a" to an empty text. A field that is already empty is not written at all.
    for (size_t n = oText.size(); n > 0; --n) {
        oText.pop_back();
        H::SetElementText(poField, oText);
    }
    return false;
}

bool ActionAddListboxItem::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = H::GetParamListBox(*this, "Target");
    if (!poList) return false;
    const sorvo::StringResourceExternalId oReference = H::GetParamReference(*this, "StringID");
    // Clearing comes before the text is looked up, so "RemoveItems" without a usable "StringID"
    // simply empties the list.
    if (H::GetParamBool(*this, "RemoveItems")) poList->RemoveAllItems(true);
    // The item is added by its reference; the lookup only makes sure that there is a text behind
    // it.
    if (poFindResource(oReference)) poList->AddItem(oReference, nullptr);
    return false;
}

bool ActionAddListboxItemIntRange::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = H::GetParamListBox(*this, "Target");
    if (!poList) return false;
    if (H::GetParamBool(*this, "RemoveItems")) poList->RemoveAllItems(true);
    const int iMin = H::GetParamInteger(*this, "MinValue");
    const int iMax = H::GetParamInteger(*this, "MaxValue");
    const sorvo::StringResource* poPostfix = poFindResource(H::GetParamReference(*this, "PostfixID"));
    // "MaxValue" itself is left out: 1 to 5 adds 1, 2, 3 and 4. At most LIST_RANGE_MAX_ITEMS are
    // added, and the 64-bit sum keeps a minimum close to the integer limit from overflowing. A
    // maximum at or below the minimum adds nothing.
    const long long llEnd = std::min<long long>(iMax, static_cast<long long>(iMin) + LIST_RANGE_MAX_ITEMS);
    for (long long n = iMin; n < llEnd; ++n) {
        Text oItem = NumberText(static_cast<int>(n));
        // Joined without a separator, so any space between number and unit has to be part of the
        // postfix text.
        if (poPostfix) oItem += poPostfix->GetString();
        poList->AddItem(oItem, nullptr);
    }
    return false;
}

bool ActionListboxNextItem::Execute(sorvo::ActionIOState*, bool&) {
    StepList(*this, +1);
    return false;
}

bool ActionListboxPrevItem::Execute(sorvo::ActionIOState*, bool&) {
    StepList(*this, -1);
    return false;
}

bool ActionButtonStateListbox::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Focusable* poButton = poParamButton(*this, "Target");
    const sorvo::ListBox* poList = H::GetParamListBox(*this, "Source");
    if (!poButton || !poList) return false;
    const int iCurrent = poList->GetCurrentItem();
    // In a list of one item, index 0 is both first and last, so either key disables the button.
    const bool bDisable = (H::GetParamBool(*this, "DissableOnLastItem") && iCurrent == poList->GetItemCount() - 1) ||
                          (H::GetParamBool(*this, "DissableOnFirstItem") && iCurrent == 0);
    // Called for both outcomes, so the button comes back once the list leaves its end.
    EnableButton(poButton, !bDisable);
    return false;
}

bool ActionSetButtonStates::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poElement = H::GetParamElement(*this, "Button");
    if (!poElement) return false;
    sorvo::Focusable* poButton = sorvo::cast<sorvo::Focusable>(poElement);
    // The keys are applied in a fixed order and the later one wins: "hide" over "show", "disable"
    // over "enable", and the "byCode" rule over both. Visibility works on any element, while
    // enabling needs a focusable one.
    if (H::GetParamBool(*this, "show")) poElement->SetVisible(true);
    if (H::GetParamBool(*this, "hide")) poElement->SetVisible(false);
    if (poButton && H::GetParamBool(*this, "enable")) poButton->Enable(true);
    if (poButton && H::GetParamBool(*this, "disable")) poButton->Enable(false);
    const sorvo::Element* poField = H::GetParamElement(*this, "Text_field");
    if (!poButton || !poField || !H::GetParamBool(*this, "byCode")) return false;
    const Text oText = H::GetElementText(poField);
    // Rule 1 wants exactly four characters, so "123" and "12345" both disable the button. Rule 2
    // accepts any text, spaces included, where rule 0 refuses "   ". Another number leaves the
    // button as the keys above set it.
    switch (H::GetParamInteger(*this, "Code_Type")) {
        case 0: poButton->Enable(bHasNonSpace(oText)); break;
        case 1: poButton->Enable(oText.size() == 4); break;
        case 2: poButton->Enable(!oText.empty()); break;
        default: break;
    }
    return false;
}

bool ActionPackageControl::Execute(sorvo::ActionIOState*, bool&) {
    // The package's name is itself a text of the string tables; it is narrowed character by
    // character below for the loader.
    const sorvo::StringResource* poName = poFindResource(H::GetParamReference(*this, "PackageLoad"));
    SorvoManager* poHost = SorvoManager::GetSingleton();
    const SorvoPackageLoader* poLoader = poHost ? poHost->poGetPackageLoader() : nullptr;
    if (!poName || !poLoader) return false;
    sorvo::BasicString<char> oName;
    for (unsigned short us : poName->GetString()) oName.push_back(sorvo::StringUtil::ToAnsi(us));
    const sorvo::Package* poPackage = poLoader->GetPackage(oName);
    const sorvo::BasicString<char> oPage = H::GetParamString(*this, "PageToPush");
    // Without a page name the action ends silently; a package or page that cannot be found is
    // reported instead.
    if (oPage.empty()) return false;
    sorvo::Area* poArea = poPackage ? poPackage->FindArea(oPage) : nullptr;
    // One test covers an unknown package, an unknown area and an area that is not a page.
    if (!sorvo::cast<sorvo::Page>(poArea)) {
        SorvoManager::ReportMissingPage(oName.c_str(), oPage.c_str());
        return false;
    }
    H::PushPage(poArea, H::GetParamBool(*this, "Top_Level"));
    return false;
}

// A new action needs its type definition at the top, a line here and a row in
// InstallElementActions.
#define SORVO_ELEMENT_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_ELEMENT_ACTION_FACTORY_(ActionSetStringText)
SORVO_ELEMENT_ACTION_FACTORY_(ActionSetIntText)
SORVO_ELEMENT_ACTION_FACTORY_(ActionKeyboardDelete)
SORVO_ELEMENT_ACTION_FACTORY_(ActionEraseField)
SORVO_ELEMENT_ACTION_FACTORY_(ActionAddListboxItem)
SORVO_ELEMENT_ACTION_FACTORY_(ActionAddListboxItemIntRange)
SORVO_ELEMENT_ACTION_FACTORY_(ActionListboxNextItem)
SORVO_ELEMENT_ACTION_FACTORY_(ActionListboxPrevItem)
SORVO_ELEMENT_ACTION_FACTORY_(ActionButtonStateListbox)
SORVO_ELEMENT_ACTION_FACTORY_(ActionSetButtonStates)
SORVO_ELEMENT_ACTION_FACTORY_(ActionPackageControl)
#undef SORVO_ELEMENT_ACTION_FACTORY_

namespace {

constexpr unsigned int kEventActivate = 13;  // a click, as the element's actions know it

// What a key's click types: its text, or erasing for the deleting key; false for no key.
bool bKeyText(sorvo::Element* poElement, Text& roText, bool& rbErase) {
    sorvo::Focusable* poKey = sorvo::cast<sorvo::Focusable>(poElement);
    // A key that cannot be clicked now must not react to typing either.
    if (!poKey || !poKey->IsEnabled() || !poKey->IsVisible()) return false;
    const sorvo::ActionExecuterEvent* poExecuter = sorvo::cast<sorvo::ActionExecuterEvent>(poKey->GetActionExecuter());
    if (!poExecuter) return false;
    // The first action that deletes or appends decides what the key types; actions of other kinds
    // on the same click are passed over.
    for (unsigned int i = 0; i < poExecuter->GetNbActionsForEvent(kEventActivate); ++i) {
        sorvo::Action* poAction = poExecuter->GetActionForEvent(i, kEventActivate);
        if (sorvo::cast<ActionKeyboardDelete>(poAction)) {
            rbErase = true;
            return true;
        }
        // Without "Append" the action replaces the whole text, so its button does not count as a
        // typing key.
        if (sorvo::cast<ActionSetStringText>(poAction) && H::GetParamBool(*poAction, "Append")) {
            const sorvo::StringResource* poResource = poFindResource(H::GetParamReference(*poAction, "StringID"));
            // An appending action whose text is missing does not rule the key out; a later action
            // may still supply one.
            if (!poResource) continue;
            roText = poResource->GetString();
            rbErase = false;
            return true;
        }
        if (sorvo::cast<ActionSetIntText>(poAction) && H::GetParamBool(*poAction, "Append")) {
            // A number with several digits gives a longer text, which bTypeOnPage does not match
            // to a single typed character.
            roText = NumberText(H::GetParamInteger(*poAction, "Integer"));
            rbErase = false;
            return true;
        }
    }
    return false;
}

unsigned int uiOtherCase(unsigned int c) {
    // Only the unaccented letters A to Z change case, 'a' to 'A' and back; any other character is
    // returned as it is.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

}  // namespace

bool bPageTakesTyping(const sorvo::Page* poPage) {
    if (!poPage) return false;
    for (int i = 0; i < poPage->GetNbElement(); ++i) {
        Text oText;
        bool bErase = false;
        // An erasing key alone does not make a page take typing; at least one key must add text.
        if (bKeyText(poPage->GetElement(i), oText, bErase) && !bErase) return true;
    }
    return false;
}

bool bTypeOnPage(sorvo::Page* poPage, unsigned int uiCharacter) {
    if (!poPage) return false;
    // Remembers the first key of the opposite case while the search for an exact one goes on.
    // Typing 'q' presses "Q" on a page with capitals only, but presses "q" where both exist, even
    // if "Q" comes first.
    sorvo::Focusable* poOtherCase = nullptr;
    for (int i = 0; i < poPage->GetNbElement(); ++i) {
        sorvo::Element* poElement = poPage->GetElement(i);
        Text oText;
        bool bErase = false;
        if (!bKeyText(poElement, oText, bErase)) continue;
        sorvo::Focusable* poKey = sorvo::cast<sorvo::Focusable>(poElement);
        // Backspace matches only an erasing key, and a text key matches only when it types exactly
        // one character.
        const bool bExact = bErase ? uiCharacter == TYPED_BACKSPACE
                                   : oText.size() == 1 && uiCharacter != TYPED_BACKSPACE && oText[0] == uiCharacter;
        if (bExact) {
            // Activating the key runs the actions of its click, length limit included. The search
            // ends here, so one typed character presses one key at most.
            poKey->Activate();
            return true;
        }
        if (!bErase && !poOtherCase && oText.size() == 1 && oText[0] == uiOtherCase(uiCharacter)) poOtherCase = poKey;
    }
    // False tells the caller that no key on the page took the character.
    if (!poOtherCase) return false;
    poOtherCase->Activate();
    return true;
}

void InstallElementActions() {
    // Each string must equal the action's name in the registry, since the factory is attached to
    // the row by that name.
    ActionRegister::SetFactory("SetStringText", ActionSetStringText::CreateObject);
    ActionRegister::SetFactory("SetIntText", ActionSetIntText::CreateObject);
    ActionRegister::SetFactory("KeyboardDelete", ActionKeyboardDelete::CreateObject);
    ActionRegister::SetFactory("EraseField", ActionEraseField::CreateObject);
    ActionRegister::SetFactory("AddListboxItem", ActionAddListboxItem::CreateObject);
    ActionRegister::SetFactory("AddListboxItemIntRange", ActionAddListboxItemIntRange::CreateObject);
    ActionRegister::SetFactory("ListboxNextItem", ActionListboxNextItem::CreateObject);
    ActionRegister::SetFactory("ListboxPrevItem", ActionListboxPrevItem::CreateObject);
    ActionRegister::SetFactory("ButtonStateListbox", ActionButtonStateListbox::CreateObject);
    ActionRegister::SetFactory("SetButtonStates", ActionSetButtonStates::CreateObject);
    ActionRegister::SetFactory("PackageControl", ActionPackageControl::CreateObject);
}

}  // namespace SorvoCorvane
