/*
 * Stores and returns a renderable's shader vectors behind a range check, so a bad index never
 * reaches the array.
 */
#include "render/scene/renderable.h"

#include "foundation/error.h"

namespace {

// Negative indices compare as large unsigned values.
bool bInRange(eShaderParamIndex eIndex) {
    return static_cast<unsigned int>(eIndex) < static_cast<unsigned int>(Renderable::NB_SHADER_PARAMS);
}

}  // namespace

void Renderable::SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& v) {
    if (!bInRange(eIndex)) {
        warning_expanded(ERR_FILE, __LINE__, "Renderable:Setting out of bounds program parameter\n");
        return;
    }
    m_aoShaderParams[eIndex] = v;
    // One valid set makes poGetShaderParameters return the whole array, in which vectors not yet
    // set are still zero.
    m_bHasParameters = true;
}

MTH_CPoint4 Renderable::oGetShaderParameter(eShaderParamIndex eIndex) {
    if (!bInRange(eIndex)) {
        warning_expanded(ERR_FILE, __LINE__, "Renderable:Setting out of bounds program parameter\n");
        return MTH_CPoint4::Zero;
    }
    return m_aoShaderParams[eIndex];
}
