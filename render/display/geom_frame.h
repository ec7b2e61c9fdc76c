// A transform with a position accessor: the view frame of the cameras and the scene graph.
#pragma once
#include "foundation/maths.h"

class GEOM_Frame {
public:
    GEOM_Frame() { m_oMatrix.Identity(); }

    void Identity() { m_oMatrix.Identity(); }
    // The translation: elements 12, 13 and 14.
    void GetPosition(float* pfX, float* pfY, float* pfZ) const {
        *pfX = m_oMatrix.m[12];
        *pfY = m_oMatrix.m[13];
        *pfZ = m_oMatrix.m[14];
    }

    MTH_CMat4x4 m_oMatrix;
};
