// The demo disc's menu front end: the menu scene, the menu camera's sequences, the coach's menu
// motions and opening lines, and the welcome movies, each read back by the game's own readers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "menus/front/menucammgr.h"
#include "menus/front/menuchoices.h"
#include "progress/evolutionpages.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sndsys.h"
#include "tests/support/test_support.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/script_tools.h"
#include "tools/lib/texture_writer.h"
#include "workout/autocam.h"
#include "workout/campath.h"
#include "workout/scene.h"

namespace {

const char kSceneArchive[] = "data/scenes/sceneMenu/sceneMenu.pak";
constexpr int kMenuBlock = 8;
constexpr int kMenuBlockSize = 0x500000;  // the archive with its font page and room to grow

// The demo disc in the coach-script world, with the menu scene's archive and the English menus'.
class MenuFront : public ::testing::Test {
protected:
    void SetUp() override {
        DVDHostReset();
        std::string error;
        OSHostSetGameThread(true);
        ASSERT_TRUE(ToolInitScriptWorld(DemoDiscPath(), error)) << error;
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile(kSceneArchive)) << (CPAKFileMgr::szGetRefusal() ? CPAKFileMgr::szGetRefusal() : "");
        // The menus' archive goes into a block of its own, as the menu phase gives it its global block.
        if (!gpoMB[kMenuBlock]) {
            MEMSys_ForceSuperBlock(0);
            ASSERT_TRUE(MemBlockInit(kMenuBlock, kMenuBlockSize, nullptr, MEM_POLICY_LIFO, nullptr));
        }
        MemBlockReset(kMenuBlock);
        const int archiveBlock = CPAKFileMgr::m_iMemBlock;
        CPAKFileMgr::m_iMemBlock = kMenuBlock;
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile("en/data/menus/menus.pak")) << CPAKFileMgr::szGetRefusal();
        CPAKFileMgr::m_iMemBlock = archiveBlock;
        OSHostSetGameThread(false);  // the test's own memory stays with the host
    }
    void TearDown() override {
        DVDHostReset();
    }
};

// The menu phase loads the scene's automatic camera before its own archives: every path of the
// camera's table is in the archive that start-up adds for both phases.
TEST(MenuFrontCamera, TheAutomaticCamerasPathsAreInTheArchiveOfBothPhases) {
    DVDHostReset();
    std::string error;
    OSHostSetGameThread(true);
    ASSERT_TRUE(ToolInitScriptWorld(DemoDiscPath(), error)) << error;
    OSHostSetGameThread(false);
    for (const char* szPath : CAutoAnimCamera::aszCamfilenames) {
        CCamSequence seq;
        EXPECT_TRUE(CAnimCamera::bImportSequence(szPath, &seq, 1.0f)) << szPath;
    }
    DVDHostReset();
}

TEST_F(MenuFront, TheCameraSequencesLookAlongYWithAFieldOfSixtyFromTheirOwnPlaces) {
    const char* const names[] = {"camera_16_9_A.cam",      "camera_16_9_B.cam",
                                 "camera_16_9_C.cam",      "camera_16_9_D.cam",
                                 "camera_16_9_B_to_D.cam", "camera_16_9_D_to_B.cam",
                                 "cam_from_video_to_Nerya_static.cam", "cam_from_video_to_Nerya.cam"};
    std::vector<std::vector<float>> starts;
    for (const char* name : names) {
        CCamSequence seq;
        ASSERT_TRUE(CAnimCamera::bImportSequence((std::string("data/common/cameras/") + name).c_str(), &seq, 1.0f))
            << name;
        EXPECT_GT(seq.m_fDuration, 0.0f) << name;
        for (float t : {0.0f, seq.m_fDuration * 0.5f, seq.m_fDuration}) {
            auto at = [&](int curve) { return seq.m_aoCurves[curve].GetValue(t); };
            EXPECT_NEAR(at(CCamSequence::CURVE_TARGET_X), at(CCamSequence::CURVE_EYE_X), 0.01f) << name << " " << t;
            EXPECT_NEAR(at(CCamSequence::CURVE_TARGET_Z), at(CCamSequence::CURVE_EYE_Z), 0.01f) << name << " " << t;
            EXPECT_GT(at(CCamSequence::CURVE_TARGET_Y), at(CCamSequence::CURVE_EYE_Y) + 100.0f) << name << " " << t;
            EXPECT_NEAR(at(CCamSequence::CURVE_FOV), 60.0f, 0.01f) << name << " " << t;
            EXPECT_NEAR(at(CCamSequence::CURVE_TILT), 0.0f, 0.01f) << name << " " << t;
        }
        starts.push_back({seq.m_aoCurves[0].GetValue(0.0f), seq.m_aoCurves[1].GetValue(0.0f),
                          seq.m_aoCurves[2].GetValue(0.0f)});
    }
    // The four places and the hand-over view differ; each travel starts at its first place.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NE(starts[i], starts[j]) << names[i] << " " << names[j];
    EXPECT_NE(starts[6], starts[0]);
    EXPECT_EQ(starts[4], starts[1]);
    EXPECT_EQ(starts[5], starts[3]);
    EXPECT_EQ(starts[7], starts[6]);
}

TEST_F(MenuFront, TheCoachsMenuMotionsAndLinesLoad) {
    std::vector<std::string> motions;
    for (int i = 0; i < CMenuCamMgr::NUM_ANIMS; ++i) {
        motions.push_back(CMenuCamMgr::aszTalkAnims[i]);
        motions.push_back(CMenuCamMgr::aszIdleAnims[i]);
    }
    motions.push_back("data/actors/anims/MenusIdles/from_video_to_3D_Nerya.xsm");
    motions.push_back("data/actors/anims/MenusIdles/from_video_to_3D_Nerya_static.xsm");
    for (const std::string& motion : motions) {
        EXPECT_NE(CAnimMgr::iLoadAnimation(motion.c_str()), -1) << motion;
    }
    CAnimMgr::m_bEnableMorphs = true;
    std::vector<std::string> lines = {"ConvOpen_01", "ConvOpen_02", "ProfIntro_01"};
    // Every comment the challenge's result page may speak.
    for (int grade = 0; grade < SorvoCorvane::EVOLUTION_GRADES; ++grade)
        for (int variant = 0; variant < SorvoCorvane::LEVEL_COMMENT_VARIANTS; ++variant)
            lines.push_back(SorvoCorvane::szLevelComment(grade, variant));
    for (const std::string& line : lines) {
        EXPECT_NE(CSndSys::GetEventID(line.c_str()), -1) << line;
        EXPECT_NE(CAnimMgr::iLoadMorph(("data/actors/anims/lipsync/" + line).c_str()), -1) << line;
    }
}

TEST_F(MenuFront, TheMenuSceneLoadsItsPiecesWithTheirMaterialsAndTextures) {
    // Loaded in the game's memory, as the scene manager loads it.
    OSHostSetGameThread(true);
    int objects = 0;
    std::vector<int> actors;
    {
        CMemBlockScope block(TOOL_SCENE_BLOCK);
        CScene scene;
        scene.bLoad("data/scenes/sceneMenu/sceneMenu.scn", nullptr);
        objects = scene.iGetNbObjects();
        for (int i = 0; i < objects; ++i) actors.push_back(scene.poGetObject(i)->m_iActorHandle);
        scene.Finish();
    }
    OSHostSetGameThread(false);
    ASSERT_EQ(objects, 4);
    for (int handle : actors) EXPECT_GE(handle, 0);
    for (const char* file : {"set_floor.mat", "set_back_wall.mat", "set_prop.mat", "floor_tiles.dmct",
                             "back_wall_plaster.dmct", "back_wall_light.dmct"})
        EXPECT_TRUE(CPAKFileMgr::bExists((std::string("data/scenes/sceneMenu/") + file).c_str())) << file;
}

TEST(MenuFrontMovies, EveryLanguageHasTheFourteenWelcomeMoviesEachOfFiveSeconds) {
    const char* const languages[] = {"es_eu", "en_eu", "fr_eu", "it_eu", "de_eu", "ho_eu", "es", "en", "fr"};
    for (const char* language : languages)
        for (int i = 0; i < CMenuChoices::NUM_WELCOME_VIDEOS; ++i) {
            std::string path = CMenuChoices::gszNeryaWelcomeVideos[i];
            path.replace(0, 6, language);
            std::ifstream in(DemoDiscPath() + "/" + path + ".VID", std::ios::binary);
            ASSERT_TRUE(in) << path;
            if (std::string(language) != "en") continue;  // the same bytes in every folder
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Picture frame;
            std::string error;
            ASSERT_TRUE(DecodeMovieFrame(bytes, 25, frame, error)) << path << ": " << error;
            EXPECT_EQ(frame.width, 320);
            EXPECT_NEAR(frame.At(4, 4)[0], MovieFrameGrey(24), 12) << path;
            EXPECT_FALSE(DecodeMovieFrame(bytes, 26, frame, error)) << path;
        }
}

}  // namespace
