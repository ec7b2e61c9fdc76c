/*
 * Stores which nodes move each original vertex of a mesh, and how strongly, as rows of a
 * two-dimensional table. A clone takes over the whole table, while adding to or swapping rows that
 * do not exist is silently ignored.
 */
#include "animation/library/skinninglayer.h"

namespace Kinema {

SkinningInfoVertexAttributeLayer::SkinningInfoVertexAttributeLayer(unsigned int numOrgVertices, bool allocRows)
    : VertexAttributeLayer(numOrgVertices, false), mInfluences(204) {
    if (allocRows) mInfluences.Resize(numOrgVertices);
}

VertexAttributeLayer* SkinningInfoVertexAttributeLayer::Clone(Actor*, Node*, Mesh*) {
    SkinningInfoVertexAttributeLayer* clone = new SkinningInfoVertexAttributeLayer(mNumAttributes, false);
    if (clone) clone->mInfluences = mInfluences;
    return clone;
}

void SkinningInfoVertexAttributeLayer::AddInfluence(unsigned int orgVertex, unsigned short nodeNr, float weight,
                                                    unsigned short boneNr) {
    if (orgVertex >= mInfluences.GetNumRows()) return;
    mInfluences.Add(orgVertex, SkinInfluence(weight, boneNr, nodeNr));
}

void SkinningInfoVertexAttributeLayer::SwapAttributes(unsigned int a, unsigned int b) {
    if (a >= mInfluences.GetNumRows() || b >= mInfluences.GetNumRows() || a == b) return;
    // The rows may differ in length, so both are rebuilt element by element. Row a must be set
    // aside before it is cleared and refilled from b, or its influences would be lost.
    KCore::Array<SkinInfluence> aside(204);
    for (unsigned int i = 0; i < mInfluences.GetNumElements(a); ++i) aside.Add(mInfluences.GetElement(a, i));
    mInfluences.ClearRow(a);
    for (unsigned int i = 0; i < mInfluences.GetNumElements(b); ++i) mInfluences.Add(a, mInfluences.GetElement(b, i));
    mInfluences.ClearRow(b);
    for (unsigned int i = 0; i < aside.GetLength(); ++i) mInfluences.Add(b, aside[i]);
}

void SkinningInfoVertexAttributeLayer::RemoveAttributes(unsigned int start, unsigned int end) {
    mInfluences.RemoveRows(start, end);
}

}  // namespace Kinema
