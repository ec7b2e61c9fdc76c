// The material manager: the materials loaded by name and the global material state that other
// parts switch.
// Stand-in until the material manager is built: only the shadow colour, which the shaders'
// constant colours read.
#pragma once
#include "render/display/displaycontext.h"

class GEOM_MatMgr {
public:
    // The colour shadow casters are drawn with (the sources "tvk::SHADOW_R" .. "tvk::SHADOW_A"
    // of the shaders' constant colours).
    static void SetShadowColor(E3D_Color oColor) { m_oShadowColor = oColor; }

    static E3D_Color m_oShadowColor;
};
