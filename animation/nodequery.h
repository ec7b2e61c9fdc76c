// Queries on the nodes of an actor instance (the first node of the exact name) and the facing
// of a model: matrices as the library keeps them, the translation in elements 12 to 14.
#pragma once

#include "foundation/maths.h"

namespace Kinema {
class Actor;
class ActorInstance;
}  // namespace Kinema

// Index of the first node of exactly that name; -1 when there is none.
int iFindNode(const Kinema::Actor* poActor, const char* szName);
// The node's local or world matrix; false when there is no instance or no such node.
bool bGetNodeMatrix(Kinema::ActorInstance* poInstance, const char* szName, bool bLocal, MTH_CMat4x4* poMatrix);
// The translation of the matrix and its Euler angles in radians: x = asin(-m9), then y and z
// from m8, m10 and m1, m5, or, when cos x is 0.0001 or less, y = 0 and z from m4, m0.
void MatrixToPosAngles(const MTH_CMat4x4& roMatrix, MTH_CPoint3* poPosition, MTH_CPoint3* poAngles);
// The matrix that turns about z to look from the position towards the target along row 1, with
// row 0 the side and row 2 up; false, leaving the matrix, when the target is straight above or
// below the position.
bool bFacingMatrix(const MTH_CPoint3& roFrom, const MTH_CPoint3& roTarget, MTH_CMat4x4* poMatrix);
