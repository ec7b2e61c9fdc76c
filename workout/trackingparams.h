// The motion tracker's parameters of one exercise, from "data/gamedata/TrackingParams.ini": one
// section per exercise (named after it) over a "Default" section over built-in defaults.
#pragma once

class CExercise;
class CINIFile;
struct TTrackerExercise;

// What the motion tracker reads of an exercise (CTracker::m_pfExerciseFields).
void TrackerExerciseFields(const CExercise* poExercise, TTrackerExercise& roFields);

class CTrackingParams {
public:
    // Reads the twelve keys of a section; each missing key takes the matching value of
    // poDefaults (the built-in defaults when null).
    void Load(CINIFile* poIni, const char* szSection, const CTrackingParams* poDefaults);
    // Gives the values to an exercise record.
    void CopyTo(CExercise* poExercise) const;

    int m_iTrackingMethod = 0;
    int m_iBadMisses = 200;
    bool m_bFixedBox = false;
    int m_iZoneTop = 0;
    int m_iZoneBottom = 0;
    bool m_bSyncMethod = true;
    bool m_bCoachHead = true;
    float m_afCamPos[3] = {0.0f, -450.0f, 100.0f};
    float m_fZoneSeparation = 0.5f;
    int m_iZoneOrientation = 1;
};
