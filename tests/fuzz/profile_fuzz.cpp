// Profile images (the profile's slot file): the record decoded and checked, then what the game
// computes from a usable one.
#include <memory>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "workout/profile.h"
#include "workout/profile_image.h"

FUZZ_SEEDS(seeds) {
    std::unique_ptr<CProfile> p(new CProfile);
    std::vector<uint8_t> image(PROFILE_IMAGE_SIZE);
    WriteProfileImage(*p, image.data());
    seeds.Add("new.sav", image);
    // A profile with history, challenges and a planned calendar.
    TOneWorkout w = p->m_aoHistory[0];
    w.m_oDate = {2024, 5, 10, 5, 17, 30, 0};
    w.m_iLength = 45;
    w.m_afDifficulty[1] = 2.5f;
    w.m_afFeel[1] = 1.5f;
    w.m_fMetersRun = 120.0f;
    for (int i = 0; i < 3; ++i) p->AddHistoryToProfile(&w);
    p->iGetFirstEmptyPhysChal();  // dates the entry
    p->AddPhysChalToProfile(nullptr);
    p->GenerateWorkoutDays(30, 2460450);
    WriteProfileImage(*p, image.data());
    seeds.Add("played.sav", image);
}

FUZZ_TARGET(data, size) {
    static std::unique_ptr<CProfile> s_profile(new CProfile);
    CProfile& p = *s_profile;
    p.SetToDefaults();
    if (!bReadProfileImage(data, size, &p)) return;
    float difficulties[PROFILE_NUM_CATEGORIES];
    p.GetCurrentDifficulties(difficulties);
    p.iGetIdealBodyWeight();
    p.iGetBMIGroup();
    bool b1, b2, b3, b4;
    p.bUpdateAndCheckMilestones(b1, b2, b3, b4);
    p.GetWorkoutHistory(2460450);
    p.m_oCalendar.iGetLatestDate();
    p.m_oCalendar.GetWorkout(2460450);
    p.iGetFirstEmptyPhysChal();
    TOneWorkout w = p.m_aoHistory[0];
    p.AddHistoryToProfile(&w);
    p.GenerateWorkoutDays(31, 2460450);
    std::vector<uint8_t> image(PROFILE_IMAGE_SIZE);
    WriteProfileImage(p, image.data());
}
