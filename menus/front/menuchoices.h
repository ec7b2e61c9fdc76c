// What the menu phase decides from outside state: the welcome movie played on a first entry,
// chosen by date and time of day, and the page the menus open on after a workout, chosen by the
// physical challenge (fitness test) that may have ended it.
#pragma once

struct TDatetime;

class CMenuChoices {
public:
    static constexpr int NUM_WELCOME_VIDEOS = 14;
    // The welcome movies by index, "$LANG$" standing for the language folder.
    static const char* const gszNeryaWelcomeVideos[NUM_WELCOME_VIDEOS];

    // The index of the welcome movie for now (the console's calendar time).
    static int PickAWelcomeVideo();
    // The same for a given time: in the second half of a minute, the movie of the season when
    // the month has one; otherwise one of the three movies of the time of day, by the second.
    static int iWelcomeVideoAt(const TDatetime& roNow);

    // Results pages the menus can open on after a workout.
    enum { PAGE_NONE = 0, PAGE_NEWCLIENT_RESULTS = 1, PAGE_PROFILE_RESULTS = 2, PAGE_WORKOUT_MENU = 3 };
    // The generic object of the page of a m_iPackageToLoad value; null for PAGE_NONE.
    static const char* szPackagePage(int iPackageToLoad);
    // The page after a workout: the workout menu when no challenge was due; the new client's
    // results after the first challenge, the profile's after a later one (the workout menu for a
    // fake challenge); none when the challenge ended early.
    static int iPackageToLoad(bool bChallengeDue, int iChallengesTaken, bool bEndedEarly, bool bFake);
    // Sets m_iPackageToLoad from the game's state when the menus are entered after a workout
    // (CGame::m_iState is 0); a first entry keeps the value it has.
    static void ChoosePackageToLoad();

    // Kept between menu phases; 0 at program start.
    static int m_iPackageToLoad;
};
