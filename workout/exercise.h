// Exercise records and the small tools around them: token tables of the exercise file, the
// mapping of a focus to a generator category, goal area and body area.
//
// Times are seconds. Beats are counted at the reference tempo of 128 beats per minute.
#pragma once

class CProfile;

// Exercise pose.
enum eExPose : int {
    EXPOSE_KNEELING = 0,
    EXPOSE_SITTING = 1,
    EXPOSE_BALLSIT = 2,
    EXPOSE_BALLSIT2 = 3,
    EXPOSE_STANDING = 4,
    EXPOSE_COUNT = 5,
};

// Focus of an exercise.
enum eExFocus : int {
    EXFOCUS_NONE = -1,
    EXFOCUS_CARDIO = 0,
    EXFOCUS_COMPOUND = 1,
    EXFOCUS_CHEST = 2,
    EXFOCUS_BACK = 3,
    EXFOCUS_FRONT_SHOULDER = 4,
    EXFOCUS_MEDIAL_SHOULDER = 5,
    EXFOCUS_REAR_SHOULDER = 6,
    EXFOCUS_BICEP = 7,
    EXFOCUS_TRICEP = 8,
    EXFOCUS_CORE = 9,
    EXFOCUS_GLUTES = 10,
    EXFOCUS_HAMSTRINGS = 11,
    EXFOCUS_QUADS = 12,
    EXFOCUS_CALVES = 13,
    EXFOCUS_YOGA = 14,
    EXFOCUS_WARMUP = 15,
    EXFOCUS_WARMFLEX = 16,
    EXFOCUS_COOLDOWN = 17,
    EXFOCUS_COOLFLEX = 18,
    EXFOCUS_COUNT = 19,
};

// Categories of the workout generator.
enum eExAICategory : int {
    EXCAT_NONE = -1,
    EXCAT_WARMUP = 0,
    EXCAT_DANCE = 1,
    EXCAT_CARDIO = 2,
    EXCAT_LOWER_BODY = 3,
    EXCAT_COMPOUND = 4,
    EXCAT_CHEST = 5,
    EXCAT_BACK = 6,
    EXCAT_SHOULDERS = 7,
    EXCAT_BICEPS = 8,
    EXCAT_TRICEPS = 9,
    EXCAT_CORE = 10,
    EXCAT_YOGA = 11,
    EXCAT_COOLDOWN = 12,
    EXCAT_COUNT = 13,
};

// The token tables of the exercise file.
enum eEnumType : int {
    ENUM_DIFFICULTY = 0,
    ENUM_EQUIPMENT = 1,
    ENUM_FOCUS = 2,
    ENUM_POSE = 3,
    ENUM_METACATEGORY = 4,
};

// Equipment an exercise needs.
enum {
    EXEQUIP_NONE = 0,
    EXEQUIP_WEIGHTS = 1,
    EXEQUIP_STEP = 2,
    EXEQUIP_BALL = 3,
    EXEQUIP_STEP_AND_WEIGHTS = 4,
    EXEQUIP_BALL_AND_WEIGHTS = 5,
};

// Side of a turn before and after an exercise, and of the equipment prop.
enum {
    EXSIDE_NONE = -1,
    EXSIDE_L = 0,
    EXSIDE_R = 1,
    EXSIDE_BL = 2,
    EXSIDE_BR = 3,
};

class CExercise {
public:
    static constexpr int NAME_SIZE = 64;
    static constexpr int NUM_CUES = 4;
    static constexpr int NUM_DANCE_STEPS = 32;
    static constexpr float REFERENCE_BPM = 128.0f;

    // Which animations were asked for by "anim:" and not found in the animation table: they
    // hold index 0 and are never played.
    enum { MISSING_START = 1, MISSING_REP = 2, MISSING_END = 4 };

    CExercise();

    float fGetDuration() const { return m_fDuration; }
    // rest x 15 s.
    float fGetRestTime() const;
    // Fits the repetitions to a wanted length and stores the real duration.
    void SetDuration(float fSeconds);
    // Lengths of the turn animations; 0 without one.
    float fGetAnimFixStartDuration() const;
    float fGetAnimFixEndDuration() const;

    // Builds a name into the shared buffer (variants 0 to 13) and returns it; null for variant 1,
    // for an unknown variant, and for an animation or cue the record does not have.
    char* szGetName(int iVariant);

    float m_fDuration;
    char m_szName[NAME_SIZE];
    int m_iStartAnim;
    int m_iRepAnim;
    int m_iEndAnim;
    int m_iLongSetupCue;
    int m_iShortSetupCue;
    int m_aiRepCues[NUM_CUES];
    int m_aiFormCues[NUM_CUES];
    int m_iDifficulty;  // 1 (low) to 5 (high)
    eExFocus m_eFocus;
    eExFocus m_eFocus2;
    int m_iEquipment;
    eExPose m_ePose;
    int m_iMetaCategory;  // 0 none, 1 squats, 2 lunges, 3 sit-ups
    int m_iSets;
    int m_iReps;
    int m_iRest;  // units of 32 beats (15 s)
    bool m_bSayLongCue;
    bool m_bMirror;
    int m_iStartBeats;
    int m_iTempo;  // beats per repetition
    int m_iEndBeats;
    float m_fTiming;
    unsigned char m_aucDanceSteps[NUM_DANCE_STEPS];  // 1 up, 2 right, 4 down, 8 left
    bool m_bIsDance;
    float m_fStartTempo;
    float m_fRepTempo;
    float m_fEndTempo;
    bool m_bDoubleReps;
    int m_iDoubleRepSets;
    int m_iDoubleRepDifficulty;
    int m_iChosenDifficulty;
    // Tracker parameters.
    int m_iTrackingMethod;
    int m_iBadMisses;
    bool m_bFixedBox;
    int m_iZoneTop;
    int m_iZoneBottom;
    bool m_bSyncMethod;
    bool m_bCoachHead;
    float m_afCamPos[3];
    float m_fZoneSeparation;
    int m_iZoneOrientation;
    int m_iAnimFixSide;
    int m_iAnimFixStart;
    int m_iAnimFixEnd;
    int m_iEquipFixSide;
    unsigned char m_ucMissingAnims;  // MISSING_* bits

    // Shared by every record: szGetName overwrites it on each call.
    static char m_acNameBuffer[128];

private:
    // The file name of an animation the record has, or null.
    const char* szAnimFile(int iAnim, int iMissingBit) const;
};

int iTokenToEnum(const char* szToken, eEnumType eType);
// The side of "L", "R", "BL", "BR" or "None" (any case); iCurrent for any other text.
int iSideFromText(const char* szText, int iCurrent);
bool bTokenToBool(const char* szToken);
int range(int iValue, int iLow, int iHigh);
// Copies src into dst with the first occurrence of find replaced by repl and returns dst; null
// when find does not occur, or when find is shorter than 3 characters and its occurrence starts
// more than 3 characters before the end of src. dst holds iDstSize bytes.
char* szReplaceString(const char* szSrc, const char* szFind, const char* szRepl, char* szDst,
                      int iDstSize = CExercise::NAME_SIZE);

bool bIsStrengthExercise(const CExercise* poExercise);
bool bIsNoRestExercise(const CExercise* poExercise);
// Whether the profile owns the equipment the exercise needs.
bool bUserHasRequiredEquipment(CProfile* poProfile, CExercise* poExercise);
bool bUseLongSetupAsShortSetupCue(const CExercise* poExercise);

eExAICategory eFocusToAICategory(eExFocus eFocus);
int eAICategoryToGoal(eExAICategory eCategory);
int eFocusToGoal(eExFocus eFocus);
int eFocusToArea(eExFocus eFocus);
