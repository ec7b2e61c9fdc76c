/*
 * Finds nodes by name, copies their matrices and converts between matrices, angles and directions.
 * bGetNodeMatrix relies on iFindNode for the index, while the two matrix functions stand alone and
 * need no actor.
 */
#include "animation/nodequery.h"

#include <cmath>
#include <cstring>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"

int iFindNode(const Kinema::Actor* poActor, const char* szName) {
    if (!poActor || !szName) return -1;
    for (unsigned int i = 0; i < poActor->GetNumNodes(); ++i)
        if (std::strcmp(poActor->GetNode(i)->GetName(), szName) == 0) return static_cast<int>(i);
    return -1;
}

bool bGetNodeMatrix(Kinema::ActorInstance* poInstance, const char* szName, bool bLocal, MTH_CMat4x4* poMatrix) {
    if (!poInstance || !poMatrix) return false;
    // A null name or actor also comes back as -1, so the check below covers them.
    const int iNode = iFindNode(poInstance->GetActor(), szName);
    if (iNode < 0) return false;
    const Kinema::TransformData& roData = poInstance->GetTransformData();
    const KCore::TMatrix<float>* poSource = bLocal ? roData.GetLocalMatrices() : roData.GetWorldMatrices();
    if (!poSource) return false;
    std::memcpy(poMatrix->m, poSource[iNode].m, sizeof poMatrix->m);
    return true;
}

void MatrixToPosAngles(const MTH_CMat4x4& roMatrix, MTH_CPoint3* poPosition, MTH_CPoint3* poAngles) {
    const float* m = roMatrix.m;
    if (poPosition) *poPosition = MTH_CPoint3(m[12], m[13], m[14]);
    if (!poAngles) return;
    // Rounding can push the element slightly past 1, where asin would give NaN, hence the clamp.
    // For m[9] = -0.5 the sine is 0.5 and x about 0.524, or 30 degrees.
    const float fSin = std::fmax(-1.0f, std::fmin(1.0f, -m[9]));
    poAngles->x = std::asin(fSin);
    if (std::cos(poAngles->x) > 0.0001f) {
        poAngles->y = std::atan2(m[8], m[10]);
        poAngles->z = std::atan2(m[1], m[5]);
    } else {
        // With x near a quarter turn, y and z turn about the same axis and only their combination
        // is known, so y is fixed at 0 and z takes it all.
        poAngles->y = 0.0f;
        poAngles->z = std::atan2(-m[4], m[0]);
    }
}

bool bFacingMatrix(const MTH_CPoint3& roFrom, const MTH_CPoint3& roTarget, MTH_CMat4x4* poMatrix) {
    float dx = roTarget.x - roFrom.x, dy = roTarget.y - roFrom.y;
    // Height is ignored; without a horizontal distance the division below would be by zero.
    if (dx == 0.0f && dy == 0.0f) return false;
    const float fLength = std::sqrt(dx * dx + dy * dy);
    dx /= fLength;
    dy /= fLength;
    // side = d x (0, 0, 1)
    poMatrix->Identity();
    float* m = poMatrix->m;
    // From (0, 0) to (3, 4) the direction is (0.6, 0.8), so row 0 is (0.8, -0.6, 0) and row 1
    // (0.6, 0.8, 0).
    m[0] = dy, m[1] = -dx, m[2] = 0.0f;
    m[4] = dx, m[5] = dy, m[6] = 0.0f;
    m[8] = 0.0f, m[9] = 0.0f, m[10] = 1.0f;
    return true;
}
