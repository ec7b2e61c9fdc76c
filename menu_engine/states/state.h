// Element states: what a widget shows at one moment (position, rotation, scale, rectangle, image,
// text, shape), kept by the widget as its current state and by keyframes along a timeline.
// Stand-in until the states are built: the type records, pools and parent of each kind.
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class State : public EngineObject {
    SORVO_OBJECT(State, EngineObject)
public:
    void Accept(Visitor&) override {}
    void Accept(ConstVisitor&) const override {}
    EngineObject* GetParent() const override { return m_poParent; }
    void SetParent(EngineObject* poParent) override { m_poParent = poParent; }

private:
    EngineObject* m_poParent = nullptr;
};

class PosState : public State {
    SORVO_OBJECT(PosState, State)
    SORVO_POOLED(PosState)
};

class RotationState : public PosState {
    SORVO_OBJECT(RotationState, PosState)
    SORVO_POOLED(RotationState)
};

class ScaleState : public RotationState {
    SORVO_OBJECT(ScaleState, RotationState)
    SORVO_POOLED(ScaleState)
};

class RectState : public ScaleState {
    SORVO_OBJECT(RectState, ScaleState)
    SORVO_POOLED(RectState)
};

class RectShapeState : public RectState {
    SORVO_OBJECT(RectShapeState, RectState)
    SORVO_POOLED(RectShapeState)
};

class ImageState : public RectState {
    SORVO_OBJECT(ImageState, RectState)
    SORVO_POOLED(ImageState)
};

class TextBaseState : public RectState {
    SORVO_OBJECT(TextBaseState, RectState)
    SORVO_POOLED(TextBaseState)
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
};

}  // namespace sorvo
