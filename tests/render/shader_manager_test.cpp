// The shader manager and shaders read from a disc: sharing by name, the basic-texture copies,
// missing and empty files, reloads from the blank layer, resets, frame updates, the debug text;
// the demo disc's shaders, fctool shader and the shaders board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "render/shader/shadermgr.h"
#include "sdk/dvd/dvd.h"
#include "tests/render/render_support.h"
#include "tests/render/shader_support.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"

using namespace rendertest;
using namespace shadertest;

namespace {

// Loads shaders by name through GEOM_MatShaderMgr and checks the settings, the manager's list and
// the debug text that result. The fixture writes .tev files to a temporary disc, CPAKFileMgr finds
// them there, and a debug sink collects the messages in a string. The manager, the file manager
// and the sink are global state, so the fixture sets them up before each of its tests and puts
// them back afterwards. The ShaderTool tests run fctool as a separate process instead, and the
// last test compares the shaders board with a stored picture.
std::string* g_trace = nullptr;
// The sink is a plain function and cannot hold the fixture, so it writes through g_trace without a
// null check. SetUp therefore sets the pointer before installing the sink, and TearDown removes
// the sink before clearing the pointer.
void TraceSink(const char* text) { g_trace->append(text); }

// One animation on texture coordinate 0, moving by 0.5 per second; Scroll reads its value.
constexpr const char* kScroll = "tevblock s { SetNumTexgens(1); UV0.SetXScrollAnim(uva::TIME, 0.5); }";

class ShaderManager : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
        // Lets the loader take loose files from the disc folder, so the tests need no archive.
        CPAKFileMgr::m_bTryDiskFiles = true;
        Mount(disc.Path());
        g_trace = &trace;
        ERR_SetDebugSink(TraceSink);
    }
    void TearDown() override {
        // The list of loaded shaders is static; without this, the next test would find the shaders
        // of this one by name.
        GEOM_MatShaderMgr::Reset();
        ERR_SetDebugSink(nullptr);
        g_trace = nullptr;
        CPAKFileMgr::Init();
        CPAKFileMgr::m_bTryDiskFiles = false;
        RenderTest::TearDown();
    }
    static void Mount(const std::string& dir) {
        std::string error;
        // A failed assertion returns from Mount only, and the calling test carries on.
        ASSERT_TRUE(DVDHostSetRoot(dir, error)) << error;
    }
    // Writes the shader file NAME.tev where the game reads it.
    void Shader(const std::string& name, const std::string& text) {
        const std::string path = "data/Others/Shaders/" + name + ".tev";
        disc.Write(path, text);
        // Dropping the path and mounting again makes the next load see the new text when a name is
        // written a second time. The reload and reset tests depend on this.
        CPAKFileMgr::DeleteFile(path.c_str());
        Mount(disc.Path());
    }
    // Counts list entries, not different names: two copies of the basic texture count as 2.
    static int Count() { return GEOM_MatShaderMgr::ms_aLoadedShaders.iGetNbElem(); }
    static const GEOM_MatShaderMgr::GMS_ShaderTag& Tag(int i) { return *GEOM_MatShaderMgr::ms_aLoadedShaders.poGetAt(i); }
    static float Scroll(GEOM_MatShaderConsole* s) { return s->roSettings().m_aoTexGens[0].m_aoUVAnims[0].m_fValue; }

    TempDir disc;
    std::string trace;
};

// ---- Sharing -------------------------------------------------------------------------------------------------

TEST_F(ShaderManager, ANameInAnyCaseGivesTheSameShader) {
    Shader("water", kScroll);
    GEOM_MatShaderConsole* a = GEOM_MatShaderMgr::poLoadShader("water");
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("WaTeR"), a);
    ASSERT_EQ(Count(), 1);
    // The stored name is the spelling of the first request; later spellings only have to match it
    // without regard to case.
    EXPECT_STREQ(a->szGetName(), "water");
    EXPECT_TRUE(Tag(0).m_bUsed);
    EXPECT_EQ(Tag(0).m_iGroup, 0);
    EXPECT_EQ(a->roSettings().m_uiNumTexGens, 1u);
}

TEST_F(ShaderManager, EachBasicTextureRequestMakesAStdmapCopyThatStdmapFinds) {
    Shader("stdmap", "tevblock stdmap { SetNumTexgens(1); }");
    GEOM_MatShaderConsole* a = GEOM_MatShaderMgr::poLoadShader("*BASIC TEXTURE*");
    GEOM_MatShaderConsole* b = GEOM_MatShaderMgr::poLoadShader("*basic texture*");
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->szGetName(), "stdmap");
    EXPECT_STREQ(b->szGetName(), "stdmap");
    EXPECT_EQ(b->roSettings().m_uiNumTexGens, 1u);
    // Both copies are listed as stdmap and the search returns the first one. No third shader is
    // made, so the count stays at 2.
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("stdmap"), a);
    EXPECT_EQ(Count(), 2);
}

TEST_F(ShaderManager, AMissingOrEmptyFileGivesAListedBlankShaderAndItsWarning) {
    Shader("empty", "");
    GEOM_MatShaderConsole* missing = GEOM_MatShaderMgr::poLoadShader("nowhere");
    GEOM_MatShaderConsole* empty = GEOM_MatShaderMgr::poLoadShader("empty");
    ASSERT_NE(missing, nullptr);
    // A default-constructed TEVStageSettings is the blank layer, so equal fields mean that nothing
    // was read into the shader.
    EXPECT_EQ(Fields(missing->roSettings()), Fields(TEVStageSettings()));
    EXPECT_EQ(Fields(empty->roSettings()), Fields(TEVStageSettings()));
    EXPECT_NE(trace.find("GEOM_MatShaderConsole::LoadShader Shader nowhere not found.Falling back to blank layer\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("GEOM_MatShaderConsole::LoadShader Shader empty file is empty.Falling back to blank layer\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(Count(), 2);
    // The failed load keeps its place in the list, so asking again returns the same blank shader
    // and adds no entry.
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("NOWHERE"), missing) << "listed like the others";
    // Blank shaders are updated every frame like the others, so the update has to get through
    // them; there is no value to check.
    GEOM_MatShaderMgr::UpdateTimes(1.0f);
}

TEST_F(ShaderManager, LoadingWritesOkOrTheErrorsAndTheDumpToTheDebugText) {
    Shader("good", "tevblock good { SetNumTexgens(1); }");
    Shader("bad", "tevblock bad { Foo.Bar(); }");
    GEOM_MatShaderMgr::poLoadShader("good");
    EXPECT_NE(trace.find("Loading TEV Shader \"data/Others/Shaders/good.tev\"...ok\n"), std::string::npos) << trace;
    // Emptied so that the full comparison below covers the second load alone.
    trace.clear();
    ERR_ForgetNotices();
    GEOM_MatShaderMgr::poLoadShader("bad");
    // Parsing the same text directly supplies the expected errors and dump, so the test follows
    // the parser's wording. The sink is still installed here, so the comparison also relies on
    // Parse writing nothing to it.
    const Parsed p = Parse("tevblock bad { Foo.Bar(); }");
    // The debug text, then the notice naming the file.
    EXPECT_EQ(trace, "Loading TEV Shader \"data/Others/Shaders/bad.tev\"...\n" + p.errors + "\n" + p.dump +
                         "data/Others/Shaders/bad.tev: the shader is damaged ((~2) Parse error: undefined namespace "
                         "Foo): what could be read is used\n");
}

TEST_F(ShaderManager, NamesTooLongForTheNameFieldAreCut) {
    const std::string longName(80, 'n');
    GEOM_MatShaderConsole* s = GEOM_MatShaderMgr::poLoadShader(longName.c_str());
    EXPECT_EQ(std::string(s->szGetName()), std::string(66, 'n'));
    // The full 80 characters must still find the entry cut to 66; otherwise every request for a
    // long name would add another shader.
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader(longName.c_str()), s);
}

// ---- Frames, reloads and resets ---------------------------------------------------------------------------------

TEST_F(ShaderManager, UpdateTimesAdvancesEveryShaderByTheFrameTime) {
    Shader("scroll", kScroll);
    Shader("sine", "tevblock s { SetNumTexgens(1); UV0.SetZRotateAnim(uva::SIN_TIME, 10); }");
    GEOM_MatShaderConsole* scroll = GEOM_MatShaderMgr::poLoadShader("scroll");
    GEOM_MatShaderConsole* sine = GEOM_MatShaderMgr::poLoadShader("sine");
    GEOM_MatShaderMgr::UpdateTimes(0.5f);
    // 0.5 per second for 0.5 seconds gives 0.25.
    EXPECT_FLOAT_EQ(Scroll(scroll), 0.25f);
    // Kept only to compare with the value after the empty step; the sine itself is not worked out
    // here.
    const float fSine = Scroll(sine);
    GEOM_MatShaderMgr::UpdateTimes(0.0f);
    EXPECT_FLOAT_EQ(Scroll(scroll), 0.25f) << "no time, no scroll";
    EXPECT_FLOAT_EQ(Scroll(sine), fSine) << "the sine is evaluated again at the same time";
    // The sine animation keeps its own running time: 0.5 from the first update, and nothing added
    // by the second.
    EXPECT_FLOAT_EQ(sine->roSettings().m_aoTexGens[0].m_aoUVAnims[0].m_fTime, 0.5f);
}

TEST_F(ShaderManager, AReloadStartsFromTheBlankLayerAndNeverDoublesAScroll) {
    Shader("scroll", kScroll);
    GEOM_MatShaderConsole* s = GEOM_MatShaderMgr::poLoadShader("scroll");
    GEOM_MatShaderMgr::UpdateTimes(1.0f);
    // If a reload parsed on top of the old settings, each round would add one more animation until
    // the parser complained of too many.
    for (int i = 0; i < 5; ++i) GEOM_MatShaderMgr::ReloadAllGroups();
    EXPECT_EQ(s->roSettings().m_aoTexGens[0].m_uiUVAnimCount, 1u);
    // The second that ran before the reloads had moved the scroll to 0.5; reloading puts it back
    // to 0.
    EXPECT_EQ(Scroll(s), 0.0f);
    EXPECT_EQ(trace.find("Too many UV"), std::string::npos);
    GEOM_MatShaderMgr::UpdateTimes(1.0f);
    EXPECT_FLOAT_EQ(Scroll(s), 0.5f);
    // The file's new text, not merged with the old one.
    Shader("scroll", "tevblock s { SetLastTEV(gx::TEV1); }");
    GEOM_MatShaderMgr::ReloadAllGroups();
    // A reload refills the shader in place, so pointers handed out earlier stay valid.
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("scroll"), s);
    // The new text sets no texture coordinates, so a 1 here would be left over from the old text.
    // The last stage is TEV1, counted from 0, which makes two stages.
    EXPECT_EQ(s->roSettings().m_uiNumTexGens, 0u);
    EXPECT_EQ(s->roSettings().m_uiNumTevStages, 2u);
}

TEST_F(ShaderManager, ResetForgetsEveryShaderAndTheNextLoadParsesAgain) {
    Shader("twice", "tevblock t { SetNumTexgens(1); }");
    GEOM_MatShaderMgr::poLoadShader("twice");
    MTH_CPoint4 aoParams[4] = {};
    // The manager holds a bare pointer to this local array, so Reset has to clear it before the
    // array goes away.
    GEOM_MatShaderMgr::m_poRenderableShaderParams = aoParams;
    GEOM_MatShaderMgr::Reset();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(GEOM_MatShaderMgr::ms_aLoadedShaders.iGetCapacity(), 0) << "the list forgets its storage";
    EXPECT_EQ(GEOM_MatShaderMgr::m_poRenderableShaderParams, nullptr);
    Shader("twice", "tevblock t { SetNumTexgens(3); }");
    trace.clear();
    GEOM_MatShaderConsole* s = GEOM_MatShaderMgr::poLoadShader("twice");
    // 3 comes from the rewritten file; 1 would mean that the old shader had survived the reset.
    EXPECT_EQ(s->roSettings().m_uiNumTexGens, 3u);
    EXPECT_NE(trace.find("Loading TEV Shader"), std::string::npos);
}

TEST_F(ShaderManager, EyePositionAndDirectionAreStored) {
    MTH_CPoint3 p(1, 2, 3), d(0, 0, -1);
    GEOM_MatShaderMgr::SetEyePositionDirection(p, d);
    EXPECT_EQ(GEOM_MatShaderMgr::m_oEyePosition.y, 2.0f);
    EXPECT_EQ(GEOM_MatShaderMgr::m_oEyeDirection.z, -1.0f);
}

// ---- The demo disc, fctool and the board ----------------------------------------------------------------------

TEST_F(ShaderManager, TheDemoDiscCarriesTheShadersAndEachParsesCleanly) {
    CPAKFileMgr::Init();
    Mount(DemoDiscPath());
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("data/pak0.pak"));
    // Loose files are switched off once the archive is added, so the shaders can only come from
    // pak0.pak.
    CPAKFileMgr::m_bTryDiskFiles = false;
    for (const char* name : {"stdmap", "lightmap", "water", "shadowcaster"}) {
        trace.clear();
        GEOM_MatShaderConsole* s = GEOM_MatShaderMgr::poLoadShader(name);
        // The whole text is compared, so one extra warning or parse error is enough to fail.
        EXPECT_EQ(trace, std::string("Loading TEV Shader \"data/Others/Shaders/") + name + ".tev\"...ok\n");
        // Rules out a shader that loads without complaint but leaves the blank layer as it was.
        EXPECT_NE(Fields(s->roSettings()), Fields(TEVStageSettings())) << name;
    }
    const TEVStageSettings& water = GEOM_MatShaderMgr::poLoadShader("water")->roSettings();
    EXPECT_EQ(water.m_uiNumIndStages, 1u);
    EXPECT_EQ(water.m_aoStageOrders[0].m_bIndirect, 1);
    EXPECT_EQ(water.m_aoTexGens[0].m_aoUVAnims[0].m_uiFunction, static_cast<uint32_t>(UVA_TIME));
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("shadowcaster")->roSettings().m_aoKColors[0].m_auiSources[3], 15u);
    EXPECT_EQ(GEOM_MatShaderMgr::poLoadShader("lightmap")->roSettings().m_aoStageOrders[1].m_uiTexCoord, 1u);
}

TEST(ShaderTool, CheckPassesEveryDemoShaderAndPrintsDumpThenErrors) {
    TempDir dir;
    // The tool writes the demo shaders into the folder, and the checks below read them back from
    // there.
    const CommandResult written = RunCommand(std::string(FC_FCTOOL) + " shader write " + dir.Path());
    ASSERT_EQ(written.status, 0) << written.err;
    for (const char* name : {"stdmap", "lightmap", "water", "shadowcaster"}) {
        // The slash binds tighter than the plus, so the folder and file name are joined into a
        // path before the command is put together.
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " shader check " + dir / (std::string(name) + ".tev"));
        EXPECT_EQ(r.status, 0) << name << r.out;
        // rfind from position 0 can match only at the start, so this tests that the output begins
        // with the header.
        EXPECT_EQ(r.out.rfind(std::string("------------------------------\nShader: ") + name + "\n", 0), 0u) << r.out;
    }
    const std::string faulty = "tevblock f { SetLastTEV(3); TEV0.Nope(); }";
    dir.Write("faulty.tev", faulty);
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " shader check " + dir / "faulty.tev");
    EXPECT_EQ(r.status, 1);
    // This test has no fixture to prepare the game's memory, and Parse runs in this process, so it
    // is set up here first.
    InitMemoryOnce();
    const Parsed p = Parse(faulty);
    // The tool prints the dump before the errors; the debug text of a load has them the other way
    // round.
    EXPECT_EQ(r.out, p.dump + p.errors);
    // The exit status separates the cases: 0 for a shader without errors, 1 for parse errors, 2
    // for a file that does not exist.
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " shader check " + dir / "none.tev").status, 2);
}

TEST(ShaderTool, StateOfStdmapIsOneStageReadingTheTextureAndTheRasterisedColour) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " shader write " + dir.Path()).status, 0);
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " shader state " + dir / "stdmap.tev");
    EXPECT_EQ(r.status, 0) << r.err;
    // The complete output is compared, so an additional stage or texgen line fails just as a
    // changed number does.
    EXPECT_EQ(r.out,
              "stages 1\ntexgens 1\nindstages 0\n"
              "stage 0 color 15 8 10 15 0 0 0 1 0\n"
              "stage 0 alpha 7 4 5 7 0 0 0 1 0\n"
              "stage 0 order 0 0 4 0 0\n"
              "texgen 0 1 4 60 0 125\n"
              "konst 0 0 0 0 255\nkonst 1 0 0 0 255\nkonst 2 0 0 0 255\nkonst 3 0 0 0 255\n");
}

TEST(ShaderBoard, MatchesGoldenPicture) {
    // The reference picture is kept in the source tree, so an intended change to how the board
    // looks needs a new picture there too.
    EXPECT_TRUE(BoardMatchesGolden("shaders", std::string(FC_SOURCE_DIR) + "/tests/render/golden/shaders.png"));
}

}  // namespace
