// Rectangle shapes: the state's box filled with its four corner colours and outlined in bands of
// its outline weight, with an optional shadow. Filled and not outlined by default.
#pragma once
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class RectShape : public Widget {
    SORVO_OBJECT(RectShape, Widget)
    SORVO_POOLED(RectShape)
    SORVO_PROPERTIES(RectShape)
    SORVO_ACCEPTS
public:
    RectShape() = default;
    // The widget's copy, then outlined, filled and the blending mode.
    void CopyFrom(const EngineObject* poOther) override;

    // In the box's space (turned with the state): the shadow (a filled rectangle in Only Alpha, or
    // an outline in the shape's mode for an outline only), the fill inset by the outline weight,
    // then the outline's four bands. Neither filled nor outlined draws nothing.
    void Draw() override;
    // One untextured quad x1..x2 by y1..y2, corners 0 top left to 3 bottom left; nothing when
    // every colour is transparent.
    void RenderRectShape(BlendingMode eMode, float fX1, float fX2, float fY1, float fY2, const ScreenColor* poColors);
    void RenderRectShape(BlendingMode eMode, float fX1, float fX2, float fY1, float fY2, const ScreenColor& roColor);
    // Bands of the weight inside x1..x2 by y1..y2 that never overlap: top, right, bottom, left.
    void RenderOutline(const ScreenColor& roColor, float fWeight, float fX1, float fX2, float fY1, float fY2);

    BlendingMode GetBlendingMode() const { return static_cast<BlendingMode>(m_cBlendingMode); }
    void SetBlendingMode(BlendingMode eMode) { m_cBlendingMode = static_cast<signed char>(eMode); }
    bool IsOutlined() const { return (m_ucFlags & OUTLINED_BIT) != 0; }
    void SetOutlined(bool bOn) { SetFlag(OUTLINED_BIT, bOn); }
    bool IsFilled() const { return (m_ucFlags & FILLED_BIT) != 0; }
    void SetFilled(bool bOn) { SetFlag(FILLED_BIT, bOn); }

private:
    enum : unsigned char { OUTLINED_BIT = 0x80, FILLED_BIT = 0x40 };
    // BLENDING_MODE (a value outside the modes is refused), OUTLINE_FLAG, FILLED_FLAG.
    RefPtr<AnonymousType> InternalGetBlendingMode(const AnonymousType& parameter) const;
    void InternalSetBlendingMode(const AnonymousType& value, const AnonymousType& parameter);
    template <unsigned char BIT>
    RefPtr<AnonymousType> InternalGetFlag(const AnonymousType& parameter) const;
    template <unsigned char BIT>
    void InternalSetFlag(const AnonymousType& value, const AnonymousType& parameter);

    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucFlags = static_cast<unsigned char>(bOn ? (m_ucFlags | ucBit) : (m_ucFlags & ~ucBit));
    }

    signed char m_cBlendingMode = BLENDING_NORMAL;
    unsigned char m_ucFlags = FILLED_BIT;
};

}  // namespace sorvo
