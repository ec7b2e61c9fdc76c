// The render-to-texture pass of a frame: pictures that later passes use as textures are drawn
// before the frame. It draws the tracker's coach picture, the menu host's pages into their two
// textures, the scene's off-screen picture (through the function the scene manager installs, so
// this layer names nothing above it), then the functions registered with AddRenderToTexFunc, in
// registration order. Update moves the menu host and its panels on.
#pragma once

class CRenderToTexMgr {
public:
    static constexpr int MAX_FUNCS = 5;
    typedef void (*TRenderFunc)();

    // No registered functions (the installed scene function stays).
    static void Init();
    static void Finish();
    // The host's panels, then the host with the frame time in whole milliseconds (truncated);
    // nothing without a host or while m_bUpdateSorvo is off.
    static void Update(float fDeltaTime);
    static void Render();
    // Registers a function drawn every frame; a sixth and later ones are ignored.
    static void AddRenderToTexFunc(TRenderFunc pfFunc);
    // The scene's off-screen picture (null: none).
    static void SetSceneOffscreenFunc(TRenderFunc pfFunc) { m_pfSceneOffscreen = pfFunc; }
    // The milliseconds the host gets for a frame time.
    static unsigned int uiFrameMs(float fDeltaTime) { return static_cast<unsigned int>(1000.0f * fDeltaTime); }

    static bool m_bUpdateSorvo;
    static TRenderFunc m_apfnRenderToTexFuncs[MAX_FUNCS];
    static int m_iNbRenderToTexFuncs;
    static TRenderFunc m_pfSceneOffscreen;
};
