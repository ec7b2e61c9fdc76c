// A seeded run of requests, stops, pauses, volume changes, kills and unloads, with the request
// list and the per-object volume records checked after every step.
#include <random>
#include <set>

#include "tests/sound/sndfade_support.h"

namespace sndfade {
namespace {

// Runs 3600 simulated frames of seeded random calls against the sound engine and walks its linked
// lists after each operation and each update, to catch broken links, leftover marks and wrong
// counts. The two checkers only read. The test body does the changing, moves fixed time on by one
// frame, then runs the update. Volume records are checked once a frame, after that update. At the
// end everything is killed without a fade, which must leave no request and no playing voice.
class SndFadeRandomTest : public SndFadeTest {
protected:
    static void CheckList() {
        const SND_tdstAssoList& l = SND_Sound3d_PrivateMethods::GetGlobalAssocList();
        int32_t live = 0;
        const ASSOCIATION_DESCRIPTION_* prev = nullptr;
        std::set<int32_t> ids;
        // The step copies p into prev before moving on, so each node's back link is compared with
        // the node the walk came from, null for the first. After the loop prev is the last node,
        // or null for an empty list, which is what pLast must hold.
        for (const ASSOCIATION_DESCRIPTION_* p = l.pFirst; p; prev = p, p = p->pNext) {
            ASSERT_EQ(p->pPrev, prev);
            ASSERT_EQ(p->pList, &l);
            ASSERT_EQ(p->bDead, 0);  // outside the update nothing stays marked
            ASSERT_GE(p->lPauseCount, 0);
            ASSERT_TRUE(ids.insert(p->lRequestId).second);
            ASSERT_NE(p->hPlay, SND_C_NO_VOICE_SND);
            ++live;
        }
        ASSERT_EQ(l.pLast, prev);
        ASSERT_EQ(l.lCount, live);
        ASSERT_LE(live, SND_C_MAX_ASSOCIATIONS);
    }
    static void CheckVolumes(void* type) {
        const SND_tdstObjectVolumeList& l = SND_fn_pFindSoundObjectType(type)->second.m_stObjectVolumes;
        std::set<void*> objects;
        int32_t n = 0;
        const tdstVolumeChanged_* prev = nullptr;
        for (const tdstVolumeChanged_* r = l.pFirst; r; prev = r, r = r->pNext, ++n) {
            ASSERT_EQ(r->pPrev, prev);
            ASSERT_TRUE(objects.insert(r->pObject).second);
            // A record in a non-zero state must own a timer; in state 0 the timer is not looked
            // at.
            ASSERT_TRUE(r->stChange.lState == 0 || r->stChange.hTimer != SND_C_INVALID_TIMER);
        }
        ASSERT_EQ(l.pLast, prev);
        ASSERT_EQ(l.lCount, n);
    }
};

TEST_F(SndFadeRandomTest, SixtySecondsOfRandomStopsPausesVolumesKillsAndUnloads) {
    const SNDObjectHandle events[] = {Silence(1), Silence(2), Silence(3)};
    void* types[] = {m_type, SND_fn_hAddSoundObjectType(nullptr, SND_fn_hAddSoundVolumeLine())};
    std::mt19937 random(108);
    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto any = [&]() -> int32_t {
        const SND_tdstAssoList& l = SND_Sound3d_PrivateMethods::GetGlobalAssocList();
        // The empty test comes first so that pick(l.lCount) below is not reached with a count of
        // 0.
        if (!l.lCount || pick(8) == 0) return 1000 + pick(100);  // now and then one that is gone
        int n = pick(l.lCount);
        const ASSOCIATION_DESCRIPTION_* p = l.pFirst;
        while (n--) p = p->pNext;
        return p->lRequestId;
    };
    int sent = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        for (int ops = pick(3); ops > 0; --ops) {
            void* type = types[pick(2)];
            void* object = Object(1 + pick(4));
            // One draw in three gives no fade; the others give 0 to 1.9 s in steps of 0.1.
            const float fade = pick(3) ? 0.1f * static_cast<float>(pick(20)) : 0.0f;
            switch (pick(12)) {
                case 0:
                case 1:
                    if (SND_fn_lSendSoundRequest(object, type, events[pick(3)], 0, fade, pick(5), 4095) != -1) ++sent;
                    break;
                case 2: SND_fn_vStopSoundRequest(any()); break;
                case 3: fn_vStopSoundRequestWithFade(any(), fade, pick(12)); break;
                case 4:
                    if (ASSOCIATION_DESCRIPTION_* p = GetAsso(any())) pick(2) ? PauseAsso(p) : ResumeAsso(p);
                    break;
                case 5: pick(2) ? SND_fn_vPauseAllSoundObjectTypes() : SND_fn_vResumeAllSoundObjectTypes(); break;
                case 6: ChangeVolumeForTypeWithFade(type, Db(-pick(40)), fade, pick(12)); break;
                case 7: ChangeVolumeForObjectWithFade(object, type, Db(-pick(3) * 10), fade, pick(12)); break;
                case 8:
                    // The extra draw makes a type-wide kill about one operation in 72, some 50 in
                    // the run, so the list has time to fill between them.
                    if (pick(6) == 0) fn_vKillAllSoundObjectsWithFade(type, fade, pick(5), nullptr, 0);
                    break;
                case 9:
                    if (pick(10) == 0) SND_fn_vStopEventBeforeUnloadSound(events[pick(3)]);
                    if (pick(10) == 0) SND_StopOnAtomicUnload(0x20000001 + pick(3), pick(2));
                    break;
                case 10:
                    if (pick(4) == 0 && !s_voices.empty()) s_voices[pick(static_cast<int>(s_voices.size()))].playing = false;
                    break;
                default: StopAllSoundWithFade(object, type, Db(fade), pick(5), nullptr, 0); break;
            }
            // A failed ASSERT in CheckList returns only from CheckList; this wrapper is what ends
            // the test as well.
            ASSERT_NO_FATAL_FAILURE(CheckList()) << frame;
        }
        Seconds(1.0 / 60);
        SND_fn_vSynchroSound();
        ASSERT_NO_FATAL_FAILURE(CheckList()) << frame;
        for (void* t : types) ASSERT_NO_FATAL_FAILURE(CheckVolumes(t)) << frame;
    }
    // Operations average one a frame and two in twelve are sends, so about 600 are tried. The
    // bound guards against a run where most sends are refused and the checks see little.
    EXPECT_GT(sent, 500);
    fn_vKillAllSoundObjectTypesWithFade(0.0f, 0, nullptr, 0);
    EXPECT_EQ(Requests(), 0);
    for (const FakeVoice& v : s_voices) EXPECT_FALSE(v.playing);
    Take();
}

}  // namespace
}  // namespace sndfade
