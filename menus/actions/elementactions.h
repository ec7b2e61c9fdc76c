// The element utility actions: the glue that lets pages be built from package data alone. They
// write a text or a number into a field (keypads and keyboards append a key at a time, with a
// length limit that opens a page), delete the last character, clear a field, fill list boxes with
// texts or number ranges, step a list box from arrow buttons (arming the host's auto-repeat),
// enable arrow buttons by the list's position, show, hide, enable or disable a button directly or
// by a rule on a field's text, and push a page of a loaded package.
//
// Each reads its parameters from its own user data at every call (the form of
// kelvrinactionhelper.h), keeps no state and returns false, so the event's later actions run. A
// missing element, list, text or package ends an action quietly at the step that needs it.
#pragma once
#include "menu_engine/document/action.h"

namespace sorvo {
class Page;
}  // namespace sorvo

namespace SorvoCorvane {

#define SORVO_ELEMENT_ACTION_(Class)                                         \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "Target" (element), "StringID" (text reference), "Append", "MaxChars" (0: no limit),
// "OnMaxChars" (page). Appending may reach exactly "MaxChars" characters.
SORVO_ELEMENT_ACTION_(ActionSetStringText)
// "Target", "Integer" (0 when missing), "Append", "MaxChars", "OnMaxChars". Appending stays below
// "MaxChars" characters.
SORVO_ELEMENT_ACTION_(ActionSetIntText)
// "Target": its text less the last character; an empty text is not written.
SORVO_ELEMENT_ACTION_(ActionKeyboardDelete)
// "Text_Field": emptied one character a write.
SORVO_ELEMENT_ACTION_(ActionEraseField)
// "Target" (list), "StringID", "RemoveItems".
SORVO_ELEMENT_ACTION_(ActionAddListboxItem)
// "Target" (list), "RemoveItems", "MinValue" and "MaxValue" (0 when missing; the items run from
// the first up to but not including the second, LIST_RANGE_MAX_ITEMS at most), "PostfixID".
SORVO_ELEMENT_ACTION_(ActionAddListboxItemIntRange)
// "Target" (list), "RepeatInterval" (ms, 0).
SORVO_ELEMENT_ACTION_(ActionListboxNextItem)
SORVO_ELEMENT_ACTION_(ActionListboxPrevItem)
// "Target" (button), "Source" (list), "DissableOnFirstItem", "DissableOnLastItem".
SORVO_ELEMENT_ACTION_(ActionButtonStateListbox)
// "Button", "show", "hide", "enable", "disable", "byCode", "Code_Type", "Text_field"; every key
// false, 0 or none when missing.
SORVO_ELEMENT_ACTION_(ActionSetButtonStates)
// "PackageLoad" (text reference naming a package), "PageToPush" (area name in that package),
// "Top_Level" (bool, default false: the page is pushed on top level, hiding the pages below); a
// page that is not in the loaded package is reported by the menu host and nothing is pushed.
SORVO_ELEMENT_ACTION_(ActionPackageControl)
#undef SORVO_ELEMENT_ACTION_

// The auto-repeat that list stepping arms on the hovered arrow: the interval shrinks by this step
// each frame down to the interval divided by the item count, but never below the floor.
constexpr unsigned int LIST_REPEAT_STEP = 8;
constexpr unsigned int LIST_REPEAT_MIN_INTERVAL = 16;
// Lists shorter than this never arm it.
constexpr int LIST_REPEAT_MIN_ITEMS = 3;
// A number range adds at most this many items: a range a package gives by mistake (up to 2^32
// numbers) would otherwise exhaust the menu memory.
constexpr int LIST_RANGE_MAX_ITEMS = 1000;

// Gives the eleven rows of the game's action table their factories (at start-up).
void InstallElementActions();

// Typing on a computer's keyboard into a page's on-screen keys: the keys are the page's enabled,
// visible elements whose click appends a text (SetStringText) or a digit (SetIntText) to a field,
// and the one whose click deletes its last character (KeyboardDelete).
constexpr unsigned int TYPED_BACKSPACE = 8;
// Whether the page has a key that appends.
bool bPageTakesTyping(const sorvo::Page* poPage);
// Clicks the page's key for the character (a Unicode code point, or TYPED_BACKSPACE): the key
// whose click appends exactly that text, else one that appends the same letter in the other case;
// for TYPED_BACKSPACE the deleting key. False when the page has none.
bool bTypeOnPage(sorvo::Page* poPage, unsigned int uiCharacter);

}  // namespace SorvoCorvane
