// CMorphScan: the body scan's sequence on the body model (its base part is the whole model). It
// starts the scanner's pose search, counts failed attempts (each change of the scan axis), ends
// the scan (the scanner done, or three failures and the default shape), then runs the appear
// phase: the ribbon video over the screen, the platform animation, the model revealed and sent to
// its place; and tells when the coach may speak. On the body-part pages it keeps the model placed.
// The menu phase holds one, which the body-part picker and the virtual screen reach through
// CVisionHooks::ms_pfnBodyScan.
#pragma once

#include "vision/bodymodel.h"

class CMorphScan : public cMeshShapeSelector {
public:
    static constexpr unsigned int FAILURE_LIMIT = 3;
    static constexpr float AXIS_TOLERANCE = 0.001f;
    static constexpr const char* VIDEO = "data/Menus/models/MorphScan/ribbon";
    static constexpr float VIDEO_MODEL_DRAWN = 0.03f;
    static constexpr float VIDEO_PLATFORM = 0.5f;
    static constexpr float VIDEO_SPEECH = 0.8f;
    static constexpr int SOUND_LINE = 0;

    // The body model's set-up, a new record and the video player.
    void Init();
    // A new scan's record: no failure, the appear phase not begun, no video played yet, the cue
    // to come (it waits for the new video, not the last scan's).
    void Reset() {
        m_uiFailures = 0;
        m_uiAppearPhase = 0;
        m_bScanDone = false;
        m_bSpeechPending = true;
        m_fVideoTime = 0.0f;
    }
    // A scan begins: the model reset, the scanner looking for the pose (the flag has no effect).
    void StartMorphScan(bool bUnused);
    // A step of the scan (only in the screen's front phase); always -1 (no speech to start).
    int Update(float fDeltaT);
    // A step of the appear phase once the appear rectangle exists; true once the model arrived
    // after the video.
    bool UpdateForAppearModel(float fDeltaT);
    // True once per scan, in the first call past 0.8 s of video.
    bool bLaunchSpeech();
    // The body-part pages: the model kept in its place.
    void UpdateShowModel(float fDeltaT) { FixModel(fDeltaT); }
    // The outline search, and the model drawn while the video plays.
    void Render();
    void Finish();

    // Plays a sound event by name on a line (replaceable for tests and tools).
    static void (*ms_pfnPlaySound)(const char* szName, int iLine);
    static void PlaySoundEvent(const char* szName, int iLine);

    unsigned int m_uiFailures = 0;  // scan-axis changes in this scan
    float m_fLastScanAxis = 0.0f;   // the scanner's scan axis when last seen
    bool m_bScanDone = false;
    unsigned int m_uiAppearPhase = 0;  // 0 not begun, 1 the ribbon video playing, 2 the video over
    bool m_bSpeechPending = true;
    // The video's time, kept after it closed (a scan started without Reset cues the coach at once);
    // a video that does not open counts as played.
    float m_fVideoTime = 0.0f;
};
