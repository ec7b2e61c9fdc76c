/*
 * Keeps two tables of loaded controllers, one for skeletal motions and one for morph poses, and
 * plays them on one current actor. A load appends a record and returns its index as the handle;
 * plays, stops and queries turn the handle back into a record and refuse it when it is out of
 * range or unloaded. SetActor comes before the playback settings and the plays, since these work
 * through the model and settings pointers it caches. Static block numbers decide where the library
 * allocates, and unloading takes a motion off the loaded actors before its controller is
 * destroyed.
 */
#include "animation/animmgr.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/knmmgr.h"
#include "animation/library/kinema.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"

int g_iBallHandler = -1;

int CAnimMgr::m_iAnimsLoaded = 0;
int CAnimMgr::m_iMorphsLoaded = 0;
int CAnimMgr::m_iActorHandler = -1;
CAnimatedModel* CAnimMgr::m_poActorModel = nullptr;
PBInfo* CAnimMgr::m_pstPBInfo = nullptr;
CMotionEventHandler CAnimMgr::m_oEventHandler;
// Indexes of the two motions that PlayAnimation accompanies with an actor fade. iLoadAnimation
// recognises them by name; they stay -1 until such a motion is loaded.
int CAnimMgr::m_iFadeInHandler = -1;
int CAnimMgr::m_iFadeOutHandler = -1;
// Block for new loads, copied into each record so that it can later be unloaded by block; -1 sends
// the load to the standard block.
int CAnimMgr::m_iMotionMemBlock = -1;
int CAnimMgr::m_iStandardMemBlock = -1;
bool CAnimMgr::m_bEnableMorphs = false;
bool CAnimMgr::m_bInExercises = false;
bool CAnimMgr::m_bReuseMotion = false;

namespace {

using TAnimRecord = CAnimMgr::TAnimRecord;

// A handle is an index into its table. Unloading one entry leaves a gap instead of moving the
// later ones, so the other handles stay valid. Loads append and do not refill gaps, so gaps count
// towards MAX_ANIMS until UnloadAll sets the counts back to 0.
TAnimRecord s_aoAnims[CAnimMgr::MAX_ANIMS];
TAnimRecord s_aoMorphs[CAnimMgr::MAX_ANIMS];

bool bInRange(int iHandle, int iCount) { return iHandle >= 0 && iHandle < iCount; }

// The gate for motion handles: an index past the count and a gap both give null, so a handle kept
// after its entry was unloaded is refused.
TAnimRecord* poLoadedAnim(int iHandle) {
    return bInRange(iHandle, CAnimMgr::m_iAnimsLoaded) && s_aoAnims[iHandle].bLoaded ? &s_aoAnims[iHandle] : nullptr;
}

TAnimRecord* poLoadedMorph(int iHandle) {
    return bInRange(iHandle, CAnimMgr::m_iMorphsLoaded) && s_aoMorphs[iHandle].bLoaded ? &s_aoMorphs[iHandle] : nullptr;
}

// The file of a name: the extension added unless the name has at most four characters or its
// fourth character from the end is '.'.
void FileName(const char* szName, const char* szExtension, char (&szFile)[CAnimMgr::NAME_SIZE + 8]) {
    const size_t uiLength = std::strlen(szName);
    // "walk01" becomes "walk01.xsm"; "walk01.xsm" stays as it is, and so does "walk", which has
    // just four characters. The length test also keeps the index from going below zero. The
    // longest name bNameFits accepts, NAME_SIZE - 1 characters, needs NAME_SIZE + 4 bytes with
    // extension and terminator, which the buffer holds.
    const bool bAdd = uiLength > 4 && szName[uiLength - 4] != '.';
    std::snprintf(szFile, sizeof szFile, "%s%s", szName, bAdd ? szExtension : "");
}

// The library's allocations go to the motion block, else the standard block.
void SelectLoadMemory() {
    if (CAnimMgr::m_iMotionMemBlock < 0)
        CKNMMgr::UseMainMemory(static_cast<unsigned int>(CAnimMgr::m_iStandardMemBlock));
    else
        CKNMMgr::UseOsMemory(static_cast<unsigned int>(CAnimMgr::m_iMotionMemBlock));
}

// The entry's motion data is played in its block (-1: the auxiliary block) when it has one or in
// exercises, else in the standard block.
void SelectPlayMemory(const TAnimRecord& roRecord) {
    // The block comes from the record, not from m_iMotionMemBlock, which may have changed since
    // the entry was loaded.
    if (roRecord.iMemBlock != -1 || CAnimMgr::m_bInExercises)
        CKNMMgr::UseOsMemory(static_cast<unsigned int>(roRecord.iMemBlock));
    else
        CKNMMgr::UseMainMemory(static_cast<unsigned int>(CAnimMgr::m_iStandardMemBlock));
}

// The archive manager reads in the standard block during a load.
class CArchiveBlockScope {
public:
    // The manager's block is saved before it is replaced, and the destructor puts it back on every
    // way out of the scope. A negative standard block leaves the manager's own choice in place.
    CArchiveBlockScope() : m_iSaved(CPAKFileMgr::m_iMemBlock) {
        if (CAnimMgr::m_iStandardMemBlock >= 0) CPAKFileMgr::m_iMemBlock = CAnimMgr::m_iStandardMemBlock;
    }
    ~CArchiveBlockScope() { CPAKFileMgr::m_iMemBlock = m_iSaved; }

private:
    int m_iSaved;
};

// Must pass before the name is used: the loads compare and measure it without a null test, and
// FileName's buffer relies on the length limit.
bool bNameFits(const char* szName) {
    if (!szName) return false;
    if (std::strlen(szName) < CAnimMgr::NAME_SIZE) return true;
    ERR_Notice("%.64s...: the animation's name is too long (%zu characters): not loaded", szName, std::strlen(szName));
    return false;
}

bool bTableHasRoom(int iCount, const char* szName) {
    if (iCount < CAnimMgr::MAX_ANIMS) return true;
    ERR_Notice("%s: the animation table is full (%d entries): not loaded", szName, CAnimMgr::MAX_ANIMS);
    return false;
}

// Every loaded actor's model.
template <typename TVisit>
void ForEachModel(TVisit Visit) {
    for (int i = 0; i < CActorMgr::m_iActorsLoaded; ++i) Visit(CActorMgr::m_aoActors[i].m_oModel);
}

// The entry unloaded: no instance of its motion left on any actor, its controller destroyed.
// Without the library its motion went with it: the controller is only forgotten.
void Unload(TAnimRecord& roRecord) {
    if (roRecord.poMotion) {
        // The instances go first, on all loaded actors and not just the current one, because they
        // play the motion that the controller's destruction takes away.
        ForEachModel([&](CAnimatedModel& roModel) { roModel.DropMotion(roRecord.poMotion); });
        if (Kinema::gKinema) delete roRecord.poMotion;
    }
    if (roRecord.poPose) {
        ForEachModel([&](CAnimatedModel& roModel) { roModel.DropPose(roRecord.poPose); });
        if (Kinema::gKinema) delete roRecord.poPose;
    }
    roRecord.poMotion = nullptr;
    roRecord.poPose = nullptr;
    roRecord.szName[0] = '$';
    roRecord.bLoaded = false;
}

void UnloadAll() {
    // Needs the counts as they stand: setting them to 0 first would skip the entries and leave
    // their controllers behind. Morphs are unloaded here whatever m_bEnableMorphs says.
    for (int i = 0; i < CAnimMgr::m_iAnimsLoaded; ++i)
        if (s_aoAnims[i].bLoaded) Unload(s_aoAnims[i]);
    for (int i = 0; i < CAnimMgr::m_iMorphsLoaded; ++i)
        if (s_aoMorphs[i].bLoaded) Unload(s_aoMorphs[i]);
    CAnimMgr::m_iAnimsLoaded = 0;
    CAnimMgr::m_iMorphsLoaded = 0;
}

void SetRecordName(TAnimRecord& roRecord, const char* szName, int iMemBlock) {
    std::snprintf(roRecord.szName, sizeof roRecord.szName, "%s", szName);
    roRecord.iMemBlock = iMemBlock;
    roRecord.bLoaded = false;
}

// Fills the record with a new controller (host memory) loaded from the file through the archive
// block; a failed load leaves the record empty, its position taken by the next load.
template <typename TController>
bool bLoadRecord(TAnimRecord& roRecord, TController* TAnimRecord::*ppoController,
                 bool (TController::*pfLoad)(const char*), const char* szName, const char* szFile) {
    // ppoController picks the record's poMotion or poPose and pfLoad the matching loader, so both
    // tables share this path. The record stays marked as not loaded until the file is in.
    SetRecordName(roRecord, szName, CAnimMgr::m_iMotionMemBlock);
    {
        // The host scope covers only the controller object itself; it closes before the file is
        // loaded.
        HostAllocScope oHost;
        roRecord.*ppoController = new TController;
    }
    bool bLoaded;
    {
        CArchiveBlockScope oArchive;
        bLoaded = ((roRecord.*ppoController)->*pfLoad)(szFile);
    }
    if (!bLoaded) {
        delete (roRecord.*ppoController);
        // Clearing the whole record also drops the pointer just deleted, which would otherwise
        // dangle in the table.
        roRecord = TAnimRecord{};
        return false;
    }
    roRecord.bLoaded = true;
    return true;
}

}  // namespace

void CAnimMgr::Init(int iStandardBlock) {
    // Comes before the resets below because it works on the tables and counts of the previous
    // phase.
    UnloadAll();
    m_iActorHandler = -1;
    m_poActorModel = nullptr;
    m_pstPBInfo = nullptr;
    m_oEventHandler.Init();
    m_iMotionMemBlock = -1;
    m_iStandardMemBlock = iStandardBlock;
    m_bEnableMorphs = false;
    m_bInExercises = false;
    // Handles of the last phase would fade actors of this one.
    m_iFadeInHandler = -1;
    m_iFadeOutHandler = -1;
}

void CAnimMgr::Finish() {
    UnloadAll();
    m_iActorHandler = -1;
    m_poActorModel = nullptr;
    m_pstPBInfo = nullptr;
}

int CAnimMgr::iLoadAnimation(const char* szName) {
    if (!bNameFits(szName)) return -1;
    CKNMMemoryScope oScope;
    SelectLoadMemory();
    // An entry is shared only within its block, so unloading one block cannot take a motion away
    // from a user of another. With "walk01" loaded in block 2 and then in block 3 there are two
    // handles; asking again in block 3 returns the second.
    for (int i = 0; i < m_iAnimsLoaded; ++i)
        if (s_aoAnims[i].bLoaded && s_aoAnims[i].iMemBlock == m_iMotionMemBlock &&
            strcasecmp(s_aoAnims[i].szName, szName) == 0)
            return i;
    if (!bTableHasRoom(m_iAnimsLoaded, szName)) return -1;
    char szFile[NAME_SIZE + 8];
    FileName(szName, ".xsm", szFile);

    const int iHandle = m_iAnimsLoaded;
    if (!bLoadRecord(s_aoAnims[iHandle], &TAnimRecord::poMotion, &CMotionController::bLoadMotionFromDVD, szName,
                     szFile))
        return -1;
    // The count rises only after a successful load, so a failed one never becomes reachable
    // through a handle.
    ++m_iAnimsLoaded;
    // When a fade motion is loaded into several blocks, the latest load is the one that triggers
    // the fade.
    if (strcasecmp(szName, FADE_IN_ANIM) == 0) m_iFadeInHandler = iHandle;
    if (strcasecmp(szName, FADE_OUT_ANIM) == 0) m_iFadeOutHandler = iHandle;
    return iHandle;
}

int CAnimMgr::iLoadMorph(const char* szName) {
    if (!m_bEnableMorphs || !bNameFits(szName)) return -1;
    CKNMMemoryScope oScope;
    SelectLoadMemory();
    // Only a load without a motion block looks for an existing entry, and it accepts a match from
    // any block. With a block set, the same name is loaded again into a new entry.
    if (m_iMotionMemBlock == -1)
        for (int i = 0; i < m_iMorphsLoaded; ++i)
            if (s_aoMorphs[i].bLoaded && strcasecmp(s_aoMorphs[i].szName, szName) == 0) return i;
    if (!bTableHasRoom(m_iMorphsLoaded, szName)) return -1;
    char szFile[NAME_SIZE + 8];
    FileName(szName, ".xpm", szFile);

    const int iHandle = m_iMorphsLoaded;
    if (!bLoadRecord(s_aoMorphs[iHandle], &TAnimRecord::poPose, &CPoseController::bLoadPoseFromDVD, szName, szFile))
        return -1;
    ++m_iMorphsLoaded;
    return iHandle;
}

void CAnimMgr::InvalidateAnims(int iMemBlock) {
    for (int i = 0; i < m_iAnimsLoaded; ++i) {
        TAnimRecord& roRecord = s_aoAnims[i];
        // -1 unloads every loaded entry. The count is left alone to keep the surviving handles
        // valid. A fade handle may go on naming a gap, which does no harm because PlayAnimation
        // refuses the entry before it compares handles.
        if (roRecord.bLoaded && (iMemBlock == -1 || roRecord.iMemBlock == iMemBlock)) Unload(roRecord);
    }
    // The ball's motions stop, when the ball is a loaded actor.
    if (CActorMgr::ActorSlot* poBall = CActorMgr::poGetSlot(g_iBallHandler))
        poBall->m_oModel.DetachMotionController(nullptr);
}

void CAnimMgr::InvalidateMorphs(int iMemBlock) {
    if (!m_bEnableMorphs) return;
    for (int i = 0; i < m_iMorphsLoaded; ++i) {
        TAnimRecord& roRecord = s_aoMorphs[i];
        if (roRecord.bLoaded && (iMemBlock == -1 || roRecord.iMemBlock == iMemBlock)) Unload(roRecord);
    }
}

void CAnimMgr::SetActor(int iActor) {
    m_iActorHandler = iActor;
    // Looked up once and cached, so the calls below act on this actor until the next SetActor.
    // They test both pointers for null, as a lookup may find nothing.
    m_poActorModel = CActorMgr::poGetActorModel(iActor);
    m_pstPBInfo = CActorMgr::poGetPBInfo(iActor);
}

namespace {
// One field of the current actor's playback settings.
template <typename T>
void SetField(T PBInfo::*pField, T value) {
    // Without a current actor's settings the value is dropped, not kept for an actor chosen later.
    if (CAnimMgr::m_pstPBInfo) CAnimMgr::m_pstPBInfo->*pField = value;
}
}  // namespace

void CAnimMgr::SetNumLoops(int iLoops) { SetField(&PBInfo::iNumLoops, iLoops); }
void CAnimMgr::SetBlendInTime(float fSeconds) { SetField(&PBInfo::fBlendInTime, fSeconds); }
void CAnimMgr::SetBlendOutTime(float fSeconds) { SetField(&PBInfo::fBlendOutTime, fSeconds); }
void CAnimMgr::SetPlaybackMode(int iMode) { SetField(&PBInfo::iPlayMode, iMode); }
void CAnimMgr::SetPlaySpeed(float fSpeed) { SetField(&PBInfo::fPlaySpeed, fSpeed); }
void CAnimMgr::SetWeight(float fWeight) { SetField(&PBInfo::fWeight, fWeight); }
void CAnimMgr::EnableMixing(bool bMixing) { SetField(&PBInfo::bMix, bMixing); }
void CAnimMgr::EnableMirroring(bool bMirroring) { SetField(&PBInfo::bMirror, bMirroring); }
// Goes by the actor handle, not the cached pointer, and hands over the whole set of settings at
// once.
void CAnimMgr::SetPlaybackInfo(const PBInfo& roInfo) { CActorMgr::SetPBInfo(m_iActorHandler, roInfo); }

void CAnimMgr::PlayAnimation(int iHandle) {
    const TAnimRecord* poRecord = poLoadedAnim(iHandle);
    if (!poRecord) {
        scr_printf("Invalid animation asked to be played\n");
        return;
    }
    CKNMMemoryScope oScope;
    SelectPlayMemory(*poRecord);
    // An unset fade handle of -1 cannot match here, since poLoadedAnim has already refused a
    // handle of -1. The fade comes on top of the motion, which is still attached below.
    if (iHandle == m_iFadeInHandler) CActorMgr::FadeInActor(m_iActorHandler, FADE_IN_TIME);
    if (iHandle == m_iFadeOutHandler) CActorMgr::FadeOutActor(m_iActorHandler, FADE_OUT_TIME);
    if (m_poActorModel) m_poActorModel->AttachMotionController(poRecord->poMotion, m_pstPBInfo, m_bReuseMotion);
}

void CAnimMgr::PlayAnimLastFrame(int iHandle) {
    const TAnimRecord* poRecord = poLoadedAnim(iHandle);
    if (!poRecord || !m_poActorModel) return;
    // Passes false whatever m_bReuseMotion says, so the motion gets a new instance instead of
    // restarting the one already playing.
    m_poActorModel->AttachMotionController(poRecord->poMotion, m_pstPBInfo, false);
    Kinema::MotionInstance* poInst = poRecord->poMotion->poGetMotionInstance();
    if (!poInst || !poInst->GetMotion()) return;
    poInst->SetFreezeAtLastFrame(true);
    // That motion alone goes to its last frame at full weight, whatever its speed; the model is
    // updated without time passing, so the other layers stay where they are.
    poInst->JumpToLastFrame();
    // The blend time of 0 sets the weight at once. A timed blend would not advance, because the
    // update below passes no time.
    poInst->SetWeight(poInst->GetTargetWeight(), 0.0f);
    m_poActorModel->Update(0.0f);
}

void CAnimMgr::StopAnimation(int iHandle) {
    if (!m_poActorModel) return;
    // Only -1 means every motion; another negative handle is out of range and stops nothing.
    // StopMorph differs and takes any negative handle as all.
    if (iHandle == -1) {
        m_poActorModel->DetachMotionController(nullptr);
        return;
    }
    if (const TAnimRecord* poRecord = poLoadedAnim(iHandle)) m_poActorModel->DetachMotionController(poRecord->poMotion);
}

bool CAnimMgr::bIsPlayingAnimation(int iHandle) {
    const TAnimRecord* poRecord = poLoadedAnim(iHandle);
    // Asks the controller and not the current model, so the answer does not depend on SetActor.
    return poRecord && poRecord->poMotion->bIsPlaying();
}

float CAnimMgr::fGetAnimMaxTime(int iHandle) {
    const TAnimRecord* poRecord = poLoadedAnim(iHandle);
    const Kinema::MotionInstance* poInst = poRecord ? poRecord->poMotion->poGetMotionInstance() : nullptr;
    // The length is read through the controller's instance, so a motion that is loaded but has no
    // instance gives 0 and not its real length.
    return poInst && poInst->GetMotion() ? poInst->GetMotion()->GetMaxTime() : 0.0f;
}

float CAnimMgr::fGetAnimCurrentTime(int iHandle) {
    const TAnimRecord* poRecord = poLoadedAnim(iHandle);
    const Kinema::MotionInstance* poInst = poRecord ? poRecord->poMotion->poGetMotionInstance() : nullptr;
    return poInst ? poInst->GetCurrentTime() : 0.0f;
}

void CAnimMgr::PlayMorph(int iHandle, bool bFlag) {
    const TAnimRecord* poRecord = m_bEnableMorphs ? poLoadedMorph(iHandle) : nullptr;
    if (!poRecord) return;
    CKNMMemoryScope oScope;
    // Unlike SelectPlayMemory, this choice ignores m_bInExercises: a record without a block uses
    // the standard block even in exercises.
    if (poRecord->iMemBlock != -1)
        CKNMMgr::UseOsMemory(static_cast<unsigned int>(poRecord->iMemBlock));
    else
        CKNMMgr::UseMainMemory(static_cast<unsigned int>(m_iStandardMemBlock));
    if (m_poActorModel) m_poActorModel->AttachPoseController(poRecord->poPose, bFlag, m_bReuseMotion);
}

void CAnimMgr::StopMorph(int iHandle) {
    if (!m_bEnableMorphs || !m_poActorModel) return;
    if (iHandle < 0) {
        m_poActorModel->DetachPoseController(nullptr);
        return;
    }
    if (const TAnimRecord* poRecord = poLoadedMorph(iHandle)) m_poActorModel->DetachPoseController(poRecord->poPose);
}

bool CAnimMgr::bIsPlayingMorph(int iHandle) {
    const TAnimRecord* poRecord = poLoadedMorph(iHandle);
    const Kinema::MotionInstance* poInst = poRecord ? poRecord->poPose->poGetMotionInstance() : nullptr;
    // A morph that is being stopped already counts as not playing, even though its instance still
    // exists.
    return poInst && !poInst->HasEnded() && !poInst->IsStopping();
}

int CAnimMgr::iRegisterManualMorph(const char* szName) {
    // The registration belongs to the current actor's model, so an index obtained here should not
    // be used after SetActor has picked another actor.
    return m_poActorModel ? m_poActorModel->iRegisterManualMorph(szName) : -1;
}

bool CAnimMgr::bSetManualMorph(const char* szName, float fWeight, float fTime) {
    return m_poActorModel && m_poActorModel->bSetManualMorph(szName, fWeight, fTime);
}

bool CAnimMgr::bSetManualMorph(int iIndex, float fWeight, float fTime) {
    return m_poActorModel && m_poActorModel->bSetManualMorph(iIndex, fWeight, fTime);
}

const CAnimMgr::TAnimRecord* CAnimMgr::poGetAnimRecord(int iHandle) {
    // Only the range is tested, so a gap is returned as well, with bLoaded false and null
    // controllers. Callers have to check bLoaded before using the entry; the same holds for
    // poGetMorphRecord.
    return bInRange(iHandle, m_iAnimsLoaded) ? &s_aoAnims[iHandle] : nullptr;
}

const CAnimMgr::TAnimRecord* CAnimMgr::poGetMorphRecord(int iHandle) {
    return bInRange(iHandle, m_iMorphsLoaded) ? &s_aoMorphs[iHandle] : nullptr;
}
