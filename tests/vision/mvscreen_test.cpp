// The menus' virtual screen: its set-up from the disc, the four-second presentation driven in
// 0.1 s steps, the offset point beside its centre bone, the zoom and a disc without the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/scene/scenenode.h"
#include "tests/vision/vscreen_support.h"
#include "vision/mvscreen.h"
#include "vision/visionhooks.h"

namespace {

// Takes the static virtual screen class through set-up, presentation, offset point, zoom and the
// body-part pages on a small disc that the fixture writes itself. A test writes the files, calls
// Init and then StartPresentation, and steps Update by fixed times while it reads the clock, the
// shader parameters and the materials on the geometry. Sounds and coach calls arrive through hooks
// and are recorded in the fixture's vectors. The screen's state is static and would outlive a
// test, so TearDown calls Finish and resets the hooks. The last group repeats the whole run with
// one file left out.
typedef CMVirtualScreen V;

class MenuScreenTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        // The hooks below are lambdas without captures and cannot reach the fixture's members, so
        // they find the two vectors through these static pointers. They must be set before a hook
        // can fire.
        s_sounds = &sounds;
        s_coach = &coach;
        V::ms_pfnPlaySound = [](const char* szName, int iLine) {
            // A sound asked for with a line other than SOUND_LINE gets a "?" on its name, so
            // comparing with plain "VS_Whoosh" checks the line number too.
            s_sounds->push_back(std::string(szName) + (iLine == V::SOUND_LINE ? "" : "?"));
        };
        CVisionHooks::ms_pfnSetCoachInCenter = [](bool b) { s_coach->push_back(b); };
        V::m_oPosCustomParam = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        V::Finish();
        V::ms_pfnPlaySound = &V::PlaySoundEvent;
        CVisionHooks::ms_pfnSetCoachInCenter = nullptr;
        vscreentest::VScreenTest::TearDown();
    }
    // The screen: surface (entity 0), frame (entity 1) and the centre bone; its animations and
    // its materials, unless one is skipped.
    void WriteFiles(const std::string& skip = "") {
        // The skip value is compared with the model path, the animation paths and the bare
        // material names, so one argument can leave out a file of any of these kinds. An empty
        // string matches none of them and writes the full set.
        if (skip != V::MODEL_PATH) {
            // The order fixes the entity numbers the tests use: surface first, frame second. The
            // bone hangs from node 0 at (3, -1, 2), which the offset test relies on.
            std::unique_ptr<Kinema::Actor> actor(props::BuildProp("VScreen", {{"Surface", -1, 0.0f, 0.0f, 0.0f, 1.6f, 1.2f, "vscreen"},
                                                                               {"Frame", -1, 0.0f, 0.0f, 0.0f, 1.8f, 1.4f, "vs_frame"},
                                                                               {V::CENTRE_BONE, 0, 3.0f, -1.0f, 2.0f}}));
            ASSERT_NE(actor, nullptr);
            Write(V::MODEL_PATH, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
        }
        for (const char* anim : {V::ANIM_ENTER, V::ANIM_EXIT, V::ANIM_ZOOM, V::ANIM_LAST_ZOOM})
            if (skip != anim) WriteStillMotion(anim, 1.0f);
        for (const char* name : V::MATERIAL_NAMES) {
            const std::string text =
                "[" + std::string(name) + "]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\nNumTexUnits = 0\n";
            if (skip != name) Write(std::string(V::FOLDER) + "/" + name + ".mat", std::vector<uint8_t>(text.begin(), text.end()));
        }
    }
    // Reads what the loaded geometry really carries, not the class's own record of it. The model
    // must have loaded, since nothing here checks the handle or the entity for null.
    static GEOM_Mat* Material(int iEntity) {
        return CActorMgr::poGetActorModel(V::m_iFloorHandler)->poGetEntity(iEntity)->poGetGeomSimpleInstance(0)->m_poMaterial;
    }
    static MTH_CPoint4 Param(int iEntity, eShaderParamIndex index) {
        return CActorMgr::poGetActorModel(V::m_iFloorHandler)->poGetEntity(iEntity)->poGetGeomSimpleInstance(0)->oGetShaderParameter(index);
    }

    std::vector<std::string> sounds;
    std::vector<bool> coach;
    static inline std::vector<std::string>* s_sounds = nullptr;
    static inline std::vector<bool>* s_coach = nullptr;
};

TEST_F(MenuScreenTest, InitLoadsTheScreenHiddenWithItsFrameMaterialAndADisabledParticleSystem) {
    WriteFiles();
    V::Init();
    ASSERT_GE(V::m_iFloorHandler, 0) << notices;
    // The fixture holds no particle table and no standard shader: those two are named, nothing else.
    std::string others;
    for (size_t at = 0; at < notices.size();) {
        // The min turns npos into the text's size when the last line has no newline; at then
        // becomes size + 1 and the loop ends.
        const size_t end = std::min(notices.find('\n', at), notices.size());
        const std::string line = notices.substr(at, end - at);
        if (!line.empty() && line.find("newparts.dat") == std::string::npos && line.find("stdmap.tev") == std::string::npos)
            others += line + "\n";
        at = end + 1;
    }
    EXPECT_EQ(others, "");
    ASSERT_NE(V::m_poPlayerCamSceneNode, nullptr);
    EXPECT_EQ(V::m_poPlayerCamSceneNode->poGetParent(), Root());
    EXPECT_FALSE(V::m_poPlayerCamSceneNode->bIsVisible());
    EXPECT_EQ(V::m_poPlayerCamTexture, C2DCamMgr::m_poCamMat);
    for (int* anim : {&V::m_iAnimEnter, &V::m_iAnimExit, &V::m_iAnimZoom, &V::m_iAnimLastZoom}) EXPECT_GE(*anim, 0);
    for (int i = 0; i < V::NUM_MATERIALS; ++i) {
        ASSERT_NE(V::m_apoMaterials[i], nullptr) << i;
        EXPECT_STREQ(V::m_apoMaterials[i]->szGetName(), V::MATERIAL_NAMES[i]);
    }
    EXPECT_STREQ(V::MATERIAL_NAMES[V::MAT_APPEAR], "VScreenMorphScanAppear");
    EXPECT_STREQ(V::MATERIAL_NAMES[V::MAT_VSCREEN_FADEIN], "vscreenfadein");
    EXPECT_EQ(Material(V::ENTITY_FRAME), V::m_apoMaterials[V::MAT_FRAME_SCAN]);
    EXPECT_EQ(Param(V::ENTITY_FRAME, SHADER_PARAM_CUSTOM2).x, 1.0f);
    EXPECT_EQ(Param(V::ENTITY_SURFACE, SHADER_PARAM_CUSTOM2).x, 1.0f);
    EXPECT_GE(V::m_iPSys, 0);
    EXPECT_FALSE(V::m_bInPresentation);
    V::Finish();
    EXPECT_EQ(V::m_poPlayerCamSceneNode, nullptr);
    EXPECT_EQ(V::m_poPlayerCamTexture, nullptr);
    EXPECT_EQ(V::m_poCamTexture, nullptr);
}

TEST_F(MenuScreenTest, ThePresentationFadesInOverFourSecondsWithTheWhooshPastAThirdOfASecond) {
    WriteFiles();
    V::Init();
    V::StartPresentation();
    EXPECT_TRUE(V::m_poPlayerCamSceneNode->bIsVisible());
    // Starting swaps the fade-in material onto the surface and sets both fade values to 0, so the
    // steps below begin from dark.
    EXPECT_EQ(Material(V::ENTITY_SURFACE), V::m_apoMaterials[V::MAT_VSCREEN_FADEIN]);
    EXPECT_EQ(V::m_oSurfaceParam2.x, 0.0f);
    EXPECT_EQ(V::m_oFrameParam3.x, 0.0f);
    // After update n the clock is at n / 10 s.
    for (int n = 1; n <= 40; ++n) {
        V::Update(true, 0.1f);
        const float c = V::m_fFirstPartCurTime;
        EXPECT_EQ(sounds.size(), n >= 4 ? 1u : 0u) << n;
        // The surface's value is the clock over 2 s: ten steps give 1.0 / 2 = 0.5, and from step
        // 20 it stays at exactly 1. The frame is quicker, the clock over 1.2 s: step 11 gives 1.1
        // / 1.2, about 0.917, and step 12 is full.
        if (n == 10) { EXPECT_NEAR(V::m_oSurfaceParam2.x, 0.5f, 1e-5f); }
        if (n >= 20) { EXPECT_EQ(V::m_oSurfaceParam2.x, 1.0f) << n; }
        if (n < 20) { EXPECT_LT(V::m_oSurfaceParam2.x, 1.0f) << n; }
        if (n >= 12) { EXPECT_EQ(V::m_oFrameParam3.x, 1.0f) << n; }
        if (n <= 11) { EXPECT_NEAR(V::m_oFrameParam3.x, c / 1.2f, 1e-5f) << n; }
        // The static values must also reach the geometry on the same update. The indices differ:
        // the surface takes its value in CUSTOM1, the frame in CUSTOM2.
        EXPECT_EQ(Param(V::ENTITY_SURFACE, SHADER_PARAM_CUSTOM1).x, V::m_oSurfaceParam2.x);
        EXPECT_EQ(Param(V::ENTITY_FRAME, SHADER_PARAM_CUSTOM2).x, V::m_oFrameParam3.x);
    }
    EXPECT_EQ(sounds, std::vector<std::string>{"VS_Whoosh"});
    // The float clock may stop just short of 4.0; one or two more updates end it, "vscreen" back.
    int more = 0;
    // The cap of three keeps a presentation that does not end from hanging the test; the count
    // then fails the check for at most two.
    while (V::m_bInPresentation && more < 3) {
        EXPECT_EQ(Material(V::ENTITY_SURFACE), V::m_apoMaterials[V::MAT_VSCREEN_FADEIN]);
        V::Update(true, 0.1f);
        ++more;
    }
    EXPECT_GE(more, 1);
    EXPECT_LE(more, 2);
    EXPECT_FALSE(V::m_bInPresentation);
    EXPECT_EQ(Material(V::ENTITY_SURFACE), V::m_apoMaterials[V::MAT_VSCREEN]);
    EXPECT_EQ(V::m_oSurfaceParam2.x, 1.0f);
}

TEST_F(MenuScreenTest, AHugeStepClampsTheClockAndTheNextUpdateEndsThePresentation) {
    WriteFiles();
    V::Init();
    V::StartPresentation();
    // A step of 100 s leaves the clock at exactly 4.0 with the presentation still on. The end is
    // noticed by the update after it, which is why a step of zero is enough below.
    V::Update(true, 100.0f);
    EXPECT_EQ(V::m_fFirstPartCurTime, 4.0f);
    EXPECT_TRUE(V::m_bInPresentation);
    EXPECT_TRUE(sounds.empty());  // past the first half: no whoosh
    V::Update(true, 0.0f);
    EXPECT_FALSE(V::m_bInPresentation);
    EXPECT_EQ(Material(V::ENTITY_SURFACE), V::m_apoMaterials[V::MAT_VSCREEN]);
}

TEST_F(MenuScreenTest, UpdateDoesNothingInPoseEvenDuringAPresentation) {
    WriteFiles();
    V::Init();
    V::StartPresentation();
    V::m_bIsInPose = true;
    // Fifty steps add up to 5 s, more than the whole presentation, so a clock that ran in pose
    // would show up here.
    for (int i = 0; i < 50; ++i) V::Update(true, 0.1f);
    EXPECT_EQ(V::m_fFirstPartCurTime, 0.0f);
    EXPECT_TRUE(V::m_bInPresentation);
    EXPECT_TRUE(sounds.empty());
    V::m_bIsInPose = false;
    // One step from 0 to 0.5 s jumps over the whoosh's moment and must still play it, once.
    V::Update(true, 0.5f);
    EXPECT_EQ(sounds, std::vector<std::string>{"VS_Whoosh"});
}

TEST_F(MenuScreenTest, TheOffsetPointShiftsTheCentreBone) {
    WriteFiles();
    V::Init();
    ASSERT_GE(V::m_iFloorHandler, 0);
    const MTH_CPoint3 bone = CActorMgr::poGetActorModel(V::m_iFloorHandler)->oGetBonePos(V::CENTRE_BONE);
    EXPECT_FLOAT_EQ(bone.x, 3.0f);
    struct Case {
        float x, y, dx, dy;
    };
    // In general x shifts the point by 200 * x - 100 and y by itself: x = 2 gives 400 - 100 = 300,
    // x = -0.25 gives -50 - 100 = -150. An x of exactly 1 is a special case that gives the same
    // point as (0, 0), so its y of 7 is dropped.
    for (const Case& c : {Case{1.0f, 7.0f, -100.0f, 0.0f}, Case{0.0f, 0.0f, -100.0f, 0.0f}, Case{0.5f, 7.0f, 0.0f, 7.0f},
                          Case{-0.25f, -3.0f, -150.0f, -3.0f}, Case{2.0f, 1.0f, 300.0f, 1.0f}}) {
        // The two nines show that the parameter's last components do not enter the result; the
        // height is the bone's plus 50 in all cases.
        V::m_oPosCustomParam = MTH_CPoint4(c.x, c.y, 9.0f, 9.0f);
        const MTH_CPoint3 p = V::oGetOffsetPos();
        EXPECT_FLOAT_EQ(p.x, bone.x + c.dx) << c.x;
        EXPECT_FLOAT_EQ(p.y, bone.y + c.dy) << c.x;
        EXPECT_FLOAT_EQ(p.z, bone.z + 50.0f) << c.x;
    }
}

TEST_F(MenuScreenTest, ZoomTakesTheCoachOutOfTheCentreAndTheBodyPartPagesDimTheFrame) {
    WriteFiles();
    V::Init();
    V::Zoom();
    EXPECT_EQ(coach, std::vector<bool>{false});
    V::GoToLastFrame();
    // Still one call: jumping to the last frame does not tell the coach again.
    EXPECT_EQ(coach.size(), 1u);
    // Set by hand before the update: with this value at 1 the frame's parameter must come out as
    // 0, both in the static and on the geometry.
    V::m_oFxCustomParam.x = 1.0f;
    V::UpdateForShowModel(0.5f);
    EXPECT_EQ(V::m_oFrameParam3.x, 0.0f);
    EXPECT_EQ(Param(V::ENTITY_FRAME, SHADER_PARAM_CUSTOM2).x, 0.0f);
}

// Each case on a fresh disc: the file left out is reported, the presentation still runs and ends.
class MissingFile : public MenuScreenTest {
protected:
    void Check(const char* skip, const char* notice) {
        WriteFiles(skip);
        V::Init();
        EXPECT_NE(notices.find(notice), std::string::npos) << notices;
        V::StartPresentation();
        // 45 steps make 4.5 s, which leaves room for the extra updates the rounded clock may need
        // after 4 s.
        for (int i = 0; i < 45; ++i) V::Update(true, 0.1f);
        EXPECT_FALSE(V::m_bInPresentation);
        EXPECT_EQ(sounds, std::vector<std::string>{"VS_Whoosh"});
        V::Zoom();
        V::GoToLastFrame();
        V::UpdateForShowModel(0.1f);
        // The result is not compared; the call has to return even when there is no model to ask
        // for the bone.
        V::oGetOffsetPos();
        EXPECT_EQ(coach, std::vector<bool>{false});
    }
};

TEST_F(MissingFile, Model) { Check(V::MODEL_PATH, "couldn't load data/menus/models/VirtualScreen/VScreen.xac"); }
TEST_F(MissingFile, Animation) { Check(V::ANIM_ZOOM, "couldn't load data/menus/models/VirtualScreen/Vscreen_zoomBS.xsm"); }
// Materials are skipped and reported by bare name, while the model and the animations go by path.
TEST_F(MissingFile, SurfaceMaterial) { Check("vscreenfadein", "couldn't find vscreenfadein material"); }
TEST_F(MissingFile, FrameMaterial) { Check("vs_frameMorphScan", "couldn't find vs_frameMorphScan material"); }

}  // namespace
