#include "render/material/matmgr.h"

E3D_Color GEOM_MatMgr::m_oShadowColor;
