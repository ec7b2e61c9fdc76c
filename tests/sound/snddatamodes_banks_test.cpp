// The bank load mode on the writer's bank files: the loader's steps and its double-buffered
// waveform pipeline, refusals of damaged banks, the request queue's unloads and cancels, and the
// editor-id search.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sound/engine/data/sndbank.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndsubblock.h"
#include "sound/engine/output/sndsubblockhw.h"
#include "tests/sound/sndfoundation_support.h"
#include "tests/sound/sndproject_support.h"
#include "tests/support/game_disc.h"
#include "tools/lib/sound_banks.h"

namespace sb = sound_banks;
namespace so = sound_objects;

namespace {

std::string Str(const sb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bytes of i * 7 repeat after 256, so the i / 256 term shifts each page: byte 0 is 0 but byte
// 256 is 1793 cut to 1. Data copied from the wrong 32768-byte buffer therefore compares unequal,
// since byte 32768 is 128 and not 0.
sb::Bytes Pattern(size_t n) {
    sb::Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// What the runtime and the sample memory were asked to do.
struct Journal {
    // One call of the StartTransfer hook, kept in call order so that a test can follow which
    // buffer each piece came from and where it landed.
    struct Transfer {
        const void* source;
        void* destination;
        unsigned long size;
    };
    std::vector<Transfer> transfers;
    std::vector<void*> resourceData;  // the sample data handed to each resource load
    // Raised by Malloc and lowered by Free below, so it must be back at zero once the banks are
    // gone. Memory taken without these hooks is not counted.
    int blocks = 0;                   // sample-memory blocks alive
    int unloads = 0;
};
// The hooks are plain function pointers without a context argument, so they reach the running
// test's journal through this pointer. It must be set before the engine can call a hook.
Journal* g_journal = nullptr;

void* Malloc(long size, long (*)[2], _tdeBlockType) {
    ++g_journal->blocks;
    return ZorvExt::Memory::Alloc(static_cast<uint32_t>(size));
}
// The count drops on each call without looking at the block, so a block freed twice would leave
// the balance below zero and fail the check in TearDown.
void Free(void* block, _tdeBlockType) {
    --g_journal->blocks;
    ZorvExt::Memory::Free(block);
}
// Copies at once, so the source buffer may be refilled as soon as the call returns. An empty
// transfer is recorded but copies nothing. The result is just a non-null token and must not be
// dereferenced.
void* StartTransfer(void* source, void* destination, unsigned long size, _tdeBlockType) {
    g_journal->transfers.push_back({source, destination, size});
    if (size) std::memcpy(destination, source, size);
    return reinterpret_cast<void*>(1);
}
int32_t SynchTransfer(void*) { return SND_E_TRANSFER_DONE; }

// Stands in for the runtime's resource load and finishes within the call. The identifier is read
// big-endian, so the bytes 20 00 00 01 give 0x20000001, and the kind is the low byte of the second
// word. The record itself is returned as the load handle, which TestRes then receives.
void* LoadRes(const uint8_t* disk, _tdstBlockResourceMem* mem, void* data, uint8_t*, uint32_t) {
    g_journal->resourceData.push_back(data);
    mem->ulId = (uint32_t{disk[0]} << 24) | (uint32_t{disk[1]} << 16) | (uint32_t{disk[2]} << 8) | disk[3];
    mem->ulKind = disk[7];
    mem->ulLoaded = 1;
    return mem;
}
// There is no pending answer: a started load has the non-null record as its handle and gives 3 on
// the first test.
int32_t TestRes(void* load) { return load ? 3 : 0; }
// Clears the kind and the loaded flag but leaves ulId, so a record still tells which resource it
// held.
void UnloadRes(_tdstBlockResourceMem* mem) {
    ++g_journal->unloads;
    mem->ulKind = mem->ulLoaded = 0;
}

// Starts the bank mode over hooks that journal their calls, and ends it with a leak check, so each
// test inherits a check that sample memory and transfers are balanced.
class SndBanks : public SndFoundationTest {
protected:
    // The configuration, the directory and both hook tables are in place before the mode starts.
    // The last Take drops the messages of starting, so that a test can expect an empty trace.
    void SetUp() override {
        SndFoundationTest::SetUp();
        g_journal = &journal;
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_eInitEngineConf();
        SND_fn_vSetMasterDirectory("sound/");
        // Static, so the address passed on stays valid after SetUp returns. Memory and transfers
        // are replaced, while the block identifier and the decision on early freeing keep the
        // engine's functions.
        static const SND_tdstSubBlockHWHooks kHW = {Malloc, Free, StartTransfer, SynchTransfer, SND_fn_lGetSubBlockIdHW,
                                                    SND_fn_bCanFreeSubBlockAtEndOfLoadingHW};
        SND_fn_vSetSubBlockHWHooks(&kHW);
        // Zeroed first, so the hooks that are not set below are null.
        SND_tdstRuntimeDataHooks runtime = {};
        runtime.pfnASyncLoadResBinary = LoadRes;
        runtime.pfnTestASyncLoadResBinary = TestRes;
        runtime.pfnUnLoadResBinary = UnloadRes;
        SND_fn_vSetRuntimeDataHooks(&runtime);
        ASSERT_TRUE(SND_fn_bInitDataLoadSnd_Bank());
        Take();
    }
    void TearDown() override {
        // A test may have ended the mode itself, and ending it a second time returns false with an
        // error, so the state is asked first.
        if (SND_fn_bIsBankStatePrepared()) {
            EXPECT_TRUE(SND_fn_bDesInitDataLoadSnd_Bank()) << Take();
        }
        // Checked after the mode has ended, because ending it unloads the banks a test left
        // loaded. What is still counted here was lost.
        EXPECT_EQ(journal.blocks, 0);
        EXPECT_EQ(SND_fn_ulHostLiveTransfers(), 0u);
        SND_fn_vSetSubBlockHWHooks(nullptr);
        SND_fn_vSetRuntimeDataHooks(nullptr);
        SND_fn_vDesInitEngineConf();
        SND_fn_vDesInitSndData();
        // Dropped after the hooks are removed and the engine is shut down, since Free and
        // UnloadRes write through this pointer.
        g_journal = nullptr;
        SndFoundationTest::TearDown();
    }
    // The path joins the master directory given in SetUp with the bank's name and extension. The
    // letters of the name matter to the message texts, which quote it.
    void WriteBank(const std::string& name, const sb::Bytes& bytes) { disc.Write("sound/" + name + ".SB7", Str(bytes)); }
    // Runs the queue until it is empty (bounded).
    static void RunQueue() {
        // The bound turns a queue that never empties into a failed test instead of a hang. A
        // failed ASSERT returns from this helper alone, so the calling test goes on.
        for (int i = 0; i < 10000 && SND_fn_lGetNbBankRequests(); ++i) fn_vSynchroLoadBank();
        ASSERT_EQ(SND_fn_lGetNbBankRequests(), 0);
    }
    // Copies the loader's log of its latest synchro into a vector, so the result can be compared
    // after further calls. A count of zero gives an empty vector.
    static std::vector<int32_t> LastSteps() {
        const int32_t* steps = nullptr;
        const uint32_t n = SND_fn_pGetBankLoader()->HostStepsOfLastSynchro(&steps);
        return std::vector<int32_t>(steps, steps + n);
    }
    // A bank of events that name nothing.
    static sb::Bank EventsBank(const std::vector<uint32_t>& ids) {
        sb::Bank bank;
        for (uint32_t id : ids) bank.events.push_back(so::MakeEvent(3, id));
        return bank;
    }
    Journal journal;
    TestDisc disc;
};

// Follows the status after each synchro to show that a refused bank goes from loading straight to
// failed.
TEST_F(SndBanks, ABadVersionAbortsWithCodeNineAndTheLoadFails) {
    sb::Bank bank = EventsBank({1, 2});
    // The high half holds 27 and the low half 2, which makes 0x1B0002.
    bank.version = 27 * 65536 + 2;
    WriteBank("Gym", sb::BankFile(bank));
    _tdstBankElement* gym = fn_hLoadBankASync("Gym");
    ASSERT_NE(gym, nullptr);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_LOAD_QUEUED);
    // A set drops order and repeats, leaving which states were met. The queued state is absent
    // because it is checked before the loop and the first synchro already leaves it.
    std::set<int32_t> seen;
    for (int i = 0; i < 1000 && SND_fn_lGetNbBankRequests(); ++i) {
        fn_vSynchroLoadBank();
        seen.insert(gym->lStatus);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{SND_E_BANK_LOADING, SND_E_BANK_LOAD_FAILED}));
    EXPECT_EQ(gym->lStatus, SND_E_BANK_LOAD_FAILED);
    const std::string trace = Take();
    EXPECT_NE(trace.find("The version of the bank Gym is incorrect."), std::string::npos) << trace;
    EXPECT_EQ(gym->pstHeader, nullptr);
    EXPECT_EQ(gym->ulLoaded, 0u);
    // A failed bank is unloaded at once.
    EXPECT_EQ(fn_bUnLoadBank("gym"), 1);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADED);
}

TEST_F(SndBanks, ABankOfEventsOnlyPassesSevenToSeventeenInTheCallThatReadsItsEvents) {
    WriteBank("Gym", sb::BankFile(EventsBank({30, 10, 20})));
    _tdstBankElement* gym = fn_hLoadBankASync("Gym");
    CASyncBankLoader* loader = SND_fn_pGetBankLoader();
    std::vector<int32_t> steps;
    // The steps are taken again after each synchro, so on leaving the loop they belong to the call
    // that brought the loader to this rest.
    for (int i = 0; i < 1000 && loader->GetStep() != CASyncBankLoader::STEP_FREE_WAVEFORMS; ++i) {
        fn_vSynchroLoadBank();
        steps = LastSteps();
    }
    ASSERT_EQ(loader->GetStep(), CASyncBankLoader::STEP_FREE_WAVEFORMS);
    const std::vector<int32_t> expected = {6, 7, 9, 11, 13, 16, 17};
    ASSERT_GE(steps.size(), expected.size());
    // Compares the last seven entries, because the same call may have logged other steps before it
    // found the events read. The count of 17 below shows that this step ran once and not
    // repeatedly within the call.
    EXPECT_EQ(std::vector<int32_t>(steps.end() - 7, steps.end()), expected);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 17), 1);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(gym->pstEvents[i].IsInitialised()) << i;
        // The bank was given 30, 10, 20, and indices 0, 1, 2 must hold 10, 20, 30. The identifier
        // search depends on this rising order.
        EXPECT_EQ(gym->pstEvents[i].GetEditorId(), 10 * (i + 1)) << "sorted by the writer";
    }
    // Two more synchros are needed: the first still leaves the bank loading, and the second marks
    // it loaded and takes its request off the queue.
    fn_vSynchroLoadBank();
    EXPECT_EQ(gym->lStatus, SND_E_BANK_LOADING);
    fn_vSynchroLoadBank();
    EXPECT_EQ(gym->lStatus, SND_E_BANK_LOADED);
    EXPECT_EQ(gym->ulLoaded, 1u);
    EXPECT_EQ(SND_fn_lGetNbBankRequests(), 0);
    EXPECT_EQ(Take(), "");
}

// Loads a sub-block larger than two buffers, so that the first buffer has to be used again while
// the order of the data is kept.
TEST_F(SndBanks, A70000ByteSubBlockMovesThroughAlternateBuffers) {
    sb::Bank bank = EventsBank({5});
    bank.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    bank.resources.back().words[12] = 0;  // played on a hardware voice: its data are sub-block 0
    bank.subBlocks.push_back({0, Pattern(70000)});
    bank.subBlocks.push_back({1, Pattern(100)});
    WriteBank("Gym", sb::BankFile(bank));
    ASSERT_EQ(fn_bLoadBank("Gym"), 1) << Take();
    _tdstBankElement* gym = fn_pstGetBank("GYM", 0);
    // The three transfers belong to the 70000 bytes. The 100-byte sub-block leaves no entry, since
    // main-memory data do not pass through the StartTransfer hook.
    ASSERT_EQ(journal.transfers.size(), 3u);
    const std::vector<unsigned long> sizes = {journal.transfers[0].size, journal.transfers[1].size, journal.transfers[2].size};
    // 70000 is 32768 + 32768 + 4464, so the last transfer carries the remainder and not a full
    // buffer.
    EXPECT_EQ(sizes, (std::vector<unsigned long>{32768, 32768, 4464}));
    // The sources go first buffer, second buffer, first buffer. The next piece can then be read
    // from disc while the previous one is still on its way to sample memory.
    EXPECT_NE(journal.transfers[0].source, journal.transfers[1].source);
    EXPECT_EQ(journal.transfers[0].source, journal.transfers[2].source);
    uint8_t* block = static_cast<uint8_t*>(gym->pstSubBlocks[0].pvBlock);
    EXPECT_EQ(journal.transfers[0].destination, block);
    EXPECT_EQ(journal.transfers[1].destination, block + 32768);
    EXPECT_EQ(journal.transfers[2].destination, block + 65536);
    // Sizes and addresses alone would not show a buffer refilled before its transfer was started;
    // comparing the contents does.
    EXPECT_EQ(sb::Bytes(block, block + 70000), Pattern(70000));
    // The main-memory sub-block is copied by its own transfers.
    const uint8_t* main = static_cast<const uint8_t*>(gym->pstSubBlocks[1].pvBlock);
    EXPECT_EQ(sb::Bytes(main, main + 100), Pattern(100));
    // The sample (sub-block id 0) is given the first sub-block of that id.
    ASSERT_EQ(journal.resourceData.size(), 1u);
    EXPECT_EQ(journal.resourceData[0], block);
    EXPECT_EQ(gym->pstResources[0].ulLoaded, 1u);
    // Unloading releases the resource and both sub-blocks.
    EXPECT_EQ(fn_bUnLoadBank("Gym"), 1);
    EXPECT_EQ(journal.unloads, 1);
    EXPECT_EQ(journal.blocks, 0);
    EXPECT_EQ(gym->pstSubBlocks, nullptr);
    EXPECT_EQ(gym->pstHeader, nullptr);
    EXPECT_EQ(gym->ulLoaded, 0u);
}

// Tries each stored identifier, the gaps and both outer sides, then shorter counts over the same
// array.
TEST_F(SndBanks, TheSearchFindsTheLastIdentifierAndNothingBetween) {
    WriteBank("Gym", sb::BankFile(EventsBank({10, 20, 30, 40, 50})));
    WriteBank("Empty", sb::BankFile(EventsBank({})));
    // Loaded before Gym, so the handle lookup further down has to get past a bank with no events.
    ASSERT_EQ(fn_bLoadBank("Empty"), 1);
    ASSERT_EQ(fn_bLoadBank("Gym"), 1);
    const _tdstBankElement* gym = fn_pstGetBank("Gym", 0);
    struct Case {
        uint32_t id;
        int32_t index;
    };
    // 25 and 45 fall between neighbours, 9 lies below the first and 51 above the last. Each must
    // give -1 and not the nearest index.
    for (const Case& c : {Case{10, 0}, Case{20, 1}, Case{30, 2}, Case{40, 3}, Case{50, 4}, Case{25, -1}, Case{45, -1},
                          Case{9, -1}, Case{51, -1}})
        EXPECT_EQ(fn_lEventFastSearch(c.id, gym->pstEvents, 5), c.index) << c.id;
    EXPECT_EQ(fn_lEventFastSearch(10, gym->pstEvents, 1), 0);
    // Identifier 20 is stored at index 1, but a count of 1 ends the range at index 0, so the
    // search must not look beyond the count.
    EXPECT_EQ(fn_lEventFastSearch(20, gym->pstEvents, 1), -1);
    // A bank of no events is skipped; a raw bank event gives no object handle.
    EXPECT_EQ(fn_lEventFastSearch(10, gym->pstEvents, 0), -1);
    EXPECT_TRUE(SND_fn_hGetSoundEventHandleFromEditorId_Bank(50).IsNull());
    EXPECT_EQ(Take(), "");
}

// Walks one bank through its states and asks for an unload in each, checking what is returned and
// what the test function then reports.
TEST_F(SndBanks, UnloadRequestsByStatus) {
    WriteBank("Gym", sb::BankFile(EventsBank({1})));
    EXPECT_EQ(fn_hUnLoadBankASync("Pool"), nullptr);
    EXPECT_NE(Take().find("Invalid bank"), std::string::npos);
    // With 1 as second argument an element is given for a bank that has not been loaded, here
    // still in the unloaded state.
    _tdstBankElement* gym = fn_pstGetBank("Gym", 1);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADED);
    EXPECT_EQ(fn_hUnLoadBankASync("Gym"), nullptr);
    EXPECT_NE(Take().find("Warning: Bank is already unloaded or is being unloaded."), std::string::npos);
    // Queued, not started: the request goes and the bank is unloaded at once.
    fn_hLoadBankASync("Gym");
    EXPECT_EQ(fn_hUnLoadBankASync("Gym"), gym);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADED);
    EXPECT_EQ(SND_fn_lGetNbBankRequests(), 0);
    // The test answers 2 for an unloaded bank, 1 while the unload is queued or running, and 0 for
    // a handle it refuses.
    EXPECT_EQ(fn_eTestUnLoadBank(gym), 2);
    // Loaded: an unload is queued, then run.
    ASSERT_EQ(fn_bLoadBank("Gym"), 1);
    EXPECT_EQ(fn_hUnLoadBankASync("Gym"), gym);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOAD_QUEUED);
    EXPECT_EQ(fn_eTestUnLoadBank(gym), 1);
    // A second request during a queued unload returns null, so the bank has one unload pending and
    // not two.
    EXPECT_EQ(fn_hUnLoadBankASync("Gym"), nullptr);
    RunQueue();
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADED);
    EXPECT_EQ(fn_eTestUnLoadBank(gym), 2);
    Take();
    // Handles that are not banks of the list are refused without being read.
    int forged = 3;
    for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&forged)}) {
        EXPECT_EQ(fn_eTestUnLoadBank(handle), 0);
        EXPECT_NE(Take().find("Invalid sound bank handle."), std::string::npos);
    }
}

TEST_F(SndBanks, UnloadsWhileLoadingCancelTheLoad) {
    // Events, resources and both kinds of sub-block are present so that the loader really comes to
    // rest in each step tried below.
    sb::Bank bank = EventsBank({1, 2});
    bank.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    bank.resources.push_back(so::SampleResource(0x20000002, so::kNone));
    bank.subBlocks.push_back({0, Pattern(70000)});
    bank.subBlocks.push_back({1, Pattern(40000)});
    WriteBank("Gym", sb::BankFile(bank));
    // Cancelled at each step the loader rests in (the header's read held in flight by the disc):
    // the bank ends unloaded with nothing left.
    const bool wasFixed = OSHostIsFixedStep();
    // With a fixed step the test moves the clock itself, so a slowed read stays in flight until
    // release is called.
    OSHostSetFixedStep(true);
    CASyncBankLoader* loader = SND_fn_pGetBankLoader();
    // Gives up after the bound without reporting it, so the caller must check the step it reached.
    auto stepTo = [loader](int32_t step) {
        for (int i = 0; i < 10000 && loader->GetStep() != step; ++i) fn_vSynchroLoadBank();
    };
    // Lifts the slowed reading and moves the clock ten seconds on, so that a read in flight comes
    // due.
    auto release = [] {
        DVDHostSetReadSpeed(0.0, nullptr);
        OSHostAdvanceTime(OSSecondsToTicks(10));
    };
    for (int32_t stop : {CASyncBankLoader::STEP_OPEN, CASyncBankLoader::STEP_TEST_HEADER, CASyncBankLoader::STEP_TEST_EVENTS,
                         CASyncBankLoader::STEP_START_TRANSFER, CASyncBankLoader::STEP_INIT_RESOURCES,
                         CASyncBankLoader::STEP_FREE_WAVEFORMS}) {
        // In these two steps the loader waits for the disc, so it can be caught there only while
        // the read is slowed.
        const bool hold = stop == CASyncBankLoader::STEP_TEST_HEADER || stop == CASyncBankLoader::STEP_TEST_EVENTS;
        if (hold) DVDHostSetReadSpeed(1.0e6, nullptr);
        _tdstBankElement* gym = fn_hLoadBankASync("Gym");
        if (stop == CASyncBankLoader::STEP_TEST_EVENTS) {
            // The header arrives; the events' read is then held.
            stepTo(CASyncBankLoader::STEP_TEST_HEADER);
            release();
            // Slowed again before the next synchro, because the events' read is not started until
            // the header has been tested.
            DVDHostSetReadSpeed(1.0e6, nullptr);
        }
        stepTo(stop);
        ASSERT_EQ(loader->GetStep(), stop);
        EXPECT_EQ(gym->lStatus, SND_E_BANK_LOADING);
        EXPECT_EQ(fn_hUnLoadBankASync("Gym"), gym);
        // Loading has begun, so the bank goes to unloading at once instead of waiting as a queued
        // unload.
        EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADING) << stop;
        EXPECT_EQ(fn_eTestUnLoadBank(gym), 1);
        // The held read must be able to finish before the queue runs, as nothing else moves the
        // fixed clock on.
        if (hold) release();
        RunQueue();
        EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADED) << stop;
        EXPECT_EQ(journal.blocks, 0) << stop;
        EXPECT_EQ(gym->pstResources, nullptr);
        EXPECT_EQ(gym->pstSubBlocks, nullptr);
        EXPECT_EQ(gym->pucExtra, nullptr);
        EXPECT_EQ(gym->pstHeader, nullptr);
        EXPECT_EQ(SND_fn_ulHostLiveTransfers(), 0u);
    }
    OSHostSetFixedStep(wasFixed);
    // A load asked for while an unload runs follows it.
    ASSERT_EQ(fn_bLoadBank("Gym"), 1);
    _tdstBankElement* gym = fn_hUnLoadBankASync("Gym");
    // One synchro takes the unload from queued to running, which is the state in which a new load
    // request is remembered as a follow-up.
    fn_vSynchroLoadBank();
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADING);
    EXPECT_EQ(fn_hLoadBankASync("Gym"), gym);
    EXPECT_EQ(gym->lStatus, SND_E_BANK_UNLOADING_THEN_LOAD);
    RunQueue();
    EXPECT_EQ(gym->lStatus, SND_E_BANK_LOADED);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndBanks, DamagedBanksAbortWithTheirMessageAndAreLeftUnloaded) {
    sb::Bank good = EventsBank({1, 2});
    good.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    good.extra = Pattern(12);
    good.subBlocks.push_back({0, Pattern(5000)});
    // Taken from the undamaged bank. At this offset lies the sub-block's type, with its size four
    // bytes further on, and both are overwritten by cases below.
    const size_t table = sb::BankTableOffset(good);
    struct Case {
        const char* what;
        std::function<void(sb::Bytes&)> damage;
        const char* text;
    };
    // The values aim at limits. 20 bytes are less than the 28-byte header, 0x40000000 events of
    // 100 bytes make 25 times 2^32, which is zero in 32 bits, 0xFFFFFFF0 wraps when 16 or more is
    // added, and 5001 is one byte over the data. Type 4 keeps the sizes valid, so it fails later,
    // at allocation.
    const Case cases[] = {
        {"header cut", [](sb::Bytes& b) { b.resize(20); }, "The bank Gym is corrupted"},
        {"huge event count", [](sb::Bytes& b) { so::PutWord(b, sb::kBankEvents, 0x40000000); }, "The bank Gym is corrupted"},
        {"resources past the file", [](sb::Bytes& b) { so::PutWord(b, sb::kBankResources, 900); }, "The bank Gym is corrupted"},
        {"extra past the file", [](sb::Bytes& b) { so::PutWord(b, sb::kBankExtra, 0xFFFFFFF0); }, "The bank Gym is corrupted"},
        {"sub-block past the file", [table](sb::Bytes& b) { so::PutWord(b, table + 4, 5001); }, "The bank Gym is corrupted"},
        {"waveform cut", [](sb::Bytes& b) { b.resize(b.size() - 1); }, "The bank Gym is corrupted"},
        {"unknown block type", [table](sb::Bytes& b) { so::PutWord(b, table, 4); }, "Problem while Allocating memory for Bank Gym."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one damage does not carry over into the next.
        sb::Bytes bytes = sb::BankFile(good);
        c.damage(bytes);
        WriteBank("Gym", bytes);
        EXPECT_EQ(fn_bLoadBank("Gym"), 0) << c.what;
        const std::string trace = Take();
        EXPECT_NE(trace.find(c.text), std::string::npos) << c.what << ": " << trace;
        const _tdstBankElement* gym = fn_pstGetBank("Gym", 0);
        // The element stays in the list as failed, and the next round loads the same name again
        // from that state.
        EXPECT_EQ(gym->lStatus, SND_E_BANK_LOAD_FAILED) << c.what;
        EXPECT_EQ(gym->pstHeader, nullptr) << c.what;
        EXPECT_EQ(gym->pstResources, nullptr) << c.what;
        EXPECT_EQ(journal.blocks, 0) << c.what;
    }
    EXPECT_EQ(fn_bLoadBank("Pool"), 0);
    EXPECT_NE(Take().find("Problem while opening the bank file Pool."), std::string::npos);
    // The good file still loads after them.
    WriteBank("Gym", sb::BankFile(good));
    EXPECT_EQ(fn_bLoadBank("Gym"), 1) << Take();
}

// The index lookups serve the bank that is being loaded, so they are tried before, during and
// after a load.
TEST_F(SndBanks, LookupsCheckTheirIndexAgainstTheBankBeingLoaded) {
    sb::Bank bank = EventsBank({1, 2});
    bank.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    bank.resources.push_back(so::SampleResource(0x20000002, so::kNone));
    WriteBank("Gym", sb::BankFile(bank));
    EXPECT_EQ(fn_pstGetBinResMem_Bank(0), nullptr);
    fn_hLoadBankASync("Gym");
    CASyncBankLoader* loader = SND_fn_pGetBankLoader();
    // By this step the event and resource records are in memory but the load is not over, so the
    // lookups have a current bank.
    for (int i = 0; i < 1000 && loader->GetStep() != CASyncBankLoader::STEP_INIT_RESOURCES; ++i) fn_vSynchroLoadBank();
    const _tdstBankElement* gym = fn_pstGetBank("Gym", 0);
    EXPECT_EQ(fn_pstGetBinResMem_Bank(1), &gym->pstResources[1]);
    EXPECT_EQ(fn_pstGetBinEventMem_Bank(1), &gym->pstEvents[1]);
    Take();
    // Two resources make 0 and 1 valid, so 2 is the first index out of range.
    EXPECT_EQ(fn_pstGetBinResMem_Bank(2), nullptr);
    EXPECT_NE(Take().find("Cannot find block resource memory"), std::string::npos);
    // 0x10000 cut to 16 bits would be 0, a valid index, so the full value has to be compared.
    EXPECT_EQ(fn_pstGetBinEventMem_Bank(0x10000), nullptr);
    EXPECT_NE(Take().find("Cannot find block event."), std::string::npos);
    EXPECT_TRUE(SND_fn_pGetBinRes_Bank(1).IsNull());
    RunQueue();
    // The records still exist in the loaded bank, but no load is running any more, so the lookup
    // has nothing to refer to.
    EXPECT_EQ(fn_pstGetBinResMem_Bank(0), nullptr);
}

TEST_F(SndBanks, KeptCopiesHoldWhatWasReadAndGoWithTheBank) {
    sb::Bank bank = EventsBank({4, 8});
    bank.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    bank.extra = Pattern(10);
    bank.subBlocks.push_back({1, Pattern(64)});
    const sb::Bytes file = sb::BankFile(bank);
    WriteBank("Gym", file);
    _tdstBankElement* gym = fn_pstGetBank("Gym", 1);
    // Set on the element before the load, since the copies are made while the bank is being read.
    gym->ulKeepCopies = 1;
    ASSERT_EQ(fn_bLoadBank("Gym"), 1);
    ASSERT_NE(gym->pstEventsCopy, nullptr);
    EXPECT_EQ(gym->ulNbEventsCopy, 2u);
    EXPECT_EQ(gym->pstEventsCopy[1].GetEditorId(), 8u);
    // The copy holds the event as it was on disc, taken before the loader initialised the working
    // one.
    EXPECT_FALSE(gym->pstEventsCopy[1].IsInitialised());
    // The resource records follow the 28-byte header and two events of 100 bytes, so they start at
    // 228, and the single 124-byte record ends at 352.
    const size_t records = 28 + 2 * 100;
    EXPECT_EQ(sb::Bytes(gym->pucResourcesCopy, gym->pucResourcesCopy + 124), sb::Bytes(file.begin() + records, file.begin() + records + 124));
    EXPECT_EQ(sb::Bytes(gym->pucExtraCopy, gym->pucExtraCopy + 10), Pattern(10));
    EXPECT_EQ(gym->pstSubBlocksCopy[0].ulSize, 64u);
    EXPECT_EQ(fn_bUnLoadBank("Gym"), 1);
    EXPECT_EQ(gym->pstEventsCopy, nullptr);
    EXPECT_EQ(gym->pucResourcesCopy, nullptr);
    EXPECT_EQ(gym->pucExtraCopy, nullptr);
    EXPECT_EQ(gym->pstSubBlocksCopy, nullptr);
}

// Ends the mode with one bank loaded and its unload queued, and another bank in the middle of
// loading, so that both have to be cleared up.
TEST_F(SndBanks, EndingTheModeUnloadsEveryBank) {
    sb::Bank bank = EventsBank({1});
    bank.subBlocks.push_back({0, Pattern(300)});
    WriteBank("Gym", sb::BankFile(bank));
    WriteBank("Park", sb::BankFile(bank));
    ASSERT_EQ(fn_bLoadBank("Gym"), 1);
    fn_hLoadBankASync("Park");
    fn_vSynchroLoadBank();
    EXPECT_EQ(fn_pstGetBank("Park", 0)->lStatus, SND_E_BANK_LOADING);
    fn_hUnLoadBankASync("Gym");
    EXPECT_TRUE(SND_fn_bDesInitDataLoadSnd_Bank());
    EXPECT_EQ(journal.blocks, 0);
    EXPECT_EQ(SND_fn_lGetNbBanks(), 0);
    EXPECT_EQ(SND_fn_lGetNbBankRequests(), 0);
    EXPECT_FALSE(SND_fn_bDesInitDataLoadSnd_Bank());
    EXPECT_NE(Take().find("ERROR: Cannot unload project, project has not been initialized yet."), std::string::npos);
}

}  // namespace

namespace {

constexpr uint32_t kResource = 0x20000001;
constexpr uint32_t kEvent = 0x10000005;

class SndBankProject : public SndProjectTest {
protected:
    // Gives 0 both for an identifier the manager does not know and for one whose count is zero.
    // The lookup is compared with end first, because there is no handle to ask otherwise.
    static uint32_t Refs(uint32_t id) {
        SND_ObjectManagerBase* manager = SND_ObjectManagerBase::Instance();
        return manager->get(id) == manager->end() ? 0 : manager->get(id).GetRefCount();
    }
    TestDisc disc;
};

// Loads the same bank twice and releases it in two ways: by unloading the bank, then by ending the
// project around it.
TEST_F(SndBankProject, ABankProjectsBanksHoldTheReferencesOfTheirEventsUntilTheyUnload) {
    so::Project project;
    project.keyword = "BANK";
    project.bankSetElements = {2, 1};
    SND_fn_vSetMasterDirectory("sound/");
    ASSERT_EQ(Activate(so::ProjectBody(project)), 1);
    EXPECT_TRUE(SND_fn_bIsBankStatePrepared());
    EXPECT_EQ(SND_fn_lGetNbBankSets(), 2);
    sb::Bank bank;
    // The play event names kResource once and the multi-event names kEvent twice, which gives the
    // counts 1 and 2 checked below.
    bank.events = {so::PlayEvent(7, kResource), so::MultiEvent(9, {kEvent, kEvent})};
    bank.resources.push_back(so::SampleResource(0x20000003, so::kNone));
    bank.extra = Pattern(6);  // the multi-event's table lies behind it
    disc.Write("sound/Gym.SB7", Str(sb::BankFile(bank)));
    for (bool endProject : {false, true}) {
        ASSERT_EQ(fn_bLoadBank("Gym"), 1) << Take();
        const _tdstBankElement* gym = fn_pstGetBank("Gym", 0);
        EXPECT_TRUE(gym->pstEvents[0].IsInitialised());
        EXPECT_TRUE(gym->pstEvents[1].IsInitialised());
        EXPECT_EQ(gym->pstResources[0].ulKind, 1u);
        EXPECT_EQ(Refs(kResource), 1u);
        EXPECT_EQ(Refs(kEvent), 2u);
        if (endProject) {
            // The project object goes before the data mode ends, while the bank is still loaded,
            // so ending has to release the bank's references itself.
            EXPECT_EQ(SND_UnloadAtomicObject(so::kProjectId), SND_C_OK);
            EXPECT_EQ(SND_fn_bDesInitDataLoadSnd(), 1);
            EXPECT_FALSE(SND_fn_bIsBankStatePrepared());
            EXPECT_EQ(SND_fn_lGetNbBankSets(), 0);
        } else {
            EXPECT_EQ(fn_bUnLoadBank("Gym"), 1);
            EXPECT_EQ(Refs(kResource), 0u);
            EXPECT_EQ(Refs(kEvent), 0u);
        }
    }
    const std::string trace = Take();
    // The second round does not read the counts. The missing message about internal counters shows
    // that the references were given back.
    EXPECT_EQ(trace.find("should have its internal counters to zero"), std::string::npos) << trace;
}

}  // namespace
