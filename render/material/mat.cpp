/*
 * Stores a material's name and hands out its techniques, falling back to the manager's blank one
 * when there are none.
 */
#include "render/material/mat.h"

#include <cstdio>

#include "foundation/error.h"
#include "render/material/matmgr.h"

void GEOM_Mat::SetName(const char* szName) { std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : ""); }

GEOM_MatTechnique* GEOM_Mat::poGetTechnique(int i) const {
    // The list yields a pointer to its element, so a null here means no such entry.
    GEOM_MatTechnique* const* ppoTechnique = m_aoTechniques.poGetAt(i);
    return ppoTechnique ? *ppoTechnique : nullptr;
}

GEOM_MatTechnique* GEOM_Mat::poGetSuitableTechnique(float, bool) {
    if (m_aoTechniques.iGetNbElem() > 0) return poGetTechnique(0);
    scr_printf("GEOM_Material: Can't find suitable technique for %s. Using default technique\n.", m_szName);
    return GEOM_MatMgr::poGetBlankTechnique();
}
