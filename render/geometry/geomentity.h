// Geometry entities: the scene-graph objects that draw meshes. A GeomEntity is a movable object on
// a scene node holding one list of instances per level of detail (LOD) and a current list copied
// from the selected LOD. Each GeomSimpleInstance is a renderable pairing one GEOM_Simple (a part
// of the group it was made from) with one material: every frame the entity puts its instances
// into render groups by their technique's flags, and the groups call each instance's Render
// (object matrix, shader parameters, the nearest lights, the passes). GeomEntityManager is the
// factory the actor layer uses: an empty named entity, then each group as the next LOD.
//
// Entities and instances are made in the current memory block and go with it; they are never
// deleted one by one.
#pragma once
#include "foundation/dynarray.h"
#include "render/material/matalloc.h"
#include "render/scene/movableobject.h"
#include "render/scene/renderable.h"

class GEOM_CompositeGeometry;
class GEOM_Mat;
class GEOM_Simple;
class GeomEntity;

class GeomSimpleInstance : public Renderable, public GEOM_MatBlockObject {
public:
    GeomSimpleInstance() = default;

    // The squared distance from the camera's position to the owner's node; 0 on no node or
    // without a camera.
    float fGetSquaredDepth(GraphCamera* poCamera) override;
    // Nothing without a material. Otherwise, with the node's world matrix multiplied onto the
    // model-view: each pass of the material's technique lights (the nearest lights, up to eight
    // slots) or unlights, is made current and draws the geometry. While the shadow material is
    // on, only the first pass draws, in COPY without depth and fog, through the shadow shader.
    void Render() override;

    GEOM_Simple* m_poGeometry = nullptr;
    GEOM_Mat* m_poMaterial = nullptr;
    GeomEntity* m_poOwner = nullptr;
};

class GeomEntity : public MovableObject, public GEOM_MatBlockObject {
public:
    explicit GeomEntity(const char* szName);

    BV_AxisAligned oGetAABB() override { return m_oLocalAABB; }
    // Unless render is disabled: each current instance with a material is marked transparent
    // when its technique is not solid and added to the groups its technique asks for.
    void UpdateRenderGroup() override;
    virtual BV_AxisAligned* poGetAABB() { return &m_oLocalAABB; }

    // Ignored unless iLOD is below the LOD count; the current list becomes that LOD's instances.
    void SetCurrentLOD(unsigned int uiLOD);
    // Current instance i and its geometry; null when i is not below the current count.
    GeomSimpleInstance* poGetGeomSimpleInstance(unsigned int i);
    GEOM_Simple* poGetGeomSimple(unsigned int i);
    // On every current instance.
    void SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& v);
    void SetCascadedMaterial(GEOM_Mat* poMaterial);
    // Lock, then unlock, the point, normal and uv lists of the current instances' geometry.
    void LockBuffers();
    void UnlockBuffers();
    // Render on every current instance, in order, outside the render groups.
    void ForceRender();

    unsigned int uiGetNbLODs() const { return m_uiNbLODs; }
    int iGetNbCurrentInstances() const { return m_aoCurrent.iGetNbElem(); }
    // Instance i of LOD uiLOD (null outside the lists).
    GeomSimpleInstance* poGetLODInstance(unsigned int uiLOD, int i);
    int iGetNbLODInstances(unsigned int uiLOD);

    unsigned int m_uiNbLODs = 0;
    MEM_DynamicArray<GeomSimpleInstance*> m_aoCurrent{0, 10};
    BV_AxisAligned m_oLocalAABB;
    MEM_DynamicArray<MEM_DynamicArray<GeomSimpleInstance*>> m_aoLODs{0, 10};
};

class GeomEntityManager {
public:
    // Null when there is no memory for it.
    static GeomEntity* poCreateEmptyGeomEntity(const char* szName);
    // The group's parts become the entity's next LOD (one instance each, with the part's
    // material). The first LOD also gives the entity its box and becomes current. The group may
    // go afterwards; its parts must stay.
    static void AddGeomGroupAsLOD(GeomEntity* poEntity, GEOM_CompositeGeometry* poGroup);
};
