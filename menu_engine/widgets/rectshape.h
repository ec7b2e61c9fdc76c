// Rectangle shapes: the state's box filled with its four corner colours and outlined in bands of
// its outline weight, with an optional shadow. Filled and not outlined by default.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class RectShape : public Widget {
    SORVO_OBJECT(RectShape, Widget)
    SORVO_POOLED(RectShape)
    SORVO_ACCEPTS
public:
    RectShape() = default;
    // The widget's copy, then outlined, filled and the blending mode.
    void CopyFrom(const EngineObject* poOther) override;

    BlendingMode GetBlendingMode() const { return static_cast<BlendingMode>(m_cBlendingMode); }
    void SetBlendingMode(BlendingMode eMode) { m_cBlendingMode = static_cast<signed char>(eMode); }
    bool IsOutlined() const { return (m_ucFlags & OUTLINED_BIT) != 0; }
    void SetOutlined(bool bOn) { SetFlag(OUTLINED_BIT, bOn); }
    bool IsFilled() const { return (m_ucFlags & FILLED_BIT) != 0; }
    void SetFilled(bool bOn) { SetFlag(FILLED_BIT, bOn); }

private:
    enum : unsigned char { OUTLINED_BIT = 0x80, FILLED_BIT = 0x40 };
    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucFlags = static_cast<unsigned char>(bOn ? (m_ucFlags | ucBit) : (m_ucFlags & ~ucBit));
    }

    signed char m_cBlendingMode = BLENDING_NORMAL;
    unsigned char m_ucFlags = FILLED_BIT;
};

}  // namespace sorvo
