// A renderable: one drawable piece that the render groups sort by its squared distance from the
// camera and draw. It carries four shader-parameter vectors that the material shaders read.
#pragma once
#include "foundation/maths.h"

class GraphCamera;

// The index of one of a renderable's four shader-parameter vectors.
enum eShaderParamIndex {
    SHADER_PARAM_0 = 0,
    SHADER_PARAM_1 = 1,
    SHADER_PARAM_CUSTOM1 = 2,
    SHADER_PARAM_CUSTOM2 = 3,
};

class Renderable {
public:
    static constexpr int NB_SHADER_PARAMS = 4;

    Renderable() = default;
    virtual ~Renderable() = default;
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    // Squared distance from the camera: the depth-sort key.
    virtual float fGetSquaredDepth(GraphCamera* poCamera) = 0;
    virtual void SetCastShadows(bool bCast) { m_bCastShadows = bCast; }
    virtual bool bGetCastsShadows() { return m_bCastShadows; }
    virtual void SetTransparency(bool bTransparent) { m_bTransparent = bTransparent; }
    virtual bool bGetTransparency() { return m_bTransparent; }
    // Draws now.
    virtual void Render() = 0;
    // An index outside 0..3 is warned about and stores nothing.
    virtual void SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& v);
    // The four parameters once one was set, else null.
    virtual MTH_CPoint4* poGetShaderParameters() { return m_bHasParameters ? m_aoShaderParams : nullptr; }
    // An index outside 0..3 is warned about and gives zeros.
    virtual MTH_CPoint4 oGetShaderParameter(eShaderParamIndex eIndex);

protected:
    bool m_bCastShadows = false;
    bool m_bTransparent = false;
    MTH_CPoint4 m_aoShaderParams[NB_SHADER_PARAMS] = {MTH_CPoint4::Zero, MTH_CPoint4::Zero, MTH_CPoint4::Zero,
                                                      MTH_CPoint4::Zero};
    bool m_bHasParameters = false;
};
