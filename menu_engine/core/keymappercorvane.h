// The console's key table: which key codes of the game's keyboard mean which widget command.
// Code 0 stands for a typed character; any code the table does not list answers false.
#pragma once
#include "menu_engine/core/keymapper.h"

namespace sorvo {

class KeyMapperCorvane : public KeyMapper {
public:
    bool IsMatchingKeyEditBox(int iCommand, const KeyInput& key) const override;
    bool IsMatchingKeyButtonInstance(int iCommand, const KeyInput& key) const override;
    bool IsMatchingKeyListBox(int iCommand, const KeyInput& key) const override;
    bool IsMatchingKeySlider(int iCommand, const KeyInput& key) const override;
};

}  // namespace sorvo
