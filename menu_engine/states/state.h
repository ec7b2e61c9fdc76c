// Element states: what a widget shows at one moment (colour, rotation, position, scale,
// rectangle; the image's region, corners and shadow; the shape's outline and fill; the text's
// offsets and metrics), kept by the widget as its current state and by keyframes along a
// timeline.
//
// Interpolate recomputes a state between a start and an end state of its class: each class
// blends its base's fields first, then its own. A field is left alone when its flag bit is in the
// instruction's property mask (frozen by an override on the widget); otherwise it becomes the
// start value when the end state's interpolation flags lack its bit, else the interpolator's
// blend of the two values. An image's flips are always the start state's.
//
// Transform takes a point of the widget's own coordinates to its parent's: a scale state scales
// about its (0, 0), turns about the origin, then moves to its position; a rectangle state turns
// about the origin and moves to its top-left corner. InverseTransform goes back. Turned points
// are rounded half away from zero; every float result stored in 16 bits saturates (NaN gives 0).
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/states/interpolator.h"

namespace sorvo {

// The flags of a state's properties: localisable and interpolated between states.
constexpr unsigned int kuiStateProperty = Property::LOCALIZABLE | Property::INTERPOLABLE;

// The nearest 16-bit value of trunc(f): saturated at both ends, 0 for NaN.
short SaturateToShort(float f);
// f rounded half away from zero, saturated into 16 bits.
short RoundToShort(float f);
// A shadow offset as its property value (sign-extended) and back (the low 8 bits of each
// component).
RefPtr<AnonymousType> MakeShadowOffsetValue(signed char cX, signed char cY);
void ReadShadowOffsetValue(const AnonymousType& value, signed char& rcX, signed char& rcY);

struct StateProperties : PropertyObject {
    ScreenColor m_oColor;
};

class State : public EngineObject {
    SORVO_OBJECT(State, EngineObject)
    SORVO_PROPERTIES(State)
    SORVO_ACCEPTS
public:
    // Ratio and curve first, laid out as the interpolator's instruction; then the two states and
    // the bits that must not be written.
    struct TInterpolationInstruction : Interpolator::TInterpolationInstruction {
        TInterpolationInstruction() : poStartState(nullptr), poEndState(nullptr), uiPropertyMask(0) {}
        const State* poStartState;
        const State* poEndState;
        unsigned int uiPropertyMask;
    };

    // Opaque white.
    static const ScreenColor ms_defaultColor;

    State() { InitializeValues(); }

    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }
    // Copies the flags and the colour (the parent stays).
    void CopyFrom(const EngineObject* poOther) override;

    unsigned int GetInterpolationFlags() const { return m_uiInterpolationFlags; }
    void SetInterpolationFlags(unsigned int uiFlags) { m_uiInterpolationFlags = uiFlags; }
    const ScreenColor& GetColor() const { return m_oProperties.m_oColor; }
    void SetColor(const ScreenColor& color) { m_oProperties.m_oColor = color; }

    // Every level's defaults from this class up; the parent stays.
    virtual void SetDefaultValues() { InitializeValues(); }
    virtual bool HasInternalInterpolation() const { return false; }
    virtual void Interpolate(const TInterpolationInstruction* poInstruction);
    virtual void GetPosition(Vector2D<short>* poPosition) const = 0;
    virtual void SetPosition(const Vector2D<short>* poPosition) = 0;
    virtual void Transform(Vector2D<short>* poPoint) const = 0;
    virtual void InverseTransform(Vector2D<short>* poPoint) const = 0;

protected:
    static bool NeedInterpolation(unsigned int uiFlag, unsigned int uiPropertyMask) {
        return (uiFlag & ~uiPropertyMask) != 0;
    }
    static unsigned int ComputeInterpolationFlags(const TInterpolationInstruction& roInstruction) {
        return roInstruction.poEndState ? roInstruction.poEndState->GetInterpolationFlags() : 0;
    }
    template <class T>
    static T InterpolateValue(unsigned int uiFlag, unsigned int uiFlags, T a, T b,
                              const TInterpolationInstruction& roInstruction);
    static ScreenColor InterpolateColor(unsigned int uiFlag, unsigned int uiFlags, const ScreenColor& a,
                                        const ScreenColor& b, const TInterpolationInstruction& roInstruction);
    // The field by the rule above, from the start and end states' values.
    template <class T>
    static void Blend(T& rField, unsigned int uiFlag, T a, T b, const TInterpolationInstruction& roInstruction) {
        if (NeedInterpolation(uiFlag, roInstruction.uiPropertyMask))
            rField = InterpolateValue(uiFlag, ComputeInterpolationFlags(roInstruction), a, b, roInstruction);
    }
    static void Blend(ScreenColor& rField, unsigned int uiFlag, const ScreenColor& a, const ScreenColor& b,
                      const TInterpolationInstruction& roInstruction) {
        if (NeedInterpolation(uiFlag, roInstruction.uiPropertyMask))
            rField = InterpolateColor(uiFlag, ComputeInterpolationFlags(roInstruction), a, b, roInstruction);
    }

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetColor(const AnonymousType& parameter) const;
    void InternalSetColor(const AnonymousType& value, const AnonymousType& parameter);

    EngineObject* m_poParent = nullptr;
    unsigned int m_uiInterpolationFlags = 0;
    StateProperties m_oProperties;
};

struct RotationStateProperties : PropertyObject {
    float m_fRotation = 0.0f;
    Vector2D<short> m_oOrigin;
};

class RotationState : public State {
    SORVO_OBJECT(RotationState, State)
    SORVO_PROPERTIES(RotationState)
    SORVO_POOLED(RotationState)
    SORVO_ACCEPTS
public:
    static const Vector2D<short> ms_defaultOrigin;

    RotationState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;
    // Turns the point about the origin.
    void Transform(Vector2D<short>* poPoint) const override { Rotate(poPoint, m_oProperties.m_fRotation); }
    void InverseTransform(Vector2D<short>* poPoint) const override { Rotate(poPoint, -m_oProperties.m_fRotation); }

    // Degrees; positive turns clockwise on the screen (y grows downwards).
    float GetRotation() const { return m_oProperties.m_fRotation; }
    void SetRotation(float fDegrees) { m_oProperties.m_fRotation = fDegrees; }
    const Vector2D<short>& GetOrigin() const { return m_oProperties.m_oOrigin; }
    void SetOrigin(const Vector2D<short>& roOrigin) { m_oProperties.m_oOrigin = roOrigin; }
    short GetOriginX() const { return m_oProperties.m_oOrigin.x; }
    short GetOriginY() const { return m_oProperties.m_oOrigin.y; }
    void SetOriginX(short s) { m_oProperties.m_oOrigin.x = s; }
    void SetOriginY(short s) { m_oProperties.m_oOrigin.y = s; }

protected:
    // The point turned by the angle in degrees about the origin; nothing for exactly 0.
    void Rotate(Vector2D<short>* poPoint, float fDegrees) const;

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetRotation(const AnonymousType& parameter) const;
    void InternalSetRotation(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOrigin(const AnonymousType& parameter) const;
    void InternalSetOrigin(const AnonymousType& value, const AnonymousType& parameter);

    RotationStateProperties m_oProperties;
};

struct PosStateProperties : PropertyObject {
    Vector2D<short> m_oPosition;
};

class PosState : public RotationState {
    SORVO_OBJECT(PosState, RotationState)
    SORVO_PROPERTIES(PosState)
    SORVO_POOLED(PosState)
    SORVO_ACCEPTS
public:
    static const Vector2D<short> ms_defaultPosition;

    PosState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;
    void GetPosition(Vector2D<short>* poPosition) const override;
    void SetPosition(const Vector2D<short>* poPosition) override;
    // Turns, then adds the position.
    void Transform(Vector2D<short>* poPoint) const override;
    // Subtracts the position, then turns back.
    void InverseTransform(Vector2D<short>* poPoint) const override;

    const Vector2D<short>& GetPosition() const { return m_oProperties.m_oPosition; }
    void SetPosition(const Vector2D<short>& roPosition) { m_oProperties.m_oPosition = roPosition; }

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetPosition(const AnonymousType& parameter) const;
    void InternalSetPosition(const AnonymousType& value, const AnonymousType& parameter);

    PosStateProperties m_oProperties;
};

struct ScaleStateProperties : PropertyObject {
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
};

class ScaleState : public PosState {
    SORVO_OBJECT(ScaleState, PosState)
    SORVO_PROPERTIES(ScaleState)
    SORVO_POOLED(ScaleState)
    SORVO_ACCEPTS
public:
    ScaleState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;
    // Scales about (0, 0), then as a position state.
    void Transform(Vector2D<short>* poPoint) const override;
    // As a position state, then divides by the scale (0 on an axis whose scale is about 0).
    void InverseTransform(Vector2D<short>* poPoint) const override;

    float GetScaleX() const { return m_oProperties.m_fScaleX; }
    float GetScaleY() const { return m_oProperties.m_fScaleY; }
    void SetScaleX(float f) { m_oProperties.m_fScaleX = f; }
    void SetScaleY(float f) { m_oProperties.m_fScaleY = f; }

private:
    void InitializeValues();
    // The width and height of the owning element's bounding box; false without an element.
    bool GetElementSize(float& rfWidth, float& rfHeight) const;
    RefPtr<AnonymousType> InternalGetScale(const AnonymousType& parameter) const;
    void InternalSetScale(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    void InternalSetSize(const AnonymousType& value, const AnonymousType& parameter);

    ScaleStateProperties m_oProperties;
};

struct RectStateProperties : PropertyObject {
    Rect2D<short> m_oRect;
};

class RectState : public RotationState {
    SORVO_OBJECT(RectState, RotationState)
    SORVO_PROPERTIES(RectState)
    SORVO_POOLED(RectState)
    SORVO_ACCEPTS
public:
    // 20 by 20 at the origin.
    static const Rect2D<short> ms_defaultRect;

    RectState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;
    // (left, top).
    void GetPosition(Vector2D<short>* poPosition) const override;
    // Moves the rect to (left, top), keeping its width and height.
    void SetPosition(const Vector2D<short>* poPosition) override;
    // Turns, then adds (left, top).
    void Transform(Vector2D<short>* poPoint) const override;
    void InverseTransform(Vector2D<short>* poPoint) const override;

    const Rect2D<short>& GetRect() const { return m_oProperties.m_oRect; }
    void SetRect(const Rect2D<short>& roRect) { m_oProperties.m_oRect = roRect; }

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetPosition(const AnonymousType& parameter) const;
    void InternalSetPosition(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    void InternalSetSize(const AnonymousType& value, const AnonymousType& parameter);

    RectStateProperties m_oProperties;
};

struct RectShapeStateProperties : PropertyObject {
    unsigned char m_ucOutlineWeight = 1;
    ScreenColor m_oOutlineColor;
    ScreenColor m_aoFillColors[4];
    ScreenColor m_oShadowColor;
    signed char m_cShadowOffsetX = 0;
    signed char m_cShadowOffsetY = 0;
};

class RectShapeState : public RectState {
    SORVO_OBJECT(RectShapeState, RectState)
    SORVO_PROPERTIES(RectShapeState)
    SORVO_POOLED(RectShapeState)
    SORVO_ACCEPTS
public:
    static const ScreenColor ms_defaultOutlineColor;
    static const ScreenColor ms_defaultFillColor;
    static const ScreenColor ms_defaultShadowColor;

    RectShapeState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;

    unsigned char GetOutlineWeight() const { return m_oProperties.m_ucOutlineWeight; }
    void SetOutlineWeight(unsigned char uc) { m_oProperties.m_ucOutlineWeight = uc; }
    const ScreenColor& GetOutlineColor() const { return m_oProperties.m_oOutlineColor; }
    void SetOutlineColor(const ScreenColor& c) { m_oProperties.m_oOutlineColor = c; }
    // Corners 0 top left, 1 top right, 2 bottom right, 3 bottom left.
    const ScreenColor& GetFillColor(int i) const { return m_oProperties.m_aoFillColors[i & 3]; }
    void SetFillColor(int i, const ScreenColor& c) { m_oProperties.m_aoFillColors[i & 3] = c; }
    const ScreenColor& GetShadowColor() const { return m_oProperties.m_oShadowColor; }
    void SetShadowColor(const ScreenColor& c) { m_oProperties.m_oShadowColor = c; }
    signed char GetShadowOffsetX() const { return m_oProperties.m_cShadowOffsetX; }
    signed char GetShadowOffsetY() const { return m_oProperties.m_cShadowOffsetY; }
    void SetShadowOffsetX(signed char c) { m_oProperties.m_cShadowOffsetX = c; }
    void SetShadowOffsetY(signed char c) { m_oProperties.m_cShadowOffsetY = c; }

private:
    template <int I>
    RefPtr<AnonymousType> InternalGetFillColor(const AnonymousType& parameter) const;
    template <int I>
    void InternalSetFillColor(const AnonymousType& value, const AnonymousType& parameter);
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetOutlineWeight(const AnonymousType& parameter) const;
    void InternalSetOutlineWeight(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOutlineColor(const AnonymousType& parameter) const;
    void InternalSetOutlineColor(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowColor(const AnonymousType& parameter) const;
    void InternalSetShadowColor(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowOffset(const AnonymousType& parameter) const;
    void InternalSetShadowOffset(const AnonymousType& value, const AnonymousType& parameter);

    RectShapeStateProperties m_oProperties;
};

struct ImageStateProperties : PropertyObject {
    Region m_oRegion;
    unsigned char m_ucFlags = 0;  // bit 7 flip horizontal, bit 6 flip vertical, bit 5 actual size
    ScreenColor m_aoColors[4];
    ScreenColor m_oShadowColor;
    signed char m_cShadowOffsetX = 0;
    signed char m_cShadowOffsetY = 0;
};

class ImageState : public RectState {
    SORVO_OBJECT(ImageState, RectState)
    SORVO_PROPERTIES(ImageState)
    SORVO_POOLED(ImageState)
    SORVO_ACCEPTS
public:
    // (0, 0, 1, 1): the whole of the material's region.
    static const Region ms_defaultRegion;
    static const ScreenColor ms_defaultColor;
    static const ScreenColor ms_defaultShadowColor;

    ImageState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;

    float GetOffsetX() const { return m_oProperties.m_oRegion.fOffsetX; }
    float GetOffsetY() const { return m_oProperties.m_oRegion.fOffsetY; }
    float GetTilingX() const { return m_oProperties.m_oRegion.fTilingX; }
    float GetTilingY() const { return m_oProperties.m_oRegion.fTilingY; }
    void SetOffsetX(float f) { m_oProperties.m_oRegion.fOffsetX = f; }
    void SetOffsetY(float f) { m_oProperties.m_oRegion.fOffsetY = f; }
    void SetTilingX(float f) { m_oProperties.m_oRegion.fTilingX = f; }
    void SetTilingY(float f) { m_oProperties.m_oRegion.fTilingY = f; }
    bool IsFlippedHorizontally() const { return (m_oProperties.m_ucFlags & FLIP_HORIZONTAL) != 0; }
    bool IsFlippedVertically() const { return (m_oProperties.m_ucFlags & FLIP_VERTICAL) != 0; }
    bool IsActualSize() const { return (m_oProperties.m_ucFlags & ACTUAL_SIZE) != 0; }
    void SetFlipHorizontal(bool b) { SetFlag(FLIP_HORIZONTAL, b); }
    void SetFlipVertical(bool b) { SetFlag(FLIP_VERTICAL, b); }
    void SetActualSize(bool b) { SetFlag(ACTUAL_SIZE, b); }
    // Corners 0 top left, 1 top right, 2 bottom right, 3 bottom left.
    using State::GetColor;
    using State::SetColor;
    const ScreenColor& GetColor(int i) const { return m_oProperties.m_aoColors[i & 3]; }
    void SetColor(int i, const ScreenColor& c) { m_oProperties.m_aoColors[i & 3] = c; }
    const ScreenColor& GetShadowColor() const { return m_oProperties.m_oShadowColor; }
    void SetShadowColor(const ScreenColor& c) { m_oProperties.m_oShadowColor = c; }
    signed char GetShadowOffsetX() const { return m_oProperties.m_cShadowOffsetX; }
    signed char GetShadowOffsetY() const { return m_oProperties.m_cShadowOffsetY; }
    void SetShadowOffsetX(signed char c) { m_oProperties.m_cShadowOffsetX = c; }
    void SetShadowOffsetY(signed char c) { m_oProperties.m_cShadowOffsetY = c; }

private:
    enum : unsigned char { FLIP_HORIZONTAL = 0x80, FLIP_VERTICAL = 0x40, ACTUAL_SIZE = 0x20 };
    void SetFlag(unsigned char ucFlag, bool b) {
        m_oProperties.m_ucFlags = static_cast<unsigned char>(b ? m_oProperties.m_ucFlags | ucFlag
                                                               : m_oProperties.m_ucFlags & ~ucFlag);
    }
    template <int I>
    RefPtr<AnonymousType> InternalGetCornerColor(const AnonymousType& parameter) const;
    template <int I>
    void InternalSetCornerColor(const AnonymousType& value, const AnonymousType& parameter);
    template <unsigned char F>
    RefPtr<AnonymousType> InternalGetFlag(const AnonymousType& parameter) const;
    template <unsigned char F>
    void InternalSetFlag(const AnonymousType& value, const AnonymousType& parameter);
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetRegion(const AnonymousType& parameter) const;
    void InternalSetRegion(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowColor(const AnonymousType& parameter) const;
    void InternalSetShadowColor(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowOffset(const AnonymousType& parameter) const;
    void InternalSetShadowOffset(const AnonymousType& value, const AnonymousType& parameter);

    ImageStateProperties m_oProperties;
};

struct TextBaseStateProperties : PropertyObject {
    float m_fRelativeOffsetY = 0.0f;
    short m_sAbsoluteOffsetY = 0;
};

class TextBaseState : public RectState {
    SORVO_OBJECT(TextBaseState, RectState)
    SORVO_PROPERTIES(TextBaseState)
    SORVO_POOLED(TextBaseState)
public:
    static constexpr float ms_defaultRelativeOffsetY = 0.0f;
    static constexpr short ms_defaultAbsoluteOffsetY = 0;

    TextBaseState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;

    // The share of the text's overflow scrolled away (a linked slider sets it).
    float GetRelativeOffsetY() const { return m_oProperties.m_fRelativeOffsetY; }
    void SetRelativeOffsetY(float f) { m_oProperties.m_fRelativeOffsetY = f; }
    // The vertical offset of the text from the state's top, in pixels.
    short GetAbsoluteOffsetY() const { return m_oProperties.m_sAbsoluteOffsetY; }
    void SetAbsoluteOffsetY(short s) { m_oProperties.m_sAbsoluteOffsetY = s; }

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetRelativeOffsetY(const AnonymousType& parameter) const;
    void InternalSetRelativeOffsetY(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAbsoluteOffsetY(const AnonymousType& parameter) const;
    void InternalSetAbsoluteOffsetY(const AnonymousType& value, const AnonymousType& parameter);

    TextBaseStateProperties m_oProperties;
};

struct TextStateProperties : PropertyObject {
    short m_sLeading = 0;
    short m_sTracking = 0;
    float m_fHeight = 0.0f;
    ScreenColor m_oShadowColor;
    signed char m_cShadowOffsetX = 0;
    signed char m_cShadowOffsetY = 0;
};

class TextState : public TextBaseState {
    SORVO_OBJECT(TextState, TextBaseState)
    SORVO_PROPERTIES(TextState)
    SORVO_POOLED(TextState)
    SORVO_ACCEPTS
public:
    TextState() { InitializeValues(); }
    void CopyFrom(const EngineObject* poOther) override;
    void SetDefaultValues() override;
    void Interpolate(const TInterpolationInstruction* poInstruction) override;

    // From one line's top to the next line's top, in pixels at the text's height.
    short GetLeading() const { return m_oProperties.m_sLeading; }
    void SetLeading(short s) { m_oProperties.m_sLeading = s; }
    short GetTracking() const { return m_oProperties.m_sTracking; }
    void SetTracking(short s) { m_oProperties.m_sTracking = s; }
    float GetHeight() const { return m_oProperties.m_fHeight; }
    void SetHeight(float f) { m_oProperties.m_fHeight = f; }
    const ScreenColor& GetShadowColor() const { return m_oProperties.m_oShadowColor; }
    void SetShadowColor(const ScreenColor& c) { m_oProperties.m_oShadowColor = c; }
    signed char GetShadowOffsetX() const { return m_oProperties.m_cShadowOffsetX; }
    signed char GetShadowOffsetY() const { return m_oProperties.m_cShadowOffsetY; }
    void SetShadowOffsetX(signed char c) { m_oProperties.m_cShadowOffsetX = c; }
    void SetShadowOffsetY(signed char c) { m_oProperties.m_cShadowOffsetY = c; }
    // An offset other than (0, 0); the colour plays no part.
    bool HasShadow() const { return m_oProperties.m_cShadowOffsetX != 0 || m_oProperties.m_cShadowOffsetY != 0; }

private:
    void InitializeValues();
    RefPtr<AnonymousType> InternalGetLeading(const AnonymousType& parameter) const;
    void InternalSetLeading(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetTracking(const AnonymousType& parameter) const;
    void InternalSetTracking(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetHeight(const AnonymousType& parameter) const;
    void InternalSetHeight(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowColor(const AnonymousType& parameter) const;
    void InternalSetShadowColor(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetShadowOffset(const AnonymousType& parameter) const;
    void InternalSetShadowOffset(const AnonymousType& value, const AnonymousType& parameter);

    TextStateProperties m_oProperties;
};

}  // namespace sorvo
