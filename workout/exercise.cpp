/*
 * Turns an exercise's beats, clips and set-up into a playing time, a repetition count and names,
 * and maps text tokens and focuses to numbers. SetDuration works from the beat counts, tempos and
 * clip indexes held in the members, so these have to be filled in before it runs; it leaves its
 * result in m_iReps and m_fDuration. szGetName writes every name into one static buffer shared by
 * all exercises, so a result holds only until the next call. The free functions keep no state, and
 * several of the focus mappings compare ranges and so depend on the order of eExFocus.
 */
#include "workout/exercise.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/animdb.h"
#include "foundation/error.h"
#include "sound/game/sounddata.h"
#include "workout/profile.h"

char CExercise::m_acNameBuffer[128];

namespace {

// Seconds of a number of beats at the reference tempo.
float fBeatsToSeconds(float fBeats) { return fBeats * 60.0f / CExercise::REFERENCE_BPM; }

// One row of a token table: the text to match, ignoring case, and the number it stands for.
struct TToken {
    const char* szToken;
    int iValue;
};

const TToken kDifficultyTokens[] = {
    {"low", 1}, {"mediumlow", 2}, {"medium", 3}, {"mediumhigh", 4}, {"high", 5},
};
const TToken kEquipmentTokens[] = {
    {"none", EXEQUIP_NONE},
    {"weights", EXEQUIP_WEIGHTS},
    {"step", EXEQUIP_STEP},
    {"ball", EXEQUIP_BALL},
    {"stepandweights", EXEQUIP_STEP_AND_WEIGHTS},
    {"ballandweights", EXEQUIP_BALL_AND_WEIGHTS},
};
// The three shoulder focuses each have a short and a long spelling, which give the same value.
const TToken kFocusTokens[] = {
    {"cardio", EXFOCUS_CARDIO},
    {"compound", EXFOCUS_COMPOUND},
    {"chest", EXFOCUS_CHEST},
    {"back", EXFOCUS_BACK},
    {"front", EXFOCUS_FRONT_SHOULDER},
    {"front shoulder", EXFOCUS_FRONT_SHOULDER},
    {"medial", EXFOCUS_MEDIAL_SHOULDER},
    {"medial shoulder", EXFOCUS_MEDIAL_SHOULDER},
    {"rear", EXFOCUS_REAR_SHOULDER},
    {"rear shoulder", EXFOCUS_REAR_SHOULDER},
    {"bicep", EXFOCUS_BICEP},
    {"tricep", EXFOCUS_TRICEP},
    {"core", EXFOCUS_CORE},
    {"glutes", EXFOCUS_GLUTES},
    {"hamstrings", EXFOCUS_HAMSTRINGS},
    {"quads", EXFOCUS_QUADS},
    {"calves", EXFOCUS_CALVES},
    {"yoga", EXFOCUS_YOGA},
    {"warmup", EXFOCUS_WARMUP},
    {"warmflex", EXFOCUS_WARMFLEX},
    {"cooldown", EXFOCUS_COOLDOWN},
    {"coolflex", EXFOCUS_COOLFLEX},
};
// The three ball sitting tokens share one pose, so the weights or bands in the text are lost here.
const TToken kPoseTokens[] = {
    {"kneeling", EXPOSE_KNEELING}, {"sitting", EXPOSE_SITTING},       {"ballsit", EXPOSE_BALLSIT},
    {"standing", EXPOSE_STANDING}, {"ballsitweights", EXPOSE_BALLSIT}, {"ballsitbands", EXPOSE_BALLSIT},
};
// "None" is a valid entry with value 0, distinct from the -1 that an unknown token gives.
const TToken kMetaCategoryTokens[] = {
    {"None", 0}, {"squats", 1}, {"lunges", 2}, {"situps", 3},
};

// Taking the table by reference lets the compiler deduce its size, so a new row needs no count.
// The first match wins, and szToken must not be null because strcasecmp reads it; iTokenToEnum
// checks that beforehand.
template <size_t N>
int iLookUp(const TToken (&aoTable)[N], const char* szToken) {
    for (const TToken& roEntry : aoTable)
        if (strcasecmp(roEntry.szToken, szToken) == 0) return roEntry.iValue;
    return -1;
}

// Compared with the whole exercise name, ignoring case, in bUseLongSetupAsShortSetupCue; a renamed
// exercise drops out of the list unless its entry changes too.
const char* const kLongSetupAsShortNames[] = {
    "Sun Salutation I", "Sun Salutation II", "Sun Salutation III", "Yoga Flow 1",
    "Yoga Flow 2",      "Yoga Flow 3",       "Yoga Flow 4",
};

// Poses other than kneeling and sitting, the unset -1 included, add no prefix.
const char* szPosePrefix(eExPose ePose) {
    switch (ePose) {
        case EXPOSE_KNEELING:
            return "knee_";
        case EXPOSE_SITTING:
            return "sit_";
        default:
            return "";
    }
}

// The turn made before the exercise. Sides without an entry give an empty text, never null, so the
// result can go straight into a format string.
const char* szTurnText(int iSide) {
    switch (iSide) {
        case EXSIDE_L:
            return "turnleft";
        case EXSIDE_R:
            return "turnright";
        case EXSIDE_BR:
            return "stepback_turnright";
        default:
            return "";
    }
}

// Undoes the turn of szTurnText: a left turn is answered by a right turn, and stepping back by
// stepping forward.
const char* szBackToIdleText(int iSide) {
    switch (iSide) {
        case EXSIDE_L:
            return "turnright_toidle";
        case EXSIDE_R:
            return "turnleft_to_idle";
        case EXSIDE_BR:
            return "stepforward_turnleft_toidle";
        default:
            return "";
    }
}

}  // namespace

// Here -1 marks an index, count or pose as not set, while 0 in m_ucMissingAnims means that no clip
// is known to be missing, so szAnimFile looks each one up.
CExercise::CExercise()
    : m_fDuration(0.0f),
      m_szName{"default"},
      m_iStartAnim(-1),
      m_iRepAnim(-1),
      m_iEndAnim(-1),
      m_iLongSetupCue(-1),
      m_iShortSetupCue(-1),
      m_aiRepCues{-1, -1, -1, -1},
      m_aiFormCues{-1, -1, -1, -1},
      m_iDifficulty(-1),
      m_eFocus(EXFOCUS_NONE),
      m_eFocus2(EXFOCUS_NONE),
      m_iEquipment(EXEQUIP_NONE),
      m_ePose(static_cast<eExPose>(-1)),
      m_iMetaCategory(0),
      m_iSets(-1),
      m_iReps(-1),
      m_iRest(-1),
      m_bSayLongCue(false),
      m_bMirror(false),
      m_iStartBeats(0),
      m_iTempo(0),
      m_iEndBeats(0),
      m_fTiming(0.0f),
      m_aucDanceSteps{},
      m_bIsDance(false),
      m_fStartTempo(0.0f),
      m_fRepTempo(0.0f),
      m_fEndTempo(0.0f),
      m_bDoubleReps(false),
      m_iDoubleRepSets(-1),
      m_iDoubleRepDifficulty(-1),
      m_iChosenDifficulty(-1),
      m_iTrackingMethod(0),
      m_iBadMisses(200),
      m_bFixedBox(false),
      m_iZoneTop(0),
      m_iZoneBottom(0),
      m_bSyncMethod(true),
      m_bCoachHead(true),
      m_afCamPos{0.0f, -450.0f, 100.0f},
      m_fZoneSeparation(0.5f),
      m_iZoneOrientation(1),
      m_iAnimFixSide(EXSIDE_NONE),
      m_iAnimFixStart(-1),
      m_iAnimFixEnd(-1),
      m_iEquipFixSide(EXSIDE_NONE),
      m_ucMissingAnims(0) {}

// One unit of m_iRest is 32 beats, so a rest of 2 lasts 64 beats at the reference tempo.
float CExercise::fGetRestTime() const {
    // An unset rest (below 0) rests nothing rather than a negative time.
    return m_iRest > 0 ? fBeatsToSeconds(static_cast<float>(m_iRest * 32)) : 0.0f;
}

float CExercise::fGetAnimFixStartDuration() const {
    return m_iAnimFixStart >= 0 ? CAnimDB::fGetAnimDuration(m_iAnimFixStart) : 0.0f;
}

float CExercise::fGetAnimFixEndDuration() const {
    return m_iAnimFixEnd >= 0 ? CAnimDB::fGetAnimDuration(m_iAnimFixEnd) : 0.0f;
}

// Fits whole repetitions into fSeconds, after taking off the start, the end and the turning clips.
// The count comes from the beat lengths, but the stored duration is then rebuilt from the clips'
// own lengths, so m_fDuration can differ from the time asked for.
void CExercise::SetDuration(float fSeconds) {
    float fStart = fBeatsToSeconds(static_cast<float>(m_iStartBeats));
    float fRep = fBeatsToSeconds(static_cast<float>(m_iTempo));
    float fEnd = fBeatsToSeconds(static_cast<float>(m_iEndBeats));
    float fFix = 0.0f;
    // The turning clips have no beat count, so their real length is added unscaled.
    if (m_iAnimFixStart > 0) fFix += CAnimDB::fGetAnimDuration(m_iAnimFixStart);
    if (m_iAnimFixEnd > 0) fFix += CAnimDB::fGetAnimDuration(m_iAnimFixEnd);

    // Also guards the division by fRep below.
    if (fRep <= 0.0f) {
        // No repetition structure (no tempo): one pass through what there is.
        scr_printf("CExercise '%s' has no tempo\n", m_szName);
        m_iReps = 1;
        m_fDuration = fStart + fEnd + fFix;
        return;
    }
    // The cast drops the fraction, and the added 0.01 keeps a quotient such as 5.995 from losing a
    // repetition to rounding. With 60 seconds asked, 4 each for start and end, 2 for turning and 8
    // per repetition, 50 / 8 = 6.25 gives 6.
    int iReps = static_cast<int>((fSeconds - fStart - fEnd - fFix) / fRep + 0.01f);
    // At least one repetition is kept even when it overruns: 10 seconds asked with 4 for the
    // start, 8 per repetition and 4 for the end gives 16.
    if (iReps < 1) {
        m_iReps = 1;
        m_fDuration = fStart + fRep + fEnd + fFix;
        return;
    }
    // The animations' own lengths, scaled to the reference tempo.
    auto fScaled = [](int iAnim, float fTempo, float fReference) {
        // A 6 second clip made at twice the reference tempo counts as 12 seconds. Without a clip,
        // or with one of no length, the beat length stands.
        const float fLength = iAnim > 0 ? CAnimDB::fGetAnimDuration(iAnim) : 0.0f;
        return fLength > 0.0f ? fLength * fTempo / CExercise::REFERENCE_BPM : fReference;
    };
    // These overwrite the beat lengths, so they have to come after iReps has been worked out from
    // them.
    fStart = fScaled(m_iStartAnim, m_fStartTempo, fStart);
    fRep = fScaled(m_iRepAnim, m_fRepTempo, fRep);
    fEnd = fScaled(m_iEndAnim, m_fEndTempo, fEnd);
    m_iReps = iReps;
    m_fDuration = fStart + static_cast<float>(iReps) * fRep + fEnd + fFix;
}

// A clip flagged in m_ucMissingAnims gives null without a database lookup, as does an index the
// database has no entry for.
const char* CExercise::szAnimFile(int iAnim, int iMissingBit) const {
    if (m_ucMissingAnims & iMissingBit) return nullptr;
    const CAnimDB* poEntry = CAnimDB::poGetAnimData(iAnim);
    return poEntry ? poEntry->m_szFilename : nullptr;
}

// Returns m_acNameBuffer, or null for an unknown variant or a clip or cue without a name. The
// buffer is cleared first, so even a failed call wipes the previous name; copy a name that has to
// outlive the next call. Text beyond 127 characters is cut.
char* CExercise::szGetName(int iVariant) {
    char* const szOut = m_acNameBuffer;
    const size_t uiSize = sizeof m_acNameBuffer;
    std::memset(szOut, 0, uiSize);
    const char* szText = nullptr;
    switch (iVariant) {
        case 0:
        case 9:
            std::snprintf(szOut, uiSize, "%s", m_szName);
            break;
        case 2:
        case 3:
        case 4: {
            // Both arrays follow the variant order, 2 start, 3 repetition, 4 end, so that iVariant
            // - 2 picks the matching clip and missing bit.
            static const int kAnims[] = {MISSING_START, MISSING_REP, MISSING_END};
            const int aiIndex[] = {m_iStartAnim, m_iRepAnim, m_iEndAnim};
            szText = szAnimFile(aiIndex[iVariant - 2], kAnims[iVariant - 2]);
            if (!szText) return nullptr;
            std::snprintf(szOut, uiSize, "exercises/%s", szText);
            break;
        }
        case 5:
        case 6:
            szText = CQVZSoundData::szGetSoundName(iVariant == 5 ? m_iLongSetupCue : m_iShortSetupCue);
            // A cue without a name stops here, so the second lookup is never handed null.
            szText = szText ? CQVZSoundData::pcGetRndSoundName(szText) : nullptr;
            if (!szText) return nullptr;
            std::snprintf(szOut, uiSize, "%s", szText);
            break;
        case 7:
            // For an exercise named "squat" the result, after the upper-casing below, is
            // "C_SQUAT_P_02".
            std::snprintf(szOut, uiSize, "c_%s_p_02", m_szName);
            break;
        case 8:
            std::snprintf(szOut, uiSize, "c_%s_is", m_szName);
            break;
        case 10:
            // Sitting with a left turn gives "EXERTRANSITIONS/SIT_TURNLEFT"; variant 12 gives the
            // same without the folder.
            std::snprintf(szOut, uiSize, "exertransitions/%s%s", szPosePrefix(m_ePose), szTurnText(m_iAnimFixSide));
            break;
        case 11:
            std::snprintf(szOut, uiSize, "exertransitions/%s%s", szPosePrefix(m_ePose),
                          szBackToIdleText(m_iAnimFixSide));
            break;
        case 12:
            std::snprintf(szOut, uiSize, "%s%s", szPosePrefix(m_ePose), szTurnText(m_iAnimFixSide));
            break;
        case 13:
            std::snprintf(szOut, uiSize, "%s%s", szPosePrefix(m_ePose), szBackToIdleText(m_iAnimFixSide));
            break;
        default:
            return nullptr;
    }
    // Variant 9 is variant 0 with its letter case kept. Only a to z are changed, so digits, signs
    // and accented bytes pass through whatever the locale.
    if (iVariant != 9)
        for (char* p = szOut; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return szOut;
}

// Null or unknown text keeps iCurrent, whereas "None" is a match and resets the side to
// EXSIDE_NONE.
int iSideFromText(const char* szText, int iCurrent) {
    static const struct {
        const char* szText;
        int iSide;
    } kSides[] = {{"L", EXSIDE_L}, {"R", EXSIDE_R}, {"BL", EXSIDE_BL}, {"BR", EXSIDE_BR}, {"None", EXSIDE_NONE}};
    for (const auto& roSide : kSides)
        if (szText && strcasecmp(szText, roSide.szText) == 0) return roSide.iSide;
    return iCurrent;
}

// Gives -1 for null, an unknown token or a type without a table, so callers can tell failure from
// the valid 0 of the metacategories.
int iTokenToEnum(const char* szToken, eEnumType eType) {
    if (!szToken) return -1;
    switch (eType) {
        case ENUM_DIFFICULTY:
            return iLookUp(kDifficultyTokens, szToken);
        case ENUM_EQUIPMENT:
            return iLookUp(kEquipmentTokens, szToken);
        case ENUM_FOCUS:
            return iLookUp(kFocusTokens, szToken);
        case ENUM_POSE:
            return iLookUp(kPoseTokens, szToken);
        case ENUM_METACATEGORY:
            return iLookUp(kMetaCategoryTokens, szToken);
    }
    return -1;
}

// Goes by the leading number: "1" and "-2" are true, while "0", "true" and null are false because
// strtol finds no number other than zero.
bool bTokenToBool(const char* szToken) { return szToken && std::strtol(szToken, nullptr, 10) != 0; }

// Both limits are inclusive: range(12, 0, 9) gives 9.
int range(int iValue, int iLow, int iHigh) { return iValue < iLow ? iLow : (iValue > iHigh ? iHigh : iValue); }

// Replaces the first occurrence only, matching case. Null means nothing was replaced, and szDst is
// then left untouched. szDst must not overlap the inputs, since snprintf reads them while writing;
// a result that is too long is cut to iDstSize - 1 characters.
char* szReplaceString(const char* szSrc, const char* szFind, const char* szRepl, char* szDst, int iDstSize) {
    if (!szSrc || !szFind || !szRepl || !szDst || iDstSize < 1 || !*szFind) return nullptr;
    const char* pcFound = std::strstr(szSrc, szFind);
    if (!pcFound) return nullptr;
    const size_t uiFind = std::strlen(szFind);
    // A search text of one or two characters counts only near the end, with at most 3 characters
    // from the match onwards. "_R" is replaced in "kick_R", where 2 remain, but not in
    // "arm_Raise", where 6 do.
    if (uiFind < 3 && std::strlen(pcFound) > 3) return nullptr;
    std::snprintf(szDst, static_cast<size_t>(iDstSize), "%.*s%s%s", static_cast<int>(pcFound - szSrc), szSrc, szRepl,
                  pcFound + uiFind);
    return szDst;
}

// A range test: a focus inserted between compound and calves in eExFocus becomes strength too.
// poExercise must not be null.
bool bIsStrengthExercise(const CExercise* poExercise) {
    return poExercise->m_eFocus >= EXFOCUS_COMPOUND && poExercise->m_eFocus <= EXFOCUS_CALVES;
}

bool bIsNoRestExercise(const CExercise* poExercise) {
    return poExercise->m_eFocus == EXFOCUS_CARDIO || poExercise->m_eFocus == EXFOCUS_WARMUP;
}

// Combined equipment needs both items in the profile. A null argument or an unknown equipment
// value counts as not having it.
bool bUserHasRequiredEquipment(CProfile* poProfile, CExercise* poExercise) {
    if (!poProfile || !poExercise) return false;
    switch (poExercise->m_iEquipment) {
        case EXEQUIP_NONE:
            return true;
        case EXEQUIP_WEIGHTS:
            return poProfile->m_bHandWeights;
        case EXEQUIP_STEP:
            return poProfile->m_bStep;
        case EXEQUIP_BALL:
            return poProfile->m_bStabilityBall;
        case EXEQUIP_STEP_AND_WEIGHTS:
            return poProfile->m_bStep && poProfile->m_bHandWeights;
        case EXEQUIP_BALL_AND_WEIGHTS:
            return poProfile->m_bStabilityBall && poProfile->m_bHandWeights;
        default:
            return false;
    }
}

// The focus is tested first, so an exercise of the same name outside yoga does not qualify.
bool bUseLongSetupAsShortSetupCue(const CExercise* poExercise) {
    if (poExercise->m_eFocus != EXFOCUS_YOGA) return false;
    for (const char* szName : kLongSetupAsShortNames)
        if (strcasecmp(poExercise->m_szName, szName) == 0) return true;
    return false;
}

eExAICategory eFocusToAICategory(eExFocus eFocus) {
    switch (eFocus) {
        case EXFOCUS_WARMUP:
        case EXFOCUS_WARMFLEX:
            return EXCAT_WARMUP;
        case EXFOCUS_CARDIO:
            return EXCAT_CARDIO;
        case EXFOCUS_GLUTES:
        case EXFOCUS_HAMSTRINGS:
        case EXFOCUS_QUADS:
        case EXFOCUS_CALVES:
            return EXCAT_LOWER_BODY;
        case EXFOCUS_COMPOUND:
            return EXCAT_COMPOUND;
        case EXFOCUS_CHEST:
            return EXCAT_CHEST;
        case EXFOCUS_BACK:
            return EXCAT_BACK;
        case EXFOCUS_FRONT_SHOULDER:
        case EXFOCUS_MEDIAL_SHOULDER:
        case EXFOCUS_REAR_SHOULDER:
            return EXCAT_SHOULDERS;
        case EXFOCUS_BICEP:
            return EXCAT_BICEPS;
        case EXFOCUS_TRICEP:
            return EXCAT_TRICEPS;
        case EXFOCUS_CORE:
            return EXCAT_CORE;
        case EXFOCUS_YOGA:
            return EXCAT_YOGA;
        case EXFOCUS_COOLDOWN:
        case EXFOCUS_COOLFLEX:
            return EXCAT_COOLDOWN;
        default:
            return EXCAT_NONE;
    }
}

// Reached through eFocusToAICategory, warm-up and cool-down count as goal 1, while eFocusToGoal
// gives -1 for those focuses; the two routes are not interchangeable.
int eAICategoryToGoal(eExAICategory eCategory) {
    switch (eCategory) {
        case EXCAT_WARMUP:
        case EXCAT_CARDIO:
        case EXCAT_COMPOUND:
        case EXCAT_COOLDOWN:
            return 1;
        case EXCAT_CHEST:
        case EXCAT_BACK:
        case EXCAT_SHOULDERS:
        case EXCAT_BICEPS:
        case EXCAT_TRICEPS:
            return 2;
        case EXCAT_CORE:
            return 3;
        case EXCAT_LOWER_BODY:
            return 4;
        case EXCAT_YOGA:
            return 5;
        default:
            return -1;
    }
}

// The ranges take in all focuses from chest to tricep and from glutes to calves, so reordering
// eExFocus changes the result.
int eFocusToGoal(eExFocus eFocus) {
    if (eFocus == EXFOCUS_CARDIO || eFocus == EXFOCUS_COMPOUND) return 1;
    if (eFocus >= EXFOCUS_CHEST && eFocus <= EXFOCUS_TRICEP) return 2;
    if (eFocus == EXFOCUS_CORE) return 3;
    if (eFocus >= EXFOCUS_GLUTES && eFocus <= EXFOCUS_CALVES) return 4;
    if (eFocus == EXFOCUS_YOGA) return 5;
    return -1;
}

// Areas are numbered apart from goals: compound shares area 2 with core here but goal 1 with
// cardio above. Yoga, the flex focuses and cool-down have no area and give -1.
int eFocusToArea(eExFocus eFocus) {
    if (eFocus == EXFOCUS_CARDIO) return 0;
    if (eFocus >= EXFOCUS_CHEST && eFocus <= EXFOCUS_TRICEP) return 1;
    if (eFocus == EXFOCUS_COMPOUND || eFocus == EXFOCUS_CORE) return 2;
    if (eFocus >= EXFOCUS_GLUTES && eFocus <= EXFOCUS_CALVES) return 3;
    if (eFocus == EXFOCUS_WARMUP) return 4;
    return -1;
}
