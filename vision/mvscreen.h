// The menus' virtual screen: the large screen model beside the coach that presents the player's
// camera picture, fades it in when the menus open, zooms to its place for the body scan and gives
// the body model the point where its overlay goes. All state is static; there is one screen.
//
// Missing files are reported; the screen or the piece that is missing stays out and every call
// goes on without it.
#pragma once

#include "foundation/maths.h"

class CTex;
class GEOM_Mat;
class GEOM_MatTexUnitManual;
class SceneNode;

class CMVirtualScreen {
public:
    static constexpr const char* FOLDER = "data/menus/models/VirtualScreen";
    static constexpr const char* MODEL_PATH = "data/menus/models/VirtualScreen/VScreen.xac";
    static constexpr const char* ANIM_ENTER = "data/menus/models/VirtualScreen/Vscreen_enterBS.xsm";
    static constexpr const char* ANIM_EXIT = "data/menus/models/VirtualScreen/Vscreen_exit.xsm";
    static constexpr const char* ANIM_ZOOM = "data/menus/models/VirtualScreen/Vscreen_zoomBS.xsm";
    static constexpr const char* ANIM_LAST_ZOOM = "data/menus/models/VirtualScreen/Vscreen_BSToSS.xsm";
    static constexpr const char* CENTRE_BONE = "Dummy_Vscreen01";
    static constexpr const char* FX_TEXTURE = "data/others/fx/part/fx_part4";
    static constexpr const char* WHOOSH_SOUND = "VS_Whoosh";
    static constexpr int PSYS_TYPE = 33;
    static constexpr int SOUND_LINE = 0;
    static constexpr int ENTITY_SURFACE = 0;
    static constexpr int ENTITY_FRAME = 1;
    static constexpr float WHOOSH_TIME = 0.35f;
    static constexpr int NUM_MATERIALS = 10;
    static constexpr const char* SIDE_SCAN_SOUND = "BS_Side_Scan";
    static constexpr const char* FIGURE_SOUND = "BS_figure_appears";
    static constexpr float PROFILE_TIMEOUT = 20.0f;  // seconds before a player counts as in profile

    // The ten materials in their load order.
    enum EMaterial {
        MAT_APPEAR = 0,
        MAT_PRE_SCAN_MAN,
        MAT_SCAN_MAN,
        MAT_PRE_SCAN_WOMAN,
        MAT_SCAN_WOMAN,
        MAT_VSCREEN,
        MAT_FRAME,
        MAT_FRAME_SCALING,
        MAT_FRAME_SCAN,
        MAT_VSCREEN_FADEIN,
    };
    static const char* const MATERIAL_NAMES[NUM_MATERIALS];

    // After the camera pump's Init: the node under the scene graph's root, the model, the four
    // animations, the ten materials, the effect texture and the disabled particle system.
    static void Init();
    // Forgets the node, the camera's unit and its texture.
    static void Finish();
    // The presentation, unless the screen is in pose; bNewFrame is not consulted.
    static void Update(bool bNewFrame, float fDeltaT);
    // The screen is drawn with the scene.
    static void Render() {}

    // Shows the screen and starts its four-second fade-in.
    static void StartPresentation();
    static void UpdateShowPresentation(float fDeltaT);
    // The zoom's last frame; the coach leaves the centre.
    static void Zoom();
    // The last-zoom's last frame: the screen's place for the body-part pages.
    static void GoToLastFrame();
    // The body-part pages: the frame's value 0.
    static void UpdateForShowModel(float fDeltaT);
    // Beside the screen's centre bone, where the body model's overlay goes.
    static MTH_CPoint3 oGetOffsetPos();

    // The body scan. Reset: the plain picture again and the body-scan sequence reset.
    static void Reset();
    // The side phase begins: the player to stand in profile, the scanner watching (state 1).
    static void StartMorphScan();
    // The front phase begins: the scanner looking for the pose (state 2) on an axis past 0.25.
    static void ContinueMorphScan();
    // A step of the phase in progress; bScanComplete is the sequence's scan-done flag.
    static void UpdateForMorphScan(bool bScanComplete, float fDeltaT);
    // A step of the scanned model's appearance in roRect (pixels of the 640 x 480 picture); true
    // once the effect's clock passed 0.3 (the model sent on to the body-part pages).
    static bool UpdateForAppearModel(const MTH_CPoint4& roRect, float fDeltaT);

    // Plays a sound event by name on a line (replaceable for tests and tools).
    static void (*ms_pfnPlaySound)(const char* szName, int iLine);
    static void PlaySoundEvent(const char* szName, int iLine);

    static int m_iFloorHandler;
    static SceneNode* m_poPlayerCamSceneNode;
    static GEOM_MatTexUnitManual* m_poPlayerCamTexture;
    static CTex* m_poCamTexture;
    static int m_iAnimEnter, m_iAnimExit, m_iAnimZoom, m_iAnimLastZoom;
    static GEOM_Mat* m_apoMaterials[NUM_MATERIALS];
    static unsigned int m_uiGender;
    static MTH_CPoint4 m_oFxCustomParam;
    static MTH_CPoint4 m_oPosCustomParam;
    static bool m_bInPresentation;
    static bool m_bIsInPose;
    static bool m_bGoingToSS;
    static bool m_bIsFinished;
    static bool m_bFrontSilhouette;
    static bool m_bPlayerIsInProfilePos;
    static bool m_bDecreasingSil;
    static bool m_bDecreasingBlurSil;
    static float m_fTimerFrontSilhouette;
    static float m_fAlphaSilhouette;
    static float m_fAlphaBlueSilhouette;
    static float m_fAlphaBlurSilhouette;
    static float m_fProfileTimeOut;
    static float m_fFXWaveYOffset;
    static float m_fSilhouettePosition;
    static float m_fFXCounter;
    static float m_fFirstPartCurTime;
    static float m_fFirstPartMaxTime;
    static bool m_bWhooshPlayed;
    static CTex* m_poFxTexture;
    static int m_iPSys;

    // The last values handed to the surface's parameters 2 and 3 and the frame's parameter 3
    // (also kept without a model, for tools and tests).
    static MTH_CPoint4 m_oSurfaceParam2, m_oSurfaceParam3, m_oFrameParam3;

private:
    static void SetSubtitle(int iTitle, int iFooter);
    static void SideScan(float fDeltaT);
    static void FrontScan(bool bScanComplete, float fDeltaT);
    // Blue and blur into the fade vector (blur's share in x or y), then surface parameter 2.
    static void SetSilhouetteFade(bool bBlurInY);
    static void SetEntityMaterial(int iMaterial, int iEntity);
    static void SetEntityParameter(int iEntity, int iIndex, const MTH_CPoint4& roValue);
    // The screen as the animation target, the animation at its last frame.
    static void PlayLastFrame(int iAnim);
};
