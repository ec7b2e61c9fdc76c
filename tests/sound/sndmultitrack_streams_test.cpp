// The demultiplexer: the MTT stream's rules, header data before chunk bytes, not-ready sources,
// the end of the stream, and the track buffers' block pools.
#include "tests/sound/sndmultitrack_support.h"

using namespace sndmultitrack;
namespace mw = mtt_writer;

namespace {

// These tests drive the demultiplexer directly from a ByteSource, so they need none of the disc
// and stream setup that SndMultiTrackTest adds.
class SndMultiTrackStreams : public SndFoundationTest {};

// A case table below keeps this string's c_str(), so it has to outlive the tests' locals.
const std::string kInvalid = "invalid MTT file format";

TEST_F(SndMultiTrackStreams, EverySizeOfTheStreamIsCheckedAndABreachEndsTheTool) {
    // Track 0 has 8 header bytes and slices of 50, 30 and 10; track 1 has 4 and slices of 40, 20
    // and 10. Every case starts from this stream and changes one word at most.
    const mw::Bytes good = mw::Write(Layout({8, 4}, {{50, 40}, {30, 20}, {10, 10}}));
    struct Case {
        const char* name;
        size_t at;      // a word to change (SIZE_MAX: none)
        uint32_t value;
        bool refused;
        bool beforeAnyByte;  // refused on the first request
    };
    // Only the case on this second chunk lets data through first: the breach shows when chunk 1 is
    // read, after chunk 0 has been accepted.
    const size_t chunk1 = mw::ChunkOffset(good, 1);
    const Case cases[] = {
        {"the stream as written", SIZE_MAX, 0, false, false},
        {"two tracks with a chunk header of 20", mw::kChunkHeader, 20, true, true},
        {"another track count than the resource's", mw::kTracks, 3, true, true},
        {"another tag", mw::kTag, 0x00100009, true, true},
        {"no chunk", mw::kChunkCount, 0, true, true},
        {"a header block its size table does not describe", mw::kBlockSize, 24, true, true},
        {"a first chunk over 1 MiB", mw::kFirstChunk, (1u << 20) + 1, true, true},
        {"a first chunk smaller than its header", mw::kFirstChunk, 12, true, true},
        {"a track header larger than the block", mw::kFileHeaderSize, 9, true, true},
        {"a chunk whose counts pass its size", mw::ChunkOffset(good, 0) + 8, 200, true, true},
        {"a next chunk smaller than a chunk header", mw::ChunkOffset(good, 0) + 4, 8, true, true},
        {"a chunk identifier other than 3", chunk1, 4, true, false},
    };
    for (const Case& c : cases) {
        mw::Bytes stream = good;
        if (c.at != SIZE_MAX) mw::PutWord(stream, c.at, c.value);
        Demux d(stream);
        std::vector<uint8_t> bytes;
        // Draining track 0 alone is enough to walk the whole stream; track 1's slices are queued
        // meanwhile. Drain stops at the first status that is neither data nor end approaching.
        const int32_t status = d.Drain(0, bytes);
        const std::string text = Take();
        // Exactly one message per refusal: the text is taken before the further pull below, so
        // that pull is not covered by this count.
        EXPECT_EQ(Count(text, kInvalid), c.refused ? 1 : 0) << c.name << "\n" << text;
        EXPECT_EQ(status, c.refused ? SND_C_TOOL_ERROR : SND_C_TOOL_END_OF_DATA) << c.name;
        if (c.refused) {
            EXPECT_TRUE(d.demux->IsDone()) << c.name;
            // Track 1 never asked for anything before, yet it is finished too: a breach ends the
            // tool for all its tracks, not just for the one that met it.
            EXPECT_EQ(d.Pull(1, 10).status, SND_C_TOOL_FINISHED) << c.name;
            if (c.beforeAnyByte) { EXPECT_LE(bytes.size(), 8u) << c.name; }  // at most the header data
            // Nothing read past a chunk: the source never gets a request beyond the chunk it reads.
            EXPECT_LE(d.source.at, c.beforeAnyByte ? mw::ChunkOffset(good, 1) : mw::ChunkOffset(good, 2)) << c.name;
        } else {
            EXPECT_EQ(bytes.size(), 8u + 50 + 30 + 10);
        }
    }
}

// A stream going on past the chunks its header announces: the size the last announced chunk
// gives is read only within the chunk limit (1 MiB); within it, the end comes too late.
TEST_F(SndMultiTrackStreams, AChunkPastTheAnnouncedOnesIsReadOnlyWithinTheChunkLimit) {
    // The third chunk stays in the bytes while the count is lowered to 2, so chunk 1 becomes the
    // last announced one and its word at +4 still gives a size for a chunk after it.
    const mw::Bytes good = mw::Write(Layout({8, 4}, {{50, 40}, {30, 20}, {10, 10}}));
    // The first size is the one already in the stream, so only the late end is wrong. The second
    // is one byte over the limit. The third would be -139 as a signed 32-bit number, which a
    // signed comparison would let under the limit.
    const struct {
        uint32_t nextSize;
        const char* text;
    } cases[] = {
        {mw::GetWord(good, mw::ChunkOffset(good, 1) + 4), "Problem found with stream source, C_END_OF_STREAM never returned!!"},
        {(1u << 20) + 1, kInvalid.c_str()},
        {0xFFFFFF75, kInvalid.c_str()},
    };
    for (const auto& c : cases) {
        mw::Bytes stream = good;
        mw::PutWord(stream, mw::kChunkCount, 2);
        mw::PutWord(stream, mw::ChunkOffset(good, 1) + 4, c.nextSize);
        Demux d(stream);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(d.Drain(0, bytes), SND_C_TOOL_ERROR) << c.nextSize;
        const std::string text = Take();
        EXPECT_EQ(Count(text, c.text), 1) << c.nextSize << "\n" << text;
        EXPECT_TRUE(d.demux->IsDone()) << c.nextSize;
        // An upper bound only: the failing stream may deliver less, but never more than track 0's
        // own 98 bytes.
        EXPECT_LE(bytes.size(), 8u + 50 + 30 + 10) << c.nextSize;
    }
}

TEST_F(SndMultiTrackStreams, HeaderDataComeFirstAndARequestEndingWithThemReadsNoChunk) {
    struct Case {
        const char* name;
        uint32_t track;
        std::vector<uint32_t> requests;
        std::vector<uint32_t> headerBytes;  // header bytes in each answer
        uint32_t chunksAfter;
    };
    // Track 0 has 100 header bytes. Three requests of 40 take 40, 40 and 20 of them, and the last
    // is filled up with 20 chunk bytes, which costs one chunk read. 60 + 40 ends exactly at 100,
    // so no chunk is needed.
    const Case cases[] = {
        {"header data larger than a request arrive over several", 0, {40, 40, 40}, {40, 40, 20}, 1},
        {"a request ending at the header's end", 0, {60, 40}, {60, 40}, 0},
        {"no header data: chunk bytes at once", 1, {30}, {0}, 1},
    };
    for (const Case& c : cases) {
        Demux d(mw::Write(Layout({100, 0}, {{64, 64}, {64, 64}})));
        // The same bytes Layout gives track 0, whose header pattern starts at 0x10 * 0.
        const std::vector<uint8_t> header = Pattern(0, 100);
        size_t delivered = 0;
        for (size_t i = 0; i < c.requests.size(); ++i) {
            const Read r = d.Pull(c.track, c.requests[i]);
            EXPECT_EQ(r.status, SND_C_TOOL_DATA) << c.name << " request " << i;
            // The full size is asserted first because the checks below index into the answer.
            ASSERT_EQ(r.bytes.size(), c.requests[i]) << c.name << " request " << i;
            for (uint32_t k = 0; k < c.headerBytes[i]; ++k)
                ASSERT_EQ(r.bytes[k], header[delivered + k]) << c.name << " request " << i << " byte " << k;
            delivered += c.headerBytes[i];
            // Only an answer with room left after the header holds chunk bytes. Layout starts a
            // slice at 0x80 + 0x10 * track + chunk, so track 1's first byte is 0x90.
            if (c.headerBytes[i] < c.requests[i]) {
                EXPECT_EQ(r.bytes[c.headerBytes[i]], 0x80 + 0x10 * c.track) << c.name << ": the first chunk byte follows";
            }
        }
        EXPECT_EQ(d.demux->GetChunksReceived(), c.chunksAfter) << c.name;
    }
}

TEST_F(SndMultiTrackStreams, ASourceNotReadyAfterTheHeaderGivesNothingAndTheSameHeaderNextTime) {
    struct Case {
        const char* name;
        bool otherTrackFirst;  // track 1 (no header data) completes its entry first: track 0's
                               // header bytes are then the last ones outstanding
    };
    for (const Case& c : {Case{"the track's header alone pending", false}, Case{"the last header outstanding", true}}) {
        Demux d(mw::Write(Layout({10, 0}, {{20, 20}, {20, 20}})));
        // A request for 0 bytes is enough, since track 1 has no header bytes to take.
        if (c.otherTrackFirst) { EXPECT_EQ(d.Pull(1, 0).status, SND_C_TOOL_DATA) << c.name; }
        // The next pull of the source reads the first chunk (the headers took the first two).
        d.source.notReady = {2};
        // 30 bytes are the 10 of the header plus 20 of the chunk. With the chunk not ready, even
        // the header bytes at hand are withheld, so that the retry can give the request whole and
        // in order.
        const Read first = d.Pull(0, 30);
        EXPECT_EQ(first.status, SND_C_TOOL_NOT_READY) << c.name;
        EXPECT_TRUE(first.bytes.empty()) << c.name;
        EXPECT_TRUE(d.demux->IsTrackHeaderHeld()) << c.name;
        // The source counts its pulls, and number 2 is used up, so the same request now gets its
        // chunk.
        const Read again = d.Pull(0, 30);
        EXPECT_EQ(again.status, SND_C_TOOL_DATA) << c.name;
        ASSERT_EQ(again.bytes.size(), 30u) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(again.bytes.begin(), again.bytes.begin() + 10), Pattern(0, 10)) << c.name;
        EXPECT_EQ(again.bytes[10], 0x80) << c.name;
        // In the first case track 1 has not yet been served its (empty) header entry, so the
        // header block must stay held for it.
        EXPECT_EQ(d.demux->IsTrackHeaderHeld(), !c.otherTrackFirst) << c.name << ": released once every track has its header";
    }
}

TEST_F(SndMultiTrackStreams, TheLastChunkMustComeWithTheEndOfTheStream) {
    const mw::Bytes good = mw::Write(Layout({0, 0}, {{20, 20}, {20, 20}, {20, 20}}));
    struct Case {
        const char* name;
        bool lateEnd;
        uint32_t chunkCount;
        const char* text;
    };
    // In the second case the source ends with chunk 3 while the count announces 4. In the last one
    // the count word is rewritten with the value it already had.
    const Case cases[] = {
        {"the end said with no bytes", true, 3,
         "Problem found with stream source, C_END_OF_STREAM returned without last chunck retrieved!!"},
        {"the end one chunk early", false, 4, "Problem found with stream source, C_END_OF_STREAM never returned!!"},
        {"the end with the last chunk", false, 3, nullptr},
    };
    for (const Case& c : cases) {
        mw::Bytes stream = good;
        mw::PutWord(stream, mw::kChunkCount, c.chunkCount);
        Demux d(stream);
        d.source.lateEnd = c.lateEnd;
        std::vector<uint8_t> bytes;
        // Requests of 30 straddle the slices of 20, and two of them make up the 60 bytes expected
        // in the good case.
        const int32_t status = d.Drain(0, bytes, 30);
        const std::string text = Take();
        if (c.text) {
            EXPECT_EQ(status, SND_C_TOOL_ERROR) << c.name;
            EXPECT_EQ(Count(text, c.text), 1) << c.name << "\n" << text;
        } else {
            EXPECT_EQ(status, SND_C_TOOL_END_OF_DATA) << c.name;
            EXPECT_EQ(bytes.size(), 60u) << c.name;
            EXPECT_EQ(text.find("Problem"), std::string::npos) << text;
        }
    }
}

TEST_F(SndMultiTrackStreams, EveryTrackEndsAlsoOneWithNothingInTheLastChunk) {
    // Track 1 has no bytes in the last chunk: it still learns where it ends.
    Demux d(mw::Write(Layout({0, 0}, {{20, 20}, {20, 0}})));
    std::vector<uint8_t> bytes0, bytes1;
    EXPECT_EQ(d.Drain(0, bytes0, 15), SND_C_TOOL_END_OF_DATA);
    // Track 0 has reached its end, but track 1's 20 bytes are still queued, so the tool as a whole
    // must not be done yet.
    EXPECT_FALSE(d.demux->IsDone());
    EXPECT_EQ(d.Drain(1, bytes1, 15), SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(bytes0.size(), 40u);
    EXPECT_EQ(bytes1.size(), 20u);
    EXPECT_TRUE(d.demux->IsDone());
    // Once done, a further request is answered as finished and no longer as end of data.
    const Read after = d.Pull(0, 10);
    EXPECT_EQ(after.status, SND_C_TOOL_FINISHED);
    EXPECT_TRUE(after.bytes.empty());
}

TEST_F(SndMultiTrackStreams, WithoutAutoDoneTheEndWaitsForARestartThatDeliversTheHeadersAgain) {
    Demux d(mw::Write(Layout({6, 4}, {{20, 20}, {20, 20}})));
    d.demux->ResetFileInfo();  // sets the no-auto-done flag
    std::vector<uint8_t> bytes0, bytes1;
    EXPECT_EQ(d.Drain(0, bytes0, 16), SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(d.Drain(1, bytes1, 16), SND_C_TOOL_END_OF_DATA);
    // Both tracks have reported their end, yet the tool keeps playing; with auto-done it would be
    // done at this point.
    EXPECT_EQ(d.demux->GetState(), SND_C_TOOL_PLAYING);
    for (uint32_t t = 0; t < 2; ++t) {
        const Read r = d.Pull(t, 8);
        // Not ready rather than finished: a caller may go on asking until the restart.
        EXPECT_EQ(r.status, SND_C_TOOL_NOT_READY);
        EXPECT_TRUE(r.bytes.empty());
    }
    // The restart has two halves: the demultiplexer forgets its place, and SetResource puts the
    // byte source back to offset 0, so that the stream's headers are read again.
    d.demux->ResetFileInfo();
    d.source.SetResource({}, SND_tdhToolResource());
    // 8 bytes cover the 6 header bytes and the first 2 of chunk 0, so byte 6 is 0x80 again.
    const Read r0 = d.Pull(0, 8);
    ASSERT_EQ(r0.bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(r0.bytes.begin(), r0.bytes.begin() + 6), Pattern(0, 6));
    EXPECT_EQ(r0.bytes[6], 0x80);
    const Read r1 = d.Pull(1, 4);
    EXPECT_EQ(r1.bytes, Pattern(0x10, 4));
}

TEST_F(SndMultiTrackStreams, PoolBlocksServeEqualOrSmallerSlices) {
    CDataMemoryManager pool;
    CDataBlockMemory* a = pool.GetDataBlock(100, -1);
    ASSERT_NE(a, nullptr);
    // A leftover fill makes the check for 0 below meaningful: a reused block has to come back
    // reset.
    a->m_ulFill = 50;
    pool.SetMemoryBlockFree(a);
    struct Case {
        const char* name;
        uint32_t size;
        bool same;
    };
    for (const Case& c : {Case{"equal", 100, true}, Case{"smaller", 60, true}, Case{"larger", 101, false}}) {
        CDataBlockMemory* b = pool.GetDataBlock(c.size, -1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == a, c.same) << c.name;
        EXPECT_EQ(b->m_ulFill, 0u) << c.name;
        EXPECT_EQ(b->m_ulRead, 0u) << c.name;
        // Returning the block each time leaves it free for the next case, which is why the 60-byte
        // request can get the 100-byte block again.
        pool.SetMemoryBlockFree(b);
    }
    // Four requests were served by two blocks: the first one and the one made for 101 bytes.
    EXPECT_EQ(pool.GetCount(), 2);
}

TEST_F(SndMultiTrackStreams, UpdateParamsRefusesCountsOutsideTwoToSixteenAndKeepsTheBuffersForTheSameCount) {
    Demux d(mw::Write(Layout({0, 0}, {{20, 20}, {20, 20}})));
    // Reading track 0 brings in the whole chunk, so track 1's 20 bytes have to wait in its buffer.
    // They are the marker for whether later calls keep the buffers.
    EXPECT_EQ(d.Pull(0, 10).bytes.size(), 10u);  // track 1's slice of the first chunk is queued
    EXPECT_EQ(d.demux->GetTrackBuffer(1)->GetAvailable(), 20u);
    // 1 and 17 lie just outside the range; a refusal returns 0 and leaves the track count as it
    // was.
    EXPECT_EQ(d.demux->UpdateParams(1), 0);
    EXPECT_EQ(d.demux->UpdateParams(17), 0);
    EXPECT_EQ(d.demux->GetNbTracks(), 2u);
    // The same count succeeds and leaves the queued 20 bytes alone, although the callers are
    // dropped and would have to be associated again.
    EXPECT_EQ(d.demux->UpdateParams(2), 1);
    EXPECT_EQ(d.demux->GetTrackBuffer(1)->GetAvailable(), 20u);
    EXPECT_EQ(d.demux->GetAssociatedTrack(&d.callers[0]), -1);  // the full reset drops the callers
    // A different count discards what was queued.
    EXPECT_EQ(d.demux->UpdateParams(3), 1);
    EXPECT_EQ(d.demux->GetTrackBuffer(1)->GetAvailable(), 0u);
    TMultiTrack* none = nullptr;
    EXPECT_EQ(Create_TMultiTrack(&none, 0), -1);
}

TEST_F(SndMultiTrackStreams, TrackQueuesStaySmallWhenEveryTrackIsPulled) {
    // 4 tracks, 200 chunks: the queues have no bound of their own, yet pulled together they hold
    // a chunk or two.
    std::vector<std::vector<size_t>> chunks(200, std::vector<size_t>(4, 64));
    Demux d(mw::Write(Layout({0, 0, 0, 0}, chunks)), 4);
    uint32_t mostQueued = 0;
    int32_t statuses[4] = {};
    // A track holds 200 * 64 = 12800 bytes, which is 400 requests of 32. The loop has no round to
    // spare, so the end must come together with the last bytes.
    for (int round = 0; round < 400; ++round)
        for (uint32_t t = 0; t < 4; ++t) {
            // An ended track is not asked again, which would overwrite the status checked after
            // the loop.
            if (statuses[t] == SND_C_TOOL_END_OF_DATA) continue;
            statuses[t] = d.Pull(t, 32).status;
            // Sampled after every pull, so the peak counts and not just the state at the end.
            mostQueued = std::max(mostQueued, d.demux->GetTrackBuffer(t)->GetQueued());
        }
    for (int32_t s : statuses) EXPECT_EQ(s, SND_C_TOOL_END_OF_DATA);
    EXPECT_LE(mostQueued, 3u);
    // 200 slices went through each track, so at most 3 blocks in a pool means that blocks are
    // being reused.
    for (uint32_t t = 0; t < 4; ++t) EXPECT_LE(d.demux->GetTrackBuffer(t)->Pool().GetCount(), 3);
}

TEST_F(SndMultiTrackStreams, ARequestFromACallerWithoutATrackFails) {
    Demux d(mw::Write(Layout({0, 0}, {{20, 20}})));
    // Never associated, so the demultiplexer cannot tell which track's bytes it should get.
    Caller stranger;
    EXPECT_EQ(Pull(*d.demux, stranger, 10).status, SND_C_TOOL_ERROR);
    EXPECT_EQ(Count(Take(), "Problem associating tracks!"), 1);
    // Associate returns 1 on success, as the Demux constructor expects, and 0 for a taken track, a
    // null caller or a track number past the last (2 of 0..1).
    EXPECT_EQ(d.demux->Associate(&stranger, 0), 0);  // track 0 has its caller
    EXPECT_EQ(d.demux->Associate(nullptr, 1), 0);
    EXPECT_EQ(d.demux->Associate(&stranger, 2), 0);
}

}  // namespace
