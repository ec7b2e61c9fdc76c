// The saved player profile: everything kept about one player, stored in a profile's slot file
// as one 220,064-byte big-endian image with every field at a fixed offset. The structures below
// hold the record in host form; ProfileImage (workout/profile_image.h) writes and reads the
// image field by field. Bytes the record does not use are kept as they were read, so an image
// read and written again is unchanged.
//
// Body measures are in pounds and inches whatever units are shown; days are Julian day numbers.
#pragma once
#include "workout/calendar.h"
#include "workout/dates.h"

constexpr int PROFILE_MAX_HISTORY = 900;
constexpr int PROFILE_MAX_PHYSCHAL = 900;
constexpr int PROFILE_MAX_EXERCISES = 550;
constexpr int PROFILE_NAME_SIZE = 100;
constexpr int PROFILE_PASSWORD_SIZE = 8;  // at most seven digits and the terminator
constexpr int PROFILE_NUM_GOAL_AREAS = 6;  // indexed by goal area 1 to 5; entry 0 stays 0
constexpr int PROFILE_NUM_BODY_AREAS = 5;
constexpr int PROFILE_MAX_VOLUME = 10;

// One workout of the history (140 bytes in the image).
struct TOneWorkout {
    TDatetime m_oDate;
    unsigned char m_aucPad[2];
    int m_iLength;  // minutes
    float m_afSeconds[PROFILE_NUM_GOAL_AREAS];     // seconds worked per goal area
    float m_afFeel[PROFILE_NUM_GOAL_AREAS];        // mean feel answer per goal area, 0 easy to 2 hard
    float m_afDifficulty[PROFILE_NUM_GOAL_AREAS];  // mean difficulty per goal area
    int m_iLastWorkoutLevel;                       // 0-2; nothing writes it
    int m_bOutsideActivity;                        // 1 for an activity credited outside the game
    int m_iActivityType;                           // type of the credited activity
    float m_fPerformance;                          // -1 when no frame counted
    float m_fCalories;
    float m_fMetersRun;     // cardio total / 10: the first total of the milestones
    float m_fWeightLifted;  // strength total / 10: the second total of the milestones
    float m_afAreaPerformance[PROFILE_NUM_BODY_AREAS];  // -1 for an area not exercised
};

// One physical-challenge result, which is also the weight log (80 bytes in the image).
struct TOnePhysChal {
    static constexpr int NUM_VALUES = 5;

    TDatetime m_oDate;
    unsigned char m_aucPad[2];
    int m_iFirstReading;
    int m_iSecondReading;
    int m_iWeight;  // pounds
    int m_iUnused28;
    int m_aiValues[NUM_VALUES];  // -1 when not measured
    int m_aiUnused52[2];
    int m_iUpperBodyResult;  // results below: negative for none
    int m_iLowerBodyResult;
    int m_iCoreResult;
    int m_iDanceYogaResult;
    float m_fResult;

    // The reset values every entry holds in a new profile.
    void SetToDefaults();
};

// The saved record.
struct TPlayerProfile {
    char m_szName[PROFILE_NAME_SIZE];  // the key under which the profile is saved
    int m_iGender;                     // 0 or 1
    float m_fHeight;                   // inches
    float m_fTargetWeight;             // pounds: the ideal body weight clamped to 50-500
    unsigned char m_aucUnused112[4];
    int m_iBirthYear;
    int m_iBirthMonth;  // 1-12, 0 in a new profile
    int m_iBirthDay;
    int m_iActivityLevel;  // 0 sedentary, 1 moderate, 2 active
    int m_iWeightLossGoal;
    int m_iLongTermGoal;  // 0-5
    unsigned char m_aucUnused140[4];
    int m_aiWeekPlan[7];  // quarter hours per weekday, Sunday first; 0 no workout
    CCalendar m_oCalendar;
    unsigned char m_bWorkoutDaysGenerated;
    unsigned char m_aucPad20661[3];
    int m_iPlanDay;
    unsigned char m_aucUnused20668[92];
    int m_iStartFeelAnswer;  // 0-2
    unsigned char m_aucUnused20764[44];
    TOneWorkout m_aoHistory[PROFILE_MAX_HISTORY];  // oldest first
    int m_iNumWorkouts;                            // records in use
    int m_iTotalWorkouts;                          // ever recorded
    TOnePhysChal m_aoPhysChal[PROFILE_MAX_PHYSCHAL];  // oldest first
    int m_iNumPhysChal;
    int m_iTotalPhysChal;
    unsigned char m_aucExerciseFlags[PROFILE_MAX_EXERCISES];  // bit 0 performed, bit 1 help status
    unsigned char m_abExcludedExercises[PROFILE_MAX_EXERCISES];
    unsigned char m_bHeartMonitor;
    unsigned char m_bStabilityBall;
    unsigned char m_bStep;
    unsigned char m_bHandWeights;
    unsigned char m_aucUnused219928[8];
    int m_iMusicVolume;  // 0-10
    int m_iVoiceVolume;
    int m_iEffectsVolume;
    char m_szPassword[PROFILE_PASSWORD_SIZE];  // decimal digits, zero-terminated
    unsigned char m_bHasPassword;
    unsigned char m_aucPad219957[3];
    int m_iMetricalSystem;                   // 0 metric, 1 imperial
    unsigned char m_aucReserved219964[12];   // 9 reserved and 3 unused bytes
    float m_afBodyMorphs[11];                // the body model's morph weights; 0 in older saves
    int m_aiWorkoutsPerFocus[WHIM_COUNT];
    float m_fSecondMilestone;
    float m_fFirstMilestone;
    int m_iLongTermGoalPart;     // 0-7
    int m_iLongTermGoalProgram;  // 0-2
};
