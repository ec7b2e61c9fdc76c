// The exercise check: the streak of fault-free exercise, the tutorial offer, and the workout
// statistics it owns.
// Stand-in until the exercise check and the workout statistics are built: the statistics sum the
// tracker's performance over the counted frames, overall and per body area; streaks, tutorial
// offers and calories do not exist yet.
#pragma once

class CWorkoutStats {
public:
    static constexpr int NUM_AREAS = 5;

    void Init();
    // One frame of exercise: frames out of the tracker's state 1 count, overall and in the
    // current exercise's body area.
    void Update(float fDeltaTime);
    // Sum of the performances over their count; -1 without frames.
    float fGetMeanPerformance() const;
    // The same in the body area of the last exercise counted; -1 without area or frames.
    float fGetCurrentAreaPerformance() const;

    float m_fPerformanceSum = 0.0f;
    int m_iFramesCounted = 0;
    int m_iCurrentArea = -1;
    float m_afAreaSums[NUM_AREAS] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    int m_aiAreaFrames[NUM_AREAS] = {};
};

class CWorkoutCheck {
public:
    static void Init();
    static void StartExercise();
    // One frame of an exercise: the statistics outside the cool-down; the speech permissions.
    static void Update(float fDeltaTime);
    static void ResetStreak() { m_iStreakLevel = 0; }
    static void ResetTutorialButton(bool bImmediate);

    static bool m_bCoolDownMode;
    static bool m_bAllowLaunchingRandomAudios;
    static bool m_bAllowLaunchingEncouragementAudios;
    static int m_iStreakLevel;
    static CWorkoutStats m_oStats;
};
