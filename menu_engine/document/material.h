// Materials: the named part of a texture that images and window sections paint with. A material
// holds its region (offset and extent in texture units, 1.0 = the whole width or height) and one
// counted use of its texture in the material manager, so that materials naming one image file
// share one texture, destroyed with its last user.
// Published: SIZE (read only; the material's size in pixels, the invalid (-32768, -32768) without
// a valid texture), TEXTURE_REGION and TEXTURE_OBJECT (a counted reference). A property the
// material lacks is looked up on its texture (IS_VALID).
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class FileName;
class Texture;

class Material : public NamedObject {
    SORVO_OBJECT(Material, NamedObject)
    SORVO_POOLED(Material)
    SORVO_PROPERTIES(Material)
    SORVO_ACCEPTS
public:
    // The texture of the name relative to the base file (of the base file itself when the name is
    // null or empty), from the material manager with the load flags; null when none can be had.
    // It counts no use: SetTexture takes one.
    static Texture* LoadTexture(const FileName* poBase, const char* szName, unsigned int uiFlags);

    // Releases the texture's use.
    ~Material() override = default;
    // Called on every material of a package whose default material is set, with the new and the
    // previous default; changes nothing.
    virtual void ApplyDefaultMaterial(Material* poDefault, Material* poPrevious);
    // NamedObject's copy, then the other's texture (one use more) and region.
    void CopyFrom(const EngineObject* poOther) override;
    Texture* GetTexture() const { return m_oProperties.GetTexture(); }
    // Nothing when it is the current texture; else the old one loses its use and the new one
    // gains one.
    void SetTexture(Texture* poTexture) { m_oProperties.SetTexture(poTexture); }
    const Region& GetRegion() const { return m_oProperties.GetRegion(); }
    void GetRegion(float& rfOffsetX, float& rfOffsetY, float& rfTilingX, float& rfTilingY) const;
    void SetRegion(const Region& roRegion) { m_oProperties.SetRegion(roRegion); }
    // The texture's size in pixels, valid or not; 0 without a texture.
    short GetTextureWidth() const;
    short GetTextureHeight() const;
    // (trunc(texture width x tiling x), trunc(texture height x tiling y)) in single precision,
    // kept to 16 bits.
    Vector2D<short> GetMaterialSize() const;

    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetTextureRegion(const AnonymousType& parameter) const;
    void InternalSetTextureRegion(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetTextureObject(const AnonymousType& parameter) const;
    void InternalSetTextureObject(const AnonymousType& value, const AnonymousType& parameter);

private:
    MaterialProperties m_oProperties;
};

}  // namespace sorvo
