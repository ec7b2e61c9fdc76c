// Which keys mean which widget command, implemented by the platform's back end; the base answers
// false to everything. Each operation answers whether the key input means the command.
#pragma once
#include "menu_engine/core/input.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class KeyMapper : public Singleton<KeyMapper> {
    SORVO_HEAP_ALLOCATED
public:
    // The commands of each widget kind.
    struct EditBoxCommand {
        enum Type : int {
            TYPED_CHARACTER = 0,
            VALIDATE = 1,
            CANCEL = 2,
            CURSOR_LEFT = 3,
            CURSOR_RIGHT = 4,
            UP = 5,
            DOWN = 6,
            HOME = 7,
            END = 8,
            BACKSPACE = 9,
            DELETE = 10,
        };
    };
    struct ButtonInstanceCommand {
        enum Type : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, ACTIVATE = 4, ESCAPE = 5 };
    };
    // List boxes and sliders.
    struct ListCommand {
        enum Type : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, HOME = 4, END = 5, ACTIVATE = 6, ESCAPE = 7 };
    };

    ~KeyMapper() override = default;
    void Initialize() override {}
    virtual bool IsMatchingKeyEditBox(int iCommand, const KeyInput& key) const {
        (void)iCommand;
        (void)key;
        return false;
    }
    virtual bool IsMatchingKeyButtonInstance(int iCommand, const KeyInput& key) const {
        (void)iCommand;
        (void)key;
        return false;
    }
    virtual bool IsMatchingKeyListBox(int iCommand, const KeyInput& key) const {
        (void)iCommand;
        (void)key;
        return false;
    }
    virtual bool IsMatchingKeySlider(int iCommand, const KeyInput& key) const {
        (void)iCommand;
        (void)key;
        return false;
    }
};

}  // namespace sorvo
