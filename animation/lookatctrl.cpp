/*
 * Gives named bones look-at controllers and steers them as a group. Init has to come before
 * AffectBone, which finds the node, sets up a controller, hands it to the actor instance and keeps
 * a plain pointer in a slot. Group calls first look that pointer up in the instance's list, since
 * the instance owns the controller and may have dropped it.
 */
#include "animation/lookatctrl.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "animation/animatedmodel.h"
#include "animation/core/kmath.h"
#include "animation/core/matrix.h"
#include "animation/library/actorinstance.h"
#include "animation/library/lookatcontroller.h"
#include "animation/nodequery.h"

namespace {

constexpr float kHalfPi = KCore::Math::halfPi;

// Rows 0 and 2 turned by the angle (x, y and z columns), both from the rows before.
void MixRows(KCore::TMatrix<float>& roMatrix, float fCos, float fSin) {
    // Four floats make a row, so m[c] is row 0 and m[8 + c] is row 2. Row 1 and the fourth column
    // stay as they are.
    float* m = roMatrix.m;
    for (int c = 0; c < 3; ++c) {
        const float fRow0 = m[c], fRow2 = m[8 + c];
        m[c] = fRow0 * fCos - fRow2 * fSin;
        m[8 + c] = fRow0 * fSin + fRow2 * fCos;
    }
}

// The post-rotation of the last predefined set the constraints equal; false for none.
bool bPostRotation(const CLookAtController::LookAtEulerConstraints& roConstraints, KCore::TMatrix<float>& roMatrix) {
    // The limits are compared by value, so a caller's own set with equal numbers gets the same
    // post-rotation. Without a match roMatrix is not written, and the result must be checked
    // before it is used.
    bool bMatched = false;
    if (roConstraints == CLookAtController::EC_R_EYE || roConstraints == CLookAtController::EC_L_EYE) {
        // A tenth of a right angle, 9 degrees.
        const float a = kHalfPi / 10.0f;
        roMatrix.SetRotationMatrixX(-kHalfPi);
        MixRows(roMatrix, std::cos(a), std::sin(a));
        bMatched = true;
    }
    if (roConstraints == CLookAtController::EC_HEAD) {
        roMatrix.SetRotationMatrixX(-kHalfPi);
        MixRows(roMatrix, static_cast<float>(std::cos(-0.2)), static_cast<float>(std::sin(-0.2)));
        bMatched = true;
    }
    if (roConstraints == CLookAtController::EC_SPINE_DN) {
        roMatrix.SetRotationMatrixX(kHalfPi);
        bMatched = true;
    }
    if (roConstraints == CLookAtController::EC_SPINE_UP) {
        // 1.025 right angles, or 92.25 degrees.
        roMatrix.SetRotationMatrixX(0.025f * kHalfPi + kHalfPi);
        bMatched = true;
    }
    return bMatched;
}

}  // namespace

// Both eyes have the same limits, about 115 degrees either way about x and y with z held at 0, so
// they cannot be told apart by comparison.
const CLookAtController::LookAtEulerConstraints CLookAtController::EC_R_EYE = {{-2.0f, -2.0f, 0.0f},
                                                                              {2.0f, 2.0f, 0.0f}};
const CLookAtController::LookAtEulerConstraints CLookAtController::EC_L_EYE = {{-2.0f, -2.0f, 0.0f},
                                                                              {2.0f, 2.0f, 0.0f}};
// In degrees, about x from -12 to 99 and about y from -60 to roughly 82.
const CLookAtController::LookAtEulerConstraints CLookAtController::EC_HEAD = {
    {-(kHalfPi / 7.5f), -(kHalfPi / 1.5f), 0.0f}, {1.1f * kHalfPi, kHalfPi / 1.1f, 0.0f}};
// The x range is centred on -90 degrees, with 0.3 radians (about 17 degrees) to each side.
const CLookAtController::LookAtEulerConstraints CLookAtController::EC_SPINE_UP = {{-0.3f - kHalfPi, -0.1f, 0.0f},
                                                                                 {0.3f - kHalfPi, 0.1f, 0.0f}};
const CLookAtController::LookAtEulerConstraints CLookAtController::EC_SPINE_DN = {{-0.3f - kHalfPi, 0.0f, 0.0f},
                                                                                 {0.3f - kHalfPi, 0.0f, 0.0f}};

bool CLookAtController::LookAtEulerConstraints::operator==(const LookAtEulerConstraints& roOther) const {
    // Exact float comparison: limits that differ in the last bit do not match, and bPostRotation
    // then finds no set.
    for (int i = 0; i < 3; ++i)
        if (m_afMin[i] != roOther.m_afMin[i] || m_afMax[i] != roOther.m_afMax[i]) return false;
    return true;
}

bool CLookAtController::AffectBone(const char* szBoneName, const LookAtEulerConstraints& roConstraints,
                                   float fInterpolationSpeed, float fWeight) {
    if (!szBoneName) return false;
    // The name is cut before the search, so an overlong name is compared in the same form as it
    // was stored. The node lookup below uses the full name.
    LookAtSlot oSlot;
    std::strncpy(oSlot.m_szName, szBoneName, NAME_SIZE - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    oSlot.m_szName[NAME_SIZE - 1] = '\0';
    for (int i = 0; i < m_aoSlots.iGetNbElem(); ++i) {
        const LookAtSlot* poSlot = m_aoSlots.poGetAt(i);
        if (poSlot->m_poController && strcasecmp(poSlot->m_szName, oSlot.m_szName) == 0) return false;
    }
    // The model, instance and node are checked before anything is allocated, so these failures
    // leave nothing to undo.
    Kinema::ActorInstance* poInstance = m_poModel ? m_poModel->poGetActorInstance() : nullptr;
    const int iNode = poInstance ? iFindNode(poInstance->GetActor(), szBoneName) : -1;
    if (iNode < 0) return false;

    auto* poController = new Kinema::LookAtController(poInstance, static_cast<unsigned int>(iNode));
    poController->SetInterpolationSpeed(fInterpolationSpeed);
    // Starts a fade of 1.5 s towards fWeight instead of a jump. A later Activate replaces this
    // target with 1.
    poController->SetWeight(fWeight, 1.5f);
    KCore::TMatrix<float> oPost;
    if (bPostRotation(roConstraints, oPost)) poController->SetPostRotation(oPost);
    poController->SetEulerConstraints(
        KCore::TVector3<float>(roConstraints.m_afMin[0], roConstraints.m_afMin[1], roConstraints.m_afMin[2]),
        KCore::TVector3<float>(roConstraints.m_afMax[0], roConstraints.m_afMax[1], roConstraints.m_afMax[2]));
    poController->SetConstraintType(Kinema::LookAtController::CONSTRAINT_ELLIPSE);
    // Ownership passes to the instance only on success. After a refusal the controller is deleted
    // here, and no slot is added that would point to it.
    if (!poInstance->AddWorldSpaceController(poController)) {
        delete poController;
        return false;
    }
    oSlot.m_poController = poController;
    m_aoSlots.iAdd(oSlot);
    return true;
}

const CLookAtController::LookAtSlot* CLookAtController::poGetSlot(int i) const {
    return i >= 0 && i < m_aoSlots.iGetNbElem() ? m_aoSlots.poGetAt(i) : nullptr;
}

Kinema::LookAtController* CLookAtController::poLiveController(int i) const {
    // The index is not checked here: callers must keep it between 0 and the slot count, as the
    // loops below do.
    Kinema::LookAtController* poController = m_aoSlots.poGetAt(i)->m_poController;
    const Kinema::ActorInstance* poInstance = m_poModel ? m_poModel->poGetActorInstance() : nullptr;
    if (!poController || !poInstance) return nullptr;
    // Only addresses are compared, so a controller that the instance has already destroyed is not
    // dereferenced.
    for (unsigned int c = 0; c < poInstance->GetNumWorldSpaceControllers(); ++c)
        if (poInstance->GetWorldSpaceController(c) == poController) return poController;
    return nullptr;
}

void CLookAtController::Activate() {
    for (int i = 0; i < m_aoSlots.iGetNbElem(); ++i)
        if (Kinema::LookAtController* poController = poLiveController(i)) poController->Activate(FADE_TIME);
}

void CLookAtController::Deactivate() {
    for (int i = 0; i < m_aoSlots.iGetNbElem(); ++i)
        if (Kinema::LookAtController* poController = poLiveController(i)) poController->Deactivate(FADE_TIME);
}

void CLookAtController::SetTargetPoint(const KCore::TVector3<float>& roPoint) {
    // Each live controller gets the same point. Weights are untouched, so aiming alone does not
    // start a fade.
    for (int i = 0; i < m_aoSlots.iGetNbElem(); ++i)
        if (Kinema::LookAtController* poController = poLiveController(i)) poController->SetGoal(roPoint);
}

// No weight changes here: controllers still in the instance carry on as they were, and can no
// longer be reached through this object. Call Deactivate first if they should fade out.
void CLookAtController::Finish() { m_aoSlots.Reset(); }
