// The actor slots of the animated models.
// Stand-in until the actor layer is built: loading an actor takes the next slot whatever its file
// (no model is read); a slot keeps whether its actor is shown; the frame update advances the
// animations the actors play.
#pragma once

class CActorMgr {
public:
    static constexpr int MAX_ACTORS = 128;

    // No actor loaded.
    static void Init();
    static void Finish() { Init(); }
    // The next slot, hidden; with bReuse the slot loaded before from the same path (any case).
    // -1 when every slot is taken.
    static int iLoadActor(const char* szPath, void* poParentNode, bool bReuse);
    // Shows the actor (its fade-in starts) or hides it (once its fade-out ends: at once here).
    static void FadeInActor(int iActor, float fSeconds);
    static void FadeOutActor(int iActor, float fSeconds);
    static bool bIsShown(int iActor);
    // Animates every actor by the frame time.
    static void Update(float fDeltaT);

    static int m_iNumActors;
};
