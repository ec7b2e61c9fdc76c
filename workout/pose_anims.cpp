/*
 * Turns animation names into database ids when the animations load, and later answers questions
 * about them: a random idle for a pose, the way from one pose to another, and the file of a
 * breathing idle. Load has to run before the idle and transition queries, which read only the
 * stored ids. A negative id marks an animation that is not there, and the queries step over it or
 * pass it on as -1.
 */
#include "workout/pose_anims.h"

#include "animation/animdb.h"
#include "foundation/error.h"
#include "foundation/random.h"

// Without an initialiser these are 0 until Load runs, and 0 would count as a found id.
int CPoseAnims::m_aiIdleIDs[EXPOSE_COUNT][CPoseAnims::NUM_IDLES];
int CPoseAnims::m_aiTransFromStandTo[EXPOSE_COUNT] = {-1, -1, -1, -1, -1};
int CPoseAnims::m_aiTransToStandFrom[EXPOSE_COUNT] = {-1, -1, -1, -1, -1};

namespace {

// The idles of each pose; repeated names weight the random choice.
const char* const kIdleNames[EXPOSE_COUNT][CPoseAnims::NUM_IDLES] = {
    {"IdleKneelBreath", "IdleKneel01", "IdleKneelOneSec", "IdleKneelQtrSec", "IdleKneelShoeFix", "IdleKneelShirtFix",
     "IdleKneelOneSec", "IdleKneelQtrSec", "IdleKneelBreath", "IdleKneelHalfSec", "IdleKneelShoeFix",
     "IdleKneelShirtFix", "IdleKneelBreath", "IdleKneel01", "IdleKneelHalfSec"},
    {"IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01",
     "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01",
     "IdleSitBreath01", "IdleSitBreath01", "IdleSitBreath01"},
    {"IdleBallSitBreath", "IdleBallHairFix", "IdleBallShoeFix", "IdleBallQtrSec", "IdleBallShirtFix",
     "IdleBallSitBreath", "IdleBallSitBreath", "IdleBallHairFix", "IdleBallShoeFix", "IdleBallHalfSec",
     "IdleBallShirtFix", "IdleBallSitBreath", "IdleBallSitBreath", "IdleBallOneSec", "IdleBallSitBreath"},
    {"IdleBallSitBreath", "IdleBallHairFix", "IdleBallShoeFix", "IdleBallQtrSec", "IdleBallShirtFix",
     "IdleBallSitBreath", "IdleBallSitBreath", "IdleBallHairFix", "IdleBallShoeFix", "IdleBallHalfSec",
     "IdleBallShirtFix", "IdleBallSitBreath", "IdleBallSitBreath", "IdleBallOneSec", "IdleBallSitBreath"},
    {"IdleStand_2", "IdleStand_3c", "IdleStand_4a", "IdleStand_4b", "IdleStand_4c", "IdleStandBreath",
     "IdleStandBreath", "IdleStandCount", "IdleStandHairFix01", "IdleStandExhaused_1", "IdleStandBreath",
     "IdleStandExhausted_3", "IdleStandFatigue_1", "IdleStandFatigue_2", "IdleStandTapFoot"},
};
// Which idle of each pose's row is its breathing idle.
const int kIdleBreathNameIdx[EXPOSE_COUNT] = {0, 2, 0, 0, 5};
// Transitions from standing into each pose and from each pose to standing.
const char* const kTransFromStand[EXPOSE_COUNT] = {"TransStandKneel", "TransStandSit", "TransStandSitBall",
                                                   "TransStandSitBall", nullptr};
// Poses 2 and 3 share the ball transitions. The last pose has no name here, which Resolve stores
// as -1.
const char* const kTransToStand[EXPOSE_COUNT] = {"TransKneelStand", "TransSitStand", "TransBallSitStand",
                                                 "TransBallSitStand", nullptr};

bool bValidPose(int ePose) { return ePose >= 0 && ePose < EXPOSE_COUNT; }

}  // namespace

void CPoseAnims::Load() {
    if (CAnimDB::Load()) {
        Resolve();
        return;
    }
    // Without the database every id becomes -1, so no id from an earlier load stays in use.
    for (int p = 0; p < EXPOSE_COUNT; ++p) {
        for (int& iID : m_aiIdleIDs[p]) iID = -1;
        m_aiTransFromStandTo[p] = -1;
        m_aiTransToStandFrom[p] = -1;
    }
}

void CPoseAnims::Resolve() {
    for (int p = 0; p < EXPOSE_COUNT; ++p) {
        for (int i = 0; i < NUM_IDLES; ++i) {
            m_aiIdleIDs[p][i] = CAnimDB::iGetAnimID(kIdleNames[p][i]);
            // A missing idle is reported but does not stop the load; its negative id is skipped
            // when an idle is picked.
            if (m_aiIdleIDs[p][i] >= 0) continue;
            scr_printf("******************************************\n");
            scr_printf("CAnimDB: Idle animation %s not found!!!", kIdleNames[p][i]);
            scr_printf("******************************************\n");
        }
        // Unlike the idles, a transition that is not found leaves no message.
        m_aiTransFromStandTo[p] = kTransFromStand[p] ? CAnimDB::iGetAnimID(kTransFromStand[p]) : -1;
        m_aiTransToStandFrom[p] = kTransToStand[p] ? CAnimDB::iGetAnimID(kTransToStand[p]) : -1;
    }
}

// Starts at a random entry of the pose's row and takes the first one that fits, so a name listed
// three times is more likely than one listed once. The start comes from scaling a 30-bit random
// number: 2^29 gives 15 / 2 = 7.5, so entry 7. The product needs 64 bits, as 15 times such a
// number can exceed 32.
int CPoseAnims::iGetRndIdleAnim(eExPose ePose, float fMinDuration, float fMaxDuration, int iExcludeID) {
    // The integer part of 15 x / 2^30, exactly.
    const int iStart = static_cast<int>((static_cast<unsigned long long>(NUM_IDLES) * FM_uiRandomStep()) >> 30);
    // The random number has already been drawn, so even an invalid pose moves the random sequence
    // on.
    if (!bValidPose(ePose)) return -1;
    for (int k = 0; k < NUM_IDLES; ++k) {
        // Wraps round so that each entry is tried once: from 13 the order is 13, 14, 0, 1 and on
        // to 12.
        const int iID = m_aiIdleIDs[ePose][(iStart + k) % NUM_IDLES];
        // Excluding an id drops all its repeats. Pose 1 has a single idle in all 15 entries, so
        // excluding that one gives -1.
        if (iID < 0 || iID == iExcludeID) continue;
        // A negative minimum switches off both duration limits, and the maximum is then ignored.
        if (fMinDuration < 0.0f) return iID;
        const float fDuration = CAnimDB::fGetAnimDuration(iID);
        if (fMinDuration <= fDuration && fDuration <= fMaxDuration) return iID;
    }
    return -1;
}

void CPoseAnims::GetTransitionAnimIDs(eExPose eFrom, eExPose eTo, int* piFirst, int* piSecond) {
    int iFirst = -1, iSecond = -1;
    if (eFrom == EXPOSE_STANDING) {
        iFirst = bValidPose(eTo) ? m_aiTransFromStandTo[eTo] : -1;
    } else if (eTo == EXPOSE_STANDING) {
        iFirst = bValidPose(eFrom) ? m_aiTransToStandFrom[eFrom] : -1;
    } else {
        // Two poses other than standing are joined through standing: from pose 0 to pose 2 the
        // first is "TransKneelStand" and the second "TransStandSitBall". Equal poses are not
        // treated specially, so pose 0 to pose 0 rises and kneels again.
        iFirst = bValidPose(eFrom) ? m_aiTransToStandFrom[eFrom] : -1;
        iSecond = bValidPose(eTo) ? m_aiTransFromStandTo[eTo] : -1;
    }
    // Either pointer may be null when the caller does not want that part; otherwise -1 is written
    // for no transition.
    if (piFirst) *piFirst = iFirst;
    if (piSecond) *piSecond = iSecond;
}

const char* CPoseAnims::pcGetBreathAnimFilename(eExPose ePose, eWhim eWhim) {
    // Decided before any look-up, so this name is returned whether or not the database has it.
    if (eWhim == WHIM_YOGA && ePose == EXPOSE_STANDING) return "Idle_Stand";
    if (!bValidPose(ePose)) return nullptr;
    const int p = ePose;
    // For pose 4 this is entry 5 of its row, "IdleStandBreath".
    const char* szName = kIdleNames[p][kIdleBreathNameIdx[p]];
    const CAnimDB* poEntry = CAnimDB::poGetAnimData(CAnimDB::iGetAnimID(szName));
    // Without a database entry the animation's own name is returned in place of a file name.
    return poEntry ? poEntry->m_szFilename : szName;
}
