/*
 * Holds what a surface looks like, either as fixed settings with a list of texture layers or as
 * named parameters for an effect file. Names and file names are stored as IDs made by GenerateID
 * and turned back into text by NameOfID. Both material kinds clone themselves by building a new
 * material of the same name and copying their state into it, and hand it back in a reference to
 * the base type.
 */
#include "animation/library/material.h"

#include "animation/library/kinema.h"

namespace Kinema {

Material::Material(const char* name) : mNameID(GenerateID(name)) {}

const char* Material::GetName() const { return NameOfID(mNameID); }

// Starts with the texture mapped plainly: no offset, no rotation and a tiling of 1 in both
// directions.
StandardMaterialLayer::StandardMaterialLayer(unsigned int mapType, const char* fileName, float amount)
    : mFileNameID(GenerateID(fileName)),
      mMapType(mapType),
      mAmount(amount),
      mUOffset(0.0f),
      mVOffset(0.0f),
      mUTiling(1.0f),
      mVTiling(1.0f),
      mRotationRadians(0.0f),
      mExtra(0) {}

const char* StandardMaterialLayer::GetFileName() const { return NameOfID(mFileNameID); }

// File names are compared through their IDs and floats exactly, so the smallest difference in
// amount or tiling makes two layers unequal.
bool StandardMaterialLayer::operator==(const StandardMaterialLayer& o) const {
    return mFileNameID == o.mFileNameID && mMapType == o.mMapType && mAmount == o.mAmount && mUOffset == o.mUOffset &&
           mVOffset == o.mVOffset && mUTiling == o.mUTiling && mVTiling == o.mVTiling &&
           mRotationRadians == o.mRotationRadians && mExtra == o.mExtra;
}

StandardMaterial::StandardMaterial(const char* name)
    : Material(name),
      mLayers(201),
      mAmbient(0.2f, 0.2f, 0.2f, 1.0f),
      mDiffuse(1.0f, 0.0f, 0.0f, 1.0f),
      mSpecular(1.0f, 1.0f, 1.0f, 1.0f),
      mEmissive(1.0f, 0.0f, 0.0f, 1.0f),
      mShine(1.0f),
      mShineStrength(1.0f),
      mOpacity(1.0f),
      mIOR(1.5f),
      mDoubleSided(true),
      mWireFrame(false) {}

KCore::Pointer<Material> StandardMaterial::Clone() {
    // The constructor fills in defaults, which the copies below replace. A field added to the
    // class must be added here too, or clones would silently keep its default.
    StandardMaterial* clone = new StandardMaterial(GetName());
    if (!clone) return KCore::Pointer<Material>();
    clone->mLayers = mLayers;
    clone->mAmbient = mAmbient;
    clone->mDiffuse = mDiffuse;
    clone->mSpecular = mSpecular;
    clone->mEmissive = mEmissive;
    clone->mShine = mShine;
    clone->mShineStrength = mShineStrength;
    clone->mOpacity = mOpacity;
    clone->mIOR = mIOR;
    clone->mDoubleSided = mDoubleSided;
    clone->mWireFrame = mWireFrame;
    return KCore::Pointer<Material>(clone);
}

// Both IDs hold 0xFFFFFFFF until their setters are called, and the parameter lists start without
// entries.
FXMaterial::FXMaterial(const char* name)
    : Material(name),
      mStringParams(201),
      mColorParams(201),
      mVector3Params(201),
      mFloatParams(201),
      mIntParams(201),
      mBoolParams(201),
      mEffectFileID(0xFFFFFFFFu),
      mShaderTechniqueID(0xFFFFFFFFu) {}

void FXMaterial::SetEffectFile(const char* fileName) { mEffectFileID = GenerateID(fileName); }
void FXMaterial::SetShaderTechnique(const char* technique) { mShaderTechniqueID = GenerateID(technique); }

// The Add methods append without looking for the name, so adding the same name twice leaves two
// entries in the list. Each value type has its own list, so an int and a float may share a name.
void FXMaterial::AddIntParameter(const char* name, int value) { mIntParams.Add({value, GenerateID(name)}); }
void FXMaterial::AddFloatParameter(const char* name, float value) { mFloatParams.Add({value, GenerateID(name)}); }
void FXMaterial::AddColorParameter(const char* name, const KCore::TRGBAColor<float>& value) {
    mColorParams.Add({value, GenerateID(name)});
}
void FXMaterial::AddVector3Parameter(const char* name, const KCore::TVector3<float>& value) {
    mVector3Params.Add({value, GenerateID(name)});
}
void FXMaterial::AddBoolParameter(const char* name, bool value) { mBoolParams.Add({value, GenerateID(name)}); }
void FXMaterial::AddStringParameter(const char* name, const char* value) {
    // A null value is stored as an empty string, as a String is built from it here.
    mStringParams.Add({KCore::String(value ? value : ""), GenerateID(name)});
}

KCore::Pointer<Material> FXMaterial::Clone() {
    FXMaterial* clone = new FXMaterial(GetName());
    if (!clone) return KCore::Pointer<Material>();
    // These two are copied as IDs, not through the setters, so a value that was never set stays
    // that way in the clone.
    clone->mEffectFileID = mEffectFileID;
    clone->mShaderTechniqueID = mShaderTechniqueID;
    // Each parameter is added again through its name, which GenerateID turns back into an ID. The
    // loops run from the first entry to the last, so the clone's lists keep their order, including
    // repeated names.
    for (unsigned int i = 0; i < mStringParams.GetLength(); ++i)
        clone->AddStringParameter(NameOfID(mStringParams[i].mNameID), mStringParams[i].mValue.AsChar());
    for (unsigned int i = 0; i < mColorParams.GetLength(); ++i)
        clone->AddColorParameter(NameOfID(mColorParams[i].mNameID), mColorParams[i].mValue);
    for (unsigned int i = 0; i < mVector3Params.GetLength(); ++i)
        clone->AddVector3Parameter(NameOfID(mVector3Params[i].mNameID), mVector3Params[i].mValue);
    for (unsigned int i = 0; i < mFloatParams.GetLength(); ++i)
        clone->AddFloatParameter(NameOfID(mFloatParams[i].mNameID), mFloatParams[i].mValue);
    for (unsigned int i = 0; i < mIntParams.GetLength(); ++i)
        clone->AddIntParameter(NameOfID(mIntParams[i].mNameID), mIntParams[i].mValue);
    for (unsigned int i = 0; i < mBoolParams.GetLength(); ++i)
        clone->AddBoolParameter(NameOfID(mBoolParams[i].mNameID), mBoolParams[i].mValue);
    return KCore::Pointer<Material>(clone);
}

}  // namespace Kinema
