/*
 * Tests the sources that need no disc: the memory source, pulled and moved by bytes, and the
 * virtual sample, which delivers silence by frames. The memory tests load sound data through the
 * fixture, pull with PullBytes and compare status, count and bytes. Reports gather until Take
 * fetches them, so a test calls it first to drop earlier ones. One more test activates a project
 * and reads back the stream prefetch.
 */
#include <gtest/gtest.h>

#include "tests/sound/snddecode_support.h"

namespace {

// Multiplying by 7, an odd number, makes the values repeat only after 256 bytes, so a read from a
// slightly wrong place shows.
std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

struct BytePull {
    int32_t status;
    uint32_t count;
};

BytePull PullBytes(CSource& source, uint32_t n, std::vector<uint8_t>* out = nullptr) {
    std::vector<uint8_t> buffer(n, 0xEE);
    _SND_tdstToolBufferByte request = {n, buffer.data()};
    BytePull p{};
    p.status = source.GetDataByte(&request, &p.count, nullptr, 1);
    // Only the bytes the source says it delivered are kept. If it counted bytes it had not
    // written, the 0xEE filler would turn up in the comparison.
    if (out) out->insert(out->end(), buffer.begin(), buffer.begin() + p.count);
    return p;
}

using SndDecodeSources = SndDecodeTest;

TEST_F(SndDecodeSources, MemoryAnswersEndApproachingOnceThenTheEnd) {
    const std::vector<uint8_t> data = Ramp(3200);
    SMemory* source = MemorySource(data, 6400);
    std::vector<uint8_t> got;
    // The 3200 bytes come as 1000 + 1000 + 1000 + 200. The end is announced with the first pull,
    // while 2200 bytes are still to come, and later pulls go back to plain data. The last bytes
    // arrive together with the end status, and only the pull after that is empty.
    const BytePull expected[] = {{5, 1000}, {0, 1000}, {0, 1000}, {4, 200}, {2, 0}};
    for (const BytePull& e : expected) {
        const BytePull p = PullBytes(*source, 1000, &got);
        EXPECT_EQ(p.status, e.status);
        EXPECT_EQ(p.count, e.count);
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(source->GetPosByte(nullptr), -2 * SND_C_REAL_ONE);
}

TEST_F(SndDecodeSources, MemorySetPosByteMovesWithinOrToTheEndOrNot) {
    // A target 400 bytes past the end (3600) is pulled back to 3200. One 600 past it (3800) is
    // refused with a report, and the position stays at 1234, which is set beforehand so that an
    // unmoved position can be told from a reset one.
    struct Case {
        uint32_t to;
        uint32_t position;
        bool reported;
    } cases[] = {{1000, 1000, false}, {3200, 3200, false}, {3600, 3200, false}, {3800, 1234, true}};
    for (const Case& c : cases) {
        SMemory* source = MemorySource(Ramp(3200), 6400);
        source->SetPosByte(1234);
        Take();
        source->SetPosByte(c.to);
        EXPECT_EQ(source->GetPosByte(nullptr), static_cast<SndReal>(c.position)) << c.to;
        EXPECT_EQ(Take(), c.reported ? Report(0, "") : "") << c.to;
    }
}

TEST_F(SndDecodeSources, MemoryPlaysAgainAfterTheEndWhenMovedBack) {
    SMemory* source = MemorySource(Ramp(100), 6400);
    EXPECT_EQ(PullBytes(*source, 200).status, SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(PullBytes(*source, 10).status, SND_C_TOOL_FINISHED);
    // Moving back also lifts the finished state. Exactly 10 bytes are left from 90, so a pull of
    // 10 brings the data and the end in one answer.
    source->SetPosByte(90);
    std::vector<uint8_t> got;
    const BytePull p = PullBytes(*source, 10, &got);
    EXPECT_EQ(p.status, SND_C_TOOL_END_OF_DATA);
    const std::vector<uint8_t> data = Ramp(100);
    EXPECT_EQ(got, std::vector<uint8_t>(data.begin() + 90, data.end()));
}

TEST_F(SndDecodeSources, MemoryNeverReadsPastTheObjectsOwnBytes) {
    // The format claims more than the sound data holds.
    SMemory* source = MemorySource(Ramp(300), 6400, 5000);
    // The size is cut to what is loaded, 300 and not 5000, so the end comes after the real bytes.
    EXPECT_EQ(source->GetSize(), 300u);
    std::vector<uint8_t> got;
    const BytePull p = PullBytes(*source, 1000, &got);
    EXPECT_EQ(p.status, SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(p.count, 300u);
    EXPECT_EQ(got, Ramp(300));
}

TEST_F(SndDecodeSources, MemoryRefusesSoundDataNotLoaded) {
    MemorySource(Ramp(10));
    // Index and id are taken while the object is loaded; after the unload the index still names
    // it, and creation has to notice that its data is gone.
    const uint32_t index = m_oData.GetIndex();
    const uint32_t id = m_oData.GetObjectHandle().GetId();
    SND_UnloadAtomicObject(id);
    Take();
    _SND_tdstToolSourceFormat format = {};
    format.ulDataOrHeadKept = index;
    format.ulDataSize = 10;
    CSource* source = nullptr;
    EXPECT_EQ(Create_SMemory(&source, format, SND_tdhToolResource()), -1);
    EXPECT_EQ(source, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "Atomic object 0x%X has not been loaded!\n", id);
    EXPECT_EQ(Take(), Report(20, text));
}

TEST_F(SndDecodeSources, AProjectsActivationStartsTheStreamsWithItsPrefetch) {
    // Half a second would be 32768 units of 1/65536, and the value read back is two units more.
    // The 3 s below likewise give 196610 and not 196608.
    EXPECT_EQ(SND_fn_fGetStreamAsyncPrefetchSnd(), 32770.0f / 65536);  // the writer's 0.5 s
    UnloadAll();
    SND_fn_bDesInitDataLoadSnd();
    so::Project project;
    project.prefetch = 3 * SND_C_REAL_ONE;
    ASSERT_EQ(Activate(project), 1) << Take();
    EXPECT_EQ(SND_fn_fGetStreamAsyncPrefetchSnd(), 196610.0f / 65536);
}

TEST_F(SndDecodeSources, SilenceCountsItsDurationDown) {
    TVirtualSample silence;
    silence.SetOutputFormat({SND_C_TOOL_DATA_S16, 2, 32000});
    silence.SetInputFrequency(32000);
    // A loop of no length is refused with 0. The next one, 32000 samples at 32000 Hz, lasts one
    // second.
    EXPECT_EQ(silence.SetLoopSampleInfo({{0, 0, 0, 0}}), 0);
    ASSERT_EQ(silence.SetLoopSampleInfo({{0, 0, 32000, 0}}), 1);
    std::vector<int16_t> buffer(1024, 0x1234);
    std::vector<int32_t> statuses;
    uint32_t total = 0, last = 0;
    // One second takes about 32000 / 512 = 62.5 pulls, so the bound of 200 only stops a source
    // that never ends.
    for (int i = 0; i < 200 && !silence.IsDone(); ++i) {
        _SND_tdstToolBufferSample request = {512, buffer.data()};
        uint32_t count = 0;
        statuses.push_back(silence.GetDataSample(&request, &count, nullptr));
        total += count;
        last = count;
    }
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.back(), SND_C_TOOL_SILENT_END);
    EXPECT_LT(last, 512u);
    EXPECT_NEAR(static_cast<double>(total), 32000.0, 512.0);
    const auto eight = std::find(statuses.begin(), statuses.end(), SND_C_TOOL_SILENT_END_APPROACHING);
    ASSERT_NE(eight, statuses.end());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), SND_C_TOOL_SILENT_END_APPROACHING), 1);
    // 8 comes when less than half a second is left: after about 16000 frames.
    EXPECT_NEAR((eight - statuses.begin() + 1) * 512.0, 16000.0, 512.0);
    for (auto it = statuses.begin(); it != statuses.end() - 1; ++it)
        if (it != eight) { EXPECT_EQ(*it, SND_C_TOOL_SILENCE); }
    // Silence is told by the status alone: the buffer keeps its old contents, so a caller must not
    // mix it.
    EXPECT_EQ(buffer, std::vector<int16_t>(1024, 0x1234));
    EXPECT_EQ(silence.GetPos(), -2.0f);
    // A count of 9 beforehand proves that the finished source writes the 0 itself.
    uint32_t count = 9;
    _SND_tdstToolBufferSample request = {512, buffer.data()};
    EXPECT_EQ(silence.GetDataSample(&request, &count, nullptr), SND_C_TOOL_FINISHED);
    EXPECT_EQ(count, 0u);
}

}  // namespace
