// Camera paths: eight key-framed curves (eye x, y, z, target x, y, z, tilt of the up vector and
// vertical field of view, in degrees) loaded from ".cam" files, and the animated camera that
// plays them with eased starts and stops.
//
// ".cam", little-endian: "ACAM" (curves with Bezier handles) or "ACAF" (plain curves), a version
// byte (1), a reserved byte, then the eight curves in the order above. A curve is a u16 key count
// n, then per key its time and value (f32 each); an "ACAM" curve follows key i with its in-handle
// (i > 0) and its out-handle (i < n - 1), each a time and a value; a u16 trailer ends the curve.
// Handle entries 2j and 2j + 1 (out-handle of key j, in-handle of key j + 1) shape the segment
// from key j to key j + 1.
#pragma once

#include "animation/library/keytrack.h"
#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/camera/camera.h"
#include "render/display/geom_frame.h"

class CMFile;

// One curve: a key track whose interpolator is chosen by Prepare, with the Bezier handles of an
// "ACAM" curve (2(n - 1) times and values, none for plain curves). Keys, handles and the
// interpolator live through the animation library's allocation hooks.
template <typename T>
class CTimeLine : public Kinema::KeyTrack<T, T> {
public:
    enum { MODE_BEZIER = 0, MODE_LINEAR = 2, MODE_TCB = 3 };
    // Halvings of the Bezier time warp before it settles for the nearest parameter found.
    static constexpr int MAX_HALVINGS = 64;

    CTimeLine() = default;
    // A copy of the keys, handles and interpolation mode.
    CTimeLine(const CTimeLine& roOther);
    CTimeLine& operator=(const CTimeLine&) = delete;
    ~CTimeLine() { FreeHandles(); }

    // Appends a key; false when no memory could be had.
    bool bAddKey(float fTime, T value);
    // Makes room for iCount handles (the old ones dropped); false when no memory could be had.
    bool bMakeHandles(int iCount);
    // Every key, the handles and the interpolator dropped.
    void Clear();

    // Takes a new interpolator of the mode (any mode but 0 and 3 is linear); then a curve whose
    // first key lies after 0 is moved to start at 0, its handles with it.
    void Prepare(unsigned char ucMode);
    // The warped time of a Bezier curve at fTime (t_j + s (t_j+1 - t_j), s the parameter whose
    // handle-time Bezier reaches fTime within 0.0001); fTime itself outside the keys or on a
    // plain curve.
    float fGetTFactor(float fTime);
    // The curve at fTime: 0 without keys, the first key before it, the last at or after it.
    T GetValue(float fTime);

    int m_iNbHandles = 0;
    float* m_pfHandleTimes = nullptr;  // 2(n - 1) entries or none
    T* m_pHandleValues = nullptr;      // 2(n - 1) entries or none
    unsigned char m_ucMode = MODE_LINEAR;

private:
    void FreeHandles();
    // The interpolator's track is this curve (the curve may have been moved byte-wise).
    void Relink();
    // Segment j holding fTime and the Bezier parameter s of fTime in it; false when fTime is
    // outside the keys.
    bool bFindSegment(float fTime, unsigned int& ruiKey, float& rfParam);
};

extern template class CTimeLine<float>;

class CCamSequence {
public:
    static constexpr int NAME_SIZE = 128;
    static constexpr int NUM_CURVES = 8;
    enum { KIND_EMPTY = 0, KIND_ACAM = 1, KIND_ACAF = 2 };
    enum { CURVE_EYE_X, CURVE_EYE_Y, CURVE_EYE_Z, CURVE_TARGET_X, CURVE_TARGET_Y, CURVE_TARGET_Z, CURVE_TILT, CURVE_FOV };

    CCamSequence() = default;

    // Clears the sequence and loads the path (see CAnimCamera::bImportSequence).
    void Load(const char* szPath, float fScale);
    // Reads one "ACAM" curve record: its keys (values times fScale) and handles. false when the
    // file ends before the record does or no memory could be had.
    static bool ImportCurve(CMFile* poFile, CTimeLine<float>* poCurve, float fScale);
    // Prepares the curves (Bezier for "ACAM", linear otherwise) and takes the duration: the
    // greatest last-key time.
    void Prepare();
    // Empty: no keys, kind 0, duration 0; the name stays.
    void Clear();

    CTimeLine<float> m_aoCurves[NUM_CURVES];
    float m_fDuration = 0.0f;
    int m_iKind = KIND_EMPTY;
    char m_szName[NAME_SIZE] = "";
};

// A sequence only points at its storage (the curves relink their interpolators before use), so
// the scene's camera cache may move it byte-wise.
template <>
struct MEM_BitwiseMovable<CCamSequence> : std::true_type {};

class CAnimCamera {
public:
    CAnimCamera() { CAnimCamera::Init(); }
    virtual ~CAnimCamera() = default;

    // Identity frame under the engine camera, near 25, far 10,000,000, field of view 60, eye and
    // target at the origin, up (0, 0, 1), no offsets, no path, ease times 2.5 s, not easing.
    virtual void Init();
    // Eases dt, advances and evaluates the path, builds the up vector, adds the offsets and hands
    // the eye and target to the shader manager.
    virtual void Update(float fDeltaT);
    // Looks from the eye at the target and loads the engine camera into the display context. A
    // field of view outside (0, 180) keeps the projection, an eye on the target keeps the view.
    virtual void SetAsCurrent();

    // Loads the path into the sequence: found through the archive manager, "ACAM" or "ACAF",
    // version 1, eight whole curves; values times fScale. false on failure, reported, the
    // sequence then empty.
    static bool bImportSequence(const char* szPath, CCamSequence* poSequence, float fScale);
    static bool ImportCurve(CMFile* poFile, CTimeLine<float>* poCurve, float fScale) {
        return CCamSequence::ImportCurve(poFile, poCurve, fScale);
    }

    // Plays the path from its start, easing in; the paused and stop flags stay.
    void PlaySequence(CCamSequence* poSequence, bool bLoop);
    // Eases out over the smooth-out time, then drops the path and holds the pose.
    void StopSequence();
    // true: eases out, then pauses; false: eases in again.
    void PauseSequence(bool bPause);
    void SetSmoothInTime(float fSeconds) { m_fEaseInTime = fSeconds; }
    void SetSmoothOutTime(float fSeconds) { m_fEaseOutTime = fSeconds; }
    // The pose of the current path at fTime (an empty path leaves the pose held).
    void UpdateState(float fTime);
    // (0, 0, 1) turned about y by minus the tilt: (-sin tilt, 0, cos tilt).
    static MTH_CPoint3 oUpVector(float fTiltDegrees);

    CCamSequence* poGetSequence() const { return m_poSequence; }
    float fGetTime() const { return m_fTime; }
    bool bIsPaused() const { return m_bPaused; }
    Camera& roGetCamera() { return m_oCamera; }

    Camera m_oCamera;
    GEOM_Frame m_oFrame;  // the view matrix of the last SetAsCurrent
    MTH_CPoint3 m_oEye{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oTarget{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oUp{0.0f, 0.0f, 1.0f};
    float m_fTilt = 0.0f;  // degrees
    float m_fFov = 60.0f;  // degrees
    // Added to the target in world space, to the target in camera space, to both in camera space.
    MTH_CPoint3 m_oWorldTargetOffset{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oCameraTargetOffset{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oCameraShift{0.0f, 0.0f, 0.0f};

protected:
    CCamSequence* m_poSequence = nullptr;  // not owned
    float m_fTime = 0.0f;

private:
    // Adds the three offsets to the pose just evaluated.
    void ApplyOffsets();

    bool m_bPaused = false;
    bool m_bStopWhenEasedOut = false;
    float m_fEaseInTime = 2.5f;
    float m_fEaseOutTime = 2.5f;
    float m_fEaseInElapsed = -1.0f;  // -1: not easing
    float m_fEaseOutElapsed = -1.0f;
    bool m_bLoop = false;
};
