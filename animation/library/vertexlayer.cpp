/*
 * Holds fixed-size vertex data in one heap block: the current attributes first, then, when
 * originals are kept, a second part of equal size. The offset of the second part is not stored but
 * derived from mNumAttributes wherever it is needed, so the block's layout and that count have to
 * change together. Swapping and removing treat both parts alike, which keeps an index pointing at
 * the same vertex in each, and a reset copies the second part over the first.
 */
#include "animation/library/vertexlayer.h"

#include <cstring>

namespace Kinema {

const char* GetVertexLayerTypeName(unsigned int type) {
    // Entries stand in the order of the layer type values 0 to 6, and the bound comes from the
    // table itself, so a type of 7 or more gives "<Unknown>".
    static const char* const kNames[] = {"Positions",     "Normals", "Tangents", "UV Coordinates",
                                         "32-bit Colors", "Original Vertex Numbers", "128-bit Colors"};
    return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "<Unknown>";
}

VertexAttributeLayerAbstractData::VertexAttributeLayerAbstractData(unsigned int numAttributes, unsigned int typeID,
                                                                   unsigned int attribSizeInBytes, bool keepOriginals)
    : VertexAttributeLayer(numAttributes, keepOriginals),
      mData(nullptr),
      mSwapBuffer(nullptr),
      mAttribSizeInBytes(attribSizeInBytes),
      mTypeID(typeID) {
    // The base constructor has already set the count and the originals flag, so the size can be
    // computed here. An empty layer still asks for one byte.
    const unsigned long size = CalcTotalDataSizeInBytes(true);
    mData = static_cast<unsigned char*>(KCore::Allocate(size ? size : 1, 204));
}

VertexAttributeLayerAbstractData::~VertexAttributeLayerAbstractData() {
    KCore::Free(mData);
    KCore::Free(mSwapBuffer);
}

unsigned long VertexAttributeLayerAbstractData::CalcTotalDataSizeInBytes(bool includeOriginals) const {
    // The cast comes before the multiplication, so the product is formed in unsigned long and not
    // in unsigned int.
    const unsigned long size = static_cast<unsigned long>(mNumAttributes) * mAttribSizeInBytes;
    return includeOriginals && mKeepOriginals ? size * 2 : size;
}

void* VertexAttributeLayerAbstractData::GetOriginalData() {
    // With 100 attributes of 12 bytes the originals start at byte 1200.
    return mKeepOriginals && mData ? mData + CalcTotalDataSizeInBytes(false) : mData;
}

void VertexAttributeLayerAbstractData::ResetToOriginalData() {
    if (mKeepOriginals && mData) std::memcpy(mData, GetOriginalData(), CalcTotalDataSizeInBytes(false));
}

VertexAttributeLayer* VertexAttributeLayerAbstractData::Clone(Actor*, Node*, Mesh*) {
    VertexAttributeLayerAbstractData* clone =
        new VertexAttributeLayerAbstractData(mNumAttributes, mTypeID, mAttribSizeInBytes, mKeepOriginals);
    // Equal constructor arguments give the clone a block of equal size, so one copy carries both
    // parts. The swap buffer is not shared: the clone makes its own at its first swap.
    if (clone && clone->mData && mData) std::memcpy(clone->mData, mData, CalcTotalDataSizeInBytes(true));
    return clone;
}

void VertexAttributeLayerAbstractData::SwapAttributes(unsigned int a, unsigned int b) {
    if (a >= mNumAttributes || b >= mNumAttributes || a == b || !mData) return;
    if (!mSwapBuffer) {
        mSwapBuffer = static_cast<unsigned char*>(KCore::Allocate(mAttribSizeInBytes ? mAttribSizeInBytes : 1, 204));
        if (!mSwapBuffer) return;
    }
    const unsigned int parts = mKeepOriginals ? 2 : 1;
    const unsigned long partSize = CalcTotalDataSizeInBytes(false);
    // The originals are swapped as well; otherwise a later reset would give the two vertices each
    // other's data.
    for (unsigned int p = 0; p < parts; ++p) {
        unsigned char* base = mData + p * partSize;
        unsigned char* pa = base + static_cast<unsigned long>(a) * mAttribSizeInBytes;
        unsigned char* pb = base + static_cast<unsigned long>(b) * mAttribSizeInBytes;
        std::memcpy(mSwapBuffer, pa, mAttribSizeInBytes);
        std::memcpy(pa, pb, mAttribSizeInBytes);
        std::memcpy(pb, mSwapBuffer, mAttribSizeInBytes);
    }
}

void VertexAttributeLayerAbstractData::RemoveAttributes(unsigned int start, unsigned int end) {
    unsigned int lo = start < end ? start : end;
    unsigned int hi = start < end ? end : start;
    if (lo >= mNumAttributes || !mData) return;
    // Clamped after lo is known to be in range, so neither the count nor the tail can wrap below
    // zero.
    if (hi >= mNumAttributes) hi = mNumAttributes - 1;
    const unsigned int count = hi - lo + 1;
    const unsigned long size = mAttribSizeInBytes;
    // Taken before mNumAttributes drops, because the originals still lie at the old offset.
    const unsigned long oldPart = CalcTotalDataSizeInBytes(false);
    // Removing 2 to 4 from 10 attributes of 12 bytes moves the 60 bytes at offset 60 down to
    // offset 24.
    const unsigned long tail = (mNumAttributes - hi - 1) * size;
    std::memmove(mData + lo * size, mData + (hi + 1) * size, tail);
    if (mKeepOriginals) {
        unsigned char* org = mData + oldPart;
        std::memmove(org + lo * size, org + (hi + 1) * size, tail);
        const unsigned long newPart = oldPart - count * size;
        // Closes the gap between the parts: in the same example the originals slide from byte 120
        // to byte 84. The ranges can overlap, hence memmove.
        std::memmove(mData + newPart, org, newPart);
    }
    mNumAttributes -= count;
    const unsigned long total = CalcTotalDataSizeInBytes(true);
    // Shrinking comes last, when the bytes cut off are no longer needed. On a null result mData
    // keeps its old pointer, and the data is already compacted there.
    void* shrunk = KCore::Realloc(mData, total ? total : 1, 204);
    if (shrunk) mData = static_cast<unsigned char*>(shrunk);
}

}  // namespace Kinema
