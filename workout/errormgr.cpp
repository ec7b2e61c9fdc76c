// Stand-in until the error feedback is built.
#include "workout/errormgr.h"

bool CErrorMgr::m_bInError = false;
