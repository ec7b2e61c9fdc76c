// Animation playback of the actors: animation and morph handles, playback records, manual morphs.
// Stand-in until the animation playback layer is built: loading finds motion and morph files
// through the archive manager and hands out handles; an animation "plays" on its actor for its
// length in the animation table (CAnimDB, matched by file name) times its loops over its speed,
// endlessly for -1 loops; nothing is drawn. A handle belongs to the motion memory block in force
// when it was loaded, and goes with that block's invalidation.
#pragma once

#include "animation/actormgr.h"
#include "animation/motioncontroller.h"
#include "animation/motioneventhandler.h"

class CAnimMgr {
public:
    static constexpr int MAX_ANIMS = 1024;
    static constexpr int MAX_ACTORS = 128;
    static constexpr int MAX_MANUAL_MORPHS = 8;
    static constexpr int PATH_SIZE = 260;
    // Length of an animation the table does not list, in seconds.
    static constexpr float DEFAULT_ANIM_LENGTH = 1.0f;

    // Handle of the motion at the path (".xsm" appended when it has no extension): the handle
    // loaded before for the same path (any case) into the same motion block, else the next one;
    // -1 when the file cannot be had or the table is full.
    static int iLoadAnimation(const char* szPath);
    // The same for morph motions (".xpm"), reused only while no motion block is set.
    static int iLoadMorph(const char* szPath);
    // Forgets every animation (morph) loaded into the block (-1: every one): it stops playing and
    // can no longer be played. Handles are not reused: loading the path again gives a new one.
    static void InvalidateAnims(int iMemBlock);
    static void InvalidateMorphs(int iMemBlock);
    // Forgets every animation and morph, stops everything and resets the actors.
    static void Finish();

    // ---- Playback on the target actor ----
    // Makes an actor the target of the following calls; -1 or an invalid handle targets none.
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
    // Plays the animation on the target actor with its playback record; without mixing it
    // replaces the actor's main animation. "Invalid animation asked to be played\n" and nothing
    // played for a handle that is not loaded.
    static void PlayAnimation(int iHandle);
    // Stops that animation on the target actor; -1 stops the actor's main animation.
    static void StopAnimation(int iHandle);
    // Whether the animation plays; false for -1 or a handle not loaded.
    static bool bIsPlayingAnimation(int iHandle);
    static void PlayMorph(int iHandle, bool bLoop);
    static void StopMorph(int iHandle);
    static bool bIsPlayingMorph(int iHandle);
    // Registers a morph target of the target actor for manual weights; its index, -1 when full.
    static int iRegisterManualMorph(const char* szName);
    // Moves a registered manual morph (name any case) of the target actor towards the weight;
    // false, changing nothing, when the actor has none of that name.
    static bool bSetManualMorph(const char* szName, float fWeight, float fTime);
    // The weight a manual morph of the target actor moves to; -1 when it has none of that name.
    static float fGetManualMorph(const char* szName);
    // The record the animation was last played with; null for a handle never played.
    static const PBInfo* poGetPlayedInfo(int iHandle);

    // Advances every playing animation by the frame time (the actor layer's update).
    static void UpdatePlayback(float fDeltaT);

    static int m_iMotionMemBlock;  // block of motions started by the coach script; -1 the current
    static CMotionEventHandler m_oEventHandler;
};
