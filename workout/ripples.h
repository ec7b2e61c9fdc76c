// Ripples: expanding, fading textured squares drawn as camera-facing billboards. A fixed pool of
// records, one billboard batcher per ripple type and the ripple texture. The workout phase sets
// the manager up, updates it every frame and draws it after the particles; nothing in the game
// starts a ripple, so it runs without drawing anything unless one is started (iStart).
//
// A ripple's size grows as sin(pi/2 p) of its maximum over its duration (p its progress) while its
// opacity falls from half of (2.5 + alpha bias) to 0. Type 1 ripples stand in the effects' view
// space, types 2 and 3 in the world; types 1 and 2 are drawn, type 3 is batched only.
#pragma once
#include "foundation/maths.h"

class CBBRenderer;
class CTex;
class SceneGraphManager;

class CFORipple {
public:
    CFORipple() = default;
    ~CFORipple() = default;
    // Grows and fades by fDeltaT; at the end of its duration it is inactive, opacity 0.
    void Update(float fDeltaT);

    bool m_bActive = false;
    int m_iType = 0;  // 1 to 3
    float m_fDuration = 0.0f;
    float m_fAlphaBias = 0.0f;
    float m_fRed = 1.0f, m_fGreen = 1.0f, m_fBlue = 1.0f;
    float m_fProgress = 0.0f;  // 0 to 1
    float m_fTime = 0.0f;      // seconds since the start
    float m_fSize = 0.0f;
    float m_fMaxSize = 0.0f;
    float m_fOpacity = 0.0f;
    MTH_CPoint3 m_oPos{0.0f, 0.0f, 0.0f};
};

class CFORippleMgr {
public:
    static constexpr int POOL_SIZE = 64;
    static constexpr int NUM_TYPES = 3;
    static constexpr int MAX_BILLBOARDS = 128;
    static constexpr float SIDE_PER_SIZE = 50.0f;
    static constexpr const char* TEXTURE = "data/gamedata/feedbacks/textures/ripple%d.tga";

    // Keeps the graph; makes the three batchers in the current block and loads the texture (a
    // missing one is reported: the ripples then run without being drawn).
    static void Init(SceneGraphManager* poGraph);
    // Lets the batchers go and forgets the texture and the graph, before the phase's block ends.
    // Every ripple becomes inactive.
    static void Finish();
    // Updates the active ripples, then collects each type's billboards.
    static void Update(float fDeltaT);
    // Draws types 1 (view space) and 2 (world space).
    static void Render();

    // Starts a ripple in the first inactive record; its index, or -1 when the type is not 1 to
    // 3, the duration not above 0 or every record is active.
    static int iStart(int iType, float fDuration, float fAlphaBias, float fRed, float fGreen, float fBlue,
                      float fMaxSize, const MTH_CPoint3& roPos);

    static CFORipple m_oRipplePool[POOL_SIZE];
    static SceneGraphManager* m_poScnGraphMgr;
    static CBBRenderer* m_poBBR[NUM_TYPES];
    static CTex* m_oRippleTexs;
};
