#include "menu_engine/document/actionexecuter.h"

namespace sorvo {

SORVO_DEFINE_TYPE(ActionExecuter, EngineObject);
SORVO_DEFINE_TYPE(ActionExecuterEvent, ActionExecuter);
SORVO_DEFINE_TYPE(ActionExecuterInputable, ActionExecuterEvent);
SORVO_DEFINE_TYPE(ActionExecuterFocusable, ActionExecuterInputable);
SORVO_DEFINE_TYPE(ActionExecuterPage, ActionExecuterInputable);
SORVO_DEFINE_TYPE(ActionExecuterPageInstance, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterListbox, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterEditbox, ActionExecuterFocusable);
SORVO_DEFINE_TYPE(ActionExecuterSlider, ActionExecuterFocusable);

SORVO_DEFINE_CENSUS_POOL(ActionExecuter);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterEvent);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterInputable);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterFocusable);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterPage);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterPageInstance);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterListbox);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterEditbox);
SORVO_DEFINE_CENSUS_POOL(ActionExecuterSlider);

}  // namespace sorvo
