/*
 * Gives materials their published properties, their texture lookup and their size in pixels.
 * LoadTexture only finds a texture through the material manager; SetTexture, reached here from
 * CopyFrom and from the TEXTURE_OBJECT property, is what binds one to a material. Size requests
 * then combine the bound texture's width and height with the tiling of the region and narrow the
 * result to 16 bits. The factory and the material manager must both exist before a texture can be
 * loaded.
 */
#include "menu_engine/document/material.h"

#include "menu_engine/core/factory.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/trait.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Material, NamedObject);
SORVO_DEFINE_CENSUS_POOL(Material);
SORVO_DEFINE_ACCEPT(Material)

namespace {

// The cast is unchecked: the function is registered only with Material's own property set, so the
// object handed in has to be a Material.
EngineObject* TextureOfMaterial(const EngineObject* poObject) {
    return static_cast<const Material*>(poObject)->GetTexture();
}

// A float product truncated towards zero and kept to 16 bits.
short Truncated(float fValue) {
    // The negated test also catches NaN, which fails every comparison and becomes 0. The range is
    // cut before the cast because converting a float that does not fit a short is undefined. So
    // 40000.0 gives 32767, and -2.9 gives -2.
    if (!(fValue > -32768.0f)) return fValue != fValue ? 0 : -32768;
    if (fValue > 32767.0f) return 32767;
    return static_cast<short>(fValue);
}

}  // namespace

const TypedProperty<Material> Material::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::SIZE, 0, &Material::InternalGetSize},
    {genericproperty::TEXTURE_REGION, Property::LOCALIZABLE, &Material::InternalGetTextureRegion,
     &Material::InternalSetTextureRegion},
    {genericproperty::TEXTURE_OBJECT, Property::LOCALIZABLE, &Material::InternalGetTextureObject,
     &Material::InternalSetTextureObject},
};
MapPropertySet Material::ms_propertiesSet(Material::ms_propertiesArray, SORVO_COUNT_OF(Material::ms_propertiesArray),
                                          &TextureOfMaterial);

Texture* Material::LoadTexture(const FileName* poBase, const char* szName, unsigned int uiFlags) {
    Factory* poFactory = Factory::S();
    MaterialManager* poManager = MaterialManager::S();
    if (!poFactory || !poManager) return nullptr;
    FileName* poFile = poFactory->MakeFileName(FILECATEGORY_TEXTURE);
    if (!poFile) return nullptr;
    if (szName && *szName)
        poFile->SetIdentifier(poBase, szName);
    else
        poFile->SetIdentifier(poBase ? poBase->GetIdentifier().c_str() : "");
    Texture* poTexture = poManager->RetrieveTexture(poFile, uiFlags);
    // The file name serves the lookup only and is owned here, so it is freed whether or not a
    // texture was found.
    delete poFile;
    return poTexture;
}

void Material::ApplyDefaultMaterial(Material*, Material*) {}

void Material::CopyFrom(const EngineObject* poOther) {
    NamedObject::CopyFrom(poOther);
    if (const Material* poMaterial = cast<Material>(poOther)) {
        SetTexture(poMaterial->GetTexture());
        SetRegion(poMaterial->GetRegion());
    }
}

void Material::GetRegion(float& rfOffsetX, float& rfOffsetY, float& rfTilingX, float& rfTilingY) const {
    const Region& region = GetRegion();
    rfOffsetX = region.fOffsetX;
    rfOffsetY = region.fOffsetY;
    rfTilingX = region.fTilingX;
    rfTilingY = region.fTilingY;
}

short Material::GetTextureWidth() const { return GetTexture() ? GetTexture()->GetWidth() : 0; }
short Material::GetTextureHeight() const { return GetTexture() ? GetTexture()->GetHeight() : 0; }

Vector2D<short> Material::GetMaterialSize() const {
    // A 256 x 128 texture with tiling (0.5, 0.3) gives 128 and trunc(38.4) = 38.
    const Region& region = GetRegion();
    return Vector2D<short>(Truncated(static_cast<float>(GetTextureWidth()) * region.fTilingX),
                           Truncated(static_cast<float>(GetTextureHeight()) * region.fTilingY));
}

RefPtr<AnonymousType> Material::InternalGetSize(const AnonymousType&) const {
    const Texture* poTexture = GetTexture();
    return MakeValue(poTexture && poTexture->IsValid() ? GetMaterialSize() : Trait<Vector2D<short>>::InvalidValue);
}

RefPtr<AnonymousType> Material::InternalGetTextureRegion(const AnonymousType&) const { return MakeValue(GetRegion()); }

void Material::InternalSetTextureRegion(const AnonymousType& value, const AnonymousType&) {
    SetRegion(value.GetData<Region>());
}

RefPtr<AnonymousType> Material::InternalGetTextureObject(const AnonymousType&) const {
    return MakeValue(DataPtr<EngineObject>(GetTexture()));
}

void Material::InternalSetTextureObject(const AnonymousType& value, const AnonymousType&) {
    // A value that holds no Texture casts to null, so writing one takes the present texture away.
    SetTexture(cast<Texture>(value.GetData<DataPtr<EngineObject>>().Get()));
}

}  // namespace sorvo
