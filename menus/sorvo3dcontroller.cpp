/*
 * Plays the slides of the two menu panels and holds back the page push or pop that belongs to
 * them. OnPushPage and OnPopPage decide from the queue and the page count whether a request waits
 * for an animation or goes ahead at once. Update turns animation time into shader parameters,
 * makes the held pushes and pops once past the middle and drops finished entries. Those late calls
 * go through the same stack and may come back to the two hooks, so an entry is emptied before its
 * call is made.
 */
#include "menus/sorvo3dcontroller.h"

#include <algorithm>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/animmgr.h"
#include "foundation/memblock.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/pagestack.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "render/camera/camera.h"
#include "render/geometry/geomentity.h"
#include "render/material/mat.h"
#include "render/material/mattechnique.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "vision/visionhooks.h"

namespace SorvoCorvane {

void (*Sorvo3DController::ms_pfnStopSpeech)() = nullptr;

void Sorvo3DController::Init(sorvo::Engine* poEngine, SceneGraphManager* poSceneGraph, int iMemBlock) {
    m_poEngine = poEngine;
    m_poSceneGraph = poSceneGraph;
    m_iMemBlock = iMemBlock;
    CMemBlockScope oBlock(iMemBlock);
    if (poSceneGraph && poSceneGraph->GetRootSceneNode()) {
        SceneNode* poRoot = poSceneGraph->GetRootSceneNode();
        m_poPanelNode = poRoot->poCreateChildSceneNode(MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_Quaternion());
        // The panels are drawn by Render, not by the scene graph.
        if (m_poPanelNode) poRoot->RemoveChild(m_poPanelNode);
    }
    CTexMgr::m_bTextureSharing = true;
    for (int& riPanel : m_aiPanel) riPanel = CActorMgr::iLoadActor(PANEL_ACTOR, m_poPanelNode, false);
    m_iEnterAnim = CAnimMgr::iLoadAnimation(ENTER_ANIM);
    m_iExitAnim = CAnimMgr::iLoadAnimation(EXIT_ANIM);
    // At rest panel 0 stands on the last frame of the exit and panel 1 on that of the enter.
    const int aiLast[2] = {m_iExitAnim, m_iEnterAnim};
    for (int i = 0; i < 2; ++i) {
        CAnimMgr::SetActor(m_aiPanel[i]);
        CAnimMgr::PlayAnimLastFrame(aiLast[i]);
        SetParameter(i, 0.0f, 0.0f);
    }
}

void Sorvo3DController::SetParameter(int iPanel, float fA, float fB) {
    // Kept even when the actor has no model, so the getters still tell what was set. iPanel is an
    // index into m_aiPanel, not an actor number.
    m_afParameter[iPanel][0] = fA;
    m_afParameter[iPanel][1] = fB;
    if (CAnimatedModel* poModel = CActorMgr::poGetActorModel(m_aiPanel[iPanel]))
        poModel->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(fA, fB, 0.0f, 0.0f));
}

void Sorvo3DController::SetInput(bool bEnabled) {
    if (SorvoManager* poHost = SorvoManager::GetSingleton()) poHost->EnableInput(bEnabled);
}

int Sorvo3DController::iPageCount() const { return m_poEngine ? m_poEngine->GetPageStack().GetNbPages() : 0; }

void Sorvo3DController::Play(int iActor, int iAnim) {
    CAnimMgr::SetActor(iActor);
    // One loop, so the animation ends by itself; Update waits for that to drop the entry and
    // switch input back on.
    CAnimMgr::SetNumLoops(1);
    CAnimMgr::m_bReuseMotion = true;
    CAnimMgr::SetPlaySpeed(1.0f);
    CAnimMgr::PlayAnimation(iAnim);
    CAnimMgr::m_bReuseMotion = false;
}

bool Sorvo3DController::OnPushPage(sorvo::Page* poPage, bool, char) {
    int iExits = 0;
    AnimInfo* poEnter = nullptr;
    for (AnimInfo& roInfo : m_oAnimQueue) {
        if (roInfo.eType != AnimInfo::ENTER)
            ++iExits;
        else if (!poEnter)
            poEnter = &roInfo;
    }
    // True when every page on the stack is already leaving. With no pages and no exits both panels
    // start; with one page whose exit is queued, 1 == 1 holds and only the enter is added, as the
    // exit is already playing.
    if (iPageCount() == iExits && !poEnter) {
        if (iExits == 0) {
            AnimInfo oExit;
            oExit.iActor = m_aiPanel[m_iFrontPanel];
            oExit.iAnim = m_iExitAnim;
            m_oAnimQueue.push_back(oExit);
            Play(oExit.iActor, oExit.iAnim);
        }
        AnimInfo oEnter;
        oEnter.eType = AnimInfo::ENTER;
        oEnter.iActor = m_aiPanel[iOther(m_iFrontPanel)];
        oEnter.iAnim = m_iEnterAnim;
        oEnter.apoPages.push_back(poPage);
        m_oAnimQueue.push_back(oEnter);
        Play(oEnter.iActor, oEnter.iAnim);
        SetInput(false);
        return true;
    }
    // Pages asked for while an enter still carries pages join it, in order.
    if (poEnter && !poEnter->apoPages.empty()) {
        poEnter->apoPages.push_back(poPage);
        SetInput(false);
        return true;
    }
    // The stack pushes at once. Pushes made by Update end here too: their enter is still queued
    // but no longer carries pages.
    return false;
}

bool Sorvo3DController::OnPopPage(bool, char, bool) {
    int iEntersBeforeExit = 0, iPendingPops = 0;
    bool bExitQueued = false;
    for (const AnimInfo& roInfo : m_oAnimQueue) {
        if (roInfo.eType == AnimInfo::ENTER) {
            if (!bExitQueued) ++iEntersBeforeExit;
        } else {
            bExitQueued = true;
            if (roInfo.bPopPending) ++iPendingPops;
        }
    }
    // Every page on the stack is already leaving: a further pop finds none (popping one now would
    // leave the pending pop to take the next page pushed).
    if (iPendingPops > 0 && iPageCount() <= iPendingPops) return true;
    // One page and an empty queue give 0 + 1, so the pop waits for an exit; two pages give 0 + 2
    // and the stack pops at once. A queued exit also lets the pop through, which is how the pop
    // made by Update reaches the stack.
    if (iEntersBeforeExit + iPageCount() != 1 || bExitQueued) return false;
    SetParameter(iOther(m_iFrontPanel), 1.0f, 0.0f);
    SetParameter(m_iFrontPanel, 0.0f, 1.0f);
    AnimInfo oExit;
    oExit.iActor = m_aiPanel[m_iFrontPanel];
    oExit.iAnim = m_iExitAnim;
    oExit.bPopPending = true;
    m_oAnimQueue.push_back(oExit);
    Play(oExit.iActor, oExit.iAnim);
    SetInput(false);
    // In the front end (no in-workout package loaded) the coach stops talking.
    SorvoManager* poHost = SorvoManager::GetSingleton();
    SorvoPackageLoader* poLoader = poHost ? poHost->poGetPackageLoader() : nullptr;
    if ((!poLoader || !poLoader->GetPackage("InGame.mgb")) && ms_pfnStopSpeech) ms_pfnStopSpeech();
    return true;
}

void Sorvo3DController::Update(float) {
    std::vector<bool> abFinished(m_oAnimQueue.size(), false);
    // Pushes and pops made here may reach OnPushPage and OnPopPage, which may append entries:
    // the entry is found again by index each time.
    for (size_t i = 0; i < abFinished.size(); ++i) {
        const int iAnim = m_oAnimQueue[i].iAnim;
        const float fLength = CAnimMgr::fGetAnimMaxTime(iAnim);
        const float fTime = CAnimMgr::fGetAnimCurrentTime(iAnim);
        // An animation with no length counts as being at its end, which also avoids a division by
        // zero.
        const float t = fLength > 0.0f ? fTime / fLength : 1.0f;
        const bool bHalfWay = fTime >= 0.5f * fLength;
        const int iPanel = m_oAnimQueue[i].iActor == m_aiPanel[1] ? 1 : 0;
        if (m_oAnimQueue[i].eType != AnimInfo::ENTER) {
            // The whole change falls in the first half: t = 0.25 gives (0.5, 0.5), and from t =
            // 0.5 on the pair is (1, 0).
            const float f = std::min(2.0f * t, 1.0f);
            SetParameter(iPanel, f, 1.0f - f);
            if (m_oAnimQueue[i].bPopPending && bHalfWay) {
                // Cleared before the pop: OnPopPage would otherwise count it as pending, find one
                // page for one pop and swallow it.
                m_oAnimQueue[i].bPopPending = false;
                if (m_poEngine) m_poEngine->GetPageStack().Pop(false, 0, false);
                if (m_oAnimQueue[i].iActor != m_aiPanel[m_iFrontPanel]) m_iFrontPanel = iOther(m_iFrontPanel);
            }
        } else {
            // Unlike in an exit the two values overlap: t = 0.25 gives (1, 0.5), the middle (1, 1)
            // and t = 0.75 (0.5, 1).
            SetParameter(iPanel, std::min(2.0f * (1.0f - t), 1.0f), std::min(2.0f * t, 1.0f));
            if (!m_oAnimQueue[i].apoPages.empty() && bHalfWay) {
                // The entry carries nothing while its pages are pushed, so the pushes pass the hook.
                std::vector<sorvo::Page*> apoPages;
                apoPages.swap(m_oAnimQueue[i].apoPages);
                for (sorvo::Page* poPage : apoPages)
                    if (m_poEngine && poPage) m_poEngine->GetPageStack().Push(poPage, true, 0);
                if (m_oAnimQueue[i].iActor == m_aiPanel[m_iFrontPanel]) m_iFrontPanel = iOther(m_iFrontPanel);
            }
        }
        // Tested after the half-way work, so an entry past its middle makes its push or pop before
        // it is dropped.
        if (!CAnimMgr::bIsPlayingAnimation(iAnim)) {
            abFinished[i] = true;
            SetInput(true);
        }
    }
    size_t uiKept = 0;
    // Closes the gaps in order. Entries appended during the loop above have no flag yet and are
    // kept for the next Update.
    for (size_t i = 0; i < m_oAnimQueue.size(); ++i)
        if (i >= abFinished.size() || !abFinished[i]) m_oAnimQueue[uiKept++] = m_oAnimQueue[i];
    m_oAnimQueue.resize(uiKept);
}

namespace {

// The first pass of the panel model's material, whose depth flags set the panel's drawing.
GEOM_MatPass* poPanelPass(CAnimatedModel* poModel) {
    GeomEntity* poEntity = poModel && poModel->iGetNbEntities() > 0 ? poModel->poGetEntity(0) : nullptr;
    GeomSimpleInstance* poSimple = poEntity ? poEntity->poGetGeomSimpleInstance(0) : nullptr;
    GEOM_Mat* poMat = poSimple ? poSimple->m_poMaterial : nullptr;
    GEOM_MatTechnique* poTechnique = poMat ? poMat->poGetTechnique(0) : nullptr;
    return poTechnique ? poTechnique->poGetPass(0) : nullptr;
}

void DrawPanel(int iActor, bool bDepth) {
    CAnimatedModel* poModel = CActorMgr::poGetActorModel(iActor);
    if (!poModel) return;
    // Written before each draw, so the flags are right even if both panels use one material.
    if (GEOM_MatPass* poPass = poPanelPass(poModel)) poPass->m_bDepthTest = poPass->m_bDepthWrite = bDepth;
    poModel->Render(false);
}

}  // namespace

void Sorvo3DController::Render() {
    Camera* poCamera = CVisionHooks::ms_pfnSceneCamera ? CVisionHooks::ms_pfnSceneCamera() : nullptr;
    if (!m_poPanelNode || !poCamera) return;
    const MTH_CPoint3& roEye = poCamera->roGetEye();
    m_poPanelNode->SetPosition(roEye.x + OFFSET_X, roEye.y + OFFSET_Y, roEye.z + OFFSET_Z);
    // The node is outside the scene graph, so its new position is passed on here, before the
    // panels are drawn.
    m_poPanelNode->I_UpdateNode(true, true);
    // The front panel goes first and writes depth; the other ignores depth and so lies over it
    // where they overlap.
    DrawPanel(m_aiPanel[m_iFrontPanel], true);
    DrawPanel(m_aiPanel[iOther(m_iFrontPanel)], false);
}

}  // namespace SorvoCorvane
