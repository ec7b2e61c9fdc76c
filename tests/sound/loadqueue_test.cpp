// The load queue: archives served one at a time in queue order, failures, the ring's reuse and
// refusals, invalidation, and the sound events of loaded archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/loadmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndsys.h"
#include "tests/support/sound_project.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"

namespace {

// The two archive blocks differ so that a test can tell whose memory or which request was touched:
// invalidating kBlock must leave kOtherBlock's archive and events alone. The sound front end gets
// a third block of its own.
constexpr int kBlock = 22;
constexpr int kOtherBlock = 23;
constexpr int kSoundBlock = 19;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The debug sink is a plain function with no context argument, so it reaches the running test's
// string through this pointer. TraceSink does not check it for null, so it must be set for as long
// as the sink is installed.
std::string* g_trace = nullptr;
void TraceSink(const char* text) { g_trace->append(text); }

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A disc of archives, an empty queue and archive manager, the sound front end started and the
// debug text recorded.
class LoadQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own memory stays with the host
        MEMSys_ForceSuperBlock(1);
        // The blocks are made once for the suite; TearDown resets them, so each test starts with
        // both empty.
        for (int block : {kBlock, kOtherBlock}) MemBlockInit(block, 0x200000, nullptr, MEM_POLICY_LIFO, nullptr);
    }
    void SetUp() override {
        DVDHostReset();
        CPAKFileMgr::Init();
        CLoadMgr::Init();
        WriteSoundProject(disc);
        Index();
        // Loose files are allowed just while the front end starts, because its project is in no
        // archive. With the flag off again, the lookups in the tests depend on the archives the
        // queue has loaded.
        CPAKFileMgr::m_bTryDiskFiles = true;  // the project, loose on the disc
        ASSERT_EQ(CSndSys::Init(kSoundBlock, "no/event/list.bdel"), 0);
        CPAKFileMgr::m_bTryDiskFiles = false;
        // Recording starts after the front end's own start, so trace holds none of its messages.
        // The pointer is set before the sink that uses it.
        g_trace = &trace;
        ERR_SetDebugSink(TraceSink);
    }
    void TearDown() override {
        // The queue goes first because it completes an archive still in flight, which needs the
        // archive manager and the memory block that the lines below reset.
        CLoadMgr::Finish();
        CSndSys::Finish();
        CPAKFileMgr::Init();
        for (int block : {kBlock, kOtherBlock}) MemBlockReset(block);
        // The sink is removed before its pointer is cleared; text arriving between the two in the
        // other order would go through a null pointer.
        ERR_SetDebugSink(nullptr);
        g_trace = nullptr;
    }
    // Writes an archive into the disc directory, each file holding "data of " and its own name. A
    // failed ASSERT here leaves this helper, not the test that called it. Tests call Index()
    // afterwards, before they queue what they wrote.
    void Pak(const std::string& name, const std::vector<std::string>& files) {
        std::vector<PakEntry> entries;
        for (const std::string& f : files) entries.push_back({f, Bytes("data of " + f)});
        std::string error;
        ASSERT_TRUE(WritePakFile(disc / name, entries, PakOptions(), error)) << error;
    }
    void Index() {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    }
    // Updates until nothing is queued or loading (at most n calls); the number of calls.
    int Drain(int n = 200) {
        // The check comes before the update, so an idle queue returns 0. A result of n does not
        // tell whether the queue became idle on the last call or is still busy, so tests check the
        // states they need afterwards.
        for (int i = 0; i < n; ++i) {
            bool busy = false;
            // The whole ring is looked at rather than the span between the read and write
            // positions, which are equal both when the ring is empty and when it is full.
            for (const TLoadRequest& r : CLoadMgr::m_oReq)
                busy = busy || r.m_eState == LRS_QUEUED || r.m_eState == LRS_LOADING;
            if (!busy) return i;
            CQVZLoadMgr::Update(0.1f);
        }
        return n;
    }
    TempDir disc;
    std::string trace;
};

TEST_F(LoadQueue, ArchivesLoadOneAfterAnotherInQueueOrder) {
    for (const char* n : {"a", "b", "c"}) Pak(std::string(n) + ".pak", {std::string(n) + ".txt"});
    Index();
    for (const char* n : {"a.pak", "b.pak", "c.pak"}) ASSERT_TRUE(CLoadMgr::LoadFile(n, kBlock, 0));
    std::vector<std::string> finished;
    for (int i = 0; i < 200 && finished.size() < 3; ++i) {
        int before[3], loading = 0;
        // The states are copied before each update so that the loop can count transitions made by
        // that single call: a slot leaving QUEUED is a start, whether it then loads or fails, and
        // one leaving LOADING is an end.
        for (int k = 0; k < 3; ++k) before[k] = CLoadMgr::m_oReq[k].m_eState;
        CLoadMgr::Update(0.25f);
        int starts = 0, ends = 0;
        for (int k = 0; k < 3; ++k) {
            const int now = CLoadMgr::m_oReq[k].m_eState;
            starts += before[k] == LRS_QUEUED && now != LRS_QUEUED;
            ends += before[k] == LRS_LOADING && now != LRS_LOADING;
            loading += now == LRS_LOADING;
            // Slots are scanned by index, so two archives finishing in one call would be listed in
            // slot order whatever their real order. The limits on starts and ends below are what
            // make this list a true order of completion.
            if (before[k] != LRS_LOADED && now == LRS_LOADED) finished.push_back(CLoadMgr::m_oReq[k].m_szName);
        }
        EXPECT_LE(starts, 1);
        EXPECT_LE(ends, 1);
        EXPECT_LE(loading, 1) << "one archive in flight at a time";
    }
    EXPECT_EQ(finished, std::vector<std::string>({"a.pak", "b.pak", "c.pak"}));
    EXPECT_EQ(CLoadMgr::m_iReadPos, 3);
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(CPAKFileMgr::poLoad(f), nullptr) << f;
    EXPECT_GT(CLoadMgr::m_oReq[0].m_fLoadingTime, 0.0f);
    EXPECT_EQ(Count(trace, "\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7: Loading PAK file "),
              3);
    EXPECT_NE(trace.find(": PAK file a.pak loading succesful in ("), std::string::npos) << trace;
}

TEST_F(LoadQueue, AMissingOrDamagedArchiveFailsAndTheNextStartsOnALaterCall) {
    Pak("b.pak", {"b.txt"});
    // Three hundred 'x' characters are found and read as a file but are no archive, unlike
    // missing.pak, which is never written.
    disc.Write("bad.pak", std::string(300, 'x'));
    Index();
    ASSERT_TRUE(CLoadMgr::LoadFile("missing.pak", kBlock, 0));
    ASSERT_TRUE(CLoadMgr::LoadFile("b.pak", kBlock, 0));
    // No time needs to pass for a request to be taken up. The failure uses up this call, which is
    // why b.pak starts with the next one.
    CLoadMgr::Update(0.0f);
    EXPECT_EQ(CLoadMgr::eGetLRS("missing.pak"), LRS_FAILED);
    EXPECT_NE(trace.find(": PAK file missing.pak not found\n"), std::string::npos) << trace;
    EXPECT_EQ(CLoadMgr::eGetLRS("b.pak"), LRS_QUEUED) << "not in the same call";
    CLoadMgr::Update(0.0f);
    EXPECT_EQ(CLoadMgr::eGetLRS("b.pak"), LRS_LOADING);
    Drain();
    EXPECT_EQ(CLoadMgr::eGetLRS("b.pak"), LRS_LOADED);

    // A damaged archive is read, refused and fails; the synchronous load reports it.
    EXPECT_EQ(CQVZLoadMgr::LoadFileSync("bad.pak", kBlock, 1), LRS_FAILED);
    EXPECT_NE(trace.find(": PAK file bad.pak loading failed\n"), std::string::npos) << trace;
    EXPECT_EQ(CQVZLoadMgr::LoadFileSync("missing.pak", kBlock, 1), LRS_FAILED);
}

TEST_F(LoadQueue, The129thRequestReusesTheFirstSlotOnlyOnceItIsOver) {
    Pak("a.pak", {"a.txt"});
    Index();
    // The first slot loaded, the 127 others failed.
    ASSERT_EQ(CQVZLoadMgr::LoadFileSync("a.pak", kBlock, 0), LRS_LOADED);
    // Requests for the same name each take a slot of their own. With slot 0 used, these fill slots
    // 1 to 127 and the write position wraps to 0. Each missing archive costs one update, so
    // Drain's default of 200 calls is enough.
    for (int i = 1; i < CLoadMgr::NUM_REQUESTS; ++i) ASSERT_TRUE(CLoadMgr::LoadFile("none.pak", kBlock, 0));
    Drain();
    ASSERT_EQ(CLoadMgr::m_iWritePos, 0);
    EXPECT_TRUE(CLoadMgr::LoadFile("next.pak", kBlock, 0));
    EXPECT_STREQ(CLoadMgr::m_oReq[0].m_szName, "next.pak");
    EXPECT_EQ(CLoadMgr::m_oReq[0].m_eState, LRS_QUEUED);
    EXPECT_EQ(CLoadMgr::m_iWritePos, 1);

    // A queued first slot, then a loading one, refuses the 129th request and stays whole.
    for (const int state : {LRS_QUEUED, LRS_LOADING}) {
        SCOPED_TRACE(state);
        // Finish puts both positions back to 0, so a.pak lands in slot 0 again in both rounds.
        CLoadMgr::Finish();
        CPAKFileMgr::Init();
        ASSERT_TRUE(CLoadMgr::LoadFile("a.pak", kBlock, 1));
        if (state == LRS_LOADING) CLoadMgr::Update(0.0f);
        ASSERT_EQ(CLoadMgr::m_oReq[0].m_eState, state);
        for (int i = 1; i < CLoadMgr::NUM_REQUESTS; ++i) ASSERT_TRUE(CLoadMgr::LoadFile("none.pak", kBlock, 0));
        trace.clear();
        EXPECT_FALSE(CLoadMgr::LoadFile("late.pak", kOtherBlock, 0));
        EXPECT_NE(trace.find(": PAK file late.pak not queued: the load queue is full\n"), std::string::npos) << trace;
        EXPECT_STREQ(CLoadMgr::m_oReq[0].m_szName, "a.pak");
        // The refused request asked for kOtherBlock and flags 0, so finding kBlock and 1 here
        // shows that no field of the slot was overwritten before the refusal.
        EXPECT_EQ(CLoadMgr::m_oReq[0].m_iMemBlock, kBlock);
        EXPECT_EQ(CLoadMgr::m_oReq[0].m_uiFlags, 1u);
        EXPECT_EQ(CLoadMgr::m_iWritePos, 0);
        EXPECT_EQ(CQVZLoadMgr::LoadFileSync("late.pak", kOtherBlock, 0), LRS_FAILED);
        // The 127 missing archives take one call each on top of those a.pak needs, hence the
        // higher limit.
        Drain(400);
        EXPECT_EQ(CLoadMgr::eGetLRS("a.pak"), LRS_LOADED) << "the first request was served";
    }
}

TEST_F(LoadQueue, NamesOfTwoHundredAndFiftySixCharactersOrMoreAreRefused) {
    // One character less than NAME_SIZE leaves room for the terminating null, so this is the
    // longest name a slot can hold.
    const std::string longest(TLoadRequest::NAME_SIZE - 1, 'n');
    EXPECT_TRUE(CLoadMgr::LoadFile(longest.c_str(), kBlock, 0));
    EXPECT_EQ(CLoadMgr::eGetLRS(longest.c_str()), LRS_QUEUED);
    for (const size_t length : {size_t(256), size_t(400)}) {
        const std::string name(length, 'n');
        trace.clear();
        EXPECT_FALSE(CLoadMgr::LoadFile(name.c_str(), kBlock, 0));
        EXPECT_EQ(CQVZLoadMgr::LoadFileSync(name.c_str(), kBlock, 0), LRS_FAILED);
        EXPECT_NE(trace.find("PAK file name too long"), std::string::npos) << trace;
        EXPECT_EQ(CLoadMgr::m_iWritePos, 1) << "nothing queued, nothing cut";
    }
}

TEST_F(LoadQueue, EventObjectsAreEightHexDigitsOfAnEventBeforeBao) {
    // The directory and the case of digits and extension do not matter, but the first digit must
    // be 1. In "a/1000021.bao" the eight characters before the extension include the slash, so it
    // has one digit too few.
    const struct {
        const char* name;
        long id;
    } cases[] = {
        {"10000021.bao", 0x10000021},         {"data/sound/1abcdef0.BAO", 0x1abcdef0},
        {"x/1fFfFfFf.Bao", 0x1fffffff},       {"20000021.bao", -1},
        {"1000021.bao", -1},                  {"a/1000021.bao", -1},
        {"1000002g.bao", -1},                 {"10000021.bao.txt", -1},
        {"10000021.wav", -1},                 {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CQVZLoadMgr::lGetEventObjectID(c.name), c.id) << c.name;
}

TEST_F(LoadQueue, ASynchronousLoadRegistersTheArchivesEvents) {
    Pak("sounds.pak", {"10000021.bao", "20000021.bao", "1000021.bao", "data/sound/10000022.bao", "readme.txt"});
    Pak("plain.pak", {"10000031.bao"});
    Index();
    EXPECT_EQ(CQVZLoadMgr::LoadFileSync("sounds.pak", kBlock, TLoadRequest::FLAG_EVENTS), LRS_LOADED);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000021), 1);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000022), 1);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x20000021), 0);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x1000021), 0);
    EXPECT_EQ(CLoadMgr::m_oReq[0].m_uiFlags, TLoadRequest::FLAG_EVENTS | TLoadRequest::FLAG_EVENTS_REGISTERED);
    // Without the flag nothing is registered; through the queue the same as synchronously.
    EXPECT_EQ(CQVZLoadMgr::LoadFileSync("plain.pak", kBlock, 0), LRS_LOADED);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000031), 0);
    // The archive was loaded above without the flag and its event count stayed 0, so the count of
    // 1 below comes from this second request alone.
    ASSERT_TRUE(CLoadMgr::LoadFile("plain.pak", kOtherBlock, TLoadRequest::FLAG_EVENTS));
    Drain();
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000031), 1);
}

TEST_F(LoadQueue, InvalidatingABlockUnregistersItsEventsBeforeItsArchivesAndMemoryGo) {
    Pak("sounds.pak", {"10000021.bao", "10000022.bao"});
    Pak("other.pak", {"10000023.bao"});
    Index();
    const unsigned int emptyBlock = MemBlockFree(kBlock);
    ASSERT_EQ(CQVZLoadMgr::LoadFileSync("sounds.pak", kBlock, TLoadRequest::FLAG_EVENTS), LRS_LOADED);
    ASSERT_EQ(CQVZLoadMgr::LoadFileSync("other.pak", kOtherBlock, TLoadRequest::FLAG_EVENTS), LRS_LOADED);
    // Without proof that the load took memory from the block, the later check that its free size
    // is back to emptyBlock would show nothing.
    ASSERT_LT(MemBlockFree(kBlock), emptyBlock);

    // -1 is no block.
    CQVZLoadMgr::Invalidate(-1);
    CLoadMgr::Invalidate(-1);
    EXPECT_EQ(CLoadMgr::eGetLRS("sounds.pak"), LRS_LOADED);
    EXPECT_NE(CPAKFileMgr::poGetPAKFile("sounds.pak"), nullptr);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000021), 1);

    // Unregistering finds the events in the archive: had the archive gone first, they would stay.
    CQVZLoadMgr::Invalidate(kBlock);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000021), 0);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000022), 0);
    EXPECT_EQ(CLoadMgr::eGetLRS("sounds.pak"), LRS_EMPTY);
    EXPECT_EQ(CPAKFileMgr::poGetPAKFile("sounds.pak"), nullptr);
    EXPECT_EQ(MemBlockFree(kBlock), emptyBlock) << "the block is emptied";
    // The other block keeps its archive and its events.
    EXPECT_EQ(CLoadMgr::eGetLRS("other.pak"), LRS_LOADED);
    EXPECT_EQ(CSndSys::iGetLoadCount(0x10000023), 1);
}

TEST_F(LoadQueue, ASynchronousLoadOfANameLoadedEarlierAnswersAtOnce) {
    Pak("a.pak", {"a.txt"});
    Pak("b.pak", {"b.txt"});
    Index();
    ASSERT_EQ(CQVZLoadMgr::LoadFileSync("a.pak", kBlock, 0), LRS_LOADED);
    ASSERT_TRUE(CLoadMgr::LoadFile("b.pak", kBlock, 0));
    // The request goes into slot 2 and one update runs, which starts b.pak in slot 1. The state is
    // then looked up by name, ignoring case, and slot 0's LOADED answers while slot 2 is still
    // queued.
    EXPECT_EQ(CQVZLoadMgr::LoadFileSync("A.PAK", kOtherBlock, 0), LRS_LOADED);
    EXPECT_EQ(CLoadMgr::m_oReq[1].m_eState, LRS_LOADING) << "one update ran";
    EXPECT_EQ(CLoadMgr::m_oReq[2].m_eState, LRS_QUEUED) << "its own request waits its turn";
}

TEST_F(LoadQueue, FinishCompletesTheArchiveInFlightAndEmptiesTheRing) {
    Pak("a.pak", {"a.txt"});
    Index();
    ASSERT_TRUE(CLoadMgr::LoadFile("a.pak", kBlock, 0));
    // The second request is still queued when Finish runs, so the ring is emptied with one slot
    // loading and one waiting.
    ASSERT_TRUE(CLoadMgr::LoadFile("a.pak", kBlock, 0));
    CLoadMgr::Update(0.0f);
    ASSERT_EQ(CLoadMgr::eGetLRS("a.pak"), LRS_LOADING);
    CLoadMgr::Finish();
    EXPECT_EQ(CPAKFileMgr::poAsyncPAKFile, nullptr);
    // Finding the file shows that the archive in flight was completed and kept, not dropped,
    // although its request is gone from the ring.
    EXPECT_NE(CPAKFileMgr::poLoad("a.txt"), nullptr);
    EXPECT_EQ(CLoadMgr::eGetLRS("a.pak"), LRS_EMPTY);
    EXPECT_EQ(CLoadMgr::m_iReadPos, 0);
    EXPECT_EQ(CLoadMgr::m_iWritePos, 0);
}

}  // namespace
