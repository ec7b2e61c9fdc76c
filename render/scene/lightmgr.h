// The registry of the scene's lights: creates them, ranks them by distance from a point, and
// loads a light into the graphics library's eight hardware light slots.
#pragma once
#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/display/displaycontext.h"

class Light;

class LightMgr {
public:
    enum { NB_HARDWARE_LIGHTS = 8 };

    struct ELIGLightTag {
        Light* poLight = nullptr;
        int iGroup = 0;
        bool bInUse = false;
    };

    // A new light with the default settings, entered in the registry.
    static Light* poCreateLight();
    static int iGetNbLights() { return m_iNbLights; }
    // The light of rank iRank by distance from the point: the lights ordered by squared
    // distance, then by registry order, rank k being the k-th. Past the last light the farthest
    // is given once more, then the order starts again from the nearest. Null without lights or
    // with lighting switched off.
    static Light* poGetClosestLight(const MTH_CPoint3& oPoint, int iRank);
    // Loads the light from slot iSlot on and returns the number of slots loaded: the world and
    // specular types use one, the pair type two. Only slots 0 to 7 exist: the others load
    // nothing. The view-space types need the light's graph manager and its current camera;
    // without them nothing is loaded and the result is 0.
    static int BindLight(Light* poLight, int iSlot);
    // The lights of a drawn object: binds the nearest lights to the position, with the pass's
    // shininess, until eight slots are used or the lights run out; then switches lighting on in
    // the display context with hardware lights 0 up to the slots used enabled and the others
    // disabled. Returns the slots used.
    static int iBindClosestLights(const MTH_CPoint3& oPosition, float fShininess);
    // Empties the registry (its storage goes with its memory block) and sets the count to 0.
    static void Reset();

    static MEM_DynamicArray<ELIGLightTag> m_aActiveLights;
    static int m_iNbLights;
    static int m_iGroup;
    static bool m_bLightingEnabled;
    // Written by the material passes, read by the shaders (kept in
    // GEOM_MatShaderMgr::ms_oSpecularColor).
    static E3D_Color& m_oCurrentSpecularColor;
    // The projection and view of the last depth-texture pass.
    static MTH_CMat4x4 m_oLightProjectionMatrix;
    static MTH_CMat4x4 m_oLightViewMatrix;
};
