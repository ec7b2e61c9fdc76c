// The menu engine's colour: four bytes in the order alpha, blue, green, red. As one 32-bit value
// alpha is the most significant byte and red the least (0xAABBGGRR), whatever the machine's byte
// order: the value is packed and unpacked by shifts.
#pragma once

namespace sorvo {

class ScreenColor {
public:
    constexpr ScreenColor() = default;
    constexpr explicit ScreenColor(unsigned int uiValue)
        : m_ucAlpha(static_cast<unsigned char>(uiValue >> 24)),
          m_ucBlue(static_cast<unsigned char>(uiValue >> 16)),
          m_ucGreen(static_cast<unsigned char>(uiValue >> 8)),
          m_ucRed(static_cast<unsigned char>(uiValue)) {}

    constexpr unsigned int GetValue() const {
        return static_cast<unsigned int>(m_ucAlpha) << 24 | static_cast<unsigned int>(m_ucBlue) << 16 |
               static_cast<unsigned int>(m_ucGreen) << 8 | m_ucRed;
    }
    constexpr unsigned char GetAlpha() const { return m_ucAlpha; }
    constexpr unsigned char GetBlue() const { return m_ucBlue; }
    constexpr unsigned char GetGreen() const { return m_ucGreen; }
    constexpr unsigned char GetRed() const { return m_ucRed; }
    void SetAlpha(unsigned char uc) { m_ucAlpha = uc; }
    void SetBlue(unsigned char uc) { m_ucBlue = uc; }
    void SetGreen(unsigned char uc) { m_ucGreen = uc; }
    void SetRed(unsigned char uc) { m_ucRed = uc; }

    constexpr bool operator==(const ScreenColor& o) const { return GetValue() == o.GetValue(); }
    constexpr bool operator!=(const ScreenColor& o) const { return !(*this == o); }

private:
    unsigned char m_ucAlpha = 0;
    unsigned char m_ucBlue = 0;
    unsigned char m_ucGreen = 0;
    unsigned char m_ucRed = 0;
};

}  // namespace sorvo
