// The per-vertex loop of Kinema::SoftSkinDeformer: the weighted sum of each vertex's bone matrices
// applied to its position and normal, with four-float rows (every x86-64 processor) or eight-float
// pairs of rows (processors with AVX). Both do the same multiplies and adds in the same order in
// every lane, so they give the same bits.
#pragma once

#include "animation/core/array2d.h"
#include "animation/core/vector.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/softskin.h"

namespace Kinema {

struct SkinRowsJob {
    // The influence table: a row per original vertex, each vertex's original number (null: its own).
    const KCore::Array2D<SkinInfluence>::TableEntry* rows;
    unsigned int numRows;
    const SkinInfluence* elements;
    unsigned int numElements;
    const unsigned int* orgVerts;
    unsigned int numVertices;
    // Input positions (never null) and normals (null: none read, none written), and the outputs.
    const KCore::TVector3<float>* inPos;
    const KCore::TVector3<float>* inNrm;
    KCore::TVector3<float>* outPos;
    KCore::TVector3<float>* outNrm;
    // The bone table; an influence whose bone entry does not name its node takes other's matrix
    // (null: the influence is left out).
    const SoftSkinDeformer::BoneInfo* bones;
    unsigned int numBones;
    const float* (*other)(void* context, const SkinInfluence& influence);
    void* context;
    // The first vertex skinned: the job covers vertices [firstVertex, numVertices).
    unsigned int firstVertex;
};

// The influences of vertex v: elements [start, end) of the table, none for an original number
// beyond the rows, and cut at the table's end.
inline void InfluencesOf(const SkinRowsJob& job, unsigned int v, unsigned int& start, unsigned int& end) {
    const unsigned int o = job.orgVerts ? job.orgVerts[v] : v;
    start = end = 0;
    if (o >= job.numRows) return;
    start = job.rows[o].mStartIndex;
    const unsigned int count = job.rows[o].mNumElements;
    end = start < job.numElements && count <= job.numElements - start ? start + count : job.numElements;
}

// The skinning matrix of an influence: its bone's while the bone entry names its node, else
// other's (null: left out).
inline const float* InfluenceMatrixOf(const SkinRowsJob& job, const SkinInfluence& e) {
    return e.mBoneNr < job.numBones && job.bones[e.mBoneNr].mNodeNr == e.mNodeNr ? job.bones[e.mBoneNr].mMatrix.m
                                                                                 : job.other(job.context, e);
}

// Skins vertices [firstVertex, numVertices) of the job. A vertex without an influence that counts keeps its
// input position and normal.
void SkinRows(const SkinRowsJob& job);
// The same with AVX; false (nothing written) where the build or the processor has none.
bool SkinRowsAvx(const SkinRowsJob& job);

}  // namespace Kinema
