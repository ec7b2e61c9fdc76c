// The layout record a text keeps beside its string: three signed 16-bit values, each -1 while
// not computed. Changing the text or its layout marks it dirty; the text widgets fill it.
#pragma once

namespace sorvo {

class TextDrawInfo {
public:
    void SetDirty() { m_asValues[0] = m_asValues[1] = m_asValues[2] = -1; }
    bool IsDirty() const { return m_asValues[0] == -1 && m_asValues[1] == -1 && m_asValues[2] == -1; }
    short GetValue(int i) const { return i >= 0 && i < 3 ? m_asValues[i] : -1; }
    void SetValue(int i, short sValue) {
        if (i >= 0 && i < 3) m_asValues[i] = sValue;
    }

private:
    short m_asValues[3] = {-1, -1, -1};
};

}  // namespace sorvo
