// Element states: what a widget shows at one moment (position, rotation, scale, rectangle, image,
// text, shape), kept by the widget as its current state and by keyframes along a timeline.
// Stand-in until the states are built: the type records, pools and parent of each kind.
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class State : public EngineObject {
    SORVO_OBJECT(State, EngineObject)
    SORVO_ACCEPTS
public:
    // Opaque white.
    static const ScreenColor ms_defaultColor;

    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }

private:
    EngineObject* m_poParent = nullptr;
};

class RotationState : public State {
    SORVO_OBJECT(RotationState, State)
    SORVO_POOLED(RotationState)
    SORVO_ACCEPTS
};

class PosState : public RotationState {
    SORVO_OBJECT(PosState, RotationState)
    SORVO_POOLED(PosState)
    SORVO_ACCEPTS
};

class ScaleState : public PosState {
    SORVO_OBJECT(ScaleState, PosState)
    SORVO_POOLED(ScaleState)
    SORVO_ACCEPTS
};

class RectState : public RotationState {
    SORVO_OBJECT(RectState, RotationState)
    SORVO_POOLED(RectState)
    SORVO_ACCEPTS
};

class RectShapeState : public RectState {
    SORVO_OBJECT(RectShapeState, RectState)
    SORVO_POOLED(RectShapeState)
    SORVO_ACCEPTS
};

class ImageState : public RectState {
    SORVO_OBJECT(ImageState, RectState)
    SORVO_POOLED(ImageState)
    SORVO_ACCEPTS
};

class TextBaseState : public RectState {
    SORVO_OBJECT(TextBaseState, RectState)
    SORVO_POOLED(TextBaseState)
    SORVO_ACCEPTS
public:
    // The vertical offset of the text from the state's top, in pixels (a scrolled text's).
    void SetAbsoluteOffsetY(short sOffset) { m_sAbsoluteOffsetY = sOffset; }
    short GetAbsoluteOffsetY() const { return m_sAbsoluteOffsetY; }

private:
    short m_sAbsoluteOffsetY = 0;
};

class TextState : public TextBaseState {
    SORVO_OBJECT(TextState, TextBaseState)
    SORVO_POOLED(TextState)
    SORVO_ACCEPTS
};

}  // namespace sorvo
