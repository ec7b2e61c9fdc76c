// The coach on screen: one animated actor in the outfit of the day, whose eyes blink on their own,
// whose head and eyes can follow the camera, whose body can turn to face it, and whose palms carry
// the hand-weight props. All static: one coach per phase, set up at the phase's start.
//
// The outfit changes from day to day: the CRC-32 of today's Julian day picks one of five colours;
// the six European languages get the model "Ivrel", every other language "Nerya".
#pragma once

#include "animation/lookatctrl.h"
#include "foundation/maths.h"

class Camera;
class SceneGraphManager;
class SceneNode;

class CCoachMgr {
public:
    enum : unsigned int {
        BEHAVIOUR_FACE_CAMERA = 1,
        BEHAVIOUR_LOOK_AT_CAMERA = 2,
        BEHAVIOUR_BLINK = 4,
    };
    static constexpr int NUM_OUTFITS = 10;
    static constexpr int PATH_SIZE = 256;
    static constexpr float BLINK_TIME = 0.09f;        // a whole blink, closed at half of it
    static constexpr float FIRST_BLINK_WAIT = 5.0f;
    static constexpr float DOUBLE_BLINK_CHANCE = 0.05f;
    static constexpr float LOOK_AT_SHIFT = 35.0f;     // along x, for the menu phase's view

    // The outfit of a day for a language index: CRC-32 of the Julian day modulo 5, plus 5 for
    // the European languages (0 to 5).
    static int iGetOutfit(int iJulianDay, unsigned int uiLanguage);
    // The outfit's folder ("Nerya_Grey" ...); null outside 0 to 9.
    static const char* szGetOutfitFolder(int iOutfit);
    // "Ivrel" for the European languages, "Nerya" for the others.
    static const char* szGetModelName(unsigned int uiLanguage);
    // "data/actors/models/FOLDER/MODEL.EXT" of today's outfit for the console's language.
    static void GetOutfitPath(char* szOut, int iSize, int iOutfit, unsigned int uiLanguage, const char* szExtension);

    // Loads today's outfit (its archive into memBlock, the actor under the graph's root with the
    // animation library allocating from animMemBlock) and sets the coach up. The second argument
    // has no effect. A missing archive or actor is reported; the phase then runs without the
    // coach's picture (every call below does nothing on it).
    static void Init(SceneGraphManager* poGraph, int, int iMemBlock, int iAnimMemBlock);
    // The set-up of an actor already loaded (tools; Init after its load): behaviours, blinking,
    // the node at the origin, the manual morphs, the default playback and the look-at bones.
    static void SetUp(int iActorHandler);
    // Ends the look-at controller; the actor and its data go with the phase's blocks.
    static void Finish();
    // Facing, look-at and blinking, once per frame.
    static void Update(float fDeltaT);
    // The hand weights on the palms, once per frame after the actors were animated.
    static void UpdateBoneObjects();
    // Only the actor slot's enabled flag, which the animation does not consult: the paused
    // coach goes on breathing.
    static void Pause(bool bPause);
    static void Hide();
    // The look-at controller follows only calls with exactly BEHAVIOUR_LOOK_AT_CAMERA.
    static void AddBehaviour(unsigned int uiBits);
    static void RemoveBehaviour(unsigned int uiBits);
    static void SetCameraPtr(Camera* poCamera) { m_poCamPtr = poCamera; }
    // The world position of a bone of the coach; the zero point without the bone or the coach.
    static MTH_CPoint3 oGetBonePos(const char* szBone);
    // The position and rotation of the root bone "Long_Hips"; false without it.
    static bool GetRootTransform(MTH_CPoint3* poPosition, MTH_CPoint3* poRotation, bool bFlag);

    static int m_iActorHandler;
    static CLookAtController m_oLookAtCtrl;
    static Camera* m_poCamPtr;
    static unsigned int m_uiBehaviour;
    static bool m_bBlinking;
    static float m_fBlinkTime;  // between blinks the time left; during one the time since it began
    static SceneNode* m_poSceneNode;
    static bool m_bMenuCoach;
    static bool m_bFixLookAt;
    static bool m_bPause;
    static int m_iOutfit;  // -1 until Init chose one

    static const char* const aszCoachModelPaths[NUM_OUTFITS];
};
