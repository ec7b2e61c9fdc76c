// An animated model: one character or prop of the animation library joined to the renderer. The
// load imports an actor file, makes the one actor instance that animates it, and builds for
// every node with a mesh a geometry entity whose parts draw the library mesh's output arrays in
// place, so the library's skinning and morphing show without copying vertex data. Library
// materials become renderer materials: the material file of the same name when there is one,
// else one generated from the texture layers.
//
// The models live in the actor table's slots. Geometry, entities, scene nodes and generated
// materials are made in the memory block current during the load and go with it; the model's
// lists only forget them. The actor is registered with the library's actor manager and is not
// freed here; the instance is the model's.
//
// Per node with a mesh, the entity's name is the node's name and its render-enabled flag is the
// mesh's visible flag; each geometry part is named after its sub-mesh's material.
#pragma once

#include "animation/manualmorphs.h"
#include "animation/pbinfo.h"
#include "animation/pingpong.h"
#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/scene/renderable.h"

class CMotionController;
class CPoseController;
class GEOM_Mat;
class GeomEntity;
class SceneNode;

namespace Kinema {
class Actor;
class ActorInstance;
class Material;
}  // namespace Kinema

class CAnimatedModel {
public:
    // Meshes of more vertices than 16-bit indices reach are refused.
    static constexpr unsigned int MAX_MESH_VERTICES = 65535;
    static constexpr int SCENE_NODE_NAME_LENGTH = 31;
    // Instances the motion system holds room for from the load on: a play, whatever block it
    // allocates in, never moves the model's own lists into it.
    static constexpr unsigned int RESERVED_MOTION_INSTANCES = 64;

    CAnimatedModel();
    ~CAnimatedModel();
    CAnimatedModel(const CAnimatedModel&) = delete;
    CAnimatedModel& operator=(const CAnimatedModel&) = delete;

    // Destroys the actor instance and forgets the entities and nodes.
    void Reset();
    // Imports the actor file (a loose disc file first, read in block 2, else through the archive
    // manager) and sets the model up under the parent node. False, with the model empty, when the
    // file cannot be had or imported.
    bool bLoadActorFromDVD(const char* szPath, SceneNode* poParentNode);
    // The second half of the load, for an actor already imported (or built in memory): registers
    // it, makes the instance, the model's scene node named after the path's last component and
    // the geometry with the materials of the path's folder. False, with the model empty, when
    // there is no actor or parent node.
    bool bSetUpActor(Kinema::Actor* poActor, const char* szPath, SceneNode* poParentNode);
    // A child scene node per library node, and a geometry entity per node with a mesh.
    void BuildOldStyleGeomGroup(const char* szFolder);
    // The renderer material of a library material: "FOLDER/NAME.mat", else generated from its
    // texture layers; null when it has none.
    GEOM_Mat* LoadMaterialKNMtoCorvane(Kinema::Material* poMaterial, const char* szFolder,
                                       bool bHasSecondUVSet);

    // Gives the material to every entity (iEntity -1) or to one, at the LOD iLOD (-1: the
    // current one; a LOD at or past the actor's count: the current one too).
    void SetMaterial(GEOM_Mat* poMaterial, int iLOD, int iEntity);
    // The same with the material file "FOLDER/NAME.mat"; a warning and no change without it.
    void SetMaterial(const char* szName, const char* szFolder, int iLOD, int iEntity);
    void SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& roValue);
    void SetRenderGroup(int iGroup);
    // Draws every entity at once (with bOnlyVisible, those whose render is enabled).
    void Render(bool bOnlyVisible);

    // One frame: buffers locked, the instance's transformations and mesh deformers, the scene
    // nodes placed, buffers unlocked, then the manual morphs (used by the next frame) and the
    // ping-pong step.
    void Update(float fDeltaT);
    // Every meshed node's scene node at the node's current world matrix.
    void UpdateGeomGroup();

    // Starts the controller's motion with the settings of the record: loops, play mode (2: the
    // model's ping-pong, with iNumLoops rounds), blend times, speed, blend mode, weight, mixing
    // (without it the motion freezes at its last frame) and mirroring. With bReuse the
    // controller's instance, when it plays on this model, starts again from the record instead
    // of a new one. Any other attach ends a ping-pong.
    void AttachMotionController(CMotionController* poController, const PBInfo* poInfo, bool bReuse);
    // Stops (fades out) every instance of the controller's motion; null: every motion. A
    // ping-pong of that controller ends.
    void DetachMotionController(CMotionController* poController);
    // Plays the controller's morph motion once (priority 100, not mixing); the flags are ignored.
    void AttachPoseController(CPoseController* poController, bool, bool);
    void DetachPoseController(CPoseController* poController);
    // Removes at once every instance of the motion (before the motion is destroyed), and a
    // ping-pong of that controller.
    void DropMotion(CMotionController* poController);
    void DropPose(CPoseController* poController);

    // Timed manual morph weights (CManualMorphs).
    int iRegisterManualMorph(const char* szName) { return m_oManualMorphs.iRegister(szName); }
    bool bSetManualMorph(const char* szName, float fWeight, float fTime) {
        return m_oManualMorphs.bSet(szName, fWeight, fTime);
    }
    bool bSetManualMorph(int iIndex, float fWeight, float fTime) { return m_oManualMorphs.bSet(iIndex, fWeight, fTime); }
    void UpdateManualMorphs(float fDeltaT) { m_oManualMorphs.Update(fDeltaT, m_poActorInstance); }
    const CManualMorphs& roGetManualMorphs() const { return m_oManualMorphs; }

    // World position of the first node of that exact name; the zero point without one.
    MTH_CPoint3 oGetBonePos(const char* szName);
    // The node's local or world matrix, or its translation and Euler angles (radians); false
    // without such a node.
    bool bGetBoneTransform(const char* szName, MTH_CMat4x4* poMatrix, bool bLocal);
    bool bGetBoneTransform(const char* szName, MTH_CPoint3* poPosition, MTH_CPoint3* poAngles, bool bLocal);
    // Turns the model's scene node about z towards the point; a point straight above or below
    // keeps the orientation.
    void FaceTo(const MTH_CPoint3& roTarget);
    // The scene node's world position; the zero point without one.
    MTH_CPoint3 oGetPos();
    const CPingPong& roGetPingPong() const { return m_oPingPong; }

    Kinema::ActorInstance* poGetActorInstance() const { return m_poActorInstance; }
    SceneNode* poGetSceneNode() const { return m_poSceneNode; }
    unsigned int uiGetLODLevel() const { return m_uiLODLevel; }
    int iGetNbEntities() const { return m_apoEntities.iGetNbElem(); }
    // Entity i and its child node; null when i is out of range.
    GeomEntity* poGetEntity(int i);
    SceneNode* poGetNodeSceneNode(int i);

private:
    // The material to the chosen entities at the current LOD.
    void GiveMaterial(GEOM_Mat* poMaterial, int iEntity);
    void SwitchLOD(unsigned int uiLOD);

    Kinema::ActorInstance* m_poActorInstance = nullptr;
    unsigned int m_uiLODLevel = 0;
    MEM_DynamicArray<GeomEntity*> m_apoEntities{0, 10};
    MEM_DynamicArray<SceneNode*> m_apoNodeSceneNodes{0, 10};
    SceneNode* m_poSceneNode = nullptr;
    MTH_CMat4x4 m_oFacingMatrix;
    CManualMorphs m_oManualMorphs;
    CPingPong m_oPingPong;
};

// Texture names that need alpha blending: "_alpha_", "_wood_inl" or "eyelash" anywhere, any case.
bool bTextureHasAlpha(const char* szName);
// Water materials: "ambert170S", "alls_layered_lamber", "ool_water_layere" or
// "ripple_layered_lamber" anywhere, any case.
bool bIsWaterMaterial(const char* szName);
