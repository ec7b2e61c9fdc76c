// The movie player: opening from an archive or the disc (by language), frames on the time base
// with late ones skipped, the end with and without looping, the time left, pause and mute, the
// reopening after a disc error, the kit's allocations in the movie block, the frame drawn over
// the viewport, and damaged or missing movies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/movie/movie.h"
#include "sdk/os/os_time.h"
#include "tests/render/render_support.h"
#include "tools/lib/movie_writer.h"

using namespace rendertest;

namespace {

// Drives the static CMovie player against small generated movies and reads its public fields back
// after each step. The fixture gives the movie kit a block of its own, and the tests open a movie
// with bInit, start it with Play and advance it with Update. The time base runs in fixed steps, so
// which frame is due follows from the ticks a test adds and not from how fast the machine is.
// CMovie's state is shared by the whole program, so TearDown closes the movie before the block
// under it goes.
constexpr int kMovieBlock = 6;
const OSTime kTenth = OS_TIMER_CLOCK / 10;

// 12 frames of 64 x 48 at 10 a second.
const std::vector<uint8_t>& SmallMovie() {
    // Built at the first call and kept, so the tests share one encoding. The lambda returns a
    // value, which rules out ASSERT_TRUE; a failed build is reported and yields whatever bytes
    // were written.
    static const std::vector<uint8_t> bytes = [] {
        MovieOptions o;
        o.frames = 12;
        o.width = 64;
        o.height = 48;
        o.fps = 10;
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(BuildMovie(o, out, error)) << error;
        return out;
    }();
    return bytes;
}

// Sets up a disc, a stepped clock and a movie block of 1 MiB (0x100000 bytes) for each test.
// Helpers write and start a movie, step time, and read a pixel of the decoded texture.
class MoviePlayer : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        OSHostSetFixedStep(true);
        // A block left open under this number is ended first, since the init below is asserted to
        // succeed.
        if (gpoMB[kMovieBlock]) MemBlockEnd(kMovieBlock, nullptr);
        MEMSys_ForceSuperBlock(1);
        ASSERT_TRUE(MemBlockInit(kMovieBlock, 0x100000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        // Makes kBlock current, apart from the movie block, so a test can tell whether the player
        // switched blocks and failed to switch back.
        MemBlockSet(kBlock);
        CMovie::SetMemoryBlock(kMovieBlock);
        CMovie::Create();
    }
    void TearDown() override {
        // The movie's memory lies in the movie block, so it is closed first; then the kit's
        // allocators are taken away, and only then does the block end.
        CMovie::Finish();
        VidSetMemory(nullptr, nullptr);
        MemBlockEnd(kMovieBlock, nullptr);
        TextureDiscTest::TearDown();
    }
    // The movie loose on the disc, opened and playing.
    void PlayFromDisc(const std::string& name = "data/intro/movie") {
        // The extension is added here for the file only; bInit gets the bare name and adds .VID
        // itself. The ASSERT below leaves just this helper, so a calling test still runs on after
        // a failed open.
        Write(name + ".VID", SmallMovie());
        ASSERT_TRUE(CMovie::bInit(name.c_str(), false, false, -1.0f)) << trace;
        CMovie::Play();
    }
    // Moves the clock on, then one update of the frame's length.
    static void Step(OSTime ticks = kTenth) {
        // The clock and the float passed to Update must move by the same amount: the clock decides
        // which frame is due, the float adds to m_fTime. A tenth of a second is one frame of
        // SmallMovie.
        OSHostAdvanceTime(ticks);
        CMovie::Update(static_cast<float>(ticks) / OS_TIMER_CLOCK);
    }
    // The grey of the top-left corner of the frame in the texture.
    static int CornerGrey() {
        // Texels are 16 bits in tiles of 4 x 4, so texel (1, 1) is number 1 x 4 + 1 = 5, at byte
        // 10.
        const u8* texel = CMovie::ghImage->image + 2 * 5;  // texel (1, 1) of the first tile
        const int r = texel[0] >> 3;
        // Widens the 5 bits to 8 by repeating the top ones, so 31 becomes 255 and 16 becomes 132.
        // The tests allow a difference of 8, about one step of a 5-bit channel.
        return (r << 3) | (r >> 2);
    }
};

TEST_F(MoviePlayer, OpensFromTheDiscOrFromAnArchiveAndNotFromALooseFileThatAnArchiveAlsoHolds) {
    PlayFromDisc();
    EXPECT_FALSE(CMovie::m_bFromArchive);
    EXPECT_STREQ(CMovie::m_szFilename, "data/intro/movie.VID");
    EXPECT_NE(CMovie::ghImage, nullptr);
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), VID_FULL_VOLUME);
    CMovie::Finish();

    Archive("data/movies.pak", {{"data/intro/movie.VID", SmallMovie()}});
    // The loose file written above is still on the disc, so m_bFromArchive shows that the archive
    // wins. The arguments after the name are loop, alpha blend and alpha time; nothing plays until
    // Play is called.
    ASSERT_TRUE(CMovie::bInit("data/intro/movie", true, true, 0.5f)) << trace;
    EXPECT_TRUE(CMovie::m_bFromArchive);
    EXPECT_FALSE(CMovie::m_bPlaying);
    EXPECT_TRUE(CMovie::m_bLoop);
    EXPECT_TRUE(CMovie::m_bAlphaBlend);
    EXPECT_FLOAT_EQ(CMovie::m_fAlphaTime, 0.5f);
    EXPECT_TRUE(CPAKFileMgr::m_bTryDiskFiles);  // given back after the question
}

TEST_F(MoviePlayer, TheLanguageFolderStandsForLANG) {
    const std::string folder = CLanguageMgr::szGetLanguage();
    Write(folder + "/data/intro/talk.VID", SmallMovie());
    EXPECT_TRUE(CMovie::bInit("$LANG$/data/intro/talk", false, false, -1.0f)) << trace;
    EXPECT_EQ(CMovie::m_szFilename, folder + "/data/intro/talk.VID");
}

TEST_F(MoviePlayer, DecodesAFrameWhenItIsDueAndSkipsALateOne) {
    PlayFromDisc();
    // Update is called without moving the clock. FrameNum names the next frame to decode, so it
    // reads 2 while the texture shows frame 1.
    CMovie::Update(0.1f);  // frame 1 is due at once
    EXPECT_EQ(CMovie::ghVid->FrameNum, 2u);
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(1), 8);
    Step(kTenth / 2);  // frame 2 not yet due
    EXPECT_EQ(CMovie::ghVid->FrameNum, 2u);
    EXPECT_FLOAT_EQ(CMovie::m_fOldTime, 0.1f);
    EXPECT_FLOAT_EQ(CMovie::m_fTime, 0.15f);
    // The clock now stands at 0.05 + 0.3 = 0.35 s, while m_fTime is 0.1 s ahead because of the
    // first Update. Frame 2 is passed over and frame 3 decoded, which leaves FrameNum and
    // m_iPausedFrame at 4.
    Step(kTenth * 3);  // at 0.35 s: frame 2 is late, 4 is due already
    EXPECT_EQ(CMovie::ghVid->FrameNum, 4u);
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(3), 8);
    EXPECT_EQ(CMovie::m_iPausedFrame, 4);
}

TEST_F(MoviePlayer, AMovieStopsAtItsLastFrameUnlessItLoops) {
    for (bool bLoop : {false, true}) {
        Write("data/m.VID", SmallMovie());
        ASSERT_TRUE(CMovie::bInit("data/m", bLoop, false, -1.0f));
        CMovie::Play();
        // Frame 11 is decoded late, when 12 is due already.
        bool bRoundAgain = false;
        // Steps 0 to 9 decode frames 1 to 10. The bound of 20 ends the looping run, which would
        // otherwise go on; m_bPlaying ends the other.
        for (int i = 0; i < 20 && CMovie::m_bPlaying; ++i) {
            const u32 before = CMovie::ghVid->FrameNum;
            Step(i == 10 ? 5 * kTenth : kTenth);
            // FrameNum falls only when the movie starts over, so one drop marks a loop.
            bRoundAgain |= CMovie::ghVid->FrameNum < before;
        }
        EXPECT_EQ(CMovie::m_bPlaying, bLoop);
        EXPECT_EQ(bRoundAgain, bLoop);
        if (!bLoop) {
            EXPECT_EQ(CMovie::ghVid->FrameNum, 12u);
        }
        CMovie::Finish();
    }
}

TEST_F(MoviePlayer, TimeLeftIsTheFramesOverTheWholeRateLessThePlayedTime) {
    // With no movie open the answer is a fixed 99 seconds.
    EXPECT_FLOAT_EQ(CMovie::fGetTimeLeft(), 99.0f);
    // Worked through: 45 / 30 - 0.5 = 1, and 290 / 29 - 1 = 9, where 29.97 would give about 8.68.
    // At 1/2 frame a second the whole rate would be 0, so the exact one is used: 3 / 0.5 = 6.
    const struct {
        u32 frames, rate, divisor;
        float time, left;
    } cases[] = {
        {45, 30, 1, 0.5f, 1.0f},
        {290, 30000, 1001, 1.0f, 9.0f},  // 29 frames a second, not 29.97
        {3, 1, 2, 0.0f, 6.0f},           // under one frame a second: the exact rate
    };
    for (const auto& c : cases) {
        VID vid = {};
        vid.Frames = c.frames;
        vid.FrameRate = c.rate;
        vid.FrameRateDiv = c.divisor;
        // The player is pointed at a struct on the stack. It must be set back to null before the
        // struct goes and before TearDown calls Finish, hence EXPECT and not ASSERT in between.
        CMovie::ghVid = &vid;
        CMovie::m_fTime = c.time;
        EXPECT_FLOAT_EQ(CMovie::fGetTimeLeft(), c.left) << c.frames;
        CMovie::ghVid = nullptr;
    }
}

TEST_F(MoviePlayer, PauseMutesAndHoldsTheMovieAndUnPauseGivesBothBack) {
    EXPECT_FALSE(CMovie::Pause());
    EXPECT_FALSE(CMovie::UnPause());
    PlayFromDisc();
    CMovie::Update(0.1f);
    EXPECT_TRUE(CMovie::Pause());
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), 0);
    EXPECT_EQ(CMovie::ghVid->Paused, 1u);
    // A whole second passes while paused, enough to make ten more frames due. After UnPause a
    // single step gives frame 2 and not a jump, so paused time does not count as lateness.
    Step(10 * kTenth);
    EXPECT_EQ(CMovie::ghVid->FrameNum, 2u);
    EXPECT_TRUE(CMovie::UnPause());
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), VID_FULL_VOLUME);
    EXPECT_EQ(CMovie::ghVid->Paused, 0u);
    Step();
    EXPECT_EQ(CMovie::ghVid->FrameNum, 3u);

    CMovie::PauseAtIOError();  // mute only
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), 0);
    EXPECT_EQ(CMovie::ghVid->Paused, 0u);
}

TEST_F(MoviePlayer, ADiscMovieReopenedAfterADiscErrorGoesOnAfterThePausedFrame) {
    PlayFromDisc();
    for (int i = 0; i < 5; ++i) Step();
    const int paused = CMovie::m_iPausedFrame;
    // Five steps decode frames 1 to 5, so the paused frame is 6, the next one due. The restore
    // decodes it at once and moves FrameNum on to 7.
    ASSERT_EQ(paused, 6);
    CMovie::PauseAtIOError();
    ASSERT_TRUE(CMovie::RestoreAfterIOError());
    EXPECT_EQ(CMovie::ghVid->FrameNum, static_cast<u32>(paused + 1));
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(paused), 8);
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), VID_FULL_VOLUME);
    EXPECT_TRUE(CMovie::m_bPlaying);

    // A read error found after the drive came back: the player reopens the movie itself.
    Step();
    const int again = CMovie::m_iPausedFrame;
    // The error is set by hand; the next Update finds it and reopens the movie without a call to
    // RestoreAfterIOError from outside.
    CMovie::ghVid->ReadError = 1;
    Step();
    ASSERT_NE(CMovie::ghVid, nullptr);
    EXPECT_EQ(CMovie::ghVid->ReadError, 0u);
    EXPECT_EQ(CMovie::ghVid->FrameNum, static_cast<u32>(again + 1));
    EXPECT_TRUE(CMovie::m_bPlaying);
}

TEST_F(MoviePlayer, AnArchiveMovieIsReopenedFromTheArchiveAndStopsWhenTheArchiveIsGone) {
    Archive("data/movies.pak", {{"data/intro/movie.VID", SmallMovie()}});
    ASSERT_TRUE(CMovie::bInit("data/intro/movie", false, false, -1.0f));
    CMovie::Play();
    for (int i = 0; i < 3; ++i) Step();
    const int paused = CMovie::m_iPausedFrame;
    ASSERT_TRUE(CMovie::RestoreAfterIOError());
    EXPECT_EQ(CMovie::ghVid->FrameNum, static_cast<u32>(paused + 1));
    EXPECT_NEAR(CornerGrey(), MovieFrameGrey(paused), 8);

    // The movie was never written loose, so without the archive there is nothing to reopen. The
    // failed restore leaves no handle or image, and Update and Render must accept that state.
    CPAKFileMgr::DelPAKFile("data/movies.pak");
    EXPECT_FALSE(CMovie::RestoreAfterIOError());
    EXPECT_EQ(CMovie::ghVid, nullptr);
    EXPECT_EQ(CMovie::ghImage, nullptr);
    EXPECT_FALSE(CMovie::m_bPlaying);
    CMovie::Update(0.1f);
    CMovie::Render();
}

TEST_F(MoviePlayer, TheKitAllocatesInTheMovieBlockAndLeavesTheCurrentBlockAlone) {
    // Taken before the movie opens, so the equality after Finish shows that two opens and a
    // restore gave back all they took.
    const unsigned int free = MemBlockFree(kMovieBlock);
    PlayFromDisc();
    EXPECT_EQ(MemBlockGet(), kBlock);
    EXPECT_EQ(MemGetPointerBlock(CMovie::ghVid), kMovieBlock);
    EXPECT_EQ(MemGetPointerBlock(CMovie::ghImage), kMovieBlock);
    EXPECT_EQ(MemGetPointerBlock(CMovie::ghImage->image), kMovieBlock);
    EXPECT_LT(MemBlockFree(kMovieBlock), free);
    Step();
    ASSERT_TRUE(CMovie::RestoreAfterIOError());
    EXPECT_EQ(MemBlockGet(), kBlock);
    ASSERT_TRUE(CMovie::bInit("data/intro/movie", false, false, -1.0f));  // the open one closed first
    CMovie::Finish();
    EXPECT_EQ(MemBlockFree(kMovieBlock), free);

    // Without its block the kit gets no memory: the movie does not open.
    CMovie::SetMemoryBlock(kMovieBlock + 1);
    EXPECT_FALSE(CMovie::bInit("data/intro/movie", false, false, -1.0f));
    EXPECT_EQ(MemBlockGet(), kBlock);
}

TEST_F(MoviePlayer, DamagedMoviesAreRefusedWithAWarningAndAMissingOneWithout) {
    const std::vector<uint8_t>& good = SmallMovie();
    // Compared after each refusal: a movie that fails halfway through opening must return what it
    // had allocated by then.
    const unsigned int free = MemBlockFree(kMovieBlock);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"garbage", std::vector<uint8_t>(5000, 'x')},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        trace.clear();
        Write(std::string("data/") + c.name + ".VID", c.bytes);
        EXPECT_FALSE(CMovie::bInit((std::string("data/") + c.name).c_str(), false, false, -1.0f)) << c.name;
        EXPECT_EQ(CMovie::ghVid, nullptr);
        EXPECT_NE(trace.find("WARNING"), std::string::npos) << c.name << trace;
        EXPECT_NE(trace.find(std::string("data/") + c.name + ".VID"), std::string::npos) << trace;
        EXPECT_EQ(MemBlockFree(kMovieBlock), free) << c.name;
    }
    // A missing file is an ordinary outcome and gives no warning, unlike one that is there but
    // unreadable. Play with nothing open must leave m_bPlaying false.
    trace.clear();
    EXPECT_FALSE(CMovie::bInit("data/none", false, false, -1.0f));
    EXPECT_EQ(trace.find("WARNING"), std::string::npos) << trace;
    CMovie::Play();
    EXPECT_FALSE(CMovie::m_bPlaying);
}

TEST_F(MoviePlayer, TheFrameCoversTheViewportAndTheMatricesAreGivenBack) {
    PlayFromDisc();
    CMovie::Update(0.1f);
    // Sets matrices that differ from those Render uses, so a lost restore would show: this Ortho
    // has an x scale of 2 / 640 = 0.003125, while the movie is drawn with 1.
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->Translate(5.0f, 6.0f, 0.0f);
    float before[7], after[7];
    GXGetProjectionv(before);
    {
        // The inner scope ends the log before the matrices are read back.
        VertexLog log;
        CMovie::Render();
        ASSERT_EQ(log.primitives.size(), 1u);
        const std::vector<float> rect = log.ScreenRects()[0];
        EXPECT_EQ(rect, std::vector<float>({0.0f, 0.0f, 640.0f, 480.0f}));
        EXPECT_FLOAT_EQ(log.primitives[0].projection[1], 1.0f);  // identity
    }
    GXGetProjectionv(after);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(m_poDC->eMatrixMode(), E3D_MM_MODELVIEW);
    MTH_CMat4x4 modelView;
    m_poDC->GetMatrix(modelView);
    EXPECT_FLOAT_EQ(modelView.El(0, 3), 5.0f);
}

}  // namespace
