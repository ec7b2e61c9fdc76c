// Shared by the virtual-screen and reward-effect tests: the actor layer's fixture with the
// particle manager, the camera open and the camera manager's phase, a fixed shared generator, and props written as
// actor files on the test disc.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "foundation/random.h"
#include "render/geometry/geomentity.h"
#include "render/effects/psysmgr.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/props.h"
#include "tests/support/camera_rig.h"
#include "vision/camera.h"
#include "vision/vscreen.h"
#include "vision/vscreenfx.h"

namespace vscreentest {

class VScreenTest : public actorstest::ActorsTest {
protected:
    void SetUp() override {
        actorstest::ActorsTest::SetUp();
        CAnimMgr::Finish();
        CPSysMgr::Init();
        camrig::Open();
        C2DCamMgr::Init(actorstest::kMain, 0);
        FM_giXn_1 = 1234;
        s_iState = 11;
        CGVirtualScreen::m_pfiWorkoutState = [] { return s_iState; };
    }
    void TearDown() override {
        CGVirtualScreen::Finish();
        CGVirtualScreen::m_pfiWorkoutState = nullptr;
        C2DCamMgr::Finish();
        camrig::Reset();
        CAnimMgr::Finish();
        CPSysMgr::Finish();
        actorstest::ActorsTest::TearDown();
    }
    // The prop as an actor file at the path.
    void WriteProp(const std::string& path, const std::vector<props::PropNode>& nodes) {
        std::unique_ptr<Kinema::Actor> actor(props::BuildProp("prop", nodes));
        ASSERT_NE(actor, nullptr);
        Write(path, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes);
    }
    // A still motion of the given length as a motion file at the path.
    void WriteStillMotion(const std::string& path, float fSeconds) {
        std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildStillMotion("still", fSeconds));
        ASSERT_NE(motion, nullptr);
        Write(path, animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, "still").bytes);
    }
    static const Kinema::MotionInstance* Played(int iHandle) { return actorstest::PlayedInstance(iHandle); }
    // The screen model: a face with the anchor in front of it.
    void WriteScreen() {
        WriteProp(CGVirtualScreen::MODEL_PATH, {{"Screen", -1, 1.0f, 2.0f, 1.0f, 1.6f, 1.2f, "vscreen_face"},
                                                {CGVirtualScreen::ANCHOR_NODE, 0, 0.0f, -0.1f, 0.2f}});
    }
    // Gives a loaded actor the prop built in memory, so that it has geometry.
    void GiveGeometry(int iActor, const char* szPath, const std::vector<props::PropNode>& nodes) {
        CAnimatedModel* model = CActorMgr::poGetActorModel(iActor);
        ASSERT_NE(model, nullptr);
        SceneNode* parent = static_cast<SceneNode*>(model->poGetSceneNode()->poGetParent());
        model->Reset();
        ASSERT_TRUE(model->bSetUpActor(props::BuildProp("prop", nodes), szPath, parent));
    }
    static MTH_CPoint4 Parameter(int iActor, eShaderParamIndex index) {
        GeomEntity* e = CActorMgr::poGetActorModel(iActor)->poGetEntity(0);
        return e->poGetGeomSimpleInstance(0)->oGetShaderParameter(index);
    }

    static inline int s_iState = 11;
};

}  // namespace vscreentest
