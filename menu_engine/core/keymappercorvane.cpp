/*
 * Answers whether a key means a command by looking for the pair of command and key code in a
 * constant table. Edit boxes and button instances have a table each, and list boxes and sliders
 * share a third. Only the key code is compared; the character, controller and repeat count of the
 * input play no part.
 */
#include "menu_engine/core/keymappercorvane.h"

namespace sorvo {

namespace {

// Key codes of the game's keyboard.
enum : unsigned int {
    KEY_TYPED = 0,
    KEY_BACKSPACE = 8,
    KEY_RETURN = 13,
    KEY_ESCAPE = 27,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_DELETE = 46,
    KEY_CANCEL = 1026,
    KEY_ACTIVATE = 1536,
    KEY_BACK = 1537,
};

struct TKeyRow {
    int iCommand;
    unsigned int uiCode;
};

using EditCmd = KeyMapper::EditBoxCommand;
using ButtonCmd = KeyMapper::ButtonInstanceCommand;
using ListCmd = KeyMapper::ListCommand;

// A command may have several rows: CANCEL answers to both 27 and 1026.
const TKeyRow kaEditBox[] = {
    {EditCmd::TYPED_CHARACTER, KEY_TYPED}, {EditCmd::VALIDATE, KEY_RETURN},  {EditCmd::CANCEL, KEY_ESCAPE},
    {EditCmd::CANCEL, KEY_CANCEL},         {EditCmd::CURSOR_LEFT, KEY_LEFT}, {EditCmd::CURSOR_RIGHT, KEY_RIGHT},
    {EditCmd::UP, KEY_UP},                 {EditCmd::DOWN, KEY_DOWN},        {EditCmd::HOME, KEY_HOME},
    {EditCmd::END, KEY_END},               {EditCmd::BACKSPACE, KEY_BACKSPACE}, {EditCmd::DELETE, KEY_DELETE},
};

// Command numbers are unique only within one widget kind: 4 is ACTIVATE here (code 1536) but HOME
// in the list table (code 36).
const TKeyRow kaButtonInstance[] = {
    {ButtonCmd::UP, KEY_UP},       {ButtonCmd::DOWN, KEY_DOWN},         {ButtonCmd::LEFT, KEY_LEFT},
    {ButtonCmd::RIGHT, KEY_RIGHT}, {ButtonCmd::ACTIVATE, KEY_ACTIVATE}, {ButtonCmd::ESCAPE, KEY_BACK},
};

// List boxes and sliders share one table.
const TKeyRow kaList[] = {
    {ListCmd::UP, KEY_UP},     {ListCmd::DOWN, KEY_DOWN},         {ListCmd::LEFT, KEY_LEFT},
    {ListCmd::RIGHT, KEY_RIGHT}, {ListCmd::HOME, KEY_HOME},       {ListCmd::END, KEY_END},
    {ListCmd::ACTIVATE, KEY_ACTIVATE}, {ListCmd::ESCAPE, KEY_BACK},
};

template <size_t N>
bool bMatches(const TKeyRow (&aRows)[N], int iCommand, const KeyInput& key) {
    // The search goes on past a row of the right command with another code, so CANCEL with code
    // 1026 fails on the row of 27 and matches the next.
    for (const TKeyRow& row : aRows)
        if (row.iCommand == iCommand && row.uiCode == key.GetKeyCode()) return true;
    return false;
}

}  // namespace

bool KeyMapperCorvane::IsMatchingKeyEditBox(int iCommand, const KeyInput& key) const {
    return bMatches(kaEditBox, iCommand, key);
}

bool KeyMapperCorvane::IsMatchingKeyButtonInstance(int iCommand, const KeyInput& key) const {
    return bMatches(kaButtonInstance, iCommand, key);
}

bool KeyMapperCorvane::IsMatchingKeyListBox(int iCommand, const KeyInput& key) const {
    return bMatches(kaList, iCommand, key);
}

bool KeyMapperCorvane::IsMatchingKeySlider(int iCommand, const KeyInput& key) const {
    return bMatches(kaList, iCommand, key);
}

}  // namespace sorvo
