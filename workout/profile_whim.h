// Focus of a day's workout, as the profile, the calendar and the workout generator keep it.
#pragma once

enum eWhim : int {
    WHIM_NONE = -1,  // no focus: what the calendar answers for a day it does not hold
    WHIM_YOGA = 1,
    WHIM_CARDIO = 2,
    WHIM_UPPER_BODY = 3,
    WHIM_CORE = 4,
    WHIM_LOWER_BODY = 5,
    WHIM_COUNT = 7,  // focuses run from 0 to 6
};
