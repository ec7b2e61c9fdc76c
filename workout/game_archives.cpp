// The exercise archives of a workout: the first one loaded under the introduction, each next
// one in the background during the exercise before it, into the two exercise blocks in turn.
#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "workout/exerarchive.h"
#include "workout/game.h"
#include "workout/workoutmgr.h"

// Whatever points into the block goes before the block is emptied.
void CGame::ClearExerciseBlock(int iMemBlock) {
    CAnimMgr::InvalidateAnims(iMemBlock);
    CAnimMgr::InvalidateMorphs(iMemBlock);
    CActorMgr::Update(0.0f);
    CSndSys::InvalidateData(iMemBlock);
    CQVZLoadMgr::Invalidate(iMemBlock);
}

bool CGame::bSetExerciseFilename(CExercise* e) {
    const char* szName = e ? e->szGetName(0) : nullptr;
    if (bExerciseArchivePath(gsszExerciseFilename, sizeof gsszExerciseFilename, CLanguageMgr::szGetLanguage(), szName))
        return true;
    if (szName) scr_printf("The archive path of exercise %s is too long: its motions are not loaded\n", szName);
    return false;
}

void CGame::LoadFirstExercise() {
    ClearExerciseBlock(EXERCISE_MEM_BLOCK);
    if (bSetExerciseFilename(CWorkoutMgr::poGetExercise(0)))
        CQVZLoadMgr::LoadFileSync(gsszExerciseFilename, EXERCISE_MEM_BLOCK, TLoadRequest::FLAG_EVENTS);
    CWorkoutMgr::m_iCurrentMemBlockExer = 0;
    g_iCurExerMemBlock = 0;
}

void CGame::ArmPreload() {
    if (m_bPreloadDone) return;
    m_bLoadPending = true;
    m_fLoadPendingTime = PRELOAD_DELAY;
}

// The load waits a second into the exercise, then for a silence of the coach or the exercise's
// last seconds (a rest has none left).
void CGame::UpdatePreload(float dt) {
    if (!m_bLoadPending) return;
    m_fLoadPendingTime -= dt;
    const float r =
        CWorkoutMgr::poGetCurExercise() ? CWorkoutMgr::fGetCurExerciseDuration() - CWorkoutMgr::m_fCurTime : 0.0f;
    if (m_fLoadPendingTime > 0.0f || (CQVZSndMgr::bIsVoicePlaying() && r >= PRELOAD_LAST_SECONDS)) return;
    m_bLoadPending = false;
    m_fLoadPendingTime = 0.0f;
    m_bPreloadDone = true;
    CExercise* n = CWorkoutMgr::poGetNextValidExercise();
    if (!n) return;
    CWorkoutMgr::m_iCurrentMemBlockExer = (CWorkoutMgr::m_iCurrentMemBlockExer + 1) % 2;
    const int iBlock = EXERCISE_MEM_BLOCK + CWorkoutMgr::m_iCurrentMemBlockExer;
    ClearExerciseBlock(iBlock);
    if (bSetExerciseFilename(n)) CLoadMgr::LoadFile(gsszExerciseFilename, iBlock, TLoadRequest::FLAG_EVENTS);
}

// Only an archive being loaded is waited for: a queued, failed or missing one is not.
void CGame::UseExerciseArchive() {
    if (bSetExerciseFilename(CWorkoutMgr::poGetCurExercise()))
        while (CLoadMgr::eGetLRS(gsszExerciseFilename) == LRS_LOADING) CQVZLoadMgr::Update(0.0f);
    if (m_iLastPlayedExer != CWorkoutMgr::iGetCurExerciseIdx()) {
        g_iCurExerMemBlock = CWorkoutMgr::m_iCurrentMemBlockExer;
        CAnimMgr::m_iMotionMemBlock = EXERCISE_MEM_BLOCK + g_iCurExerMemBlock;
    }
}
