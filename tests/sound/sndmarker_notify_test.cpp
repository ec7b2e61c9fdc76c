// The game's wave-marker notifications: callbacks registered per object type, markers queued by
// the voices during the per-frame update and delivered once the update has let go of the engine
// lock, one call per type with every marker of the frame.
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndsynchro.h"
#include "tests/sound/sndrequest_support.h"

namespace sndrequest {
namespace {

// The tests cut their frames at 0.15, 0.25 and 0.35 s, midway between these times, so rounding to
// fixed point can't move a marker across a boundary.
_tdstWaveMarker s_markers[] = {{"one", 0.1f}, {"two", 0.2f}, {"three", 0.3f}};
const _tdstWaveMarkerList kList = {s_markers, 3};

struct Call {
    std::string type;
    std::vector<std::string> names;
    std::vector<void*> objects;
};

// Callbacks and the replaced link function are plain function pointers with no fixture to reach,
// so what they read or write sits in static members. Those outlive a test, which is why SetUp
// resets them.
class SndMarkerNotify : public SndRequestTest {
protected:
    void SetUp() override {
        SndRequestTest::SetUp();
        s_calls.clear();
        s_from = s_to = 0;
        s_registerFromA = nullptr;
        // The voices pass the markers of [s_from, s_to) seconds at each update.
        SND_tdstSxdLink link = SND_Sxd();
        // Runs once per voice at an update, so two playing voices each queue the same markers,
        // under their own type and object.
        link.stSilence.pfnSetParam = [](void* h, _SoundParam* p, const void*, const ZORVFXCHAININFO&) {
            Voice(h).last = *p;
            // An empty window queues nothing, which makes Frame() without arguments a frame
            // without markers.
            if (s_to > s_from)
                SND_fn_bRetrieveWaveMarkersInsideTimeInterval(&kList, Seconds(s_from), Seconds(s_to), SND_E_INTERVAL_OPEN_RIGHT,
                                                              {reinterpret_cast<intptr_t>(p->pObjectType), p->pObject});
            return Voice(h).playing;
        };
        SND_fn_vSetSxdLink(&link);
        m_typeB = SND_fn_hAddSoundObjectType(nullptr, nullptr);
        s_typeA = m_type;
        s_typeB = m_typeB;
    }
    // Seconds in 16.16 fixed point: 0.25 becomes 16384. The cast drops what is left of a fraction.
    static SndReal Seconds(float f) { return static_cast<SndReal>(f * 65536.0f); }
    // One update passing the markers of [from, to).
    static void Frame(float from = 0, float to = 0) {
        s_from = from;
        s_to = to;
        SND_fn_vSynchroSoundRuntime();
        // Closes the window again, so an update run outside Frame passes no markers.
        s_from = s_to = 0;
    }
    // Copies the names into strings, because the occurrences belong to the delivery and s_calls is
    // read after it is over.
    static void Record(const char* type, unsigned long count, const _SND_tdstWaveMarkerOccurence* first) {
        Call c{type, {}, {}};
        for (unsigned long i = 0; i < count; ++i) {
            c.names.push_back(first[i].szName);
            c.objects.push_back(first[i].pUserPointer);
        }
        s_calls.push_back(c);
    }
    static void OnA(unsigned long n, const _SND_tdstWaveMarkerOccurence* p) {
        Record("A", n, p);
        // Registers at every delivery while s_registerFromA is set, so a test that wants a single
        // registration clears it before the next frame.
        if (s_registerFromA) SND_fn_vRegisterWaveMarkerCallback(s_registerFromA, OnB);
    }
    static void OnB(unsigned long n, const _SND_tdstWaveMarkerOccurence* p) { Record("B", n, p); }
    // A callback isn't told its type, so the first marker's user pointer tells the two deliveries
    // apart. It needs at least one marker.
    static void OnShared(unsigned long n, const _SND_tdstWaveMarkerOccurence* p) {
        Record(p[0].pUserPointer == Object(1) ? "on 1" : "on 2", n, p);
    }
    // A callback that registers its own type again from inside its delivery.
    static void OnAgain(unsigned long n, const _SND_tdstWaveMarkerOccurence* p) {
        // Registering comes before Record on purpose: the markers behind p are then read after
        // their subject has been replaced.
        SND_fn_vRegisterWaveMarkerCallback(s_typeA, OnB);
        Record("again", n, p);
    }

    void* m_typeB = nullptr;
    static inline void* s_typeA = nullptr;
    static inline void* s_typeB = nullptr;
    static inline void* s_registerFromA = nullptr;
    static inline float s_from = 0, s_to = 0;
    static inline std::vector<Call> s_calls;
};

const std::string kNoCallback = "Wave Marker detected but no Wave Marker callback defined.";

TEST_F(SndMarkerNotify, TheMapsAreMadeAtEngineStartBeforeAnyoneQueues) {
    // Started, nothing registered or played yet: the render thread will only ever find them.
    EXPECT_TRUE(SND_tdWaveMarkerSubjects::Exists());
    EXPECT_TRUE(SND_tdResourcePlaySubjects::Exists());
    EXPECT_EQ(SND_tdWaveMarkerSubjects::Instance()->Size(), 0u);
}

TEST_F(SndMarkerNotify, MarkersOfOneTypeInOneFrameArriveInOneCallInQueueOrder) {
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnA);
    ASSERT_GE(Send(Object(7), Silence(1)), 0);
    Frame(0.0f, 0.25f);
    ASSERT_EQ(s_calls.size(), 1u);
    // The window [0, 0.25) holds 0.1 and 0.2 but not 0.3.
    EXPECT_EQ(s_calls[0].names, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(s_calls[0].objects, (std::vector<void*>{Object(7), Object(7)}));
    // A frame without markers calls nothing.
    Frame();
    EXPECT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndMarkerNotify, RegisteringNullDropsWhatIsPending) {
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnA);
    // Pushed straight into the subject, as no voice is playing, so the marker is pending without
    // any update having run.
    ASSERT_TRUE(SND_tdWaveMarkerSubjects::Find(m_type)->Push(_SND_tdstWaveMarkerOccurence(Object(1), "late")));
    SND_fn_vRegisterWaveMarkerCallback(m_type, nullptr);
    EXPECT_EQ(SND_tdWaveMarkerSubjects::Find(m_type), nullptr);
    // With a callback back in place, a marker that had survived the null registration would be
    // delivered by the next frame.
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnA);
    Frame();
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(SndMarkerNotify, OneCallbackForTwoTypesMakesTwoSubjects) {
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnShared);
    SND_fn_vRegisterWaveMarkerCallback(m_typeB, OnShared);
    EXPECT_NE(SND_tdWaveMarkerSubjects::Find(m_type), SND_tdWaveMarkerSubjects::Find(m_typeB));
    ASSERT_GE(Send(Object(1), Silence(1)), 0);
    ASSERT_GE(SND_fn_lSendSoundRequest(Object(2), m_typeB, Silence(2), 0, 0.0f, 0, 4095), 0);
    // Both voices pass 0.2 and 0.3, so each subject must collect its own pair rather than one list
    // of four.
    Frame(0.15f, 0.35f);
    ASSERT_EQ(s_calls.size(), 2u);
    for (const Call& c : s_calls) EXPECT_EQ(c.names, (std::vector<std::string>{"two", "three"})) << c.type;
    // Only a difference is checked, as the order of delivery between types doesn't matter here.
    EXPECT_NE(s_calls[0].type, s_calls[1].type);
}

TEST_F(SndMarkerNotify, AMarkerWithoutACallbackIsDroppedWithAWarning) {
    ASSERT_GE(Send(Object(1), Silence(1)), 0);
    // Only "one" lies in this window, so exactly one warning is expected.
    Frame(0.0f, 0.15f);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(Take(), Report(8, kNoCallback));
}

TEST_F(SndMarkerNotify, ACallbackRegisteringAnotherTypeGetsItsMarkersFromTheNextFrame) {
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnA);
    s_registerFromA = m_typeB;
    ASSERT_GE(Send(Object(1), Silence(1)), 0);
    ASSERT_GE(SND_fn_lSendSoundRequest(Object(2), m_typeB, Silence(2), 0, 0.0f, 0, 4095), 0);
    // B's marker is passed during the update, while A's callback, which registers B, runs only
    // after it. The registration therefore comes too late for this frame.
    Frame(0.0f, 0.15f);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].type, "A");
    EXPECT_EQ(Take(), Report(8, kNoCallback)) << "B had no callback when its marker was passed";
    s_registerFromA = nullptr;
    Frame(0.15f, 0.25f);
    // One call from the first frame, then A and B from the second.
    ASSERT_EQ(s_calls.size(), 3u);
    EXPECT_EQ(s_calls[1].type, "A");
    EXPECT_EQ(s_calls[2].type, "B");
    EXPECT_EQ(s_calls[2].names, (std::vector<std::string>{"two"}));
}

TEST_F(SndMarkerNotify, ASubjectReRegisteredFromItsOwnCallbackLivesUntilItsDeliveryEnds) {
    SND_fn_vRegisterWaveMarkerCallback(m_type, OnAgain);
    ASSERT_GE(Send(Object(1), Silence(1)), 0);
    Frame(0.0f, 0.25f);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].type, "again");
    // Both names must still be readable after OnAgain has replaced the subject that queued them.
    EXPECT_EQ(s_calls[0].names, (std::vector<std::string>{"one", "two"}));
    // Only "three" is left in this window, and it goes to OnB.
    Frame(0.25f, 0.35f);
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[1].type, "B") << "the new callback from the next frame";
}

}  // namespace
}  // namespace sndrequest
