// The key of a controller-direction map: one unsigned value, direction + 5 x controller, where a
// controller is 0 to 7 and any controller (255, or 8 given directly) counts as 8. Keys order as
// numbers: controller by controller, any controller last, directions in order within each.
#pragma once
#include "menu_engine/document/documenttypes.h"
#include "menu_engine/document/inputtype.h"

namespace sorvo {

class ControllerDirectionKey {
public:
    static constexpr unsigned int ANY_CONTROLLER_SLOT = 8;
    static constexpr unsigned int DIRECTIONS = 5;

    constexpr ControllerDirectionKey(InputType controller = InputType(InputType::ANY),
                                     Direction::Type eDirection = Direction::NONE)
        : m_uiKey(ComposeKey(controller, eDirection)) {}

    static constexpr unsigned int ComposeKey(InputType controller, Direction::Type eDirection) {
        const unsigned int uiController = static_cast<unsigned int>(controller);
        return static_cast<unsigned int>(eDirection) +
               DIRECTIONS * (uiController == InputType::ANY ? ANY_CONTROLLER_SLOT : uiController);
    }

    // The key of a raw value as GetKey gives it.
    static constexpr ControllerDirectionKey FromKey(unsigned int uiKey) {
        return ControllerDirectionKey(InputType(uiKey < DIRECTIONS * ANY_CONTROLLER_SLOT ? uiKey / DIRECTIONS : InputType::ANY),
                                      static_cast<Direction::Type>(uiKey % DIRECTIONS));
    }

    constexpr unsigned int GetKey() const { return m_uiKey; }
    // The controller (255 for any) and the direction the key was made of.
    constexpr InputType GetController() const {
        return InputType(m_uiKey < DIRECTIONS * ANY_CONTROLLER_SLOT ? m_uiKey / DIRECTIONS : InputType::ANY);
    }
    constexpr Direction::Type GetDirection() const { return static_cast<Direction::Type>(m_uiKey % DIRECTIONS); }

    constexpr bool operator==(const ControllerDirectionKey& o) const { return m_uiKey == o.m_uiKey; }
    constexpr bool operator!=(const ControllerDirectionKey& o) const { return m_uiKey != o.m_uiKey; }
    constexpr bool operator<(const ControllerDirectionKey& o) const { return m_uiKey < o.m_uiKey; }

private:
    unsigned int m_uiKey;
};

}  // namespace sorvo
