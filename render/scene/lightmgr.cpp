#include "render/scene/lightmgr.h"

#include <cstring>

#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/scenegraphmgr.h"
#include "render/shader/shadermgr.h"
#include "sdk/gx/gx.h"

MEM_DynamicArray<LightMgr::ELIGLightTag> LightMgr::m_aActiveLights(0, 10);
int LightMgr::m_iNbLights = 0;
int LightMgr::m_iGroup = 0;
bool LightMgr::m_bLightingEnabled = true;
E3D_Color& LightMgr::m_oCurrentSpecularColor = GEOM_MatShaderMgr::ms_oSpecularColor;
MTH_CMat4x4 LightMgr::m_oLightProjectionMatrix;
MTH_CMat4x4 LightMgr::m_oLightViewMatrix;

namespace {

float fSquaredDistance(const MTH_CPoint3& a, const MTH_CPoint3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Slot i as a light mask, or GX_LIGHT_NULL for a slot the hardware does not have.
GXLightID eSlotMask(int iSlot) {
    if (iSlot < 0 || iSlot >= LightMgr::NB_HARDWARE_LIGHTS) return GX_LIGHT_NULL;
    return static_cast<GXLightID>(1u << iSlot);
}

GXColor oColorBytes(const E3D_Color& c) {
    return GXColor{E3D_ucChannel(c.r), E3D_ucChannel(c.g), E3D_ucChannel(c.b), E3D_ucChannel(c.a)};
}

// The shininess form: angle terms 0, 0, 1; distance terms s/2, 0, 1 - s/2.
void InitShininessAttn(GXLightObj* poObject, const Light* poLight) {
    const float* k = poLight->pfGetShininessCoefficients();
    GXInitLightAttn(poObject, 0.0f, 0.0f, 1.0f, k[1], k[2], k[3]);
}

// Loads the object when the slot exists; 1 slot used, else 0.
int iLoad(const GXLightObj* poObject, int iSlot) {
    const GXLightID eMask = eSlotMask(iSlot);
    if (eMask == GX_LIGHT_NULL) return 0;
    GXLoadLightObjImm(poObject, eMask);
    return 1;
}

}  // namespace

Light* LightMgr::poCreateLight() {
    Light* poLight = new Light;
    ELIGLightTag oTag;
    oTag.poLight = poLight;
    oTag.iGroup = m_iGroup;
    oTag.bInUse = true;
    int iFree = 0;
    while (iFree < m_aActiveLights.iGetNbElem() && m_aActiveLights.poGetAt(iFree)->bInUse) ++iFree;
    if (iFree < m_aActiveLights.iGetNbElem())
        *m_aActiveLights.poGetAt(iFree) = oTag;
    else
        m_aActiveLights.iAdd(oTag);
    ++m_iNbLights;
    return poLight;
}

void LightMgr::Reset() {
    m_aActiveLights.Reset();
    m_iNbLights = 0;
}

// Step by step as the ranking is defined: each step takes the first light after the previous
// choice in (distance, registry index) order; a step that finds none keeps the previous light
// and lets the next step start from the nearest again.
Light* LightMgr::poGetClosestLight(const MTH_CPoint3& oPoint, int iRank) {
    if (!m_bLightingEnabled) return nullptr;
    const int iCount = m_aActiveLights.iGetNbElem();
    Light* poResult = nullptr;
    bool bHavePrevious = false;
    float fPrevious = 0.0f;
    int iPrevious = -1;
    for (int iStep = 0; iStep <= iRank; ++iStep) {
        int iBest = -1;
        float fBest = 0.0f;
        for (int i = 0; i < iCount; ++i) {
            const ELIGLightTag& roTag = *m_aActiveLights.poGetAt(i);
            if (!roTag.bInUse || !roTag.poLight) continue;
            const float d = fSquaredDistance(oPoint, roTag.poLight->oGetPosition());
            if (bHavePrevious && !(d > fPrevious || (d == fPrevious && i > iPrevious))) continue;
            if (iBest < 0 || d < fBest) {
                iBest = i;
                fBest = d;
            }
        }
        if (iBest >= 0) {
            poResult = m_aActiveLights.poGetAt(iBest)->poLight;
            bHavePrevious = true;
            fPrevious = fBest;
            iPrevious = iBest;
        } else {
            bHavePrevious = false;
        }
        if (!poResult) return nullptr;
    }
    return poResult;
}

int LightMgr::BindLight(Light* poLight, int iSlot) {
    GXLightObj* poPrimary = poLight->poGetPrimaryLightObject();
    const E3D_Color oDiffuse = poLight->oGetDiffuseColor();
    switch (poLight->iGetType()) {
        case Light::LIGHTTYPE_WORLD: {
            const MTH_CPoint3 p = poLight->oGetPosition();
            GXInitLightPos(poPrimary, p.x, p.y, p.z);
            GXInitLightColor(poPrimary, oColorBytes(oDiffuse));
            InitShininessAttn(poPrimary, poLight);
            return iLoad(poPrimary, iSlot);
        }
        case Light::LIGHTTYPE_SPECULAR:
        case Light::LIGHTTYPE_PAIR: break;
        default: return 0;
    }
    SceneGraphManager* poManager = poLight->poGetGraphManager();
    GraphCamera* poCamera = poManager ? poManager->poGetCurrentGraphCamera() : nullptr;
    if (!poCamera) return 0;
    // Positions go through the transpose of the view's inverse: for a rigid view that only
    // turns them (the camera's translation is not applied). Every light of every instance drawn
    // under one view takes the same: it is kept for the view it was made of.
    static MTH_CMat4x4 s_oView, s_oTurn;
    static bool s_bTurn = false;
    MTH_CMat4x4& roView = poCamera->roGetViewMatrix();
    if (!s_bTurn || std::memcmp(roView.m, s_oView.m, sizeof roView.m) != 0) {
        MTH_CMat4x4 oInverse;
        roView.Inverse(oInverse);
        s_oTurn.Transpose(oInverse);
        s_oView = roView;
        s_bTurn = true;
    }
    MTH_CMat4x4& m = s_oTurn;
    MTH_CPoint3 p, q;
    m.MultVec3(poLight->oGetPosition(), p);
    m.MultVec3(poLight->oGetDirection(MTH_CPoint3(0.0f, 1.0f, 0.0f)), q);
    if (poLight->iGetType() == Light::LIGHTTYPE_SPECULAR) {
        GXInitLightPos(poPrimary, p.x, p.y, p.z);
        GXInitSpecularDir(poPrimary, q.x, q.y, q.z);
        GXInitLightColor(poPrimary, oColorBytes(oDiffuse));
        InitShininessAttn(poPrimary, poLight);
        return iLoad(poPrimary, iSlot);
    }
    GXLightObj* poSecondary = poLight->poGetSecondaryLightObject();
    GXInitLightPos(poPrimary, p.x, p.y, p.z);
    GXInitLightPos(poSecondary, p.x, p.y, p.z);
    GXInitSpecularDir(poSecondary, q.x, q.y, q.z);
    GXInitLightColor(poPrimary, oColorBytes(oDiffuse));
    GXInitLightColor(poSecondary, GXColor{0, 0, 0, 255});
    InitShininessAttn(poPrimary, poLight);
    InitShininessAttn(poSecondary, poLight);
    const int iPrimary = iLoad(poPrimary, iSlot);
    if (!iPrimary) return 0;
    return iPrimary + iLoad(poSecondary, iSlot + 1);
}

int LightMgr::iBindClosestLights(const MTH_CPoint3& oPosition, float fShininess) {
    int iSlots = 0;
    for (int i = 0; i < iGetNbLights() && iSlots < NB_HARDWARE_LIGHTS; ++i) {
        Light* poLight = poGetClosestLight(oPosition, i);
        if (!poLight) continue;
        poLight->SetShininess(fShininess);
        iSlots += BindLight(poLight, iSlots);
    }
    if (gDC) {
        gDC->Enable(E3D_S_LIGHTING);
        for (int i = 0; i < NB_HARDWARE_LIGHTS; ++i) {
            if (i < iSlots)
                gDC->EnableLight(i);
            else
                gDC->DisableLight(i);
        }
    }
    return iSlots;
}
