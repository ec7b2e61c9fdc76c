/*
 * Maps the clock to a welcome movie index and the outcome of a workout to a menu page. In both
 * cases a function that works from its arguments alone makes the choice, and a thin wrapper feeds
 * it the current time or the game's state. The page choice stays in m_iPackageToLoad, and
 * szPackagePage turns such a value into a page name.
 */
#include "menus/front/menuchoices.h"

#include "workout/dates.h"
#include "workout/game.h"

int CMenuChoices::m_iPackageToLoad = 0;

const char* const CMenuChoices::gszNeryaWelcomeVideos[NUM_WELCOME_VIDEOS] = {
    "$LANG$/data/intro/welcome_afternoon1", "$LANG$/data/intro/welcome_afternoon2",
    "$LANG$/data/intro/welcome_afternoon3", "$LANG$/data/intro/welcome_evening1",
    "$LANG$/data/intro/welcome_evening2",   "$LANG$/data/intro/welcome_evening3",
    "$LANG$/data/intro/welcome_morning1",   "$LANG$/data/intro/welcome_morning2",
    "$LANG$/data/intro/welcome_morning3",   "$LANG$/data/intro/welcome_spring1",
    "$LANG$/data/intro/welcome_summer1",    "$LANG$/data/intro/welcome_fall1",
    "$LANG$/data/intro/welcome_winter1",    "$LANG$/data/intro/welcome_holidays1"};

namespace {

// Indices into gszNeryaWelcomeVideos, so the two must keep the same order. The first three each
// start a run of three movies; the others are single movies.
enum { AFTERNOON = 0, EVENING = 3, MORNING = 6, SPRING = 9, SUMMER = 10, FALL = 11, WINTER = 12, HOLIDAYS = 13 };

// The seasonal movie of a month (1 to 12); -1 for March, June, September and any other value.
int iSeasonalVideo(int iMonth) {
    static const int kByMonth[12] = {WINTER, WINTER, -1,     SPRING, SPRING, -1,
                                     SUMMER, SUMMER, -1,     FALL,   FALL,   HOLIDAYS};
    return iMonth >= 1 && iMonth <= 12 ? kByMonth[iMonth - 1] : -1;
}

// Gives the first index of a run of three. The evening wraps past midnight: hours 18 to 23 and 0
// to 3 share it.
int iTimeOfDayVideos(int iHour) {
    if (iHour < 4) return EVENING;
    if (iHour < 12) return MORNING;
    if (iHour < 18) return AFTERNOON;
    return EVENING;
}

}  // namespace

int CMenuChoices::iWelcomeVideoAt(const TDatetime& roNow) {
    const int iSeasonal = roNow.m_usSecond > 30 ? iSeasonalVideo(roNow.m_usMonth) : -1;
    if (iSeasonal != -1) return iSeasonal;
    // The remainder picks within the run: 14:00 at second 20 gives 0 + 2, the third afternoon
    // movie. March at second 45 also ends here, having no seasonal movie.
    return iTimeOfDayVideos(roNow.m_usHour) + roNow.m_usSecond % 3;
}

int CMenuChoices::PickAWelcomeVideo() {
    TDatetime oNow;
    GetDateAndTime(&oNow);
    return iWelcomeVideoAt(oNow);
}

const char* CMenuChoices::szPackagePage(int iPackageToLoad) {
    switch (iPackageToLoad) {
        case PAGE_NEWCLIENT_RESULTS:
            return "NEWCLIENT_PHCH_RESULTS";
        case PAGE_PROFILE_RESULTS:
            return "PROFILE_PHCH_RESULTS";
        case PAGE_WORKOUT_MENU:
            return "WORKOUT_MENU";
        default:
            return nullptr;
    }
}

int CMenuChoices::iPackageToLoad(bool bChallengeDue, int iChallengesTaken, bool bEndedEarly, bool bFake) {
    if (!bChallengeDue) return PAGE_WORKOUT_MENU;
    // The order of the tests matters: an early end outranks the count, and a count of 0 outranks
    // the fake flag, so a fake challenge with none taken still gives the new client's results.
    if (bEndedEarly) return PAGE_NONE;
    if (iChallengesTaken == 0) return PAGE_NEWCLIENT_RESULTS;
    return bFake ? PAGE_WORKOUT_MENU : PAGE_PROFILE_RESULTS;
}

// A challenge that measured nothing (its workout did not run) has no results to show: the menus
// come back as after a challenge ended early.
void CMenuChoices::ChoosePackageToLoad() {
    if (CGame::m_iState != 0) return;
    // Fake challenges are exempt, since they may have no measurement and still need to reach their
    // own case in iPackageToLoad.
    const bool bNoResult = !CGame::m_bPhysicalChallengeMeasured && !CGame::m_bItIsAFakePhysicalChallenge;
    m_iPackageToLoad = iPackageToLoad(CGame::bIsPhysicalChallenge(-1), CGame::m_oCurrentProfile.m_iTotalPhysChal,
                                      CGame::m_bPhysicalChallengeEndedEarly || bNoResult,
                                      CGame::m_bItIsAFakePhysicalChallenge);
}
