// Services of the game that the vision subsystem reads or writes. They are function pointers the
// game sets at start-up, so that nothing here calls upward; each has a stand-in while unset.
#pragma once

class Camera;
class CMorphScan;
class CShapeSelectorMat;

// The current player's body as the body model needs it.
struct TProfileBody {
    static constexpr int NUM_MORPHS = 11;
    int iGender = 0;  // 0 woman, 1 man
    float fBMI = 22.0f;
    float afMorphs[NUM_MORPHS] = {};  // stored body-morph weights, by manual-morph index
};

class CVisionHooks {
public:
    // bWrite false: fills the body from the current profile; true: stores its eleven morph weights
    // into the profile (gender and BMI are not written).
    static void (*ms_pfnProfileBody)(TProfileBody* poBody, bool bWrite);

    // The menu phase's body-scan object, whose current model the body-part picker points at;
    // installed by the menu phase. Unset or null: no model, picking does nothing.
    static CMorphScan* (*ms_pfnBodyScan)();
    // The scene's active camera, through which the picker casts the pointer's ray; installed at
    // start-up by the workout's scene manager. Unset or null: no ray.
    static Camera* (*ms_pfnSceneCamera)();
    // The body-part picker the menu host embeds; installed by the host. Unset or null: none.
    static CShapeSelectorMat* (*ms_pfnPicker)();
    // Sets the menus' coach-in-centre flag; installed by the menu phase. Unset: nothing.
    static void (*ms_pfnSetCoachInCenter)(bool bCentre);
    // Shows the page's subtitle: title and footer strings of the body scan ((0, 0) hides them);
    // installed by the menu phase. Unset: nothing.
    static void (*ms_pfnSetSubtitle)(int iTitle, int iFooter);

    // Through the hook; without one, a woman of BMI 22 whose weights live in memory.
    static void GetProfileBody(TProfileBody* poBody);
    static void SetProfileMorph(int iIndex, float fWeight);

    // The stand-in's record (tests and tools).
    static TProfileBody ms_oDefaultBody;
};
