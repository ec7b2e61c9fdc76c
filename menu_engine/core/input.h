// The input records of the menus: one pointer event and one key event of one controller.
// Positions are in the menu screen's pixels; the host sends button flag 1 for the pointing button.
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/document/inputtype.h"

namespace sorvo {

// The button flag of the pointing button.
constexpr unsigned int kMainButton = 1u;

class MouseInput {
public:
    // An event of no controller, without buttons, at (0, 0).
    MouseInput() = default;
    // The user data is 0.
    MouseInput(InputType controller, unsigned int uiButtonFlags, const Vector2D<short>& position)
        : m_uiButtonFlags(uiButtonFlags), m_oPosition(position), m_oController(controller) {}

    unsigned int GetButtonFlags() const { return m_uiButtonFlags; }
    const Vector2D<short>& GetPosition() const { return m_oPosition; }
    void SetPosition(const Vector2D<short>& position) { m_oPosition = position; }
    InputType GetController() const { return m_oController; }
    unsigned int GetUserData() const { return m_uiUserData; }
    void SetUserData(unsigned int uiUserData) { m_uiUserData = uiUserData; }

private:
    unsigned int m_uiButtonFlags = 0;
    Vector2D<short> m_oPosition;
    InputType m_oController;
    unsigned int m_uiUserData = 0;
};

class KeyInput {
public:
    KeyInput() = default;
    // A key code of 0 means the typed character; the repeat count is 1 for a first press.
    KeyInput(InputType controller, unsigned int uiKeyCode, unsigned short usCharacter = 0, unsigned int uiRepeat = 1)
        : m_uiKeyCode(uiKeyCode), m_usCharacter(usCharacter), m_oController(controller), m_uiRepeatCount(uiRepeat) {}

    unsigned int GetKeyCode() const { return m_uiKeyCode; }
    unsigned short GetCharacter() const { return m_usCharacter; }
    InputType GetController() const { return m_oController; }
    unsigned int GetUserData() const { return m_uiUserData; }
    void SetUserData(unsigned int uiUserData) { m_uiUserData = uiUserData; }
    unsigned int GetRepeatCount() const { return m_uiRepeatCount; }

private:
    unsigned int m_uiKeyCode = 0;
    unsigned short m_usCharacter = 0;
    InputType m_oController;
    unsigned int m_uiUserData = 0;
    unsigned int m_uiRepeatCount = 1;
};

}  // namespace sorvo
