/*
 * Carries an exercise's tracking settings in three steps: Load reads them from an ini section,
 * CopyTo puts them into the exercise record, and TrackerExerciseFields fills the tracker's own
 * structure from that record. Loads can be chained, the object filled by one call serving as the
 * defaults of the next, so a section needs to hold just what differs. The steps copy values, so a
 * changed setting has to pass through them again to reach the tracker.
 */
#include "workout/trackingparams.h"

#include <cstdio>

#include "foundation/inifile.h"
#include "vision/tracker.h"
#include "workout/exercise.h"

void CTrackingParams::Load(CINIFile* poIni, const char* szSection, const CTrackingParams* poDefaults) {
    // A fresh object carries the member initialisers of the class, such as 200 for BadMisses, so
    // the built-in values are kept in that one place.
    const CTrackingParams oBuiltIn;
    const CTrackingParams& d = poDefaults ? *poDefaults : oBuiltIn;
    // The whole object is overwritten here, so values from an earlier Load do not survive.
    if (!poIni) {
        *this = d;
        return;
    }
    m_iTrackingMethod = poIni->iGetInteger(szSection, "TrackingMethod", d.m_iTrackingMethod);
    m_iBadMisses = poIni->iGetInteger(szSection, "BadMisses", d.m_iBadMisses);
    m_bFixedBox = poIni->bGetBool(szSection, "FixedBox", d.m_bFixedBox);
    m_iZoneTop = poIni->iGetInteger(szSection, "ZoneTop", d.m_iZoneTop);
    m_iZoneBottom = poIni->iGetInteger(szSection, "ZoneBottom", d.m_iZoneBottom);
    m_bSyncMethod = poIni->bGetBool(szSection, "SyncMethod", d.m_bSyncMethod);
    m_bCoachHead = poIni->bGetBool(szSection, "CoachHead", d.m_bCoachHead);
    m_afCamPos[0] = poIni->fGetFloat(szSection, "CamPosX", d.m_afCamPos[0]);
    m_afCamPos[1] = poIni->fGetFloat(szSection, "CamPosY", d.m_afCamPos[1]);
    m_afCamPos[2] = poIni->fGetFloat(szSection, "CamPosZ", d.m_afCamPos[2]);
    m_fZoneSeparation = poIni->fGetFloat(szSection, "ZoneSeparation", d.m_fZoneSeparation);
    m_iZoneOrientation = poIni->iGetInteger(szSection, "ZoneOrientation", d.m_iZoneOrientation);
}

void CTrackingParams::CopyTo(CExercise* e) const {
    if (!e) return;
    e->m_iTrackingMethod = m_iTrackingMethod;
    e->m_iBadMisses = m_iBadMisses;
    e->m_bFixedBox = m_bFixedBox;
    e->m_iZoneTop = m_iZoneTop;
    e->m_iZoneBottom = m_iZoneBottom;
    e->m_bSyncMethod = m_bSyncMethod;
    e->m_bCoachHead = m_bCoachHead;
    for (int i = 0; i < 3; ++i) e->m_afCamPos[i] = m_afCamPos[i];
    e->m_fZoneSeparation = m_fZoneSeparation;
    e->m_iZoneOrientation = m_iZoneOrientation;
}

void TrackerExerciseFields(const CExercise* po, TTrackerExercise& r) {
    // A long name is cut to fit and stays terminated. The exercise is used unchecked, so it must
    // not be null.
    std::snprintf(r.szName, sizeof r.szName, "%s", po->m_szName);
    r.iFocus = static_cast<int>(po->m_eFocus);
    r.iPose = static_cast<int>(po->m_ePose);
    r.iTempo = po->m_iTempo;
    r.iStartBeats = po->m_iStartBeats;
    r.iEndBeats = po->m_iEndBeats;
    r.fDuration = po->fGetDuration();
    r.fAnimFixStart = po->fGetAnimFixStartDuration();
    r.fAnimFixEnd = po->fGetAnimFixEndDuration();
    r.iTrackingMethod = po->m_iTrackingMethod;
    r.iBadMisses = po->m_iBadMisses;
    r.bFixedBox = po->m_bFixedBox;
    r.iZoneTop = po->m_iZoneTop;
    r.iZoneBottom = po->m_iZoneBottom;
    r.bCoachHead = po->m_bCoachHead;
    for (int i = 0; i < 3; ++i) r.afCamPos[i] = po->m_afCamPos[i];
    r.fZoneSeparation = po->m_fZoneSeparation;
    r.iZoneOrientation = po->m_iZoneOrientation;
}
