#include "menu_engine/states/state.h"

namespace sorvo {

SORVO_DEFINE_TYPE(State, EngineObject);
SORVO_DEFINE_TYPE(PosState, State);
SORVO_DEFINE_TYPE(RotationState, PosState);
SORVO_DEFINE_TYPE(ScaleState, RotationState);
SORVO_DEFINE_TYPE(RectState, ScaleState);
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

}  // namespace sorvo
