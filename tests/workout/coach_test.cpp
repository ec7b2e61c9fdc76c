// The coach: the outfit of the day, its load from the outfit's archive, behaviours and the
// look-at, blinking, the hand weights on the palms and the step turned for the exercise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/lookatcontroller.h"
#include "animation/nodequery.h"
#include "foundation/crc.h"
#include "foundation/language.h"
#include "foundation/pakfile.h"
#include "foundation/random.h"
#include "render/camera/camera.h"
#include "sdk/os/os.h"
#include "sdk/os/os_time.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/props.h"
#include "workout/coach.h"
#include "workout/dates.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/workoutmgr.h"

namespace {

using actorstest::ActorsTest;

// ---- Outfits ----------------------------------------------------------------------------------

TEST(CoachOutfit, FirstOfJanuary2000IsPurple) {
    // The CRC fixes the colour: 0xA05153E8 leaves remainder 1 when divided by 5. Language 7 takes
    // that number as it is, outfit 1, while language 1 uses the second set of five, so the same
    // colour becomes 5 + 1 = 6.
    const int day = iGetJulianDayOfDate(2000, 1, 1);
    EXPECT_EQ(uiGetCRC(static_cast<unsigned int>(day)), 0xA05153E8u);
    EXPECT_EQ(CCoachMgr::iGetOutfit(day, 7), 1);
    EXPECT_STREQ(CCoachMgr::szGetOutfitFolder(1), "Nerya_Purple");
    EXPECT_EQ(CCoachMgr::iGetOutfit(day, 1), 6);
    EXPECT_STREQ(CCoachMgr::szGetOutfitFolder(6), "Ivrel_Purple");
}

// The cases sit on both sides of the language boundary: on one date languages 0 and 5 give the
// Ivrel model and 6 and 8 the Nerya model, with the colour unchanged. The loop below then checks
// the rule itself instead of a list of results.
TEST(CoachOutfit, DaysAndLanguagesGiveTheirFolderAndModel) {
    // Colour = CRC of the day's four bytes (most significant first) modulo 5.
    const struct {
        int year, month, day;
        unsigned int language;
        const char* path;
    } cases[] = {
        {2000, 1, 1, 0, "data/actors/models/Ivrel_Purple/Ivrel.xac"},
        {2000, 1, 1, 5, "data/actors/models/Ivrel_Purple/Ivrel.xac"},
        {2000, 1, 1, 6, "data/actors/models/Nerya_Purple/Nerya.xac"},
        {2000, 1, 1, 8, "data/actors/models/Nerya_Purple/Nerya.xac"},
    };
    for (const auto& c : cases) {
        const int outfit = CCoachMgr::iGetOutfit(iGetJulianDayOfDate(c.year, c.month, c.day), c.language);
        char path[CCoachMgr::PATH_SIZE];
        CCoachMgr::GetOutfitPath(path, sizeof path, outfit, c.language, "xac");
        EXPECT_STREQ(path, c.path) << c.language;
    }
    // Over a run of days every colour comes up, each day's outfit by its own CRC, and the
    // model follows the language alone.
    bool seen[CCoachMgr::NUM_OUTFITS] = {};
    for (int day = 2454000; day < 2454040; ++day)
        for (unsigned int language = 0; language < CLanguageMgr::LANGUAGE_COUNT; ++language) {
            const int outfit = CCoachMgr::iGetOutfit(day, language);
            ASSERT_GE(outfit, 0);
            ASSERT_LT(outfit, CCoachMgr::NUM_OUTFITS);
            EXPECT_EQ(outfit % 5, static_cast<int>(uiGetCRC(static_cast<unsigned int>(day)) % 5u));
            // Outfits 0 to 4 are the Nerya folders and 5 to 9 the Ivrel ones, so the upper half
            // must appear exactly for languages 0 to 5. The next check compares five characters
            // because both model names are five letters long and the folder name continues with
            // the colour.
            EXPECT_EQ(outfit >= 5, language <= 5);
            EXPECT_EQ(std::strncmp(CCoachMgr::szGetOutfitFolder(outfit), CCoachMgr::szGetModelName(language), 5), 0);
            EXPECT_EQ(CCoachMgr::iGetOutfit(day, language), outfit);  // the same day, the same outfit
            seen[outfit] = true;
        }
    for (int i = 0; i < CCoachMgr::NUM_OUTFITS; ++i) EXPECT_TRUE(seen[i]) << i;
    // Valid indices run from 0 to 9. One step outside either end must give a null pointer, not a
    // neighbouring string.
    EXPECT_EQ(CCoachMgr::szGetOutfitFolder(-1), nullptr);
    EXPECT_EQ(CCoachMgr::szGetOutfitFolder(10), nullptr);
}

// ---- The coach in the actor table ----------------------------------------------------------------

constexpr const char* kPlainCoach = "data/actors/coach/coach.xac";

// Returns the coach as the bytes of a little-endian actor file. The built actor is only needed
// while it is written out, so it is deleted here. With geometry false the file carries the
// skeleton without meshes, which is enough for tests that look only at bones and nodes.
std::vector<uint8_t> CoachFile(bool geometry) {
    Kinema::Actor* actor = coach::BuildCoach();
    std::vector<uint8_t> bytes = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, geometry).bytes;
    delete actor;
    return bytes;
}

// Fixture that gives each test an animation manager and a coach file to load. The three equipment
// handles are process-wide globals that tests overwrite, so they are saved in SetUp and put back
// in TearDown. TearDown finishes the coach before the animation manager and the base fixture, the
// reverse of the order in which they came up.
class CoachTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        OSHostSetFixedStep(true);
        CAnimMgr::Init(actorstest::kMain);
        Write(kPlainCoach, CoachFile(false));
        saved = {g_iWeightHandler1, g_iWeightHandler2, g_iStepHandler};
    }
    void TearDown() override {
        CCoachMgr::Finish();
        g_iWeightHandler1 = saved[0];
        g_iWeightHandler2 = saved[1];
        g_iStepHandler = saved[2];
        CAnimMgr::Finish();
        // Some tests install their own language function here. Clearing it keeps that choice from
        // leaking into the next test's outfit.
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
        OSHostSetFixedStep(false);
        ActorsTest::TearDown();
    }
    // The coach with its geometry (and so its morph targets) set up as the game's coach.
    int SetUpCoach() {
        // The file on disk has no geometry, so the load alone gives no morph targets. The slot's
        // model is therefore set up a second time from an actor built in memory, and only then
        // does CCoachMgr::SetUp run, because it registers the morphs it finds. On a failed load
        // the negative handle is returned and the caller's ASSERT_GE ends the test.
        const int h = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
        EXPECT_GE(h, 0);
        if (h < 0) return h;
        EXPECT_TRUE(Model(h)->bSetUpActor(coach::BuildCoach(), kPlainCoach, Root()));
        CCoachMgr::SetUp(h);
        return h;
    }
    static CAnimatedModel* Model(int h) { return CActorMgr::poGetActorModel(h); }
    // Entry 0 is the blink morph, as the set-up test checks by name. Its value is the sum of
    // weight and delta, so tests must compare the sum and not fWeight alone.
    static float Blink() {
        return Model(CCoachMgr::m_iActorHandler)->roGetManualMorphs().roGetEntry(0).fWeight +
               Model(CCoachMgr::m_iActorHandler)->roGetManualMorphs().roGetEntry(0).fDelta;
    }
    // A blink about to begin, with the generator giving u first.
    static void StartBlinkWith(float u) {
        // With no blink running and no wait left, the next Update starts a blink. The seed matters
        // when the blink ends: a draw of at most 0.05 would start a second one at once, which is
        // why most tests pass 0.5.
        CCoachMgr::m_bBlinking = false;
        CCoachMgr::m_fBlinkTime = 0.0f;
        SeedFor(u);
    }
    // The generator's state whose next unit value is u.
    static void SeedFor(float u) {
        // Scales u to the generator's 30-bit range: 0.5 becomes 536870912. The factor is a power
        // of two, so the float product is exact. u must lie in [0, 1), since 1 would wrap round to
        // 0.
        const unsigned int target = static_cast<unsigned int>(u * 1073741824.0f);
        // x' = (add + mult x) mod 2^30: find x by the inverse of mult modulo 2^30.
        unsigned int inverse = 1;
        // Newton's iteration for an inverse modulo a power of two. It relies on unsigned
        // wrap-around and on an odd multiplier. Starting from 1, which is right in the lowest bit,
        // each round doubles the number of correct low bits (1, 2, 4, 8, 16, 32), so five rounds
        // are enough and the others change nothing.
        for (int i = 0; i < 30; ++i) inverse *= 2u - FM_giMult * inverse;
        FM_giXn_1 = ((target - FM_giAdd) * inverse) & 0x3FFFFFFFu;
    }

    std::vector<int> saved;
};

TEST_F(CoachTest, SetUpRegistersTheMorphsThePlaybackAndTheLookAtBones) {
    const int h = SetUpCoach();
    ASSERT_GE(h, 0);
    EXPECT_EQ(CCoachMgr::m_uiBehaviour, CCoachMgr::BEHAVIOUR_BLINK);
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
    EXPECT_EQ(CCoachMgr::m_fBlinkTime, 5.0f);
    EXPECT_EQ(CCoachMgr::m_poSceneNode, CActorMgr::poGetActorSceneNode(h));
    const CManualMorphs& morphs = Model(h)->roGetManualMorphs();
    ASSERT_EQ(morphs.iGetCount(), 3);
    EXPECT_STREQ(morphs.roGetEntry(0).szName, "mesh_morph_blink");
    EXPECT_STREQ(morphs.roGetEntry(1).szName, "mesh_morph_smile");
    EXPECT_STREQ(morphs.roGetEntry(2).szName, "mesh_morph_wink");
    const PBInfo* pb = CActorMgr::poGetPBInfo(h);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->iNumLoops, 1);
    EXPECT_EQ(pb->fBlendInTime, 0.3f);
    EXPECT_EQ(pb->fBlendOutTime, 0.3f);
    EXPECT_EQ(pb->iPlayMode, 0);
    EXPECT_EQ(pb->fPlaySpeed, 1.0f);
    EXPECT_EQ(pb->fWeight, 1.0f);
    EXPECT_FALSE(pb->bMix);

    const struct {
        const char* bone;
        float speed;
    } bones[] = {{"Long_Head", 0.3f}, {"New_right_eye", 2.0f}, {"New_left_eye", 2.0f}};
    // The slots come in this order, head first, and other tests rely on it when they take slot 0
    // as the head. The eyes interpolate at 2.0 against the head's 0.3.
    ASSERT_EQ(CCoachMgr::m_oLookAtCtrl.iGetNbSlots(), 3);
    for (int i = 0; i < 3; ++i) {
        const CLookAtController::LookAtSlot* slot = CCoachMgr::m_oLookAtCtrl.poGetSlot(i);
        EXPECT_STREQ(slot->m_szName, bones[i].bone);
        EXPECT_EQ(slot->m_poController->GetInterpolationSpeed(), bones[i].speed);
        EXPECT_EQ(slot->m_poController->GetTargetWeight(), 0.0f) << "looks ahead until behaviour 2";
    }
}

TEST_F(CoachTest, BehavioursWithoutACameraChangeNothing) {
    const int h = SetUpCoach();
    ASSERT_GE(h, 0);
    SceneNode* node = CActorMgr::poGetActorSceneNode(h);
    // A turn of 45 degrees about z (sine and cosine of 22.5 degrees). Starting away from the
    // identity means that both a turn to the camera and a reset to no rotation would show.
    node->SetOrientation(MTH_Quaternion(0.0f, 0.0f, 0.3826834f, 0.9238795f));
    CCoachMgr::AddBehaviour(CCoachMgr::BEHAVIOUR_FACE_CAMERA);
    CCoachMgr::AddBehaviour(CCoachMgr::BEHAVIOUR_LOOK_AT_CAMERA);
    Kinema::LookAtController* head = CCoachMgr::m_oLookAtCtrl.poGetSlot(0)->m_poController;
    const KCore::TVector3<float> before = head->GetGoal();
    CCoachMgr::Update(1.0f / 60.0f);
    const MTH_Quaternion q = node->oGetOrientation();
    EXPECT_FLOAT_EQ(q.z, 0.3826834f);
    EXPECT_FLOAT_EQ(q.w, 0.9238795f);
    EXPECT_EQ(head->GetGoal().x, before.x);
    EXPECT_EQ(head->GetGoal().y, before.y);
    EXPECT_EQ(head->GetGoal().z, before.z);

    // With a camera the body turns and the head gets the camera's offset from the coach.
    Camera camera;
    // The coach stands at the origin, so the camera's offset from it equals the camera's position,
    // and the expected goal is simply (100, -400, 150).
    GEOM_Frame frame;
    camera.SetViewFrame(&frame);
    camera.LookAt(MTH_CPoint3(100.0f, -400.0f, 150.0f), MTH_CPoint3(0.0f, 0.0f, 100.0f), MTH_CPoint3(0.0f, 0.0f, 1.0f),
                  45.0f);
    CCoachMgr::SetCameraPtr(&camera);
    CCoachMgr::Update(1.0f / 60.0f);
    EXPECT_NE(node->oGetOrientation().w, 0.9238795f);
    EXPECT_FLOAT_EQ(head->GetGoal().x, 100.0f);
    EXPECT_FLOAT_EQ(head->GetGoal().y, -400.0f);
    EXPECT_FLOAT_EQ(head->GetGoal().z, 150.0f);
    // The camera has not moved, so the drop of the goal's x from 100 to 65 comes from this flag
    // alone: it takes 35 off.
    CCoachMgr::m_bFixLookAt = true;
    CCoachMgr::Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(head->GetGoal().x, 65.0f);
}

TEST_F(CoachTest, OnlyExactlyBehaviourTwoSwitchesTheLookAt) {
    ASSERT_GE(SetUpCoach(), 0);
    Kinema::LookAtController* head = CCoachMgr::m_oLookAtCtrl.poGetSlot(0)->m_poController;
    // The behaviours are bits, but the look-at switch compares the whole argument with 2. Adding 3
    // to the initial 4 gives 7, which includes bit 2, yet the weight stays 0. Adding 2 afterwards
    // changes no bit and still raises the weight to 1.
    CCoachMgr::AddBehaviour(3);
    EXPECT_EQ(CCoachMgr::m_uiBehaviour, 7u);
    EXPECT_EQ(head->GetTargetWeight(), 0.0f);
    CCoachMgr::AddBehaviour(2);
    EXPECT_EQ(head->GetTargetWeight(), 1.0f);
    // Removing works the same way: 7 without 6 leaves 1 and clears bit 2, but the weight stays at
    // 1. The later removal of exactly 2 finds the bit already clear and still lowers the weight to
    // 0.
    CCoachMgr::RemoveBehaviour(6);
    EXPECT_EQ(CCoachMgr::m_uiBehaviour, 1u);
    EXPECT_EQ(head->GetTargetWeight(), 1.0f);
    CCoachMgr::RemoveBehaviour(2);
    EXPECT_EQ(head->GetTargetWeight(), 0.0f);
}

TEST_F(CoachTest, ABlinkIsATriangleOfNinetyHundredths) {
    ASSERT_GE(SetUpCoach(), 0);
    // The first blink waits 5 s.
    for (int i = 0; i < 299; ++i) CCoachMgr::Update(1.0f / 60.0f);
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
    StartBlinkWith(0.5f);
    // Each step is a quarter of the 0.09 s blink. A frame shows the weight for the time elapsed
    // before it and then adds its own time: the starting frame gives 0, then 0.0225 s gives 0.5,
    // 0.045 s the peak of 1 and 0.0675 s gives 0.5 again.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f};
    for (float w : expected) {
        CCoachMgr::Update(0.0225f);
        EXPECT_TRUE(CCoachMgr::m_bBlinking);
        EXPECT_NEAR(Blink(), w, 1e-5f);
        EXPECT_LE(Blink(), 1.0f);
    }
    // Open again at 0.09 s: the next blink waits 2 + 3u s.
    CCoachMgr::Update(0.0225f);
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
    EXPECT_EQ(Blink(), 0.0f);
    EXPECT_GE(CCoachMgr::m_fBlinkTime, 2.0f);
    EXPECT_LE(CCoachMgr::m_fBlinkTime, 5.0f);

    // Uneven frames never close the eye beyond 1.
    StartBlinkWith(0.5f);
    // The frames last 7, 11 and 15 ms in turn, and their sum passes 90 ms with the ninth (99 ms),
    // so the tenth ends the blink and twelve are ample. The test for i == 0 is needed because the
    // flag is still false before the first Update starts the blink.
    for (int i = 0; i < 12 && (i == 0 || CCoachMgr::m_bBlinking); ++i) {
        CCoachMgr::Update(0.007f + 0.004f * static_cast<float>(i % 3));
        EXPECT_GE(Blink(), 0.0f);
        EXPECT_LE(Blink(), 1.0f);
    }
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
}

TEST_F(CoachTest, ALargeFrameEndsTheBlinkInTheNextFrame) {
    ASSERT_GE(SetUpCoach(), 0);
    StartBlinkWith(0.5f);
    // The starting frame shows weight 0 however long it is, but its 0.5 s count towards the blink.
    // The short frame after it therefore finds more than 0.09 s elapsed and ends the blink,
    // instead of showing a weight computed far past the triangle.
    CCoachMgr::Update(0.5f);
    EXPECT_TRUE(CCoachMgr::m_bBlinking);
    EXPECT_LE(Blink(), 1.0f);
    CCoachMgr::Update(1.0f / 60.0f);
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
    EXPECT_EQ(Blink(), 0.0f);
}

TEST_F(CoachTest, ADoubleBlinkFollowsAtOnceForAtMostOneTwentieth) {
    ASSERT_GE(SetUpCoach(), 0);
    for (float u : {0.04f, 0.0499f, 0.06f}) {
        StartBlinkWith(0.5f);
        // 0.1 s is longer than a whole blink, so the next Update is certain to end it. The seed is
        // set between the two calls so that u is the first number drawn in the frame that decides
        // on a second blink.
        CCoachMgr::Update(0.1f);
        SeedFor(u);
        CCoachMgr::Update(1.0f / 60.0f);
        const bool twice = u <= 0.05f;
        EXPECT_EQ(CCoachMgr::m_bBlinking, twice) << u;
        // The second blink shows as the flag still being set with the blink time back at 0, so it
        // follows without any wait.
        if (twice) { EXPECT_EQ(CCoachMgr::m_fBlinkTime, 0.0f) << u; }
    }
}

TEST_F(CoachTest, WithoutBehaviourFourTheEyesStayOpen) {
    ASSERT_GE(SetUpCoach(), 0);
    CCoachMgr::RemoveBehaviour(CCoachMgr::BEHAVIOUR_BLINK);
    StartBlinkWith(0.5f);
    // Two frames are needed: the first frame of a blink has weight 0 anyway, and only the second
    // would show 0.5 if blinking were still on.
    CCoachMgr::Update(0.0225f);
    CCoachMgr::Update(0.0225f);
    EXPECT_FALSE(CCoachMgr::m_bBlinking);
    EXPECT_EQ(Blink(), 0.0f);
}

// A bone matrix of the given axes (rows of the row-vector form) and position.
void SetRows(MTH_CMat4x4& m, const float (&x)[3], const float (&y)[3], const float (&z)[3], const float (&p)[3]) {
    // The rows go into m one after another, four floats each, so the axes start at m[0], m[4] and
    // m[8] and the position at m[12]. The fourth column is completed as 0, 0, 0, 1.
    const float* rows[4] = {x, y, z, p};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.m[4 * r + c] = rows[r][c];
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
}

TEST_F(CoachTest, HandWeightsSitAcrossThePalms) {
    const int h = SetUpCoach();
    ASSERT_GE(h, 0);
    // Any loaded actor will do as a weight, because only its scene node is moved and checked.
    g_iWeightHandler1 = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
    g_iWeightHandler2 = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
    ASSERT_GE(g_iWeightHandler2, 0);
    // The bones must be posed before UpdateBoneObjects reads the palms. A step of zero time does
    // this without advancing any motion.
    CActorMgr::Update(0.0f);
    CCoachMgr::UpdateBoneObjects();

    MTH_CMat4x4 right, left;
    ASSERT_TRUE(Model(h)->bGetBoneTransform("Long_Palm_R", &right, false));
    ASSERT_TRUE(Model(h)->bGetBoneTransform("Long_Palm_L", &left, false));
    const struct {
        int handle;
        const MTH_CMat4x4& palm;
        // Offset along the palm's own x axis. The hands mirror each other, so the sign differs,
        // while both weights move 4 units against the palm's z axis.
        float along;
    } cases[] = {{g_iWeightHandler1, right, -5.5f}, {g_iWeightHandler2, left, 5.5f}};
    for (const auto& c : cases) {
        const float* m = c.palm.m;
        const MTH_CPoint3 p = CActorMgr::poGetActorSceneNode(c.handle)->oGetPosition();
        EXPECT_NEAR(p.x, m[12] + c.along * m[0] - 4.0f * m[8], 1e-3f);
        EXPECT_NEAR(p.y, m[13] + c.along * m[1] - 4.0f * m[9], 1e-3f);
        EXPECT_NEAR(p.z, m[14] + c.along * m[2] - 4.0f * m[10], 1e-3f);
        MTH_CMat4x4 palm = c.palm;
        MTH_CPoint4 q;
        q.FromMatrix(palm);
        const MTH_Quaternion o = CActorMgr::poGetActorSceneNode(c.handle)->oGetOrientation();
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1 instead of the four components.
        EXPECT_NEAR(std::fabs(o.x * q.x + o.y * q.y + o.z * q.z + o.w * q.w), 1.0f, 1e-5f);
    }

    // The formulas from given matrices: a palm turned a quarter about z and raised.
    MTH_CMat4x4 given;
    SetRows(given, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30});
    Kinema::ActorInstance* instance = Model(h)->poGetActorInstance();
    const int palm = iFindNode(instance->GetActor(), "Long_Palm_R");
    ASSERT_GE(palm, 0);
    // Writes straight into the instance's world matrices, with no CActorMgr::Update afterwards, so
    // that UpdateBoneObjects reads exactly this palm. Its x axis points along world y, so the
    // weight lands at (10, 20 - 5.5, 30 - 4) = (10, 14.5, 26).
    std::memcpy(instance->GetTransformData().GetWorldMatrices()[palm].m, given.m, sizeof given.m);
    CCoachMgr::UpdateBoneObjects();
    const MTH_CPoint3 p = CActorMgr::poGetActorSceneNode(g_iWeightHandler1)->oGetPosition();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f - 5.5f, 1e-4f);
    EXPECT_NEAR(p.z, 30.0f - 4.0f, 1e-4f);
    const MTH_Quaternion o = CActorMgr::poGetActorSceneNode(g_iWeightHandler1)->oGetOrientation();
    EXPECT_NEAR(std::fabs(o.z), 0.7071068f, 1e-5f);
    EXPECT_NEAR(std::fabs(o.w), 0.7071068f, 1e-5f);

    // The menu's coach carries no weights.
    CCoachMgr::m_bMenuCoach = true;
    // The palm is moved far away on purpose: a weight that still followed it would be at x = -7 -
    // 5.5 = -12.5, while one left alone keeps the 10 from before.
    SetRows(given, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-7, -8, -9});
    std::memcpy(instance->GetTransformData().GetWorldMatrices()[palm].m, given.m, sizeof given.m);
    CCoachMgr::UpdateBoneObjects();
    EXPECT_NEAR(CActorMgr::poGetActorSceneNode(g_iWeightHandler1)->oGetPosition().x, 10.0f, 1e-4f);
}

TEST_F(CoachTest, WithoutPalmBonesTheWeightsStayWhereTheyAre) {
    // A model of a few bones, none of them a palm.
    props::PropNode root{"Long_Hips", -1, 0, 0, 100};
    props::PropNode waist{"Long_Waist", 0, 0, 0, 10};
    Write("data/actors/plain/plain.xac",
          animfile::WriteActorFile(*props::BuildProp("plain", {root, waist}), KCore::Endian::ENDIAN_LITTLE, false).bytes);
    const int h = CActorMgr::iLoadActor("data/actors/plain/plain.xac", Root(), false);
    ASSERT_GE(h, 0);
    CCoachMgr::SetUp(h);
    g_iWeightHandler1 = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
    g_iWeightHandler2 = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
    ASSERT_GE(g_iWeightHandler2, 0);
    // Positions that no palm formula would give by chance, so an untouched weight can be told from
    // one moved to the origin.
    for (int w : {g_iWeightHandler1, g_iWeightHandler2}) CActorMgr::poGetActorSceneNode(w)->SetPosition(1.0f, 2.0f, 3.0f);
    CActorMgr::Update(0.0f);
    CCoachMgr::UpdateBoneObjects();
    for (int w : {g_iWeightHandler1, g_iWeightHandler2}) {
        const MTH_CPoint3 p = CActorMgr::poGetActorSceneNode(w)->oGetPosition();
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(p.z, 3.0f);
    }
    // A bone the model lacks is at the zero point; the root has its transform.
    const MTH_CPoint3 none = CCoachMgr::oGetBonePos("Long_Bicep_R02");
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    MTH_CPoint3 position, rotation;
    ASSERT_TRUE(CCoachMgr::GetRootTransform(&position, &rotation, false));
    EXPECT_NEAR(position.z, 100.0f, 1e-4f);
    EXPECT_NEAR(CCoachMgr::oGetBonePos("Long_Waist").z, 110.0f, 1e-4f);
}

TEST_F(CoachTest, PauseOnlyDisablesTheSlotAndHideHidesTheNode) {
    const int h = SetUpCoach();
    ASSERT_GE(h, 0);
    CCoachMgr::Pause(true);
    EXPECT_TRUE(CCoachMgr::m_bPause);
    EXPECT_FALSE(CActorMgr::bIsEnabled(h));
    CCoachMgr::Pause(false);
    EXPECT_TRUE(CActorMgr::bIsEnabled(h));
    EXPECT_TRUE(CCoachMgr::m_poSceneNode->bIsVisible());
    CCoachMgr::Hide();
    EXPECT_FALSE(CCoachMgr::m_poSceneNode->bIsVisible());
}

// ---- Loading the outfit --------------------------------------------------------------------------

TEST_F(CoachTest, InitLoadsTodaysOutfitUnderTheRoot) {
    OSHostSetCalendarBase(2000, 1, 1);
    CLanguageMgr::m_pfConsoleLanguage = [] { return 7; };
    const std::vector<uint8_t> file = CoachFile(false);
    Archive("data/actors/models/Nerya_Purple/Nerya.pak", {{"data/actors/models/Nerya_Purple/Nerya.xac", file}});
    CPAKFileMgr::DelPAKFile("data/actors/models/Nerya_Purple/Nerya.pak");
    // Emptied just before Init, so the path found in the trace afterwards was written during
    // Init's own load.
    trace.clear();
    CCoachMgr::Init(&graph, 3, actorstest::kMain, actorstest::kAux);
    EXPECT_EQ(CCoachMgr::m_iOutfit, 1);
    ASSERT_GE(CCoachMgr::m_iActorHandler, 0);
    EXPECT_NE(trace.find("data/actors/models/Nerya_Purple/Nerya.xac"), std::string::npos);
    ASSERT_NE(CCoachMgr::m_poSceneNode, nullptr);
    EXPECT_EQ(CCoachMgr::m_poSceneNode->poGetParent(), Root());
    EXPECT_EQ(CCoachMgr::m_poSceneNode->oGetPosition().x, 0.0f);
    EXPECT_EQ(CCoachMgr::m_uiBehaviour, CCoachMgr::BEHAVIOUR_BLINK);
    EXPECT_EQ(CCoachMgr::m_oLookAtCtrl.iGetNbSlots(), 3);
    EXPECT_GT(CCoachMgr::oGetBonePos("Long_Head").z, 140.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CoachTest, AMissingOutfitIsReportedAndTheCoachDoesNothing) {
    OSHostSetCalendarBase(2000, 1, 1);
    // Language 1 with this date gives outfit 6, whose archive this test never writes. The outfit
    // number is still recorded, the handle stays -1, and both the archive and the actor file are
    // named in the notices.
    CLanguageMgr::m_pfConsoleLanguage = [] { return 1; };
    notices.clear();
    CCoachMgr::Init(&graph, 3, actorstest::kMain, actorstest::kAux);
    EXPECT_EQ(CCoachMgr::m_iOutfit, 6);
    EXPECT_EQ(CCoachMgr::m_iActorHandler, -1);
    EXPECT_NE(notices.find("data/actors/models/Ivrel_Purple/Ivrel.pak"), std::string::npos) << notices;
    EXPECT_NE(notices.find("data/actors/models/Ivrel_Purple/Ivrel.xac"), std::string::npos) << notices;
    // Every call on the missing coach does nothing.
    CCoachMgr::AddBehaviour(7);
    CCoachMgr::Update(0.5f);
    CCoachMgr::UpdateBoneObjects();
    CCoachMgr::Hide();
    CCoachMgr::Pause(true);
    const MTH_CPoint3 p = CCoachMgr::oGetBonePos("Long_Head");
    EXPECT_EQ(p.z, 0.0f);
    // Without a coach the call must return false before it touches its output pointers, so null is
    // accepted here.
    EXPECT_FALSE(CCoachMgr::GetRootTransform(nullptr, nullptr, false));
}

// ---- The step ----------------------------------------------------------------------------------------

TEST_F(CoachTest, PrepareStepTurnsTheStepForTheStepDirection) {
    g_iStepHandler = CActorMgr::iLoadActor(kPlainCoach, Root(), false);
    ASSERT_GE(g_iStepHandler, 0);
    CExercise exercise;
    // The table is static but receives the address of a local, so the test must take it out again
    // before it returns.
    CWorkoutMgr::m_apoExercises[0] = &exercise;
    CWorkoutMgr::m_iNumExercises = 1;
    CWorkoutMgr::m_iCurExercise = 0;
    CWorkoutMgr::m_bResting = CWorkoutMgr::m_bFinished = false;
    const float s = 0.7071068f;
    // Direction 0 turns the step by +90 degrees about z and 1 by -90, since 0.7071068 is the sine
    // and cosine of 45 degrees, half the angle. Both other values tried, -1 and 2, give no turn.
    const struct {
        int direction;
        float z, w;
    } cases[] = {{0, s, s}, {1, -s, s}, {-1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}};
    SceneNode* step = CActorMgr::poGetActorSceneNode(g_iStepHandler);
    for (const auto& c : cases) {
        // Each case starts from an orientation that matches none of the results. Otherwise the
        // cases without a turn would also pass if PrepareStep wrote nothing.
        step->SetOrientation(MTH_Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
        exercise.m_iEquipFixSide = c.direction;
        CGame::PrepareStep();
        const MTH_Quaternion q = step->oGetOrientation();
        EXPECT_NEAR(q.x, 0.0f, 1e-6f) << c.direction;
        EXPECT_NEAR(q.y, 0.0f, 1e-6f) << c.direction;
        EXPECT_NEAR(q.z, c.z, 1e-6f) << c.direction;
        EXPECT_NEAR(q.w, c.w, 1e-6f) << c.direction;
    }
    // +90 degrees turns the step's x axis onto y.
    exercise.m_iEquipFixSide = 0;
    CGame::PrepareStep();
    const MTH_CPoint3 x = step->oGetOrientation() * MTH_CPoint3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    // Without a current exercise the step keeps its orientation.
    CWorkoutMgr::m_bResting = true;
    // Resting leaves the table filled but gives no current exercise. The 0.5 must survive, which
    // shows that PrepareStep returns without even resetting the step to no turn.
    step->SetOrientation(MTH_Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    CGame::PrepareStep();
    EXPECT_EQ(step->oGetOrientation().x, 0.5f);
    CWorkoutMgr::m_bResting = false;
    CWorkoutMgr::m_iNumExercises = 0;
    CWorkoutMgr::m_apoExercises[0] = nullptr;
}

}  // namespace
