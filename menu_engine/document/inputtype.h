// Controllers of the menus: a code in one byte, 0 to 7 one controller, 8 none, 255 any; and a set
// of controllers as one byte with bit (1 << controller) per controller in the set.
#pragma once

namespace sorvo {

class InputType {
public:
    enum : unsigned int { COUNT = 8, NONE = 8, ANY = 255 };

    // Stores the code's low byte; any controller by default. None (8) is the invalid value.
    constexpr InputType(unsigned int uiCode = ANY) : m_ucCode(static_cast<unsigned char>(uiCode)) {}
    constexpr operator unsigned int() const { return m_ucCode; }
    // One of the eight controllers (not none or any).
    constexpr bool IsController() const { return m_ucCode < COUNT; }

    // The controllers of a set. A code that names no single controller (none, any) is never in a
    // set and changes none.
    class Mask {
    public:
        constexpr Mask() = default;

        void Activate(InputType controller) { SetActive(controller, true); }
        void Clear(InputType controller) { SetActive(controller, false); }
        void SetActive(InputType controller, bool bActive) {
            if (!controller.IsController()) return;
            const unsigned char ucBit = Bit(controller);
            m_ucBits = static_cast<unsigned char>(bActive ? m_ucBits | ucBit : m_ucBits & ~ucBit);
        }
        bool IsActive(InputType controller) const {
            return controller.IsController() && (m_ucBits & Bit(controller)) != 0;
        }
        bool IsAnyActive() const { return m_ucBits != 0; }
        bool AreAllActive() const { return m_ucBits == 0xFF; }
        void SetAllActive(bool bActive) { m_ucBits = bActive ? 0xFF : 0; }
        unsigned int CountActivated() const { return static_cast<unsigned int>(__builtin_popcount(m_ucBits)); }
        unsigned char GetBits() const { return m_ucBits; }

    private:
        static unsigned char Bit(InputType controller) {
            return static_cast<unsigned char>(1u << static_cast<unsigned int>(controller));
        }
        unsigned char m_ucBits = 0;
    };

private:
    unsigned char m_ucCode;
};

}  // namespace sorvo
