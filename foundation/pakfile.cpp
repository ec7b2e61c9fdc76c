#include "foundation/pakfile.h"

bool CPAKFileMgr::m_bTryDiskFiles = false;
