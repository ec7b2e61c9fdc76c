// Kinema::VertexAttributeLayer: typed per-vertex data of a mesh (positions, normals, tangents,
// UV sets, colours, original vertex numbers), and the raw fixed-size layer that holds most of
// them. A layer may keep a second, untouched copy of its data (its originals).
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

class Actor;
class Mesh;
class Node;

// Per-vertex layer types; shared layers (one entry per original vertex) have types of their own.
enum EVertexLayerType : unsigned int {
    LAYERTYPE_POSITIONS = 0,
    LAYERTYPE_NORMALS = 1,
    LAYERTYPE_TANGENTS = 2,
    LAYERTYPE_UVCOORDS = 3,
    LAYERTYPE_COLORS32 = 4,
    LAYERTYPE_ORGVTXNUMBERS = 5,
    LAYERTYPE_COLORS128 = 6,
    LAYERTYPE_BITANGENTS = 7,
};
enum ESharedLayerType : unsigned int { SHAREDLAYERTYPE_SKINNINGINFO = 3 };

// The printed name of a per-vertex layer type ("<Unknown>" for others).
const char* GetVertexLayerTypeName(unsigned int type);

class VertexAttributeLayer {
public:
    KCORE_MEMORY_CATEGORY(204)

    VertexAttributeLayer(unsigned int numAttributes, bool keepOriginals)
        : mNumAttributes(numAttributes), mKeepOriginals(keepOriginals) {}
    virtual ~VertexAttributeLayer() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual VertexAttributeLayer* Clone(Actor* actor, Node* node, Mesh* mesh) = 0;
    virtual void* GetData() { return nullptr; }
    virtual void* GetOriginalData() { return nullptr; }
    virtual void ResetToOriginalData() = 0;
    virtual void SwapAttributes(unsigned int a, unsigned int b) = 0;
    virtual void RemoveAttributes(unsigned int start, unsigned int end) = 0;
    virtual bool IsAbstractDataClass() const { return false; }

    unsigned int GetNumAttributes() const { return mNumAttributes; }
    bool GetKeepOriginals() const { return mKeepOriginals; }

protected:
    unsigned int mNumAttributes;
    bool mKeepOriginals;

private:
    VertexAttributeLayer(const VertexAttributeLayer&) = delete;
    VertexAttributeLayer& operator=(const VertexAttributeLayer&) = delete;
};

// Raw attributes of one size: the current data, followed by the originals when kept.
class VertexAttributeLayerAbstractData : public VertexAttributeLayer {
public:
    VertexAttributeLayerAbstractData(unsigned int numAttributes, unsigned int typeID, unsigned int attribSizeInBytes,
                                     bool keepOriginals);
    ~VertexAttributeLayerAbstractData() override;

    unsigned int GetType() const override { return mTypeID; }
    const char* GetTypeString() const override { return "VertexAttributeLayerAbstractData"; }
    VertexAttributeLayer* Clone(Actor* actor, Node* node, Mesh* mesh) override;
    void* GetData() override { return mData; }
    // The original part with originals kept, else the current data itself.
    void* GetOriginalData() override;
    void ResetToOriginalData() override;
    void SwapAttributes(unsigned int a, unsigned int b) override;
    // Removes attributes start..end (inclusive, either order) and shrinks the block.
    void RemoveAttributes(unsigned int start, unsigned int end) override;
    bool IsAbstractDataClass() const override { return true; }

    unsigned int GetAttributeSizeInBytes() const { return mAttribSizeInBytes; }
    // Attributes times size, doubled when asked and the originals are kept.
    unsigned long CalcTotalDataSizeInBytes(bool includeOriginals) const;

private:
    unsigned char* mData;        // owned
    unsigned char* mSwapBuffer;  // owned, one attribute, made at the first swap
    unsigned int mAttribSizeInBytes;
    unsigned int mTypeID;
};

}  // namespace Kinema
