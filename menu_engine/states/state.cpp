#include "menu_engine/states/state.h"

#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(State, EngineObject);
const ScreenColor State::ms_defaultColor(0xFFFFFFFFu);
SORVO_DEFINE_TYPE(RotationState, State);
SORVO_DEFINE_TYPE(PosState, RotationState);
SORVO_DEFINE_TYPE(ScaleState, PosState);
SORVO_DEFINE_TYPE(RectState, RotationState);
SORVO_DEFINE_TYPE(RectShapeState, RectState);
SORVO_DEFINE_TYPE(ImageState, RectState);
SORVO_DEFINE_TYPE(TextBaseState, RectState);
SORVO_DEFINE_TYPE(TextState, TextBaseState);

SORVO_DEFINE_CENSUS_POOL(PosState);
SORVO_DEFINE_CENSUS_POOL(RotationState);
SORVO_DEFINE_CENSUS_POOL(ScaleState);
SORVO_DEFINE_CENSUS_POOL(RectState);
SORVO_DEFINE_CENSUS_POOL(RectShapeState);
SORVO_DEFINE_CENSUS_POOL(ImageState);
SORVO_DEFINE_CENSUS_POOL(TextBaseState);
SORVO_DEFINE_CENSUS_POOL(TextState);

SORVO_DEFINE_ACCEPT(State)
SORVO_DEFINE_ACCEPT(PosState)
SORVO_DEFINE_ACCEPT(RotationState)
SORVO_DEFINE_ACCEPT(ScaleState)
SORVO_DEFINE_ACCEPT(RectState)
SORVO_DEFINE_ACCEPT(RectShapeState)
SORVO_DEFINE_ACCEPT(ImageState)
SORVO_DEFINE_ACCEPT(TextBaseState)
SORVO_DEFINE_ACCEPT(TextState)

}  // namespace sorvo
