// Coach script: the runtime. One instruction pointer runs through the statements; a wait holds
// it. Fourteen channels each play one thing at a time, with a queue of appended statements
// behind it that moves on in the frame after the channel goes idle.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "animation/animmgr.h"
#include "foundation/error.h"
#include "render/scrfx.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/scene.h"
#include "workout/script.h"

// Runs the parsed statements frame by frame and keeps the channels in step with them. A frame
// first moves finished queues on, then tests the current wait, then executes statements until one
// waits or none is left. Starts and appends fill the channel queues and the handle table, from
// which stops, waits and idle tests learn what is playing. Time that a timed wait does not need is
// carried to the waits after it in the same frame. A full reinitialisation must come before the
// first frame, because it sets the handles to -1.
int CScript::m_iCurInst = 0;
int CScript::m_iInsertOffset = 0;
int CScript::m_iScriptState = 0;
unsigned char CScript::m_ucWaitingChannel = 0;
float CScript::m_fWaitTime = 0.0f;
float CScript::m_fWaitMaxTime = 0.0f;
float CScript::m_fGlobalTime = 0.0f;
float CScript::m_fScriptTime = 0.0f;
bool CScript::m_bLastUpdateReturnValue = false;
// The animation being waited for; -1 means the whole animation channel.
int CScript::m_hWaitingHandler = -1;
bool CScript::m_bCheckSignals = false;
// Handles of what each channel started last, -1 for none. For animations, slot 0 is the plain one
// and the slots from 1 up are mixed over it; m_aszAnimsNames runs parallel to them.
int CScript::m_aaiActiveHandlers[SCH_COUNT][CScript::NUM_HANDLER_SLOTS];
char CScript::m_aszAnimsNames[CScript::NUM_HANDLER_SLOTS][TScrInst::NAME_SIZE];
bool CScript::m_abChannelStarted[SCH_COUNT];
// The highest mixing slot in use. It grows in StartAnimation and shrinks in bIsChannelPlaying, so
// slots above it are not looked at.
int CScript::m_iMaxMixingAnims = 0;
int CScript::m_aaiPendingInst[SCH_COUNT][CScript::MAX_INST];
int CScript::m_aiCurPendingIdx[SCH_COUNT];
// An empty queue has its last index at -1 and its current index at 0. A channel without an entry
// here would start with 0, which means one queued statement, number 0.
int CScript::m_aiPendingInstLast[SCH_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
float CScript::m_afRTAmplitudes[CScript::NUM_AMPLITUDES];
float CScript::m_fRTVarAmplitudeFadeTime = 1.0f;
float CScript::m_fRTVarWeightChangeTime = 0.5f;
int CScript::m_iRTVarAvatarEnabled = 0;
int CScript::m_iRTVarVScreenEnabled = 0;
char CScript::m_szMorphNameSuffix[CScript::MORPH_SUFFIX_SIZE] = "";
TScriptTrace CScript::m_pfTrace = nullptr;

namespace {

constexpr int kRunning = 0;
constexpr int kWaiting = 1;

constexpr int kMusicLine = 7;
constexpr unsigned int kOpaque = 0xFF000000u;
constexpr const char* kRuntimeAnimFolder = "data/actors/anims/";

// Time of the current frame not yet accounted to a wait.
float s_fFrameLeft = 0.0f;

// The sound line of each amplitude variable, -1 for the others.
int iAmplitudeLine(int iVariable) {
    switch (iVariable) {
        case SVAR_ANIMATION_SOUND_AMPLITUDE: return 6;
        case SVAR_SPEECH_SOUND_AMPLITUDE: return 1;
        case SVAR_MUSIC_SOUND_AMPLITUDE: return 7;
        case SVAR_HUD_SOUND_AMPLITUDE: return 3;
        case SVAR_VSCREEN_SOUND_AMPLITUDE: return 4;
        case SVAR_AMBIENCE_SOUND_AMPLITUDE: return 5;
        default: return -1;
    }
}

// The amplitudes (dB, 0 full) handed to the master mix as linear volumes.
void SetMixAmplitudes(const float* pfDbs, float fTime) {
    // The whole set goes to the mixer on each change, so lines that did not change are sent again
    // with their stored values.
    float afVolumes[CScript::NUM_AMPLITUDES];
    for (int i = 0; i < CScript::NUM_AMPLITUDES; ++i) afVolumes[i] = CSndMixer::fDbToVolume(pfDbs[i]);
    CSndMixer::Set(afVolumes, fTime, 0);
}

// The coach morph of each weight variable, null for the others.
const char* szMorphOf(int iVariable) {
    switch (iVariable) {
        case SVAR_COACH_SMILE_WEIGHT: return "mesh_morph_smile";
        case SVAR_COACH_SAD_WEIGHT: return "sad";
        case SVAR_COACH_ANGRY_WEIGHT: return "angry";
        case SVAR_COACH_OPEN_WEIGHT: return "open";
        case SVAR_COACH_WINK_WEIGHT: return "mesh_morph_wink";
        default: return nullptr;
    }
}

}  // namespace

// ---- Life ----

void CScript::Init(unsigned int uiMemBlock) {
    m_uiMemBlock = uiMemBlock;
    m_fGlobalTime = 0.0f;
    m_szMorphNameSuffix[0] = '\0';
    Reinit(true);
}

void CScript::Clear(bool bFull) {
    m_iNumScriptInst = 0;
    m_iParsedLine = 1;
    m_iTotalErrors = 0;
    ResetParseTimeVariables();
    Reinit(bFull);
}

// Rewinds the script and empties the queues in either case. Without bFull the handles, names and
// started flags stay, so what is still playing can be waited for or stopped and the next start
// still blends. The amplitudes go back to 0 dB only in the stored values; the mixer gets them with
// the next "set" of an amplitude.
void CScript::Reinit(bool bFull) {
    m_fWaitTime = 0.0f;
    m_fScriptTime = 0.0f;
    m_iCurInst = 0;
    m_iInsertOffset = 0;
    m_iScriptState = kRunning;
    m_hWaitingHandler = -1;
    if (bFull) {
        m_iMaxMixingAnims = 0;
        for (int iChannel = 0; iChannel < SCH_COUNT; ++iChannel) {
            for (int& h : m_aaiActiveHandlers[iChannel]) h = -1;
            m_abChannelStarted[iChannel] = false;
        }
        for (char* szName : m_aszAnimsNames) szName[0] = '\0';
    }
    for (int iChannel = 0; iChannel < SCH_COUNT; ++iChannel) {
        m_aiCurPendingIdx[iChannel] = 0;
        m_aiPendingInstLast[iChannel] = -1;
    }
    m_fRTVarAmplitudeFadeTime = 1.0f;
    m_fRTVarWeightChangeTime = 0.5f;
    for (float& f : m_afRTAmplitudes) f = 0.0f;
    m_bLastUpdateReturnValue = false;
}

void CScript::Trace(int eEvent, int iChannel, int iInst, float fValue) {
    if (m_pfTrace) m_pfTrace(eEvent, iChannel, iInst, fValue);
}

// ---- One frame ----

bool CScript::bUpdate(float dt) {
    m_iInsertOffset = 0;
    // Foley at the coach's waist is not heard while the coach speaks.
    if (CQVZSndMgr::bIsVoicePlaying())
        CAnimMgr::m_oEventHandler.m_uiIgnoreMask |= CMotionEventHandler::IGNORE_FOLEY;
    else
        CAnimMgr::m_oEventHandler.m_uiIgnoreMask &= ~CMotionEventHandler::IGNORE_FOLEY;
    // Comes before the wait is tested. A finished channel with a queue is already playing its next
    // statement by then, so a wait on the speech channel, for example, lasts until the queued
    // speeches are over too.
    UpdatePending();
    // Music signals count only for a wait that was already running when the frame began; ExecWait
    // switches this off for those begun later.
    m_bCheckSignals = true;
    s_fFrameLeft = fUpdateWait(dt);
    while (m_iScriptState == kRunning && m_iCurInst != m_iNumScriptInst) {
        // The pointer moves on before the statement runs, so during a wait m_iCurInst - 1 is the
        // wait itself. EndWait, AbortWaitCmd and iBeginInsert depend on this.
        const int iInst = m_iCurInst++;
        // The clock advances only after the loop, so statements run in the same frame share one
        // start time.
        poGetInst(iInst)->m_fStartTime = m_fGlobalTime;
        ExecStatement(iInst);
    }
    m_fGlobalTime += dt;
    m_fScriptTime += dt;
    // Speaks of the script only. It can be false while channels still play or have statements in
    // their queues.
    m_bLastUpdateReturnValue = m_iScriptState == kWaiting || m_iCurInst != m_iNumScriptInst;
    return m_bLastUpdateReturnValue;
}

void CScript::ExecStatement(int iInst) {
    TScrInst* poInst = poGetInst(iInst);
    const int iChannel = poInst->m_iChannel;
    Trace(STRACE_EXEC, iChannel, iInst);
    if (iChannel < 0 || iChannel >= SCH_COUNT) return;
    switch (poInst->m_iCommand) {
        case SCMD_START: {
            // The channel's queue becomes this statement alone.
            const int iDropped = m_aiPendingInstLast[iChannel] - m_aiCurPendingIdx[iChannel];
            if (iDropped > 0) Trace(STRACE_DROP, iChannel, iInst, static_cast<float>(iDropped));
            // The statement is queued although it starts at once, so that UpdatePending sees it
            // end and later appends line up behind it.
            m_aaiPendingInst[iChannel][0] = iInst;
            m_aiCurPendingIdx[iChannel] = 0;
            m_aiPendingInstLast[iChannel] = 0;
            ExecStart(iInst);
            break;
        }
        case SCMD_APPEND: ExecAppend(iInst); break;
        case SCMD_STOP: ExecStop(iInst); break;
        case SCMD_PAUSE: ExecPause(iInst, true); break;
        case SCMD_CONTINUE: ExecPause(iInst, false); break;
        case SCMD_WAIT: ExecWait(iInst); break;
        case SCMD_SET: ExecSet(iInst); break;
        default: break;  // end, next
    }
}

void CScript::ExecAppend(int iInst) {
    const int iChannel = poGetInst(iInst)->m_iChannel;
    // The parser refuses an append that would not fit.
    if (m_aiPendingInstLast[iChannel] + 1 >= MAX_INST) {
        warning_expanded(ERR_FILE, __LINE__, "Script queue of channel %d full: statement %d dropped", iChannel, iInst);
        return;
    }
    // In an empty queue the last index goes from -1 to 0 and the statement starts at once.
    // Otherwise it waits, even if the one ahead has just finished, until UpdatePending moves the
    // queue on in a later frame.
    const int iLast = ++m_aiPendingInstLast[iChannel];
    m_aaiPendingInst[iChannel][iLast] = iInst;
    if (iLast == 0) {
        m_aiCurPendingIdx[iChannel] = 0;
        ExecStart(iInst);
    } else {
        Trace(STRACE_QUEUE, iChannel, iInst, static_cast<float>(iLast - m_aiCurPendingIdx[iChannel]));
    }
}

void CScript::UpdatePending() {
    for (int iChannel = 0; iChannel < SCH_COUNT; ++iChannel) {
        int& riLast = m_aiPendingInstLast[iChannel];
        int* piQueue = m_aaiPendingInst[iChannel];
        // The first test finds an empty queue: last -1 and current 0 give 0. The channel is asked
        // only when something is queued, which matters because asking the animation channel can
        // also shrink its mixing slots.
        if (riLast - m_aiCurPendingIdx[iChannel] + 1 <= 0 || bIsChannelPlaying(static_cast<unsigned char>(iChannel)))
            continue;
        // The finished entry leaves the queue, so that the queue holds only what is still to
        // play and a channel that never runs dry never fills it.
        Trace(STRACE_END, iChannel, piQueue[m_aiCurPendingIdx[iChannel]]);
        // With queue 4, 7, 9, current 0 and last 2, two entries move down, last becomes 1 and
        // statement 7 starts. With a single entry nothing moves and last becomes -1, which is
        // empty again.
        std::memmove(piQueue, piQueue + m_aiCurPendingIdx[iChannel] + 1,
                     sizeof(int) * static_cast<size_t>(riLast - m_aiCurPendingIdx[iChannel]));
        riLast -= m_aiCurPendingIdx[iChannel] + 1;
        m_aiCurPendingIdx[iChannel] = 0;
        if (riLast >= 0) ExecStart(piQueue[0]);
    }
}

// ---- Starting what a statement plays ----

void CScript::ExecStart(int iInst) {
    TScrInst* poInst = poGetInst(iInst);
    const int iChannel = poInst->m_iChannel;
    const int* piHandles = poInst->m_aiHandles;
    int* piActive = m_aaiActiveHandlers[iChannel];
    switch (iChannel) {
        case SCH_ANIMATION: StartAnimation(iInst); return;
        case SCH_TRAVELLING: StartTravelling(iInst); return;
        case SCH_SPEECH:
            CQVZSndMgr::StopFoley();  // breathing ends
            CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
            // A morph name suffix lasts only until the next speech starts.
            m_szMorphNameSuffix[0] = '\0';
            CQVZSndMgr::PlayVoice(piHandles[1]);
            // The mouth movement is optional: with -1 the voice plays alone. Both handles are kept
            // so that a stop can end the morph as well.
            if (piHandles[0] != -1) CAnimMgr::PlayMorph(piHandles[0], true);
            piActive[0] = piHandles[0];
            piActive[1] = piHandles[1];
            break;
        case SCH_MUSIC:
            // The music that ran before is ended with its own stop event, so this has to happen
            // before its handles are overwritten below.
            if (piActive[0] != -1 && piActive[1] != -1) CQVZSndMgr::PlayMusic(piActive[1], kMusicLine);
            CQVZSndMgr::PlayMusic(piHandles[0], kMusicLine);
            CQVZMusicMgr::StartMusic("");
            piActive[0] = piHandles[0];
            piActive[1] = piHandles[1];
            break;
        case SCH_FX: {
            // Multiplying by 0x010101 copies the byte into all three colour parts: 0x80 becomes
            // 0x808080. The mask keeps a larger value from spilling into the next part.
            const unsigned int uiGrey = static_cast<unsigned int>(poInst->m_aiArgs[0] & 0xFF) * 0x010101u;
            if (piHandles[0] == 0)  // fade_in: into the grey
                CScrFXMgr::Fade(uiGrey, uiGrey | kOpaque, poInst->m_afArgs[0]);
            else  // fade_out: uncovering the picture
                CScrFXMgr::Fade(uiGrey | kOpaque, uiGrey, poInst->m_afArgs[0]);
            CScrFXMgr::Start();
            break;
        }
        case SCH_AMBIENCE:
        case SCH_SOUNDFX: break;  // nothing plays
        // Other channels start nothing, so they are neither marked as started nor traced.
        default: return;
    }
    m_abChannelStarted[iChannel] = true;
    Trace(STRACE_START, iChannel, iInst);
}

void CScript::StartAnimation(int iInst) {
    TScrInst* poInst = poGetInst(iInst);
    const int* piArgs = poInst->m_aiArgs;
    const float* pfArgs = poInst->m_afArgs;
    // The first animation after a full reinitialisation does not blend.
    const float fBlendIn = m_abChannelStarted[SCH_ANIMATION] ? pfArgs[0] : 0.0f;
    const bool bMixing = piArgs[3] != 0;
    CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
    CAnimMgr::SetNumLoops(piArgs[0]);
    CAnimMgr::SetBlendInTime(fBlendIn);
    CAnimMgr::SetBlendOutTime(pfArgs[1]);
    CAnimMgr::SetPlaybackMode(piArgs[1]);
    CAnimMgr::SetPlaySpeed(pfArgs[2]);
    CAnimMgr::SetWeight(pfArgs[3]);
    CAnimMgr::EnableMixing(bMixing);
    CAnimMgr::EnableMirroring(piArgs[5] != 0);

    int* piSlots = m_aaiActiveHandlers[SCH_ANIMATION];
    int iSlot = 0;
    if (bMixing) {
        iSlot = -1;
        // A slot whose animation has ended is used again before a new one is opened: with 3 in use
        // and slot 2 idle, the new animation takes slot 2.
        for (int i = 1; i <= m_iMaxMixingAnims && iSlot < 0; ++i)
            if (!CAnimMgr::bIsPlayingAnimation(piSlots[i])) iSlot = i;
        if (iSlot < 0) {
            if (m_iMaxMixingAnims >= MAX_MIXING_ANIMS) {
                // Not played: an animation without a slot could never be waited on or stopped.
                error_expanded(ERR_FILE, __LINE__, "SCRIPT RUNTIME ERROR: Maximum number of mixing animations exceeded\n");
                Trace(STRACE_NO_SLOT, SCH_ANIMATION, iInst);
                return;
            }
            iSlot = ++m_iMaxMixingAnims;
        }
    }
    // Handle and name go to the same slot, because ExecWait finds the name and takes the handle
    // from the same index.
    piSlots[iSlot] = poInst->m_aiHandles[0];
    std::snprintf(m_aszAnimsNames[iSlot], sizeof m_aszAnimsNames[iSlot], "%s", poInst->m_szName);
    CAnimMgr::PlayAnimation(poInst->m_aiHandles[0]);
    Trace(STRACE_START, SCH_ANIMATION, iInst, fBlendIn);

    // Equipment with the ball: the ball plays the matching animation.
    if (piArgs[4] == 3 || piArgs[4] == 5) {
        CAnimMgr::SetActor(g_iBallHandler);
        CAnimMgr::SetNumLoops(piArgs[0]);
        CAnimMgr::SetBlendInTime(0.0f);
        CAnimMgr::SetBlendOutTime(0.0f);
        CAnimMgr::SetPlaybackMode(piArgs[1]);
        CAnimMgr::SetPlaySpeed(pfArgs[2]);
        CAnimMgr::SetWeight(pfArgs[3]);
        CAnimMgr::EnableMixing(bMixing);
        CAnimMgr::EnableMirroring(piArgs[5] != 0);
        // Folder and ending add 18 and 9 characters, 27 in all, so 32 bytes on top of NAME_SIZE
        // hold the longest name and its terminating zero.
        char szPath[TScrInst::NAME_SIZE + 32];
        std::snprintf(szPath, sizeof szPath, "%s%s_withBall", kRuntimeAnimFolder, poInst->m_szName);
        poInst->m_aiHandles[1] = CAnimMgr::iLoadAnimation(szPath);
        if (poInst->m_aiHandles[1] == -1) MissingAnimationBanner(szPath);
        CAnimMgr::PlayAnimation(poInst->m_aiHandles[1]);
    }
    m_abChannelStarted[SCH_ANIMATION] = true;
}

void CScript::StartTravelling(int iInst) {
    TScrInst* poInst = poGetInst(iInst);
    MEM_DynamicArray<CCamSequence>* poCache = CSceneMgr::poGetScene()->m_poCameraCache;
    // The cache may have changed since the statement was parsed.
    CCamSequence* poPath = poCache ? poCache->poGetAt(poInst->m_aiHandles[0]) : nullptr;
    // Without a path the statement is only traced. The camera goes on as it was, and the started
    // flag keeps its value.
    if (!poPath) {
        Trace(STRACE_NO_CAMERA, SCH_TRAVELLING, iInst);
        return;
    }
    // The first camera path after a full reinitialisation does not ease in.
    const float fSmoothIn = m_abChannelStarted[SCH_TRAVELLING] ? poInst->m_afArgs[0] : 0.0f;
    CAnimCamera* poCamera = CSceneMgr::m_poAutoCamera;
    poCamera->SetSmoothInTime(fSmoothIn);
    poCamera->SetSmoothOutTime(poInst->m_afArgs[1]);
    poCamera->PlaySequence(poPath, poInst->m_aiArgs[0] == 1);
    m_aaiActiveHandlers[SCH_TRAVELLING][0] = poInst->m_aiHandles[0];
    scr_printf("Travelling %s \n", poInst->m_szName);
    m_abChannelStarted[SCH_TRAVELLING] = true;
    Trace(STRACE_START, SCH_TRAVELLING, iInst, fSmoothIn);
}

void CScript::MissingAnimationBanner(const char* szPath) {
    ERR_NoticeOnce("%s.xsm: the coach's motion is not on the disc: it is not played", szPath);
    scr_printf("*******************************************************************\n");
    scr_printf("*******************************************************************\n");
    scr_printf("*********** Animation '%s' not found\n", szPath);
    scr_printf("*******************************************************************\n");
    scr_printf("*******************************************************************\n");
}

// ---- Stop, pause, continue, set ----

void CScript::ExecStop(int iInst) {
    // Stopping leaves the queue alone: once the channel is idle, UpdatePending starts the next
    // appended statement. ClearPending is what removes those.
    const TScrInst* poInst = poGetInst(iInst);
    const int iChannel = poInst->m_iChannel;
    const int* piAnimation = m_aaiActiveHandlers[SCH_ANIMATION];
    const int* piSpeech = m_aaiActiveHandlers[SCH_SPEECH];
    const int* piMusic = m_aaiActiveHandlers[SCH_MUSIC];
    const bool bAll = iChannel == SCH_ALL;
    CAnimCamera* poCamera = CSceneMgr::m_poAutoCamera;

    // A direct stop goes ahead even with -1, but "stop all" needs a handle from the script, so an
    // animation that the script did not start keeps playing.
    if (iChannel == SCH_ANIMATION || (bAll && piAnimation[0] != -1)) {
        CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
        CAnimMgr::StopAnimation(piAnimation[0]);  // -1: whatever the coach plays
    }
    if (iChannel == SCH_SPEECH || bAll) {
        CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
        if (piSpeech[0] != -1) CAnimMgr::StopMorph(piSpeech[0]);
        if (piSpeech[3] != -1) CAnimMgr::StopMorph(piSpeech[3]);
        CQVZSndMgr::StopVoice();
    }
    // "Stop all" gets no smoothing default from bParseChannel, so its smooth-out time is the 0 of
    // the cleared record.
    if (iChannel == SCH_TRAVELLING || (bAll && m_aaiActiveHandlers[SCH_TRAVELLING][0] != -1)) {
        poCamera->SetSmoothOutTime(poInst->m_afArgs[1]);
        poCamera->StopSequence();
    }
    if ((iChannel == SCH_MUSIC || (bAll && piMusic[0] != -1)) && piMusic[1] != -1)
        CQVZSndMgr::PlayMusic(piMusic[1], kMusicLine);  // the stop event
    if (iChannel == SCH_MUSIC) CQVZMusicMgr::StopMusic();
    if (iChannel == SCH_FX) CScrFXMgr::Stop();  // "stop all" leaves fades running
}

void CScript::ExecPause(int iInst, bool bPause) {
    const TScrInst* poInst = poGetInst(iInst);
    const int iChannel = poInst->m_iChannel;
    // Animation and speech share this one call, so a pause on either channel pauses the coach as a
    // whole.
    if (iChannel == SCH_ANIMATION || iChannel == SCH_SPEECH || iChannel == SCH_ALL) CCoachMgr::Pause(bPause);
    if (iChannel == SCH_TRAVELLING || iChannel == SCH_ALL) {
        CAnimCamera* poCamera = CSceneMgr::m_poAutoCamera;
        if (bPause)
            poCamera->SetSmoothOutTime(poInst->m_afArgs[1]);
        else
            poCamera->SetSmoothInTime(poInst->m_afArgs[0]);
        poCamera->PauseSequence(bPause);
    }
}

void CScript::ExecSet(int iInst) {
    const TScrInst* poInst = poGetInst(iInst);
    const int iVariable = poInst->m_aiArgs[0];
    const int iValue = poInst->m_aiArgs[1];
    const float fValue = poInst->m_afArgs[1];
    switch (iVariable) {
        case SVAR_COACH_BODY_LOOK_AT_CAMERA:
        case SVAR_COACH_HEAD_LOOK_AT_CAMERA: {
            const unsigned int uiBit = iVariable == SVAR_COACH_BODY_LOOK_AT_CAMERA ? CCoachMgr::BEHAVIOUR_FACE_CAMERA
                                                                                    : CCoachMgr::BEHAVIOUR_LOOK_AT_CAMERA;
            if (iValue > 0)
                CCoachMgr::AddBehaviour(uiBit);
            else
                CCoachMgr::RemoveBehaviour(uiBit);
            return;
        }
        case SVAR_AMPLITUDE_FADE_TIME: m_fRTVarAmplitudeFadeTime = fValue; return;
        case SVAR_COACH_WEIGHT_CHANGE_TIME: m_fRTVarWeightChangeTime = fValue; return;
        case SVAR_AVATAR_ENABLED: m_iRTVarAvatarEnabled = iValue; return;
        case SVAR_VSCREEN_ENABLED: m_iRTVarVScreenEnabled = iValue; return;
        case SVAR_MIX_SOUND_AMPLITUDE:
            for (int iLine = 1; iLine <= 7; ++iLine) m_afRTAmplitudes[iLine] = poInst->m_afArgs[iLine];
            SetMixAmplitudes(m_afRTAmplitudes, m_fRTVarAmplitudeFadeTime);
            return;
        default: break;
    }
    // Only the line of this variable changes. The fade time is the one in force now, so a "set" of
    // the fade time must come before the amplitude it is meant for.
    if (const int iLine = iAmplitudeLine(iVariable); iLine >= 0) {
        m_afRTAmplitudes[iLine] = fValue;
        SetMixAmplitudes(m_afRTAmplitudes, m_fRTVarAmplitudeFadeTime);
    } else if (const char* szMorph = szMorphOf(iVariable)) {
        CAnimMgr::SetActor(CCoachMgr::m_iActorHandler);
        CAnimMgr::bSetManualMorph(szMorph, fValue, m_fRTVarWeightChangeTime);
    }
    // The parse-time variables acted while parsing.
}

// ---- Waits ----

void CScript::ExecWait(int iInst) {
    const TScrInst* poInst = poGetInst(iInst);
    const int iChannel = poInst->m_iChannel;
    m_iScriptState = kWaiting;
    m_ucWaitingChannel = static_cast<unsigned char>(iChannel);
    if (iChannel == SCH_TIMER) {
        // A negative length would hand out time that never passed.
        m_fWaitMaxTime = poInst->m_afArgs[0] > 0.0f ? poInst->m_afArgs[0] : 0.0f;
        m_fWaitTime = 0.0f;
    } else if (iChannel == SCH_ANIMATION) {
        m_hWaitingHandler = -1;
        // Slot 0 is searched first, so the plain animation wins over a mixed one of the same name.
        // If no slot has the name, the handle stays -1 and the wait is for the whole channel.
        for (int i = 0; i < NUM_HANDLER_SLOTS; ++i) {
            if (strcasecmp(poInst->m_szWaitTarget, m_aszAnimsNames[i]) == 0) {
                m_hWaitingHandler = m_aaiActiveHandlers[SCH_ANIMATION][i];
                break;
            }
        }
    }
    // A wait begun during the frame is tested at once with the frame's time left over, but not
    // against the music signals of the frame.
    m_bCheckSignals = false;
    // With 0.5 s in the frame, two waits of 0.2 s end in this same frame: the first leaves 0.3 s
    // and the second 0.1 s. Without the carry each wait would be rounded up to whole frames.
    s_fFrameLeft = fUpdateWait(s_fFrameLeft);
}

float CScript::fUpdateWait(float t) {
    if (m_iScriptState != kWaiting) return t;
    bool bEnded = false;
    switch (m_ucWaitingChannel) {
        case SCH_TIMER:
            m_fWaitTime += t;
            if (m_fWaitTime < m_fWaitMaxTime) return 0.0f;
            t = m_fWaitTime - m_fWaitMaxTime;  // carried into what follows
            m_fWaitTime = 0.0f;
            bEnded = true;
            break;
        case SCH_ANIMATION:
            // A wait for one animation ends with that animation even while others go on; with -1
            // all slots must be idle.
            bEnded = m_hWaitingHandler != -1 ? !CAnimMgr::bIsPlayingAnimation(m_hWaitingHandler)
                                             : !bIsChannelPlaying(SCH_ANIMATION);
            break;
        case SCH_ALL:
            bEnded = true;
            // The loop does not stop at the first busy channel, so the animation channel is always
            // asked and can give up an idle mixing slot.
            for (int iChannel = SCH_TIMER; iChannel <= SCH_SOUNDFX; ++iChannel)
                if (bIsChannelPlaying(static_cast<unsigned char>(iChannel))) bEnded = false;
            break;
        case SCH_BEAT: bEnded = m_bCheckSignals && CQVZMusicMgr::bBeatSignal(); break;
        case SCH_BAR: bEnded = m_bCheckSignals && CQVZMusicMgr::bBarSignal(); break;
        // Music has no test of its own in bIsChannelPlaying and counts as idle, so a wait on it
        // ends at once.
        default: bEnded = !bIsChannelPlaying(m_ucWaitingChannel); break;
    }
    if (bEnded) EndWait(t);
    return t;
}

void CScript::EndWait(float fLeftOver) {
    m_iScriptState = kRunning;
    Trace(STRACE_WAIT_END, m_ucWaitingChannel, m_iCurInst - 1, fLeftOver);
}

// Asking about the animation channel also changes state, since an idle top mixing slot is
// released.
bool CScript::bIsChannelPlaying(unsigned char channel) {
    switch (channel) {
        case SCH_TIMER:
            // Only a timed wait that runs; "wait all" would otherwise never end after one.
            return m_iScriptState == kWaiting && m_ucWaitingChannel == SCH_TIMER && m_fWaitTime < m_fWaitMaxTime;
        case SCH_ANIMATION: {
            const int* piSlots = m_aaiActiveHandlers[SCH_ANIMATION];
            bool bPlaying = CAnimMgr::bIsPlayingAnimation(piSlots[0]);
            for (int i = 1; i <= m_iMaxMixingAnims; ++i)
                if (CAnimMgr::bIsPlayingAnimation(piSlots[i])) bPlaying = true;
            // At most one slot is released per call, and only from the top: with 3 in use and
            // slots 2 and 3 idle, two calls are needed to get to 1. An idle slot below a busy one
            // stays until it is used again.
            if (m_iMaxMixingAnims > 0 && !CAnimMgr::bIsPlayingAnimation(piSlots[m_iMaxMixingAnims]))
                --m_iMaxMixingAnims;
            return bPlaying;
        }
        case SCH_SPEECH: return CQVZSndMgr::bIsVoicePlaying();
        case SCH_TRAVELLING: {
            // Without a path the camera is idle: a wait on it would never end otherwise.
            const CAnimCamera* poCamera = CSceneMgr::m_poAutoCamera;
            const CCamSequence* poPath = poCamera->poGetSequence();
            return poPath && poCamera->fGetTime() < poPath->m_fDuration;
        }
        case SCH_FX: return CScrFXMgr::bIsPlaying();
        default: return false;
    }
}

// The pointer already stands behind the wait, so the next frame goes on with the statement after
// it. SCH_ALL ends a wait of any kind, another channel only a wait on itself.
void CScript::AbortWaitCmd(unsigned char channel) {
    if (m_iScriptState != kWaiting || (channel != SCH_ALL && channel != m_ucWaitingChannel)) return;
    m_iScriptState = kRunning;
    m_fWaitTime = 0.0f;
    Trace(STRACE_ABORT, m_ucWaitingChannel, m_iCurInst - 1);
}

// Only the waiting statements are forgotten. What the channel is playing now goes on, but its end
// is no longer traced.
void CScript::ClearPending(unsigned char channel) {
    for (int iChannel = 0; iChannel < SCH_COUNT; ++iChannel) {
        if (channel != SCH_ALL && iChannel != channel) continue;
        m_aiCurPendingIdx[iChannel] = 0;
        m_aiPendingInstLast[iChannel] = -1;
    }
}

void CScript::SetMorphNameSuffix(const char* suffix) {
    std::snprintf(m_szMorphNameSuffix, sizeof m_szMorphNameSuffix, "%s", suffix ? suffix : "");
}

// ---- Insertion ----

int CScript::iBeginInsert() {
    // A wait just executed is interrupted so that it runs again after the inserted statements,
    // a timed wait for the time it still had to run.
    const TScrInst* poPrevious = m_iCurInst > 0 ? poGetInst(m_iCurInst - 1) : nullptr;
    if (poPrevious && poPrevious->m_iCommand == SCMD_WAIT && m_iInsertOffset == 0 && m_iScriptState == kWaiting) {
        TScrInst* poWait = poGetInst(m_iCurInst - 1);
        float fRemaining = 0.0f;
        if (poWait->m_iChannel == SCH_TIMER) {
            // The remaining time is written into the statement itself, because the wait will be
            // executed anew: 5 s with 2 s gone becomes a wait of 3 s. The elapsed time is then
            // cleared, so that it is not counted twice.
            fRemaining = m_fWaitMaxTime - m_fWaitTime;
            poWait->m_afArgs[0] = fRemaining;
            m_fWaitTime = 0.0f;
        }
        // The pointer goes back to the wait and its index is returned, so the inserted statements
        // take its place and the wait follows them. The script runs again from here, so a second
        // insertion in the frame does not step back once more.
        --m_iCurInst;
        m_iScriptState = kRunning;
        Trace(STRACE_INTERRUPT, poWait->m_iChannel, m_iCurInst, fRemaining);
        return m_iCurInst;
    }
    return m_iCurInst + m_iInsertOffset;
}
