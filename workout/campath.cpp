/*
 * Loads camera paths from file and plays them as a moving eye, target, tilt and field of view. A
 * file becomes a set of curves, each a key track with optional Bezier handles, and preparing the
 * sequence picks the interpolation and finds the duration. During playback the camera advances its
 * time, scaled by any easing, evaluates the curves into a pose and adds the offsets. SetAsCurrent
 * then turns that pose into the view. The camera borrows its sequence, so whoever owns the
 * sequence must detach it before deleting it.
 */
#include "workout/campath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/core/memory.h"
#include "animation/library/hermiteinterpolator.h"
#include "animation/library/linearinterpolator.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "render/display/displaycontext.h"
#include "render/shader/shadermgr.h"

namespace {

constexpr unsigned short kHandleCategory = 305;
constexpr float kWarpTolerance = 0.0001f;

// Cubic Bezier in one dimension: s = 0 gives p0 and s = 1 gives p3, while p1 and p2 pull the curve
// without generally lying on it.
float fCubic(float p0, float p1, float p2, float p3, float s) {
    const float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * s * r * r * p1 + 3.0f * s * s * r * p2 + s * s * s * p3;
}

// Bezier over the handle values of a camera curve: segment j is shaped by handle values 2j and
// 2j + 1. A segment without handles is straight.
class CHandleBezierInterpolator : public Kinema::Interpolator<float, float> {
public:
    float Interpolate(unsigned int uiKey, float s) const override {
        // The cast is valid only while the interpolator is attached to a CTimeLine, which is why
        // GetValue relinks it first.
        const CTimeLine<float>* poCurve = static_cast<const CTimeLine<float>*>(mKeyTrack);
        const float v0 = poCurve->GetKey(static_cast<unsigned short>(uiKey)).GetValue();
        if (uiKey + 1 >= poCurve->GetNumKeys()) return v0;
        const float v1 = poCurve->GetKey(static_cast<unsigned short>(uiKey + 1)).GetValue();
        // Control points at the thirds make the cubic a straight line: from 0 to 9 they are 3 and
        // 6, and s = 0.5 gives 4.5.
        float c = v0 + (v1 - v0) / 3.0f, d = v0 + 2.0f * (v1 - v0) / 3.0f;
        if (static_cast<int>(2 * uiKey + 1) < poCurve->m_iNbHandles) {
            c = poCurve->m_pHandleValues[2 * uiKey];
            d = poCurve->m_pHandleValues[2 * uiKey + 1];
        }
        return fCubic(v0, c, d, v1, s);
    }
    unsigned int GetType() const override { return Kinema::INTERPOLATOR_BEZIER; }
    const char* GetTypeString() const override { return "BezierInterpolator"; }
};

Kinema::Interpolator<float, float>* poNewInterpolator(unsigned char ucMode) {
    // A mode that is neither Bezier nor TCB falls back to linear.
    if (ucMode == CTimeLine<float>::MODE_BEZIER) return new CHandleBezierInterpolator;
    if (ucMode == CTimeLine<float>::MODE_TCB) return new Kinema::TCBSplineInterpolator<float, float>;
    return new Kinema::LinearInterpolator<float, float>;
}

// Reads a curve record (with handles for "ACAM"). The counts are checked against the bytes left
// before anything is allocated, so a short file is refused without reading past its end.
bool bReadCurve(CMFile* poFile, CTimeLine<float>* poCurve, float fScale, bool bHandles) {
    const int iKeys = static_cast<unsigned short>(poFile->sRead());
    // Each segment between two keys has two handles, so a single key has none.
    const int iHandles = bHandles && iKeys > 0 ? 2 * (iKeys - 1) : 0;
    // A key or handle takes 8 bytes, a time and a value, and the record ends with 2 more. Three
    // keys with four handles need 58 bytes after the count.
    const long lNeeded = 8L * (iKeys + iHandles) + 2;
    if (poFile->bFailed() || lNeeded > poFile->iSize() - poFile->iGetPos()) return false;
    if (bHandles && iKeys > 0 && !poCurve->bMakeHandles(iHandles)) return false;
    int iHandle = 0;
    // The scale applies to values only, so scaling a path does not change its timing.
    auto ReadHandle = [&]() {
        poCurve->m_pfHandleTimes[iHandle] = poFile->fRead();
        poCurve->m_pHandleValues[iHandle++] = poFile->fRead() * fScale;
    };
    for (int i = 0; i < iKeys; ++i) {
        const float fTime = poFile->fRead();
        const float fValue = poFile->fRead() * fScale;
        // Keys are appended, so the curve must be empty on entry or the handle indices would no
        // longer match the segments.
        if (!poCurve->bAddKey(fTime, fValue)) return false;
        // Handles are stored around their key: the incoming one first, then the outgoing one. The
        // first key has no incoming handle and the last no outgoing one, which puts the two
        // handles of segment j at 2j and 2j + 1.
        if (bHandles && i > 0) ReadHandle();
        if (bHandles && i < iKeys - 1) ReadHandle();
    }
    // Consumes the closing 2 bytes so that the next curve starts at the right position.
    poFile->sRead();
    return !poFile->bFailed();
}

// The loader behind CCamSequence::Load and CAnimCamera::bImportSequence.
bool bLoadSequence(const char* szPath, CCamSequence* poSequence, float fScale) {
    if (!poSequence) return false;
    // Clearing first means that a failed load leaves an empty sequence, not the previous path.
    poSequence->Clear();
    if (!szPath) return false;
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        warning_expanded(ERR_FILE, __LINE__, "Can't open '%s'\n", szPath);
        return false;
    }
    // Set before the content is checked, so a file that opens but is refused still leaves its
    // name. CAutoAnimCamera::LoadSequences relies on this to recognise a file that could not be
    // opened.
    std::snprintf(poSequence->m_szName, sizeof poSequence->m_szName, "%s", szPath);
    char acMagic[4] = {0, 0, 0, 0};
    poFile->Seek(0, 0);
    poFile->pcRead(4, acMagic);
    int iKind = CCamSequence::KIND_EMPTY;
    if (!std::memcmp(acMagic, "ACAM", 4)) iKind = CCamSequence::KIND_ACAM;
    if (!std::memcmp(acMagic, "ACAF", 4)) iKind = CCamSequence::KIND_ACAF;
    const int iVersion = poFile->cRead();
    poFile->cRead();
    bool bCurves = iKind != CCamSequence::KIND_EMPTY && !poFile->bFailed();
    if (bCurves && iVersion != 1) {
        poFile->Close();
        error_expanded(ERR_FILE, __LINE__, "Unsupported version in '%s', version %d is required", szPath, 1);
        return false;
    }
    for (int i = 0; bCurves && i < CCamSequence::NUM_CURVES; ++i)
        bCurves = bReadCurve(poFile, &poSequence->m_aoCurves[i], fScale, iKind == CCamSequence::KIND_ACAM);
    poFile->Close();
    if (!bCurves) {
        // Drops the curves read before the failure, so no partly loaded path can be played.
        poSequence->Clear();
        error_expanded(ERR_FILE, __LINE__, "Invalid CAM file '%s'\n", szPath);
        return false;
    }
    // The kind must be set before Prepare, which derives the interpolation mode from it.
    poSequence->m_iKind = iKind;
    poSequence->Prepare();
    return true;
}

}  // namespace

// ---- CTimeLine ----

template <typename T>
CTimeLine<T>::CTimeLine(const CTimeLine& roOther) : Kinema::KeyTrack<T, T>() {
    const unsigned short n = roOther.GetNumKeys();
    if (n && this->SetNumKeys(n))
        for (unsigned short i = 0; i < n; ++i) this->SetKey(i, roOther.GetKey(i).GetTime(), roOther.GetKey(i).GetValue());
    if (roOther.m_iNbHandles && bMakeHandles(roOther.m_iNbHandles)) {
        std::memcpy(m_pfHandleTimes, roOther.m_pfHandleTimes, sizeof(float) * m_iNbHandles);
        std::memcpy(m_pHandleValues, roOther.m_pHandleValues, sizeof(T) * m_iNbHandles);
    }
    m_ucMode = roOther.m_ucMode;
    if (roOther.GetInterpolator()) {
        // The copy gets an interpolator of its own in the same mode, because an interpolator
        // refers back to a single track.
        this->SetInterpolator(poNewInterpolator(m_ucMode));
        if (this->GetInterpolator()) this->GetInterpolator()->Init();
    }
}

template <typename T>
bool CTimeLine<T>::bAddKey(float fTime, T value) {
    const unsigned short n = this->GetNumKeys();
    // The key count is an unsigned short, so a track already holding kNoKey keys is refused before
    // it grows.
    if (n == Kinema::KeyTrack<T, T>::kNoKey || !this->SetNumKeys(static_cast<unsigned short>(n + 1))) return false;
    this->SetKey(n, fTime, value);
    return true;
}

template <typename T>
bool CTimeLine<T>::bMakeHandles(int iCount) {
    // Any earlier handles are lost. The new arrays are not initialised here, so the caller must
    // fill them.
    FreeHandles();
    if (iCount <= 0) return true;
    m_pfHandleTimes = static_cast<float*>(KCore::Allocate(sizeof(float) * iCount, kHandleCategory));
    m_pHandleValues = static_cast<T*>(KCore::Allocate(sizeof(T) * iCount, kHandleCategory));
    if (!m_pfHandleTimes || !m_pHandleValues) {
        FreeHandles();
        return false;
    }
    // The count is set only once both arrays exist, so a count above 0 means both can be read.
    m_iNbHandles = iCount;
    return true;
}

template <typename T>
void CTimeLine<T>::FreeHandles() {
    KCore::Free(m_pfHandleTimes);
    KCore::Free(m_pHandleValues);
    m_pfHandleTimes = nullptr;
    m_pHandleValues = nullptr;
    m_iNbHandles = 0;
}

template <typename T>
void CTimeLine<T>::Clear() {
    this->RemoveAllKeys();
    this->SetInterpolator(nullptr);
    FreeHandles();
}

template <typename T>
void CTimeLine<T>::Relink() {
    // The interpolator holds a pointer to its track, which would be out of date if the curve now
    // lives at another address.
    if (this->GetInterpolator()) this->GetInterpolator()->SetKeyTrack(this);
}

template <typename T>
void CTimeLine<T>::Prepare(unsigned char ucMode) {
    m_ucMode = ucMode == MODE_BEZIER || ucMode == MODE_TCB ? ucMode : static_cast<unsigned char>(MODE_LINEAR);
    this->SetInterpolator(poNewInterpolator(m_ucMode));
    // The handles move with their keys, so a curve that starts late keeps its shape.
    const float fFirst = this->GetFirstTime();
    // With a first key at 2.0, a handle time of 2.5 becomes 0.5. Curves that start at or before 0
    // are left alone.
    if (this->GetNumKeys() && fFirst > 0.0f)
        for (int i = 0; i < m_iNbHandles; ++i) m_pfHandleTimes[i] -= fFirst;
    this->Init();
}

template <typename T>
bool CTimeLine<T>::bFindSegment(float fTime, unsigned int& ruiKey, float& rfParam) {
    const unsigned int n = this->GetNumKeys();
    const unsigned int j = Kinema::KeyFrameFinder<T, T>::FindKey(fTime, this);
    if (j == Kinema::KeyTrack<T, T>::kNoKey || j + 1 >= n) return false;
    const float t0 = this->GetKey(static_cast<unsigned short>(j)).GetTime();
    const float t1 = this->GetKey(static_cast<unsigned short>(j + 1)).GetTime();
    float a = t0 + (t1 - t0) / 3.0f, b = t0 + 2.0f * (t1 - t0) / 3.0f;
    if (static_cast<int>(2 * j + 1) < m_iNbHandles) {
        a = m_pfHandleTimes[2 * j];
        b = m_pfHandleTimes[2 * j + 1];
    }
    float fLow = 0.0f, fHigh = 1.0f, s = 0.5f;
    // Bisection, which needs time to rise with s. For a straight segment from 0 to 3 and fTime
    // 0.75, s = 0.5 gives 1.5, which is too late, and s = 0.25 gives 0.75 and stops. If the
    // halvings run out, the last s is used.
    for (int i = 0; i < MAX_HALVINGS; ++i) {
        s = fLow + 0.5f * (fHigh - fLow);
        const float fDiff = fCubic(t0, a, b, t1, s) - fTime;
        if (fDiff > kWarpTolerance)
            fHigh = s;
        else if (fDiff < -kWarpTolerance)
            fLow = s;
        else
            break;
    }
    ruiKey = j;
    rfParam = s;
    return true;
}

template <typename T>
float CTimeLine<T>::fGetTFactor(float fTime) {
    unsigned int j;
    float s;
    if (m_ucMode != MODE_BEZIER || !bFindSegment(fTime, j, s)) return fTime;
    const float t0 = this->GetKey(static_cast<unsigned short>(j)).GetTime();
    return t0 + s * (this->GetKey(static_cast<unsigned short>(j + 1)).GetTime() - t0);
}

template <typename T>
T CTimeLine<T>::GetValue(float fTime) {
    const unsigned short n = this->GetNumKeys();
    if (n == 0) return T();
    // NaN fails ordinary comparisons and would slip through to the key search, so it is caught
    // here and gives the first value.
    if (std::isnan(fTime) || fTime < this->GetFirstTime()) return this->GetKey(0).GetValue();
    if (fTime >= this->GetLastTime()) return this->GetKey(static_cast<unsigned short>(n - 1)).GetValue();
    Relink();
    unsigned int j;
    float s;
    // In Bezier mode the parameter comes from the time curve. The other modes, or a failed search,
    // use the key track's own evaluation.
    if (m_ucMode == MODE_BEZIER && this->GetInterpolator() && bFindSegment(fTime, j, s))
        return this->GetInterpolator()->Interpolate(j, s);
    return this->GetValueAtTime(fTime);
}

// The member templates are defined in this source file, so a type used elsewhere needs its own
// instantiation here.
template class CTimeLine<float>;

// ---- CCamSequence ----

void CCamSequence::Load(const char* szPath, float fScale) { bLoadSequence(szPath, this, fScale); }

bool CCamSequence::ImportCurve(CMFile* poFile, CTimeLine<float>* poCurve, float fScale) {
    return poFile && poCurve && bReadCurve(poFile, poCurve, fScale, true);
}

void CCamSequence::Prepare() {
    const unsigned char ucMode = m_iKind == KIND_ACAM ? CTimeLine<float>::MODE_BEZIER : CTimeLine<float>::MODE_LINEAR;
    m_fDuration = 0.0f;
    for (CTimeLine<float>& roCurve : m_aoCurves) {
        roCurve.Prepare(ucMode);
        // The last time is read after the curve is prepared, since preparing may shift it. Curves
        // ending at 4 and 6.5 give a duration of 6.5, and shorter curves hold their last value.
        if (roCurve.GetNumKeys() && roCurve.GetLastTime() > m_fDuration) m_fDuration = roCurve.GetLastTime();
    }
}

// The name is left as it is, so an emptied sequence can still show which file it came from.
void CCamSequence::Clear() {
    for (CTimeLine<float>& roCurve : m_aoCurves) roCurve.Clear();
    m_fDuration = 0.0f;
    m_iKind = KIND_EMPTY;
}

// ---- CAnimCamera ----

bool CAnimCamera::bImportSequence(const char* szPath, CCamSequence* poSequence, float fScale) {
    return bLoadSequence(szPath, poSequence, fScale);
}

void CAnimCamera::Init() {
    m_oFrame.Identity();
    m_oCamera.SetViewFrame(&m_oFrame);
    m_oCamera.SetNearFar(25.0f, 10000000.0f);
    m_oEye = m_oTarget = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_fTilt = 0.0f;
    m_fFov = 60.0f;
    m_oWorldTargetOffset = m_oCameraTargetOffset = m_oCameraShift = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_poSequence = nullptr;
    m_bPaused = false;
    m_fEaseInTime = m_fEaseOutTime = 2.5f;
    // An elapsed time of -1 means that the easing is not running, and 0 or more means that it is.
    m_fEaseInElapsed = m_fEaseOutElapsed = -1.0f;
    m_oUp = MTH_CPoint3(0.0f, 0.0f, 1.0f);
    m_fTime = 0.0f;
    m_bStopWhenEasedOut = m_bLoop = false;
}

void CAnimCamera::UpdateState(float fTime) {
    // Without a usable sequence the last pose is kept.
    if (!m_poSequence || m_poSequence->m_iKind == CCamSequence::KIND_EMPTY) return;
    CTimeLine<float>* poCurves = m_poSequence->m_aoCurves;
    m_oEye = MTH_CPoint3(poCurves[CCamSequence::CURVE_EYE_X].GetValue(fTime),
                         poCurves[CCamSequence::CURVE_EYE_Y].GetValue(fTime),
                         poCurves[CCamSequence::CURVE_EYE_Z].GetValue(fTime));
    m_oTarget = MTH_CPoint3(poCurves[CCamSequence::CURVE_TARGET_X].GetValue(fTime),
                            poCurves[CCamSequence::CURVE_TARGET_Y].GetValue(fTime),
                            poCurves[CCamSequence::CURVE_TARGET_Z].GetValue(fTime));
    m_fTilt = poCurves[CCamSequence::CURVE_TILT].GetValue(fTime);
    m_fFov = poCurves[CCamSequence::CURVE_FOV].GetValue(fTime);
}

void CAnimCamera::Update(float fDeltaT) {
    if (m_fEaseInElapsed >= 0.0f) {
        if (m_fEaseInElapsed < m_fEaseInTime) {
            // Easing slows the playback clock, not the camera directly. With an ease time of 2.5,
            // playback runs at half speed after 1.25. The elapsed time must grow by the unscaled
            // step, otherwise an ease starting at 0 would never advance.
            const float fScale = m_fEaseInElapsed / m_fEaseInTime;
            m_fEaseInElapsed += fDeltaT;
            fDeltaT *= fScale;
        } else {
            m_fEaseInElapsed = -1.0f;
        }
    }
    // The methods that start one easing switch the other off, so the step is scaled by one of them
    // at most.
    if (m_fEaseOutElapsed >= 0.0f) {
        if (m_fEaseOutElapsed < m_fEaseOutTime) {
            const float fScale = 1.0f - m_fEaseOutElapsed / m_fEaseOutTime;
            m_fEaseOutElapsed += fDeltaT;
            fDeltaT *= fScale;
        } else {
            if (m_bStopWhenEasedOut)
                m_poSequence = nullptr;
            else
                m_bPaused = true;
            m_fEaseOutElapsed = -1.0f;
        }
    }
    // Offsets go onto a freshly evaluated pose only, so a held pose does not drift.
    const bool bEvaluated = m_poSequence && !m_bPaused && m_poSequence->m_iKind != CCamSequence::KIND_EMPTY;
    if (m_poSequence && !m_bPaused) {
        m_fTime += fDeltaT;
        // A loop restarts at exactly 0 and drops any overshoot. Otherwise the time stays on the
        // end, which CAutoAnimCamera reads as a finished path.
        if (m_fTime > m_poSequence->m_fDuration) m_fTime = m_bLoop ? 0.0f : m_poSequence->m_fDuration;
        UpdateState(m_fTime);
    }
    m_oUp = oUpVector(m_fTilt);
    if (bEvaluated) ApplyOffsets();
    GEOM_MatShaderMgr::SetEyePositionDirection(m_oEye, m_oTarget);
}

MTH_CPoint3 CAnimCamera::oUpVector(float fTiltDegrees) {
    MTH_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    // Without tilt the rotation is skipped and the vector is exactly vertical.
    if (fTiltDegrees == 0.0f) return oUp;
    MTH_CMat3x3 oTilt;
    oTilt.Rotate('y', -fTiltDegrees);
    MTH_CPoint3 oTilted;
    oTilt.MultVec3(oUp, oTilted);
    return oTilted;
}

void CAnimCamera::ApplyOffsets() {
    // The world offset is added as it is, while the other two are given along the camera's axes
    // and turned by the frame matrix first. The target offset changes only the aim, and the shift
    // moves eye and target together, which keeps the viewing direction.
    m_oTarget = m_oTarget + m_oWorldTargetOffset;
    MTH_CPoint3 oWorld;
    m_oFrame.m_oMatrix.Mult3x3Vec3t(m_oCameraTargetOffset, oWorld);
    m_oTarget = m_oTarget + oWorld;
    m_oFrame.m_oMatrix.Mult3x3Vec3t(m_oCameraShift, oWorld);
    m_oTarget = m_oTarget + oWorld;
    m_oEye = m_oEye + oWorld;
}

void CAnimCamera::SetAsCurrent() {
    auto bUsable = [](float fFov) { return fFov > 0.0f && fFov < 180.0f; };
    const float fPrevious = m_oCamera.fGetFov();
    // Prefers the path's field of view, then the camera's previous one, then 60. Values such as 0,
    // 180 or NaN are not usable.
    const float fFov = bUsable(m_fFov) ? m_fFov : bUsable(fPrevious) ? fPrevious : 60.0f;
    const bool bOnTarget = m_oEye.x == m_oTarget.x && m_oEye.y == m_oTarget.y && m_oEye.z == m_oTarget.z;
    // With eye and target at the same point there is no viewing direction, so the camera keeps its
    // earlier view.
    if (!bOnTarget) m_oCamera.LookAt(m_oEye, m_oTarget, m_oUp, fFov);
    if (gDC) m_oCamera.PrepareDC(gDC);
}

void CAnimCamera::PlaySequence(CCamSequence* poSequence, bool bLoop) {
    m_poSequence = poSequence;
    m_bLoop = bLoop;
    m_fEaseOutElapsed = -1.0f;
    m_fEaseInElapsed = 0.0f;
    if (poSequence) {
        m_fTime = 0.0f;
        // Evaluates the first pose at once, so SetAsCurrent shows the new path even before the
        // next update. With a null sequence the time and the pose stay as they were.
        UpdateState(0.0f);
    }
}

void CAnimCamera::StopSequence() {
    // Playback slows down first, and Update drops the sequence when the ease-out ends. The flag
    // set below is what tells this apart from a pause.
    m_fEaseInElapsed = -1.0f;
    m_fEaseOutElapsed = 0.0f;
    m_bStopWhenEasedOut = true;
}

void CAnimCamera::PauseSequence(bool bPause) {
    if (bPause) {
        m_fEaseInElapsed = -1.0f;
        m_fEaseOutElapsed = 0.0f;
        m_bStopWhenEasedOut = false;
    } else {
        // Resuming also cancels an ease-out that has not finished, so a pause can be taken back
        // midway.
        m_fEaseOutElapsed = -1.0f;
        m_fEaseInElapsed = 0.0f;
        m_bPaused = false;
    }
}
