// The game's playback settings of an actor, which the animation manager turns into the library's
// playback record when it plays a motion.
#pragma once

// The playback settings of an actor.
struct PBInfo {
    int iNumLoops = 1;  // -1 for ever; ping-pong: rounds
    float fBlendInTime = 0.0f;
    float fBlendOutTime = 0.0f;
    int iPlayMode = 0;  // 0 forward, 1 backward, 2 ping-pong
    float fPlaySpeed = 1.0f;
    int iBlendMode = 0;  // 1 additive
    float fWeight = 1.0f;
    bool bMix = false;
    bool bMirror = false;  // not reset by a load
};
