// Sub-blocks by type and their transfers: main-memory transfers copy at their first
// synchronisation, sample-memory ones at once, and released or forged handles are refused.
#include <cstring>
#include <string>
#include <vector>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndsubblock.h"
#include "sound/engine/output/sndsubblockhw.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

// Gives each test the sample-memory hooks and an empty trace, so that a whole trace can be
// compared with the exact text expected. A test that drops the hooks itself is fine, as they are
// set again before the next one.
class SndSubBlocks : public SndFoundationTest {
protected:
    // Order matters: the error module comes first, and the closing Take() discards whatever the
    // set-up traced. Without it the comparisons with an empty string would depend on start-up
    // messages.
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_vInstallSubBlockHWHooks();
        Take();
    }
    void TearDown() override {
        // Every transfer a test starts must have been synchronised by now, since synchronising is
        // what releases the handle. Refused starts must leave nothing live either.
        EXPECT_EQ(SND_fn_ulHostLiveTransfers(), 0u);
        SND_fn_vSetSubBlockHWHooks(nullptr);
        SndFoundationTest::TearDown();
    }
    // Checked against the whole trace, so wording and spelling must stay exactly as the library
    // prints them.
    static constexpr const char* kInvalid = "ERROR: Warning: an error occured in SND library -- Invalid sound transfer handle.";
};

TEST_F(SndSubBlocks, BlocksComeByTypeAndOtherTypesAreNotHandled) {
    for (_tdeBlockType type : {SND_E_BLOCK_HW0, SND_E_BLOCK_TOOL, SND_E_BLOCK_HW2, SND_E_BLOCK_HW3}) {
        void* block = SND_fn_pvMallocSubBlock(64, nullptr, type);
        ASSERT_NE(block, nullptr) << type;
        // Writes the full 64 bytes asked for, so a block that is too short can be noticed by a
        // memory checker or by the free that follows.
        std::memset(block, 0x5A, 64);
        SND_fn_vFreeSubBlock(block, type);
    }
    // 4 is none of the four types looped over above, and the answer is null with no message: the
    // Take() at the end of the test covers this call too.
    EXPECT_EQ(SND_fn_pvMallocSubBlock(64, nullptr, static_cast<_tdeBlockType>(4)), nullptr);
    // A stack variable, so freeing it with an unhandled type would hand a non-heap address to an
    // allocator if the type were not checked first.
    int local = 7;
    SND_fn_vFreeSubBlock(&local, static_cast<_tdeBlockType>(4));  // nothing done
    SND_fn_vFreeSubBlock(nullptr, SND_E_BLOCK_TOOL);
    // Without the sample memory's operations only main memory is given.
    SND_fn_vSetSubBlockHWHooks(nullptr);
    EXPECT_EQ(SND_fn_pvMallocSubBlock(64, nullptr, SND_E_BLOCK_HW0), nullptr);
    // With the hooks gone a sample-memory transfer cannot start, and the caller learns it only
    // from the null handle, because nothing is reported.
    EXPECT_EQ(SND_fn_hStartAsyncSubBlockTransfer(&local, &local, 4, SND_E_BLOCK_HW0), nullptr);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndSubBlocks, AMainMemoryTransferCopiesAtItsFirstSynchronisation) {
    const std::string source = "waveform data";
    std::vector<char> destination(source.size(), '-');
    void* handle = SND_fn_hStartAsyncSubBlockTransfer(const_cast<char*>(source.data()), destination.data(),
                                                      source.size(), SND_E_BLOCK_TOOL);
    ASSERT_NE(handle, nullptr);
    // The dashes are still there after the start, which proves that no byte moves before the
    // synchronisation. The source must therefore stay alive and unchanged until then.
    EXPECT_EQ(std::string(destination.begin(), destination.end()), std::string(source.size(), '-'));
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(handle), SND_E_TRANSFER_DONE);
    EXPECT_EQ(std::string(destination.begin(), destination.end()), source);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndSubBlocks, AZeroByteMainTransferCompletesWithThree) {
    char destination = 'x';
    // The source is null but the size is 0, so the start still gives a real handle that has to be
    // synchronised like any other.
    void* handle = SND_fn_hStartAsyncSubBlockTransfer(nullptr, &destination, 0, SND_E_BLOCK_TOOL);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(handle), SND_E_TRANSFER_DONE);
    EXPECT_EQ(destination, 'x');
    // The TOOL pair is called directly here, without the dispatch by type, and takes two null
    // pointers when the size is 0.
    void* tool = SND_fn_hStartAsyncSubBlockTransferTOOL(nullptr, nullptr, 0);
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransferTOOL(tool), SND_E_TRANSFER_DONE);
}

TEST_F(SndSubBlocks, ASampleMemoryTransferCopiesAtOnce) {
    const char source[] = "sample";
    for (_tdeBlockType type : {SND_E_BLOCK_HW0, SND_E_BLOCK_HW2, SND_E_BLOCK_HW3}) {
        // sizeof source is 7, the six letters and the terminator, so the copied block can be
        // compared as a string.
        char* block = static_cast<char*>(SND_fn_pvMallocSubBlock(sizeof source, nullptr, type));
        void* handle = SND_fn_hStartAsyncSubBlockTransfer(const_cast<char*>(source), block, sizeof source, type);
        ASSERT_NE(handle, nullptr);
        EXPECT_STREQ(block, "sample");
        // The bytes have arrived but the transfer still counts as pending. Only the
        // synchronisation takes the count from 1 back to 0, so it cannot be skipped even though
        // the data is usable.
        EXPECT_EQ(SND_fn_ulGetPendingTransfersHW(), 1u);
        EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(handle), SND_E_TRANSFER_DONE);
        EXPECT_EQ(SND_fn_ulGetPendingTransfersHW(), 0u);
        SND_fn_vFreeSubBlock(block, type);
    }
    char local = 0;
    EXPECT_EQ(SND_fn_hStartAsyncSubBlockTransfer(&local, &local, 1, static_cast<_tdeBlockType>(4)), nullptr);
    // A small number that no start returned. This is the call behind the single message expected
    // below; the unhandled type on the line before gives null silently.
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransferHW(reinterpret_cast<void*>(2)), SND_E_TRANSFER_FAILED);
    EXPECT_EQ(Take(), std::string(kInvalid) + "\n");
}

TEST_F(SndSubBlocks, ReleasedAndForgedHandlesAreRefused) {
    char a = 'a', b = 'b';
    void* handle = SND_fn_hStartAsyncSubBlockTransfer(&a, &b, 1, SND_E_BLOCK_TOOL);
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(handle), SND_E_TRANSFER_DONE);
    EXPECT_EQ(b, 'a');
    // Puts the old value back so that a second copy from a would show.
    b = 'b';
    // Released: refused without reading the freed record, and nothing is copied again.
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(handle), SND_E_TRANSFER_FAILED);
    EXPECT_EQ(b, 'b');
    // Forged: a record that looks like a live handle but was never started.
    struct {
        uint32_t tag;
        int32_t type;
        void* inner;
    } forged = {SND_C_TRANSFER_TAG_VALID, SND_E_BLOCK_TOOL, &a};
    // The tag and the type are both right, so a check of the record's contents alone would accept
    // it. The refusal shows that a handle must be one that was really started.
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(&forged), SND_E_TRANSFER_FAILED);
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransfer(nullptr), SND_E_TRANSFER_FAILED);
    EXPECT_EQ(SND_fn_eSynchAsyncSubBlockTransferTOOL(&forged), SND_E_TRANSFER_FAILED);
    const std::string line = std::string(kInvalid) + "\n";
    // One message for each refusal: the released handle, the forged one, null, and the forged one
    // passed to the TOOL function.
    EXPECT_EQ(Take(), line + line + line + line);
}

TEST_F(SndSubBlocks, NoMemoryForTheHandleIsReported) {
    char a = 'a', b = 'b';
    // The argument is how many allocations still succeed: 0 fails the first one, 1 lets the first
    // through and fails the second, and -1 ends the failures.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(SND_fn_hStartAsyncSubBlockTransfer(&a, &b, 1, SND_E_BLOCK_TOOL), nullptr);
    ZorvExt::Memory::HostFailAllocationsAfter(1);  // the handle, not the main-memory record
    EXPECT_EQ(SND_fn_hStartAsyncSubBlockTransfer(&a, &b, 1, SND_E_BLOCK_TOOL), nullptr);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    const std::string line = "Cannot allocate memory for sound data -- Problem while Allocating memory.\n";
    // Each refused start reports once, whichever of its two allocations failed.
    EXPECT_EQ(Take(), "ERROR: " + line + "ERROR: " + line);
    EXPECT_EQ(b, 'b');
}

TEST_F(SndSubBlocks, AResourcesSubBlockComesFromItsKindAndFlags) {
    struct Case {
        const char* what;
        uint32_t kind;
        size_t flagAt;  // 0: no flag set
        int32_t id;
    };
    // The last column is the expected id: 0 or 1 names a sub-block and -2 means the resource has
    // none. A streamed sample moves from 0 to 1, while a multitrack is in 1 without any flag.
    const Case cases[] = {
        {"sample", 1, 0, 0},     {"streamed sample", 1, 0x30, 1}, {"sample of a hardware module", 1, 0x28, -2},
        {"multitrack", 6, 0, 1}, {"streamed multitrack", 6, 0x2C, -2}, {"sequence", 2, 0, -2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> disk(124, 0);
        // Byte 7 is the low byte of the big-endian word at 4. Flags are written the same way:
        // flagAt 0x30 sets byte 0x33, making that word 1.
        disk[7] = static_cast<uint8_t>(c.kind);
        if (c.flagAt) disk[c.flagAt + 3] = 1;
        EXPECT_EQ(SND_fn_lGetSubBlockId(disk.data()), c.id) << c.what;
    }
    EXPECT_FALSE(SND_fn_bCanFreeSubBlockAtEndOfLoading(0));
    EXPECT_FALSE(SND_fn_bCanFreeSubBlockAtEndOfLoading(1));
    // Empties the trace between the two groups: indices 0 and 1 answer false quietly, while 2
    // answers false with a report.
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(SND_fn_bCanFreeSubBlockAtEndOfLoading(2));
    EXPECT_NE(Take().find("Invalid SubBlock index."), std::string::npos);
    // Without the sample memory's operations no resource has a sub-block.
    SND_fn_vSetSubBlockHWHooks(nullptr);
    std::vector<uint8_t> sample(124, 0);
    sample[7] = 1;
    EXPECT_EQ(SND_fn_lGetSubBlockId(sample.data()), -2);
}

}  // namespace
