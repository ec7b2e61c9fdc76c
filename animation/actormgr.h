// The actor slots of the animated models.
// Stand-in until the actor layer is built: only the frame update exists, which advances the
// animations the actors play.
#pragma once

class CActorMgr {
public:
    static constexpr int MAX_ACTORS = 128;

    // Animates every actor by the frame time.
    static void Update(float fDeltaT);
};
