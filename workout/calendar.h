// The workout calendar of one player: a bounded ring of 1024 dated entries inside the saved
// profile record, kept sorted by date by its users.
//
// Days are Julian day numbers; a date of 0 or less marks an empty entry. Lookups walk the first
// m_uiNumValid entries from entry 0 and take the first entry of the day asked for.
#pragma once
#include "workout/profile_whim.h"

struct CalendarWorkout {
    int iDate;                        // Julian day number; 0 or less: empty
    unsigned char ucDuration;         // quarter hours; 0xFF in an emptied entry
    unsigned char aucUnused1[3];
    int eWorkoutWhim;                 // eWhim
    unsigned char abSpecialWO[6];     // 1 when a special workout of that kind was done
    unsigned char aucUnused2[2];
};

class CCalendar {
public:
    static constexpr unsigned int NUM_ENTRIES = 1024;
    static constexpr int NUM_SPECIAL_WO = 6;

    // Every entry byte 0xFF, write index and count 0.
    CCalendar();

    // With bReplace and an entry of that day: its length becomes the low 8 bits of uiDuration,
    // result 0. Otherwise a new entry at the write index (taken modulo 1024); without bReplace
    // it takes the current profile's focus of today and clear flags. Result 1.
    int AddWorkout(int iDate, unsigned int uiDuration, bool bReplace);
    // Empties the entry of the day (date -1, length 0xFF, flags 0) and counts it out; no entry
    // moves. 1, or 0 when the day has no entry.
    int RemoveWorkout(int iDate);
    int GetWorkoutDuration(int iDate);
    bool SetWorkoutDuration(int iDate, int iDuration);
    // WHIM_NONE for a day without an entry.
    eWhim GetWorkoutWhim(int iDate);
    bool SetWorkoutWhim(int iDate, eWhim eFocus);
    int GetSpecialWO(int iDate, int iIndex);
    bool SetSpecialWO(int iDate, int iIndex);
    CalendarWorkout* GetWorkout(int iDate);
    // Empties every counted entry dated from iFrom to iTo inclusive; count and write index
    // become the count less the emptied entries. The caller sorts next.
    void ClearWorkoutRange(int iFrom, int iTo);
    static int SortFunc(const void* pvA, const void* pvB);
    // Dated entries first in ascending order, then the empty ones; write index = count.
    void SortByDate();
    int iGetOldestDate();
    int iGetLatestDate();
    unsigned int iGetNumValit() const { return m_uiNumValid; }

    CalendarWorkout m_aoWorkouts[NUM_ENTRIES];
    unsigned int m_uiIndex;     // where the next new workout goes, taken modulo 1024
    unsigned int m_uiNumValid;  // 0 to 1024

private:
    // Entries a lookup may walk: the count, never more than the ring holds.
    unsigned int uiSearchable() const;
};
