// The body-part picker on a body model of flat parts facing the camera: quarter turns, the over
// and selected materials with their sounds as tick sequences, suggestions, the pointer's ray, the
// nearest of overlapping parts, and what happens without a model or with a material missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "foundation/peripheral.h"
#include "render/cursor.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/scene/scenenode.h"
#include "tests/vision/vscreen_support.h"
#include "vision/morphscan.h"
#include "vision/shapeselectormat.h"
#include "vision/visionhooks.h"

namespace {

typedef CShapeSelectorMat S;
// The values 0 to 7 index cMeshShapeSelector::PART_NAMES, the columns of Looks() and kSpots. NONE,
// 8, is also what GetSelectedClickedItem gives when no part is selected, whereas GetOverItem gives
// -1 when the pointer is on nothing.
enum { LEGS, GLUTES, STOMACH, BREASTS, SHOULDERS, ARMS, WEIGHT, BACK, NONE };

// Where the pointer finds each part (pixels of the 640 x 480 frame) with the camera 100 units in
// front of the parts: a row of parts at height 0 and the stomach above it, with the arms 5 units
// in front of the stomach's middle.
struct Spot {
    int x, y;
};
// The pixels follow from SetUp's camera: a 45 degree vertical view puts 240 / tan(22.5) = 579
// pixels on one unit of tangent, so 5.79 pixels on a unit at distance 100. The legs stand at x =
// -30, giving 320 - 30 * 5.79 = 146. The arms are at distance 95 and height 20, giving 240 - 20 *
// 6.1 = 118. Moving a part or the camera means working these out again.
const Spot kSpots[9] = {{146, 240}, {204, 240}, {320, 155}, {378, 240}, {436, 240},
                        {320, 118}, {494, 240}, {262, 240}, {600, 400}};

// SetUpBody builds a body in memory, writes it as the model file and loads it through CMorphScan.
// Tick then drives the picker as one game tick would and returns the sounds, and Looks reads the
// result back from the materials on the mesh instances. The picker reaches the model, the camera
// and the sounds through global hooks, which SetUp points at this fixture.
class BodyPickTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        // These hooks are globals shared with other tests, so the profile's body is cleared to
        // keep the model's shape independent of what ran before.
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        s_model = &model;
        s_sounds = &sounds;
        CVisionHooks::ms_pfnBodyScan = [] { return s_model; };
        CVisionHooks::ms_pfnSceneCamera = [] { return &s_camera; };
        // The hook is a plain function pointer, so the lambda can't capture the fixture and goes
        // through s_sounds. A sound played with a line other than SOUND_LINE is recorded with a
        // "?" behind its name, which makes the comparisons with the bare names fail.
        S::ms_pfnPlaySound = [](const char* szName, int iLine) {
            s_sounds->push_back(std::string(szName) + (iLine == S::SOUND_LINE ? "" : "?"));
        };
        s_camera.SetViewFrame(&s_frame);
        s_camera.Perspective(45.0f, 640.0f / 480.0f, 1.0f, 10000.0f);
        s_camera.LookAt(MTH_CPoint3(0.0f, -100.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 1.0f), 45.0f);
        std::memset(gaInput, 0, sizeof gaInput);
    }
    // The model belongs to the fixture and dies with it, so the hooks must not go on returning its
    // address. The sound hook goes back to the picker's own function rather than to null.
    void TearDown() override {
        CVisionHooks::ms_pfnBodyScan = nullptr;
        CVisionHooks::ms_pfnSceneCamera = nullptr;
        S::ms_pfnPlaySound = &S::PlaySoundEvent;
        vscreentest::VScreenTest::TearDown();
    }
    // The smallest material used here: one technique with one pass and no texture units. The tests
    // tell materials apart by name, so nothing more is needed.
    void WriteMaterial(const std::string& name) {
        const std::string text = "[" + name + "]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\nNumTexUnits = 0\n";
        Write(std::string(S::MATERIAL_FOLDER) + "/" + name + ".mat", std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The body of flat parts and the picker's materials (but `missing`), the model set up, turned
    // straight, and the picker set up and enabled.
    void SetUpBody(const std::string& missing = "", bool parts = true) {
        // Set again although SetUp did it, because WithoutAModelNothingHappens replaces the hook
        // with one that returns null before it calls this.
        CVisionHooks::ms_pfnBodyScan = [] { return s_model; };
        WriteMaterial(S::BASE_MATERIAL);
        for (const char* part : cMeshShapeSelector::PART_NAMES)
            for (const char* suffix : {"_over", "_selected"})
                if (missing != std::string(part) + suffix) WriteMaterial(std::string(part) + suffix);
        // The arms come first in mesh order, in front of the stomach.
        const std::vector<props::PropNode> nodes = {{"root", -1, 0, 0, 0},
                                                       {"m_arms", 0, 0, -5, 20, 6, 6, "arms"},
                                                       {"m_stomach", 0, 0, 0, 20, 16, 16, "stomach"},
                                                       {"m_legs", 0, -30, 0, 0, 8, 8, "legs"},
                                                       {"m_glutes", 0, -20, 0, 0, 8, 8, "glutes"},
                                                       {"m_back", 0, -10, 0, 0, 8, 8, "back"},
                                                       {"m_breasts", 0, 10, 0, 0, 8, 8, "breasts"},
                                                       {"m_shoulders", 0, 20, 0, 0, 8, 8, "shoulders"},
                                                       {"m_weight", 0, 30, 0, 0, 8, 8, "weight"}};
        // Without the parts: the same shapes under other names.
        const std::vector<props::PropNode> others = {{"root", -1, 0, 0, 0}, {"m_skin", 0, 0, 0, 20, 16, 16, "skin"},
                                                     {"m_cloth", 0, -30, 0, 0, 8, 8, "cloth"}};
        std::unique_ptr<Kinema::Actor> actor(props::BuildProp("body", parts ? nodes : others));
        ASSERT_NE(actor, nullptr);
        // The file has to be in place before model.Init, which is expected to find it as model 0.
        Write(cMeshShapeSelector::MODEL_PATHS[0], animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
        model.Init();
        ASSERT_TRUE(model.bIsModelValid(0));
        // Both the holder and the actor's node are set to no rotation, then the node is updated so
        // that the change reaches the parts' placement. With a turn left in either, the parts
        // would not lie where kSpots expects them.
        model.m_apoHolder[0]->SetOrientation(MTH_Quaternion::Unitary);
        CActorMgr::poGetActorSceneNode(model.m_aiActor[0])->SetOrientation(MTH_Quaternion::Unitary);
        model.m_apoHolder[0]->I_UpdateNode(true, true);
        // Init comes after the materials are written and the model is loaded, since it looks both
        // up. The notices of the setup are dropped at the end, so a test that wants to see those
        // of Init has to call it again.
        picker.Init(nullptr);
        picker.Enable(true);
        notices.clear();
    }
    // One tick with the pointer on a spot, A pressed or not; what sounded in it.
    std::string Tick(int spot, bool click = false) {
        CCursor::m_oCenter = MTH_CPoint3(static_cast<float>(kSpots[spot].x), static_cast<float>(kSpots[spot].y), 0.0f);
        // The press is set for this one Update and taken back after it, so a click never leaks
        // into the next tick.
        gaInput[0].m_aucPressed[7] = click ? 1 : 0;
        sounds.clear();
        picker.Update(1.0f / 60.0f);
        gaInput[0].m_aucPressed[7] = 0;
        std::string text;
        for (const std::string& s : sounds) text += (text.empty() ? "" : " ") + s;
        return text;
    }
    // Finds the first mesh instance whose geometry carries the part's name, or null when the body
    // has no such part. Geometries without a name are passed over.
    GeomSimpleInstance* Part(int p) {
        CAnimatedModel* m = CActorMgr::poGetActorModel(model.m_aiActor[0]);
        for (int e = 0; e < m->iGetNbEntities(); ++e)
            for (int i = 0; i < m->poGetEntity(e)->iGetNbCurrentInstances(); ++i) {
                GeomSimpleInstance* instance = m->poGetEntity(e)->poGetGeomSimpleInstance(static_cast<unsigned int>(i));
                if (instance->m_poGeometry->m_szName && std::strcmp(instance->m_poGeometry->m_szName, cMeshShapeSelector::PART_NAMES[p]) == 0)
                    return instance;
            }
        return nullptr;
    }
    // Each part's material: "" base, "o" over, "s" selected, "?" another.
    std::string Looks() {
        std::string looks;
        for (int p = 0; p < S::NUM_PARTS; ++p) {
            const GEOM_Mat* material = Part(p) ? Part(p)->m_poMaterial : nullptr;
            const std::string name = material && material->szGetName() ? material->szGetName() : "";
            const std::string part = cMeshShapeSelector::PART_NAMES[p];
            // One character for each part in the enum's order, with a dot for the base material:
            // ".o.....s" means the pointer is over the glutes while the back is selected.
            looks += name == S::BASE_MATERIAL ? "." : name == part + "_over" ? "o" : name == part + "_selected" ? "s" : "?";
        }
        return looks;
    }

    // Static so that the captureless lambdas of the hooks can reach them. The camera is shared by
    // the tests too; SetUp places it anew for each one, but a test that moves it must put it back
    // itself before it uses kSpots.
    static inline CMorphScan* s_model = nullptr;
    static inline std::vector<std::string>* s_sounds = nullptr;
    static inline Camera s_camera;
    static inline GEOM_Frame s_frame;
    CMorphScan model;
    S picker;
    std::vector<std::string> sounds;
};

TEST_F(BodyPickTest, AQuarterTurnTakesEightTicksWhateverTheFrameTime) {
    SetUpBody();
    SceneNode* node = CActorMgr::poGetActorSceneNode(model.m_aiActor[0]);
    for (float dt : {1.0f / 60.0f, 0.5f}) {
        // Enable puts the angle back to 0, which the second round relies on: it expects the same
        // list from 15 on, not a turn from 90 to 180.
        picker.Enable(true);
        picker.StartQuarterTurn(1.0f);
        EXPECT_FALSE(picker.m_bReady);
        std::vector<int> angles;
        // The limit of 20 ends the loop should the turn never finish; the list then differs and
        // the test fails instead of hanging.
        while (picker.m_bRotating && angles.size() < 20) {
            picker.Update(dt);
            angles.push_back(picker.m_iAngle);
        }
        // Four steps of 15 degrees leave 30. From there each step is half of what is left plus
        // one: 16 of 30, 8 of 14, 4 of 6 and 2 of 2. The steps count ticks, so half a second a
        // tick gives the same list.
        EXPECT_EQ(angles, (std::vector<int>{15, 30, 45, 60, 76, 84, 88, 90})) << dt;
        EXPECT_TRUE(picker.m_bReady);
        const MTH_Quaternion q = node->oGetOrientation();
        // A turn by an angle about z has the sine and cosine of half the angle in z and w. The
        // factor is 3.14 / 180; with an exact pi the expected values would be off by about 0.0003,
        // far beyond the tolerance.
        EXPECT_NEAR(q.z, std::sin(0.5f * 90.0f * 0.0174444f), 1e-5f);
        EXPECT_NEAR(q.w, std::cos(0.5f * 90.0f * 0.0174444f), 1e-5f);
    }
}

TEST_F(BodyPickTest, AQuarterTurnPastAFullCircleShiftsBothAngles) {
    struct Case {
        int angle;
        float direction;
        int shiftedAngle, target;
    } cases[] = {{300, 1.0f, -60, 30}, {270, 1.0f, 270, 360}, {30, -1.0f, 390, 300}, {90, -1.0f, 90, 0}};
    // The angles shift by 360 only if the target would leave 0 to 360: 300 + 90 = 390 becomes -60
    // to 30, and 30 - 90 = -60 becomes 390 to 300. Targets of exactly 360 or 0 stay. Shifting both
    // keeps the way between them at 90 degrees.
    for (const Case& c : cases) {
        // The case before left a turn under way, and StartQuarterTurn does nothing until the
        // picker is ready again.
        picker.Enable(true);
        picker.m_iAngle = c.angle;
        picker.StartQuarterTurn(c.direction);
        EXPECT_EQ(picker.m_iAngle, c.shiftedAngle) << c.angle;
        EXPECT_EQ(picker.m_iTargetAngle, c.target) << c.angle;
        EXPECT_EQ(picker.m_bPositive, c.direction > 0) << c.angle;
        const int before = picker.m_iTargetAngle;
        picker.StartQuarterTurn(c.direction);  // not ready: no second turn
        EXPECT_EQ(picker.m_iTargetAngle, before);
    }
}

// The table holds these rules: a part sounds when it is newly rolled over or clicked, and coming
// back to the last one is silent. A click sounds in place of the rollover. The selected material
// wins over the over material, and a new click takes the selection from the old part.
TEST_F(BodyPickTest, SoundsAndMaterialsFollowThePointerAndTheClicks) {
    struct Step {
        int spot;
        bool click;
        const char* sounds;
        const char* looks;  // legs glutes stomach breasts shoulders arms weight back
        int over, selected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"hover", {{LEGS, false, "BS_rollover", "o.......", LEGS, NONE}, {GLUTES, false, "BS_rollover", ".o......", GLUTES, NONE}}},
        {"leave and come back",
         {{LEGS, false, "BS_rollover", "o.......", LEGS, NONE}, {NONE, false, "", "........", -1, NONE},
          {LEGS, false, "", "o.......", LEGS, NONE}}},
        {"click",
         {{LEGS, true, "BS_click", "s.......", LEGS, LEGS}, {LEGS, true, "", "s.......", LEGS, LEGS},
          {LEGS, false, "", "s.......", LEGS, LEGS}}},
        {"hover after a click",
         {{BACK, true, "BS_click", ".......s", BACK, BACK}, {GLUTES, false, "BS_rollover", ".o.....s", GLUTES, BACK},
          {BACK, false, "", ".......s", BACK, BACK}}},
        {"nothing under the pointer",
         {{BREASTS, false, "BS_rollover", "...o....", BREASTS, NONE}, {NONE, false, "", "........", -1, NONE}}},
        {"another click",
         {{LEGS, true, "BS_click", "s.......", LEGS, LEGS}, {WEIGHT, true, "BS_click", "......s.", WEIGHT, WEIGHT},
          {LEGS, true, "BS_click", "s.......", LEGS, LEGS}}},
    };
    SetUpBody();
    for (const Case& c : cases) {
        picker.Reset();
        // Both remembered names are emptied and the pointer is moved off the body, so that the
        // first step of a case is a fresh arrival and its sound doesn't depend on the case before.
        picker.m_szLastClicked[0] = picker.m_szLastRolledOver[0] = '\0';
        Tick(NONE);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(Tick(s.spot, s.click), s.sounds) << c.name << " " << i;
            EXPECT_EQ(Looks(), s.looks) << c.name << " " << i;
            EXPECT_EQ(picker.GetOverItem(), s.over) << c.name << " " << i;
            EXPECT_EQ(picker.GetSelectedClickedItem(), s.selected) << c.name << " " << i;
        }
    }
}

TEST_F(BodyPickTest, ASuggestionSelectsWithTheClickRule) {
    SetUpBody();
    sounds.clear();
    // The suggestion takes effect at once: sound, material and selection are checked without a
    // tick in between.
    picker.SuggestPart(BREASTS);
    EXPECT_EQ(sounds, std::vector<std::string>{"BS_click"});
    EXPECT_EQ(Looks(), "...s....");
    EXPECT_EQ(picker.GetSelectedClickedItem(), BREASTS);
    EXPECT_EQ(picker.m_iSuggested, BREASTS);
    sounds.clear();
    picker.SuggestPart(BREASTS);
    EXPECT_TRUE(sounds.empty());
    // Numbers outside 0 to 7 are ignored and leave the earlier selection as it was, including 8,
    // which stands for no part.
    for (int part : {8, -1, 100}) {
        picker.SuggestPart(part);
        EXPECT_TRUE(sounds.empty()) << part;
        EXPECT_EQ(Looks(), "...s....") << part;
        EXPECT_EQ(picker.GetSelectedClickedItem(), BREASTS) << part;
    }
}

TEST_F(BodyPickTest, TheRayRunsFromTheEyeThroughThePointer) {
    const MTH_CPoint3 eye(10.0f, -200.0f, 50.0f), target(-20.0f, 0.0f, 80.0f);
    s_camera.LookAt(eye, target, MTH_CPoint3(0.0f, 0.0f, 1.0f), 45.0f);
    // The pointer is given as fractions of the picture, so (0.5, 0.5) is its middle and the ray
    // must run along target - eye = (-30, 200, 30), scaled to length 1.
    picker.GetCameraToViewportRay(MTH_CPoint2(0.5f, 0.5f), s_camera);
    const float length = std::sqrt(30.0f * 30.0f + 200.0f * 200.0f + 30.0f * 30.0f);
    EXPECT_NEAR(picker.m_oRayOrigin.x, eye.x, 1e-2f);
    EXPECT_NEAR(picker.m_oRayOrigin.y, eye.y, 1e-2f);
    EXPECT_NEAR(picker.m_oRayOrigin.z, eye.z, 1e-2f);
    EXPECT_NEAR(picker.m_oRayDir.x, -30.0f / length, 1e-4f);
    EXPECT_NEAR(picker.m_oRayDir.y, 200.0f / length, 1e-4f);
    EXPECT_NEAR(picker.m_oRayDir.z, 30.0f / length, 1e-4f);

    // The model stands in the scene the scene camera draws over the whole picture: the page's frame
    // (the picker's viewport) does not shift the pointer, which spans 640 by 480.
    SetUpBody();
    // The first half of the test moved the camera, and kSpots holds only for this placing.
    s_camera.LookAt(MTH_CPoint3(0.0f, -100.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_CPoint3(0.0f, 0.0f, 1.0f), 45.0f);
    E3D_CRect frame;
    frame.Set(100, 50, 320, 240);
    picker.SetViewport(frame);
    EXPECT_EQ(picker.m_oViewport.left, 100);
    EXPECT_EQ(picker.m_oViewport.bottom, 290);
    // The middle of the whole picture must give a ray straight ahead. Measured within the frame,
    // the same pointer would be at (220 / 320, 190 / 240), well off the middle.
    CCursor::m_oCenter = MTH_CPoint3(320.0f, 240.0f, 0.0f);
    picker.UpdateSelection(0.0f);
    EXPECT_NEAR(picker.m_oRayDir.x, 0.0f, 1e-5f);
    EXPECT_NEAR(picker.m_oRayDir.z, 0.0f, 1e-5f);
    CCursor::m_oCenter = MTH_CPoint3(static_cast<float>(kSpots[LEGS].x), static_cast<float>(kSpots[LEGS].y), 0.0f);
    picker.UpdateSelection(0.0f);
    EXPECT_EQ(picker.GetOverItem(), LEGS);
}

TEST_F(BodyPickTest, TheNearestOfOverlappingPartsIsPicked) {
    SetUpBody();
    // The arms lie in front of the stomach and come first in mesh order.
    Tick(ARMS);
    EXPECT_EQ(picker.GetOverItem(), ARMS);
    // The distance runs along a slanted ray of length 1, so multiplying by its y component gives
    // the depth: 95 from the camera at y = -100 to the arms at y = -5, and 100 to the stomach.
    EXPECT_NEAR(picker.m_oNearest.fDistance * picker.m_oRayDir.y, 95.0f, 0.1f);  // along the ray
    Tick(STOMACH);
    EXPECT_EQ(picker.GetOverItem(), STOMACH);
    EXPECT_NEAR(picker.m_oNearest.fDistance * picker.m_oRayDir.y, 100.0f, 0.1f);

    // A ray in the parts' plane meets them edge-on; one from behind sees their backs: no hit.
    CAnimatedModel* m = CActorMgr::poGetActorModel(model.m_aiActor[0]);
    for (const auto& ray : {std::make_pair(MTH_CPoint3(-100.0f, 0.0f, 0.0f), MTH_CPoint3(1.0f, 0.0f, 0.0f)),
                            std::make_pair(MTH_CPoint3(-30.0f, 100.0f, 0.0f), MTH_CPoint3(0.0f, -1.0f, 0.0f))}) {
        // An empty name means no hit so far. The distance of 0 beside it must not count as the
        // nearest, as the last check shows by finding the legs from the same start.
        S::THit hit = {"", 0.0f};
        for (int e = 0; e < m->iGetNbEntities(); ++e) picker.CheckPrimitiveIntersection(m->poGetEntity(e), ray.first, ray.second, &hit);
        EXPECT_STREQ(hit.szName, "");
    }
    // The counterpart of the ray from behind: the same line through the legs, now from the front,
    // does hit. The misses above therefore come from the direction and not from the place.
    S::THit hit = {"", 0.0f};
    for (int e = 0; e < m->iGetNbEntities(); ++e)
        picker.CheckPrimitiveIntersection(m->poGetEntity(e), MTH_CPoint3(-30.0f, -100.0f, 0.0f), MTH_CPoint3(0.0f, 1.0f, 0.0f), &hit);
    EXPECT_STREQ(hit.szName, "legs");
}

TEST_F(BodyPickTest, WithoutAModelNothingHappens) {
    CVisionHooks::ms_pfnBodyScan = [] { return static_cast<CMorphScan*>(nullptr); };
    picker.Init(nullptr);
    picker.Enable(true);
    picker.StartQuarterTurn(1.0f);
    EXPECT_TRUE(Tick(LEGS, true).empty());
    picker.SuggestPart(LEGS);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(picker.m_iAngle, 0);
    EXPECT_EQ(picker.GetOverItem(), -1);

    // A disabled picker neither picks nor turns.
    SetUpBody();
    // SetUpBody enables the picker, so it has to be switched off after it. The dots also show that
    // the parts carry the base material by then.
    picker.Enable(false);
    EXPECT_TRUE(Tick(LEGS, true).empty());
    EXPECT_EQ(Looks(), "........");
}

TEST_F(BodyPickTest, AMissingMaterialIsReportedAndNeverGiven) {
    SetUpBody("legs_over");
    // The second Init repeats the material lookup, because SetUpBody cleared the notices of the
    // first.
    picker.Init(nullptr);
    EXPECT_NE(notices.find("ShapeSelectorMat: Couldn't find legs_over material"), std::string::npos) << notices;
    picker.Enable(true);
    // The rollover still counts and sounds; only the change of material is left out, so the legs
    // keep the base one. Their selected material exists, and the click gives it as usual.
    EXPECT_EQ(Tick(LEGS), "BS_rollover");
    EXPECT_EQ(Looks(), "........");
    EXPECT_EQ(Tick(LEGS, true), "BS_click");
    EXPECT_EQ(Looks(), "s.......");
}

TEST_F(BodyPickTest, AModelWithoutThePartsPicksNothing) {
    SetUpBody("", false);
    CAnimatedModel* m = CActorMgr::poGetActorModel(model.m_aiActor[0]);
    std::vector<const GEOM_Mat*> before;
    // Looks finds instances by part name and has nothing to find here, so the material pointers
    // themselves are kept and compared after the clicks.
    for (int e = 0; e < m->iGetNbEntities(); ++e) before.push_back(m->poGetEntity(e)->poGetGeomSimpleInstance(0)->m_poMaterial);
    for (int spot : {STOMACH, LEGS, NONE}) {
        EXPECT_EQ(Tick(spot, true), "") << spot;
        EXPECT_EQ(picker.GetOverItem(), -1) << spot;
        EXPECT_EQ(picker.GetSelectedClickedItem(), NONE) << spot;
    }
    for (int e = 0; e < m->iGetNbEntities(); ++e) EXPECT_EQ(m->poGetEntity(e)->poGetGeomSimpleInstance(0)->m_poMaterial, before[e]);
}

}  // namespace
