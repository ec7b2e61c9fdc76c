/*
 * Stores and finds workouts by day in a fixed array that doubles as a ring for new entries.
 * Lookups walk only the counted entries at the front, and the getters and setters go through that
 * one search. Removing or clearing leaves holes, and SortByDate closes them and sets the write
 * index to the count. The oldest and latest dates are read by position, so they also rely on the
 * array being sorted.
 */
#include "workout/calendar.h"

#include <cstdlib>
#include <cstring>

#include "workout/game.h"

// Filling with 0xFF makes each date -1, which marks the entry as empty.
CCalendar::CCalendar() : m_uiIndex(0), m_uiNumValid(0) { std::memset(m_aoWorkouts, 0xFF, sizeof m_aoWorkouts); }

unsigned int CCalendar::uiSearchable() const { return m_uiNumValid < NUM_ENTRIES ? m_uiNumValid : NUM_ENTRIES; }

CalendarWorkout* CCalendar::GetWorkout(int iDate) {
    const unsigned int n = uiSearchable();
    for (unsigned int i = 0; i < n; ++i)
        if (m_aoWorkouts[i].iDate == iDate) return &m_aoWorkouts[i];
    return nullptr;
}

int CCalendar::AddWorkout(int iDate, unsigned int uiDuration, bool bReplace) {
    if (bReplace) {
        if (CalendarWorkout* poMatch = GetWorkout(iDate)) {
            poMatch->iDate = iDate;
            // Only the low 8 bits are kept, so a duration of 260 would be stored as 4.
            poMatch->ucDuration = static_cast<unsigned char>(uiDuration);
            return 0;
        }
    }
    // After sorting a full calendar the write index is 1024, which wraps to entry 0, so the new
    // workout replaces the oldest one.
    CalendarWorkout& oEntry = m_aoWorkouts[m_uiIndex % NUM_ENTRIES];
    if (!bReplace) {
        oEntry.eWorkoutWhim = CGame::m_oCurrentProfile.m_eTodayWhim;
        std::memset(oEntry.abSpecialWO, 0, sizeof oEntry.abSpecialWO);
    }
    oEntry.iDate = iDate;
    oEntry.ucDuration = static_cast<unsigned char>(uiDuration);
    m_uiIndex = (m_uiIndex + 1) % NUM_ENTRIES;
    if (m_uiNumValid < NUM_ENTRIES) ++m_uiNumValid;
    return 1;
}

int CCalendar::RemoveWorkout(int iDate) {
    CalendarWorkout* poMatch = GetWorkout(iDate);
    if (!poMatch) return 0;
    poMatch->iDate = -1;
    poMatch->ucDuration = 0xFF;
    std::memset(poMatch->abSpecialWO, 0, sizeof poMatch->abSpecialWO);
    // The hole stays in place while the count shrinks. With three entries and the first removed,
    // lookups walk entries 0 and 1 and miss entry 2, so SortByDate has to run before the next
    // lookup.
    --m_uiNumValid;
    return 1;
}

int CCalendar::GetWorkoutDuration(int iDate) {
    const CalendarWorkout* poMatch = GetWorkout(iDate);
    return poMatch ? poMatch->ucDuration : 0;
}

bool CCalendar::SetWorkoutDuration(int iDate, int iDuration) {
    CalendarWorkout* poMatch = GetWorkout(iDate);
    if (!poMatch) return false;
    poMatch->ucDuration = static_cast<unsigned char>(iDuration);
    return true;
}

eWhim CCalendar::GetWorkoutWhim(int iDate) {
    const CalendarWorkout* poMatch = GetWorkout(iDate);
    return poMatch ? static_cast<eWhim>(poMatch->eWorkoutWhim) : WHIM_NONE;
}

bool CCalendar::SetWorkoutWhim(int iDate, eWhim eFocus) {
    CalendarWorkout* poMatch = GetWorkout(iDate);
    if (!poMatch) return false;
    poMatch->eWorkoutWhim = eFocus;
    return true;
}

int CCalendar::GetSpecialWO(int iDate, int iIndex) {
    if (iIndex < 0 || iIndex >= NUM_SPECIAL_WO) return 0;
    const CalendarWorkout* poMatch = GetWorkout(iDate);
    return poMatch ? poMatch->abSpecialWO[iIndex] : 0;
}

bool CCalendar::SetSpecialWO(int iDate, int iIndex) {
    if (iIndex < 0 || iIndex >= NUM_SPECIAL_WO) return false;
    CalendarWorkout* poMatch = GetWorkout(iDate);
    if (!poMatch) return false;
    poMatch->abSpecialWO[iIndex] = 1;
    return true;
}

void CCalendar::ClearWorkoutRange(int iFrom, int iTo) {
    const unsigned int n = uiSearchable();
    unsigned int uiEmptied = 0;
    for (unsigned int i = 0; i < n; ++i) {
        CalendarWorkout& oEntry = m_aoWorkouts[i];
        if (oEntry.iDate >= iFrom && oEntry.iDate <= iTo) {
            oEntry.iDate = -1;
            oEntry.ucDuration = 0xFF;
            ++uiEmptied;
        }
    }
    // The survivors may still lie beyond the new count. If the first two of five entries are
    // emptied, the count is 3 but the dated entries are 2 to 4, so sort before adding or looking
    // up.
    m_uiNumValid = n - uiEmptied;
    m_uiIndex = m_uiNumValid;
}

int CCalendar::SortFunc(const void* pvA, const void* pvB) {
    const int a = static_cast<const CalendarWorkout*>(pvA)->iDate;
    const int b = static_cast<const CalendarWorkout*>(pvB)->iDate;
    const bool bA = a > 0, bB = b > 0;
    // Comparing instead of subtracting avoids integer overflow. Empty entries rank after dated
    // ones and equal to each other.
    if (bA && bB) return a < b ? -1 : (a > b ? 1 : 0);
    if (bA) return -1;
    if (bB) return 1;
    return 0;
}

void CCalendar::SortByDate() {
    if (m_uiNumValid == 0) return;
    // Sorts the whole array, not just the counted part, to bring in dated entries left behind a
    // hole. The order of entries with the same date is unspecified.
    std::qsort(m_aoWorkouts, NUM_ENTRIES, sizeof m_aoWorkouts[0], SortFunc);
    m_uiIndex = m_uiNumValid;
}

// Gives -1 for a calendar that has not been filled, and the oldest date only while the array is
// sorted.
int CCalendar::iGetOldestDate() { return m_aoWorkouts[0].iDate; }

int CCalendar::iGetLatestDate() {
    // A write index of 1024 (a full, sorted calendar) reads entry 1023, the latest date.
    const unsigned int i = m_uiIndex < NUM_ENTRIES ? m_uiIndex : NUM_ENTRIES;
    return m_aoWorkouts[i == 0 ? 0 : i - 1].iDate;
}
