// Kinema::SkinningInfoVertexAttributeLayer: the skin influences of a mesh, a shared layer with
// one row of influences (node, weight) per original vertex.
#pragma once

#include "animation/core/array2d.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

struct SkinInfluence {
    float mWeight;
    unsigned short mBoneNr;  // index into the skinning deformer's bone table
    unsigned short mNodeNr;  // the influencing node of the actor

    SkinInfluence() : mWeight(0.0f), mBoneNr(0), mNodeNr(0) {}
    SkinInfluence(float weight, unsigned short boneNr, unsigned short nodeNr)
        : mWeight(weight), mBoneNr(boneNr), mNodeNr(nodeNr) {}
};

class SkinningInfoVertexAttributeLayer : public VertexAttributeLayer {
public:
    // With allocRows, one empty row per original vertex with 2 influence slots reserved each;
    // without, no rows (the caller fills the table).
    SkinningInfoVertexAttributeLayer(unsigned int numOrgVertices, bool allocRows);

    unsigned int GetType() const override { return SHAREDLAYERTYPE_SKINNINGINFO; }
    const char* GetTypeString() const override { return "SkinningInfoVertexAttribute"; }
    VertexAttributeLayer* Clone(Actor* actor, Node* node, Mesh* mesh) override;
    void ResetToOriginalData() override {}
    // Swaps the influence rows of two original vertices.
    void SwapAttributes(unsigned int a, unsigned int b) override;
    // Removes rows start..end (inclusive, either order) and packs the table.
    void RemoveAttributes(unsigned int start, unsigned int end) override;

    // Appends an influence to an original vertex's row.
    void AddInfluence(unsigned int orgVertex, unsigned short nodeNr, float weight, unsigned short boneNr);
    // Packs the table so that no unused slot remains between rows.
    void OptimizeMemoryUsage() { mInfluences.Shrink(); }

    unsigned int GetNumInfluences(unsigned int orgVertex) const { return mInfluences.GetNumElements(orgVertex); }
    SkinInfluence& GetInfluence(unsigned int orgVertex, unsigned int i) { return mInfluences.GetElement(orgVertex, i); }
    KCore::Array2D<SkinInfluence>& GetArray2D() { return mInfluences; }

private:
    KCore::Array2D<SkinInfluence> mInfluences;
};

}  // namespace Kinema
