// Shared by the actor-layer tests: the game's memory blocks for the animation library (main 16,
// auxiliary 25), the library started through the memory hooks, a texture disc, a scene graph
// whose root takes the actors, and the coach built in memory.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/animmgr.h"
#include "animation/library/motioninstance.h"
#include "animation/knmmgr.h"
#include "render/material/matmgr.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "tests/render/render_support.h"
#include "tools/lib/anim/coach.h"

namespace actorstest {

// The motion instance an animation entry plays on its actor, null when none.
inline const Kinema::MotionInstance* PlayedInstance(int iHandle) {
    const CAnimMgr::TAnimRecord* record = CAnimMgr::poGetAnimRecord(iHandle);
    return record && record->poMotion ? record->poMotion->poGetMotionInstance() : nullptr;
}

constexpr int kMain = 16;
constexpr int kAux = 25;

class ActorsTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        for (int b : {kMain, kAux}) {
            if (gpoMB[b]) MemBlockEnd(b, nullptr);
            MEMSys_ForceSuperBlock(b == kMain ? 0 : 1);
            ASSERT_TRUE(MemBlockInit(b, b == kMain ? 0xA00000 : 0x100000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        }
        MEMSys_ForceSuperBlock(-1);
        MemBlockSet(kMain);
        s_errors = &errors;
        m_savedCallback = gErrorCallback;
        gErrorCallback = [](char* szMessage) { s_errors->push_back(szMessage); };
        s_notices = &notices;
        ERR_SetNoticeSink([](const char* szLine) { *s_notices += szLine; *s_notices += "\n"; });
        CKNMMgr::Init(kMain, kAux);
        CActorMgr::Init();
        CActorMgr::m_poSceneGraph = &graph;
    }
    void TearDown() override {
        CActorMgr::Finish();
        CActorMgr::Init();
        CActorMgr::m_poSceneGraph = nullptr;
        CKNMMgr::Finish();
        DeleteChildren(graph.GetRootSceneNode());
        graph.DestroyGraph();
        GEOM_MatMgr::Reset();
        GEOM_MatShaderMgr::Reset();
        ERR_SetNoticeSink(nullptr);
        gErrorCallback = m_savedCallback;
        rendertest::TextureDiscTest::TearDown();
        for (int b : {kMain, kAux}) MemBlockEnd(b, nullptr);
    }
    // The scene nodes the models made (plain heap memory outside the game thread).
    static void DeleteChildren(Node* node) {
        if (!node) return;
        while (node->iGetNbChildNode() > 0) {
            Node* child = node->poGetChildNode(node->iGetNbChildNode() - 1);
            DeleteChildren(child);
            delete child;
        }
    }
    static Kinema::Actor* Coach() {
        coach::Options options;
        return coach::BuildCoach(options);
    }
    SceneNode* Root() { return graph.GetRootSceneNode(); }

    SceneGraphManager graph{"actors"};
    std::vector<std::string> errors;
    std::string notices;
    TErrorCallback m_savedCallback = nullptr;

private:
    static inline std::vector<std::string>* s_errors = nullptr;
    static inline std::string* s_notices = nullptr;
};

}  // namespace actorstest
