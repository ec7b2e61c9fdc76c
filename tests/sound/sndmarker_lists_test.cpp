// Wave-marker lists: loading from the resource data (refused when anything lies outside it), the
// scan between two positions of a voice across loops and ends, the occurrences handed to the
// object type's subject, and the transition callback queue.
#include <cstring>
#include <string>
#include <vector>

#include "sound/engine/data/sndreal.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/runtime/sndnotify.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

struct Marker {
    std::string name;
    float seconds;
};

// Writes into bytes that must already exist, since nothing here grows the vector. The highest byte
// goes first: 0x7FC00000 is stored as 7F C0 00 00.
void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// 16 bytes of other data, the records, then the names.
std::vector<uint8_t> MarkerData(const std::vector<Marker>& markers) {
    std::vector<uint8_t> bytes(16 + 8 * markers.size());
    for (size_t i = 0; i < markers.size(); ++i) {
        // The current size is where this name is about to be appended, so the offset has to be
        // written before the insert below.
        PutBE32(bytes, 16 + 8 * i, static_cast<uint32_t>(bytes.size()));
        uint32_t bits;
        std::memcpy(&bits, &markers[i].seconds, 4);
        PutBE32(bytes, 20 + 8 * i, bits);
        bytes.insert(bytes.end(), markers[i].name.begin(), markers[i].name.end());
        bytes.push_back(0);
    }
    return bytes;
}

constexpr int32_t kKey = 7;

class SndMarkerLists : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        s_heard.clear();
    }
    // The subjects and the callback queue are reached without the fixture, so what one test leaves
    // there would be seen by the next; a leftover subject would take the occurrences that another
    // test expects to be warned about.
    void TearDown() override {
        SND_fn_vFreeWaveMarkerList(&m_list);
        SND_tdWaveMarkerSubjects::DeleteInstance();
        SND_fn_vClearCallbacks();
        SndFoundationTest::TearDown();
    }
    // Can be called again on a list that is already filled, as the scan cases do. A failed
    // assertion leaves only this helper, not the test that called it.
    void Load(const std::vector<Marker>& markers) {
        m_data = MarkerData(markers);
        ASSERT_TRUE(SND_fn_bLoadWaveMarkerList(m_data.data(), static_cast<uint32_t>(m_data.size()),
                                               static_cast<uint32_t>(markers.size()), 16, "sample 1", &m_list));
    }
    // Static because it is registered as a plain function, which is also why s_heard is static and
    // has to be cleared in SetUp.
    static void Heard(unsigned long count, const _SND_tdstWaveMarkerOccurence* first) {
        for (unsigned long i = 0; i < count; ++i) s_heard.push_back(first[i].szName ? first[i].szName : "?");
    }
    void Listen() {
        auto* subject = ZorvExt::Memory::New<CMultipleDataSubject<_SND_tdstWaveMarkerOccurence>>();
        subject->AddObserver(Heard);
        ASSERT_TRUE(SND_tdWaveMarkerSubjects::Instance()->Insert(static_cast<uintptr_t>(kKey), subject));
    }
    // What reached the callback since the last call.
    std::vector<std::string> Delivered() {
        SND_tdWaveMarkerSubjects::Deliver(SND_tdWaveMarkerSubjects::Collect());
        std::vector<std::string> heard;
        heard.swap(s_heard);
        return heard;
    }

    std::vector<uint8_t> m_data;
    _tdstWaveMarkerList m_list = {};
    static inline std::vector<std::string> s_heard;
};

// The key has to equal the one Listen inserts its subject under, or the occurrences would not
// reach Heard.
const CWaveMarkerParams kParams{kKey, nullptr};
typedef std::vector<std::string> Names;

TEST_F(SndMarkerLists, LoadingMakesNamesAndKeepsPositionsInOrder) {
    Load({{"late", 2.0f}, {"early", 0.5f}, {"mid", 1.25f}});
    ASSERT_EQ(m_list.ulCount, 3u);
    EXPECT_STREQ(m_list.pMarkers[0].szName, "early");
    EXPECT_STREQ(m_list.pMarkers[1].szName, "mid");
    EXPECT_STREQ(m_list.pMarkers[2].szName, "late");
    EXPECT_FLOAT_EQ(m_list.pMarkers[1].fPos, 1.25f);
    // No markers and no data is a valid empty list: the load succeeds and replaces the three
    // markers from before.
    EXPECT_TRUE(SND_fn_bLoadWaveMarkerList(nullptr, 0, 0, 0, "sample 2", &m_list));
    EXPECT_EQ(m_list.ulCount, 0u);
    EXPECT_EQ(m_list.pMarkers, nullptr);
}

TEST_F(SndMarkerLists, AListOutsideTheDataIsRefusedAndLeftEmpty) {
    const std::vector<uint8_t> good = MarkerData({{"a", 1.0f}, {"bb", 2.0f}});
    const uint32_t size = static_cast<uint32_t>(good.size());
    // The offsets refer to the 37 bytes of good: 24 is the second record's name offset and 28 its
    // position, while a patchAt of 0 means no patch. The huge count times 8 bytes is 0x100000000,
    // which wraps to 0 in 32 bits, so a size check in that width would let it pass. Size - 1 cuts
    // off the terminator of "bb".
    struct Case {
        const char* what;
        uint32_t count, offset, size;
        size_t patchAt;
        uint32_t patch;
    } cases[] = {
        {"count past the data", 40, 16, size, 0, 0},
        {"huge count", 0x20000000, 16, size, 0, 0},
        {"offset past the data", 2, size + 4, size, 0, 0},
        {"name offset past the data", 2, 16, size, 24, size + 100},
        {"name offset at the end", 2, 16, size, 24, size},
        {"name not terminated in the data", 2, 16, size - 1, 0, 0},
        {"position not a number", 2, 16, size, 28, 0x7FC00000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.patchAt) PutBE32(bytes, c.patchAt, c.patch);
        // A filled list first, so that finding it empty afterwards shows that a refused load
        // clears it.
        Load({{"old", 0.0f}});
        // Drops the messages so far; the one looked for below must come from the refused load.
        Take();
        EXPECT_FALSE(SND_fn_bLoadWaveMarkerList(bytes.data(), c.size, c.count, c.offset, "sample 3", &m_list));
        EXPECT_EQ(m_list.ulCount, 0u);
        EXPECT_EQ(m_list.pMarkers, nullptr);
        EXPECT_NE(Take().find("sample 3: wave-marker list"), std::string::npos);
    }
}

TEST_F(SndMarkerLists, TheScanReportsWhatWasPassedAcrossLoopsAndEnds) {
    struct Step {
        float pos;
        bool ok;
        Names heard;
    };
    // A scan takes in its start but not its end: from 1.0 to 2.0 only "one" is heard, and "two"
    // comes with the step to 2.5. A loop from 3.0 to 1.0 runs to the end, then on from the loop
    // point: with 0 that gives "b" and "a", with 2.0 only "b". As positions, -2 means the voice
    // has ended and -1 that it has none yet; after -1 the scan restarts at 0, or the step from
    // 0.75 to 0.5 would be refused as going back.
    struct Case {
        const char* what;
        std::vector<Marker> markers;
        bool looping;
        float loopPoint, start;
        std::vector<Step> steps;
    } cases[] = {
        {"from 1.0 to 2.0, then on", {{"one", 1.0f}, {"two", 2.0f}}, false, 0, 1.0f,
         {{2.0f, true, {"one"}}, {2.5f, true, {"two"}}, {3.0f, true, {}}}},
        {"looping back from 3.0 to 1.0", {{"a", 0.5f}, {"b", 3.5f}}, true, 0, 3.0f, {{1.0f, true, {"b", "a"}}}},
        {"looping back to before the loop point", {{"a", 0.5f}, {"b", 3.5f}}, true, 2.0f, 3.0f,
         {{1.0f, true, {"b"}}}},
        {"going back without a loop", {{"a", 0.5f}, {"b", 3.5f}}, false, 0, 3.0f, {{1.0f, false, {}}}},
        {"the end takes the last marker", {{"a", 0.5f}, {"b", 1.0f}, {"c", 4.0f}}, false, 0, 0.75f,
         {{-2.0f, true, {"b", "c"}}}},
        {"no position yet starts over", {{"a", 0.0f}, {"b", 1.0f}}, false, 0, 0.75f,
         {{-1.0f, true, {}}, {0.5f, true, {"a"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the subject of the case before, so that Listen can insert a new one under the
        // same key.
        SND_tdWaveMarkerSubjects::DeleteInstance();
        Listen();
        Load(c.markers);
        // One cursor serves all steps of a case, because each scan starts where the last one left
        // rPrevPos. It holds engine time, hence the conversions, while the scan itself is given
        // seconds.
        SND_tdstWaveMarkerCursor cursor;
        cursor.bLooping = c.looping;
        cursor.rLoopPoint = SND_fn_rConvertFloatTimeToRealTime(c.loopPoint);
        cursor.rPrevPos = SND_fn_rConvertFloatTimeToRealTime(c.start);
        for (const Step& step : c.steps) {
            Take();
            EXPECT_EQ(SND_fn_bScanWaveMarkers(&m_list, step.pos, kParams, &cursor), step.ok) << step.pos;
            EXPECT_EQ(Delivered(), step.heard) << step.pos;
            if (!step.ok) { EXPECT_NE(Take().find("Sound Engine Fatal Error"), std::string::npos); }
        }
    }
}

TEST_F(SndMarkerLists, OccurrencesNeedAKeyAndASubject) {
    Load({{"a", 0.5f}, {"b", 0.75f}});
    EXPECT_FALSE(SND_fn_bRetrieveWaveMarkersInsideTimeInterval(&m_list, 0, 0x10000, SND_E_INTERVAL_CLOSED,
                                                               CWaveMarkerParams{-1, nullptr}));
    EXPECT_TRUE(SND_fn_bRetrieveWaveMarkersInsideTimeInterval(&m_list, 0, 0x10000, SND_E_INTERVAL_CLOSED, kParams));
    // Nothing was taken since the call with key -1, so the count of 2 also shows that this call
    // gave no such warning: it is one for each marker of the second call, which still returns
    // true.
    EXPECT_EQ(Count(Take(), "Wave Marker detected but no Wave Marker callback defined."), 2);
    EXPECT_FALSE(SND_fn_bRetrieveWaveMarkersInsideTimeInterval(&m_list, 0x10000, 0, SND_E_INTERVAL_CLOSED, kParams));
    Listen();
    EXPECT_TRUE(SND_fn_bRetrieveWaveMarkersInsideTimeInterval(&m_list, 0, 0x10000, SND_E_INTERVAL_CLOSED, kParams));
    EXPECT_EQ(Delivered(), (Names{"a", "b"}));
    EXPECT_EQ(Delivered(), Names{});
}

std::vector<std::string> g_calls;
// Adds to the queue while SND_fn_vSendCallback is running it, to test that case.
void Call(void* user) {
    g_calls.push_back(static_cast<const char*>(user));
    if (std::string(static_cast<const char*>(user)) == "queues")
        SND_fn_vAddCallBack(Call, const_cast<char*>("queued in the drain"));
}

TEST_F(SndMarkerLists, TheCallbackQueueRunsInOrderAndDropsARemovedVoice) {
    g_calls.clear();
    char a[] = "a", b[] = "b", queues[] = "queues";
    SND_fn_vAddCallBack(Call, a);
    SND_fn_vAddCallBack(Call, b);
    SND_fn_vAddCallBack(Call, queues);
    SND_fn_vAddCallBack(Call, a);
    SND_fn_vAddCallBack(Call, b);
    // Both entries with this user pointer go, and the others keep their order. The entry added by
    // "queues" still runs within the same send, after the last "b", so the second send finds
    // nothing.
    SND_fn_vRemoveCallbacks(a);
    SND_fn_vSendCallback();
    EXPECT_EQ(g_calls, (Names{"b", "queues", "b", "queued in the drain"}));
    g_calls.clear();
    SND_fn_vSendCallback();
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
