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
};

// Skins vertices [0, numVertices) of the job. A vertex without an influence that counts keeps its
// input position and normal.
void SkinRows(const SkinRowsJob& job);
// The same with AVX; false (nothing written) where the build or the processor has none.
bool SkinRowsAvx(const SkinRowsJob& job);

}  // namespace Kinema
