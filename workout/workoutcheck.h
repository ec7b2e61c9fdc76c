// The exercise check: the streak of fault-free exercise (three levels, each rewarded with praise),
// the tutorial offer to a struggling player, and the workout statistics it owns.
#pragma once

#include "menus/sorvomanager.h"

struct TOneWorkout;
struct TOnePhysChal;

// What the workout achieved, frame by frame: performance, cardio and strength totals, calories,
// the performance per body area and the calorie readings of the results page's chart.
class CWorkoutStats {
public:
    static constexpr int NUM_AREAS = 5;
    static constexpr unsigned int MAX_READINGS = 86400;
    static constexpr float READING_INTERVAL = 300.0f;  // seconds between calorie readings

    // Does nothing: Init makes the statistics ready.
    CWorkoutStats() {}

    void Init();
    // One frame of the workout.
    void Update(float fDeltaTime);
    // The statistics of a workout-history record; one more reading, and the chart published to
    // the menu host as "CaloriesChartData".
    void StoreToWorkout(TOneWorkout* poWorkout);
    // The results of a physical-challenge record.
    void StoreToPhysChal(TOnePhysChal* poPhysChal);
    float fGetMetersRun() const { return m_fCardioTotal / 10.0f; }
    float fGetWeightLifted() const { return m_fStrengthTotal / 10.0f; }

    // Sum of the performances over their count; -1 without frames.
    float fGetMeanPerformance() const;
    // The same in the body area of the exercise counted last; -1 without area or frames.
    float fGetCurrentAreaPerformance() const;
    // The same in body area 0 to 4; -1 without frames.
    float fGetAreaPerformance(int iArea) const;

    float m_fPerformanceSum;
    float m_fUnused;
    // Performance summed over the frames of cardio and warm-up exercises, and of strength
    // exercises, as at 60 frames a second whatever the frame rate: a tenth of each is the
    // distance run in metres and the weight lifted.
    float m_fCardioTotal;
    float m_fStrengthTotal;
    float m_fCalories;  // kilocalories
    float m_fCaloriesPerHour;
    int m_iFramesCounted;  // frames out of the tracker's state 1
    int m_iCurrentArea;    // -1 none
    float m_afAreaSums[NUM_AREAS];  // -1 until the area is first exercised
    int m_aiAreaFrames[NUM_AREAS];
    int m_aiReadings[MAX_READINGS];  // whole kilocalories
    unsigned int m_uiReadingCount;
    float m_fTimeToNextReading;
    SorvoCorvane::ActionDrawCaloriesChart::ChartData* m_poChartData;

private:
    void TakeReading();

    // The record m_poChartData points to.
    SorvoCorvane::ActionDrawCaloriesChart::ChartData m_oChartData;
};

class CWorkoutCheck {
public:
    static constexpr int NUM_STREAK_LEVELS = 3;
    static constexpr float STREAK_LOSE_DELAY = 1.0f;   // a fault lasting longer costs the streak
    static constexpr float LOW_PERFORMANCE = 0.5f;
    static constexpr float TUTORIAL_OFFER_DELAY = 10.0f;  // seconds below LOW_PERFORMANCE

    // Streak 0, statistics ready, every flag off.
    static void Init();
    // At the start of each exercise: the performance timer 0, speech not allowed yet, no
    // tutorial offer. The streak carries over.
    static void StartExercise();
    // One frame of an exercise.
    static void Update(float fDeltaTime);
    static void ResetStreak();
    static void ResetTutorialButton(bool bImmediate);

    static int m_aiStreakTimes[NUM_STREAK_LEVELS];  // seconds from level n to level n + 1
    static int m_iStreakLevel;      // 0 to 3
    static float m_fStreakLevel;    // the level with its progress, 0.0 to 3.0
    static float m_fStreakTime;     // towards the next level
    static bool m_bInError;         // the check has seen the error feedback's current fault
    static float m_fStreakLoseTime;  // how long that fault has lasted
    static bool m_bAlreadyLostStreakLevel;
    static bool m_bLosingLevel;        // m_fStreakLevel slides down
    static float m_fStreakLoseFactor;  // levels per second of the slide
    static float m_fTimeBelowPerformance;
    static bool m_bTryToShowTutorialButton;
    static bool m_bShowingTutorialButton;
    static bool m_bAllowLaunchingRandomAudios;
    static bool m_bAllowLaunchingEncouragementAudios;
    static bool m_bCoolDownMode;  // statistics are not kept in the cool-down
    static CWorkoutStats m_oStats;

private:
    static void UpdateStreak(float dt);
    static void UpdateStreakInError(float dt);
    static void UpdateTutorialOffer(float dt);
};
