// The intro: the strap screen's timings and skipping, the movies by language and their skipping,
// a missing movie, the compliance states, the frame step limit and what Finish leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_handlers.h"
#include "app/intro.h"
#include "foundation/gameglobals.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "foundation/peripheral.h"
#include "platform/console.h"
#include "render/movie/movie.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os_time.h"
#include "tests/support/test_support.h"
#include "tools/lib/movie_writer.h"

namespace {

// Runs CIntroMgr from Init through bLoop to Finish on a temporary disc of generated movies and
// checks what each run showed. The fixture makes the memory blocks once, writes the movies and
// points controller 0 at an input record it owns. RunIntro fills that record before each bLoop,
// moves the clock by the same step and gathers movies, frame counts, compliance states and the
// strap screen's length into an IntroRun. The managers keep their state in statics, so SetUp puts
// starting values back before each test, and the tests that call Init themselves also call Finish.
constexpr float kStep = 1.0f / 64.0f;  // sums of it are exact
// Indices into IPT_Inputs::m_aucPressed. RunIntro sets entry 0 along with either of them.
constexpr int kInputA = 7, kInputB = 8;

// Names without the extension, which Put adds. A leading $LANG$ is replaced by a language folder;
// names without it are stored once for both languages.
const char* const kMovies[] = {"data/intro/emea_zelt_kelvrinlogo", "data/intro/zeltlogo_480",
                               "$LANG$/data/intro/quennet", "$LANG$/data/intro/kelvrinlogo_480",
                               "$LANG$/data/intro/camera_tutorial"};

// 10 frames of 64 x 48 at 10 a second.
const std::vector<uint8_t>& SmallMovie() {
    // Built on the first call and kept for the whole process, so a failed build is reported in the
    // test that happened to call first.
    static const std::vector<uint8_t> bytes = [] {
        MovieOptions o;
        o.frames = 10;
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

std::string ForLanguage(std::string path, const std::string& folder) {
    // 6 is the length of "$LANG$": with folder en_eu, "$LANG$/data/intro/quennet" becomes
    // "en_eu/data/intro/quennet". A path without the mark comes back unchanged.
    const size_t at = path.find("$LANG$");
    if (at != std::string::npos) path.replace(at, 6, folder);
    return path;
}

// What a run of the intro showed: the movies that played, the compliance states with the strap
// screen's time when each came, and the strap screen's length.
struct IntroRun {
    std::vector<std::string> movies;
    std::vector<int> movieFrames;  // of each movie, the frames it played
    // The first entry is the state after Init and the last the state after Finish, both with time
    // 0; between them stand only the changes.
    std::vector<std::pair<int, float>> trc;
    // Stays -1 when the strap screen's end state was not seen after a frame.
    float strapLength = -1.0f;
    int frames = 0;
};

class IntroSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // The blocks outlive the fixture, so they are made only for the first test of the process.
        // The flag is set before the work, so a failed set-up is not tried again.
        static bool s_bMemory = false;
        if (!s_bMemory) {
            // The persistent block 1, the work block 2, archives in 3 and the test's block 4;
            // room in MEM2 for the intro's 16 MB.
            s_bMemory = true;
            MemBlockHostUseHeaps(0x1000000, 0x1800000);
            MEMSys_ForceSuperBlock(0);
            for (int block : {1, 2, 3, 4})
                ASSERT_TRUE(
                    MemBlockInit(block, 0x200000, nullptr, block == 2 ? MEM_POLICY_LIFO : MEM_POLICY_LIST_FF, nullptr));
        }
        MemBlockSet(4);
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = 3;
        OSHostSetFixedStep(true);
        CTRCChecker::HostReset();
        CGameGlobals::m_oLoadScreenMode = 0;
        // Language 1 is the case whose movies are the first, third and fifth of kMovies; the tests
        // that choose no language count on it.
        CLanguageMgr::m_uiDefaultLanguage = 1;
        m_input = {};
        // The controller is given the address of m_input, so what RunIntro writes there later is
        // what the intro reads.
        gPeriphController.SetInput(0, &m_input);
        for (const char* m : kMovies) Put(m);
    }
    void TearDown() override {
        // Unhooked here because m_input dies with the fixture while gPeriphController lives on.
        gPeriphController.SetInput(0, nullptr);
        CLanguageMgr::m_uiDefaultLanguage = 1;
        CPAKFileMgr::Init();
        VidSetMemory(nullptr, nullptr);
    }
    // The movie in every language folder.
    void Put(const std::string& name) {
        for (const char* folder : {"en_eu", "en"}) {
            const std::vector<uint8_t>& bytes = SmallMovie();
            // A name without $LANG$ gives the same path for both folders and is simply written
            // twice with equal bytes.
            m_disc.Write(ForLanguage(name, folder) + ".VID", std::string(bytes.begin(), bytes.end()));
        }
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(m_disc.Path(), error)) << error;
    }
    void Remove(const std::string& name) {
        // The result of std::remove is ignored: for a name without $LANG$ the second pass finds
        // the file already gone.
        for (const char* folder : {"en_eu", "en"}) std::remove((m_disc / (ForLanguage(name, folder) + ".VID")).c_str());
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(m_disc.Path(), error)) << error;
    }

    // Runs the intro from Init to Finish in steps of kStep; press(input, global time) tells
    // which input is just pressed before each frame (-1: none).
    template <typename Press>
    IntroRun RunIntro(Press press) {
        IntroRun run;
        CIntroMgr::Init();
        // The state after Init is the baseline; the loop below records a state only when it
        // differs from the last one recorded.
        int trc = CTRCChecker::m_eState;
        run.trc.push_back({trc, 0.0f});
        bool more = true;
        while (more && run.frames < 20000) {
            // The callback sees the state and time the previous frame left, so a press meant for
            // time T must be given one step earlier.
            const int input = press(CIntroMgr::m_eState, CIntroMgr::m_fGlobalTime);
            // Cleared on each frame, so a press lasts one frame unless the callback returns the
            // input again.
            m_input = {};
            if (input >= 0) {
                m_input.m_aucPressed[input] = 1;
                m_input.m_aucPressed[0] = 1;
            }
            // The OS clock moves by the same step that bLoop receives, so code reading either one
            // sees the same time pass.
            OSHostAdvanceTime(static_cast<OSTime>(kStep * OS_TIMER_CLOCK));
            more = CIntroMgr::bLoop(kStep);
            ++run.frames;
            if (CTRCChecker::m_eState != trc) {
                trc = CTRCChecker::m_eState;
                run.trc.push_back({trc, CIntroMgr::m_fGlobalTime});
            }
            if (CIntroMgr::m_eState == CIntroMgr::STATE_MOVIE_PLAYING) {
                // A previous state other than playing marks a new movie. It gets a count of 0,
                // raised to 1 just below, so a movie skipped at once still counts one frame.
                if (CIntroMgr::m_ePrevState != CIntroMgr::STATE_MOVIE_PLAYING) {
                    run.movies.push_back(CMovie::m_szFilename);
                    run.movieFrames.push_back(0);
                }
                ++run.movieFrames.back();
            }
            if (CIntroMgr::m_eState == CIntroMgr::STATE_SCREEN_END) run.strapLength = CIntroMgr::m_fGlobalTime;
        }
        // Reaching 20000 frames, 312.5 seconds of steps, fails here instead of hanging the test.
        EXPECT_FALSE(more) << "the intro did not end";
        CIntroMgr::Finish();
        // Added even if Finish changed nothing, so the list has at least two entries.
        run.trc.push_back({CTRCChecker::m_eState, 0.0f});
        return run;
    }
    IntroRun RunIntro() {
        return RunIntro([](int, float) { return -1; });
    }

    TempDir m_disc;
    IPT_Inputs m_input = {};
};

TEST_F(IntroSequence, TheStrapScreenLastsItsFadesAndHoldAndAButtonSkipsItOnlyAfterOneAndAHalfSeconds) {
    const struct {
        const char* what;
        int input;
        float at;
        float length;
    } cases[] = {
        {"no press", -1, 0.0f, 21.0f},
        {"A at 1.0 s", kInputA, 1.0f, 21.0f},
        {"A at 1.6 s", kInputA, 1.6f, 1.6f + 0.5f},
        {"B at 1.6 s", kInputB, 1.6f, 1.6f + 0.5f},
    };
    for (const auto& c : cases) {
        // Makes the press a single event: the one at 1.0 s is used up and not repeated, which
        // shows that an early press is not remembered for later.
        bool pressed = false;
        const IntroRun run = RunIntro([&](int state, float t) {
            // For 1.6 s the press is given when t is 102/64 = 1.59375, as 103/64 is the first step
            // not below 1.6. That frame ends at 1.609, and half a second of fade gives about
            // 2.109, within one step of the expected 2.1.
            if (pressed || c.input < 0 || state != CIntroMgr::STATE_HOLD || t + kStep < c.at) return -1;
            pressed = true;
            return c.input;
        });
        EXPECT_NEAR(run.strapLength, c.length, kStep) << c.what;
    }
}

TEST_F(IntroSequence, AFrameCountsAtMostTwoHundredthsOfASecond) {
    CIntroMgr::Init();
    while (CIntroMgr::m_eState != CIntroMgr::STATE_FADE_IN) CIntroMgr::bLoop(kStep);
    const float before = CIntroMgr::m_fGlobalTime;
    // 0.05 goes in and 0.02 is counted. kStep, about 0.0156, lies below the limit, so the other
    // tests' steps pass through whole.
    CIntroMgr::bLoop(0.05f);
    EXPECT_FLOAT_EQ(CIntroMgr::m_fGlobalTime - before, 0.02f);
    EXPECT_FLOAT_EQ(CIntroMgr::m_fFactor, CIntroMgr::m_fTime / 0.5f);
    CIntroMgr::Finish();
}

TEST_F(IntroSequence, TheMoviesFollowTheLanguage) {
    const struct {
        unsigned int language;
        // In playing order and as CMovie::m_szFilename holds them, with the folder filled in and
        // the extension added.
        std::vector<std::string> movies;
    } cases[] = {
        {1,
         {"data/intro/emea_zelt_kelvrinlogo.VID", "en_eu/data/intro/quennet.VID",
          "en_eu/data/intro/camera_tutorial.VID"}},
        {7, {"data/intro/zeltlogo_480.VID", "en/data/intro/kelvrinlogo_480.VID", "en/data/intro/camera_tutorial.VID"}},
    };
    for (const auto& c : cases) {
        CLanguageMgr::m_uiDefaultLanguage = c.language;
        EXPECT_EQ(RunIntro().movies, c.movies) << c.language;
    }
}

TEST_F(IntroSequence, AMissingMovieIsSkipped) {
    // SetUp wrote this movie, so it is taken out of both language folders before the run.
    Remove("$LANG$/data/intro/quennet");
    const IntroRun run = RunIntro();
    EXPECT_EQ(run.movies, std::vector<std::string>(
                              {"data/intro/emea_zelt_kelvrinlogo.VID", "en_eu/data/intro/camera_tutorial.VID"}));
}

TEST_F(IntroSequence, OnlyASkipsAMovieAndOnlyWhereTheMovieAllowsIt) {
    // A button held down from the end of the strap screen on: A ends the European second movie
    // and the tutorial at their first frame but not the logo; any other button ends none.
    const std::vector<int> whole = RunIntro().movieFrames;
    ASSERT_EQ(whole.size(), 3u);
    // Ten frames at ten a second last one second, about 64 steps of kStep; 50 leaves room for the
    // start and end.
    EXPECT_GT(whole[0], 50);
    const struct {
        int input;
        std::vector<int> frames;
    } cases[] = {{kInputA, {whole[0], 1, 1}}, {kInputB, whole}};
    for (const auto& c : cases) {
        // The input is returned on each frame whose state compares below STATE_SETUP_STRAP, so
        // this rests on the order of the state enumerators.
        const IntroRun run =
            RunIntro([&](int state, float) { return state < CIntroMgr::STATE_SETUP_STRAP ? c.input : -1; });
        EXPECT_EQ(run.movieFrames, c.frames) << c.input;
    }
}

TEST_F(IntroSequence, TheComplianceStatesGoThreeFourAtOneAndAHalfSecondsFiveAndSix) {
    const IntroRun run = RunIntro();
    // Two of the four entries are the fixed first and last ones, so exactly two changes may happen
    // while the intro runs.
    ASSERT_EQ(run.trc.size(), 4u);
    EXPECT_EQ(run.trc[0].first, 3);
    EXPECT_EQ(run.trc[1].first, 4);
    // 96 steps of 1/64 s, exact in floating point.
    EXPECT_FLOAT_EQ(run.trc[1].second, 1.5f);
    EXPECT_EQ(run.trc[2].first, 5);
    EXPECT_EQ(run.trc[3].first, 6);
}

TEST_F(IntroSequence, FinishAsksForTheFirstLoadingScreenAndGivesTheMemoryBack) {
    const int block = MemBlockGet();
    CIntroMgr::Init();
    EXPECT_EQ(MemBlockGet(), 6);
    EXPECT_EQ(CIntroMgr::m_iForceVSync, 1);
    CIntroMgr::bLoop(kStep);
    EXPECT_EQ(RVL_SyncMngr::ms_uiForcedVSync, 2u);  // the next retrace wait waits
    // Ended in the middle of a movie.
    while (CIntroMgr::m_eState != CIntroMgr::STATE_MOVIE_PLAYING) {
        OSHostAdvanceTime(static_cast<OSTime>(kStep * OS_TIMER_CLOCK));
        CIntroMgr::bLoop(kStep);
    }
    // Proves that Finish is called with a movie open; otherwise the null check after it would show
    // nothing.
    ASSERT_NE(CMovie::ghVid, nullptr);
    CIntroMgr::Finish();
    EXPECT_EQ(CMovie::ghVid, nullptr);
    EXPECT_EQ(CGameGlobals::m_oLoadScreenMode, 1);
    EXPECT_EQ(CTRCChecker::m_eState, 6);
    EXPECT_EQ(CIntroMgr::m_iForceVSync, -1);
    EXPECT_EQ(gpoMB[6], nullptr);
    EXPECT_EQ(MemBlockGet(), block);
    EXPECT_EQ(CPAKFileMgr::m_iMemBlock, 3);
}

TEST_F(IntroSequence, TheConsoleHandlersPauseAndReopenThePlayingMovie) {
    InstallConsoleServices();
    CIntroMgr::Init();
    for (int i = 0;
         i < 20000 && !(CIntroMgr::m_eState == CIntroMgr::STATE_MOVIE_PLAYING && CMovie::m_iPausedFrame >= 4); ++i) {
        OSHostAdvanceTime(static_cast<OSTime>(kStep * OS_TIMER_CLOCK));
        CIntroMgr::bLoop(kStep);
    }
    // Also catches the loop above giving up at its frame limit.
    ASSERT_NE(CMovie::ghVid, nullptr);
    PreHomeCallback();
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), 0);
    EXPECT_EQ(CMovie::ghVid->Paused, 1u);
    PostHomeCallback(0);
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), VID_FULL_VOLUME);
    EXPECT_EQ(CMovie::ghVid->Paused, 0u);

    // Read before the callbacks, since the movie handle is replaced and the check below needs the
    // old position.
    const u32 paused = static_cast<u32>(CMovie::m_iPausedFrame);
    DvdErrorPreCallback();
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), 0);
    DvdErrorPostCallback();
    ASSERT_NE(CMovie::ghVid, nullptr);
    EXPECT_EQ(CMovie::ghVid->FrameNum, paused + 1);  // reopened after the paused frame
    EXPECT_EQ(VidGetVolume(CMovie::ghVid, 0), VID_FULL_VOLUME);
    CIntroMgr::Finish();
    // The hooks are global, so they go back to their defaults for the tests that follow.
    g_oMovieHooks = TMovieHooks{};
}

}  // namespace
