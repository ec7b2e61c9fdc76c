// The render-to-texture pass of a frame: pictures that later passes use as textures are drawn
// before the frame. It draws the tracker's coach picture, the scene's off-screen picture (through
// the function the scene manager installs, so this layer names nothing above it), then the
// functions registered with AddRenderToTexFunc, in registration order.
// Minimal body until the game menus are built: the menu pages are not drawn here yet.
#pragma once

class CRenderToTexMgr {
public:
    static constexpr int MAX_FUNCS = 5;
    typedef void (*TRenderFunc)();

    // No registered functions (the installed scene function stays).
    static void Init();
    static void Update(float) {}
    static void Finish();
    static void Render();
    // Registers a function drawn every frame; a sixth and later ones are ignored.
    static void AddRenderToTexFunc(TRenderFunc pfFunc);
    // The scene's off-screen picture (null: none).
    static void SetSceneOffscreenFunc(TRenderFunc pfFunc) { m_pfSceneOffscreen = pfFunc; }

    static TRenderFunc m_apfFuncs[MAX_FUNCS];
    static int m_iNbFuncs;
    static TRenderFunc m_pfSceneOffscreen;
};
