// Library materials: plain descriptions loaded with an actor (the library does not render
// them). Every name is kept as its number in the library's identifier generator.
#pragma once

#include "animation/core/array.h"
#include "animation/core/kstring.h"
#include "animation/core/memory.h"
#include "animation/core/pointer.h"
#include "animation/core/vector.h"

namespace Kinema {

enum EMaterialType : unsigned int { MATERIAL_STANDARD = 1, MATERIAL_FX = 2 };

class Material {
public:
    KCORE_MEMORY_CATEGORY(201)

    // Registers the name and keeps its number.
    explicit Material(const char* name);
    virtual ~Material() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    virtual KCore::Pointer<Material> Clone() = 0;

    // The name's text ("" when it has none).
    const char* GetName() const;
    unsigned int GetID() const { return mNameID; }

protected:
    unsigned int mNameID;

private:
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;
};

// A texture layer of a standard material (a value, copied into its material's list).
struct StandardMaterialLayer {
    unsigned int mFileNameID;
    unsigned int mMapType;
    float mAmount;
    float mUOffset;
    float mVOffset;
    float mUTiling;
    float mVTiling;
    float mRotationRadians;
    unsigned char mExtra;  // carried from the file, not interpreted

    // Registers the texture file name.
    StandardMaterialLayer(unsigned int mapType, const char* fileName, float amount);
    const char* GetFileName() const;
    bool operator==(const StandardMaterialLayer& o) const;
};

class StandardMaterial : public Material {
public:
    explicit StandardMaterial(const char* name);

    unsigned int GetType() const override { return MATERIAL_STANDARD; }
    const char* GetTypeString() const override { return "StandardMaterial"; }
    KCore::Pointer<Material> Clone() override;

    void AddLayer(const StandardMaterialLayer& layer) { mLayers.Add(layer); }
    unsigned int GetNumLayers() const { return mLayers.GetLength(); }
    const StandardMaterialLayer& GetLayer(unsigned int i) const { return mLayers[i]; }

    KCore::Array<StandardMaterialLayer> mLayers;
    KCore::TRGBAColor<float> mAmbient;
    KCore::TRGBAColor<float> mDiffuse;
    KCore::TRGBAColor<float> mSpecular;
    KCore::TRGBAColor<float> mEmissive;
    float mShine;
    float mShineStrength;
    float mOpacity;
    float mIOR;
    bool mDoubleSided;
    bool mWireFrame;
};

// An effect file, a technique and lists of named, typed parameters.
class FXMaterial : public Material {
public:
    template <typename T>
    struct Parameter {
        T mValue;
        unsigned int mNameID;
    };

    explicit FXMaterial(const char* name);

    unsigned int GetType() const override { return MATERIAL_FX; }
    const char* GetTypeString() const override { return "FXMaterial"; }
    KCore::Pointer<Material> Clone() override;

    void SetEffectFile(const char* fileName);
    void SetShaderTechnique(const char* technique);
    unsigned int GetEffectFileID() const { return mEffectFileID; }
    unsigned int GetShaderTechniqueID() const { return mShaderTechniqueID; }

    void AddIntParameter(const char* name, int value);
    void AddFloatParameter(const char* name, float value);
    void AddColorParameter(const char* name, const KCore::TRGBAColor<float>& value);
    void AddVector3Parameter(const char* name, const KCore::TVector3<float>& value);
    void AddBoolParameter(const char* name, bool value);
    void AddStringParameter(const char* name, const char* value);

    KCore::Array<Parameter<KCore::String>> mStringParams;
    KCore::Array<Parameter<KCore::TRGBAColor<float>>> mColorParams;
    KCore::Array<Parameter<KCore::TVector3<float>>> mVector3Params;
    KCore::Array<Parameter<float>> mFloatParams;
    KCore::Array<Parameter<int>> mIntParams;
    KCore::Array<Parameter<bool>> mBoolParams;

private:
    unsigned int mEffectFileID;
    unsigned int mShaderTechniqueID;
};

}  // namespace Kinema
