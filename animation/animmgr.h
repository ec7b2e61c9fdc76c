// The game's library of skeletal animations (".xsm") and morph animations (".xpm"), and the one
// entry point that plays them. Every loaded file is an entry of one of two tables of 1024,
// addressed by its index, the handle; playing happens on the current actor (SetActor) with that
// actor's playback settings, which the setters change one field at a time.
//
// Loads are grouped by memory block: while a motion block is set (an exercise's block) new
// entries belong to it, their motion data is allocated there, and they go together with
// InvalidateAnims / InvalidateMorphs. Handles are never reused within a phase (Init to Init).
//
// The entry records are static; the controllers are host memory, which no block's end can take
// from under the controllers' registry. Every handle is checked: a bad, stale or invalidated one
// does nothing.
#pragma once

#include "animation/motioncontroller.h"
#include "animation/motioneventhandler.h"
#include "animation/pbinfo.h"

class CAnimatedModel;

// The exercise ball's actor handle (-1: none loaded); its motions stop with every invalidation.
extern int g_iBallHandler;

class CAnimMgr {
public:
    static constexpr int MAX_ANIMS = 1024;
    static constexpr int NAME_SIZE = 256;
    // Names whose animation also fades the current actor in (18 s) or out (3 s) when played.
    static constexpr const char* FADE_IN_ANIM = "data/actors/anims/menus/01-Welcome/03_enter";
    static constexpr const char* FADE_OUT_ANIM = "data/actors/anims/menus/05-Calibration/01_exit";
    static constexpr float FADE_IN_TIME = 18.0f;
    static constexpr float FADE_OUT_TIME = 3.0f;

    // One entry. After an invalidation the name begins with '$' and there is no controller.
    struct TAnimRecord {
        char szName[NAME_SIZE];
        CMotionController* poMotion;  // animations
        CPoseController* poPose;      // morphs
        int iMemBlock;                // motion block at the load; -1 none
        bool bLoaded;
    };

    // A new phase: every entry of the last one destroyed, no current actor, the event handler
    // installed, no motion block, the standard block given, morphs disabled, not in exercises,
    // the fade handles cleared.
    static void Init(int iStandardBlock);
    // Destroys every entry (while the library and the blocks still hold their motions).
    static void Finish();

    // The handle of the animation: one loaded before under the same name (any case) in the same
    // motion block, else a new entry (".xsm" added unless the name has at most four characters
    // or its fourth character from the end is '.'). -1 when the file cannot be had or imported,
    // the table is full or the name has NAME_SIZE characters or more.
    static int iLoadAnimation(const char* szName);
    // The same for morph motions (".xpm"): -1 while morphs are disabled; a name is reused only
    // while no motion block is set, whatever the entry's block.
    static int iLoadMorph(const char* szName);
    // Unloads every entry of the block (-1: all): its instances are removed from every actor,
    // its controller destroyed. Then the ball's motions stop.
    static void InvalidateAnims(int iMemBlock);
    static void InvalidateMorphs(int iMemBlock);

    // The current actor: its model and playback settings (none for a handle not loaded).
    static void SetActor(int iActor);
    static void SetNumLoops(int iLoops);
    static void SetBlendInTime(float fSeconds);
    static void SetBlendOutTime(float fSeconds);
    static void SetPlaybackMode(int iMode);
    static void SetPlaySpeed(float fSpeed);
    static void SetWeight(float fWeight);
    static void EnableMixing(bool bMixing);
    static void EnableMirroring(bool bMirroring);
    static void SetPlaybackInfo(const PBInfo& roInfo);

    // Plays the animation on the current actor with its settings (motion data in the entry's
    // block); "Invalid animation asked to be played\n" and nothing played for a handle not loaded.
    static void PlayAnimation(int iHandle);
    // Plays it frozen at its last frame (at any speed, the other layers left as they are) and
    // updates the current model once without time passing, so the pose shows now.
    static void PlayAnimLastFrame(int iHandle);
    // Stops that animation on the current actor; -1 stops every motion of the actor.
    static void StopAnimation(int iHandle);
    // Whether the entry's controller still plays; false for -1 or an entry not loaded.
    static bool bIsPlayingAnimation(int iHandle);
    // Length and current time of the entry's current instance; 0.0 when it has none.
    static float fGetAnimMaxTime(int iHandle);
    static float fGetAnimCurrentTime(int iHandle);
    // Nothing while morphs are disabled or for a morph not loaded; the flag is ignored.
    static void PlayMorph(int iHandle, bool bFlag);
    // A negative handle stops every motion of the current actor.
    static void StopMorph(int iHandle);
    // Whether the morph's instance still plays on its actor.
    static bool bIsPlayingMorph(int iHandle);

    // Forwarded to the current model; -1 / false without one.
    static int iRegisterManualMorph(const char* szName);
    static bool bSetManualMorph(const char* szName, float fWeight, float fTime);
    static bool bSetManualMorph(int iIndex, float fWeight, float fTime);

    // The entry of a handle (tests and tools); null when out of range.
    static const TAnimRecord* poGetAnimRecord(int iHandle);
    static const TAnimRecord* poGetMorphRecord(int iHandle);

    static int m_iAnimsLoaded;
    static int m_iMorphsLoaded;
    static int m_iActorHandler;
    static CAnimatedModel* m_poActorModel;
    static PBInfo* m_pstPBInfo;
    static CMotionEventHandler m_oEventHandler;
    static int m_iFadeInHandler;
    static int m_iFadeOutHandler;
    static int m_iMotionMemBlock;  // block of new entries; -1 the standard block
    static int m_iStandardMemBlock;
    static bool m_bEnableMorphs;
    static bool m_bInExercises;  // entries without a motion block play in the auxiliary block
    static bool m_bReuseMotion;  // the reuse flag of the attaches
};
