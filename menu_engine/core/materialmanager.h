// The material manager: one texture per image file, shared by every material that names the file
// and counted by its users, so that a texture is loaded once and destroyed when its last user lets
// go. Materials keep their texture in MaterialProperties, which moves the counts; a counted
// reference to a texture (DataPtr<EngineObject>, a property value) holds one use as well.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class FileName;
class Texture;

class MaterialManager : public Singleton<MaterialManager> {
    SORVO_HEAP_ALLOCATED
public:
    // Load flags: the low four bits are the load mode handed to Texture::Load; RELOAD loads a
    // texture that is already cached again.
    enum : unsigned int { LOAD_MODE_MASK = 15u, RELOAD = 1u << 16 };

    // One cached texture, found by the Id and the name of its file's identifier.
    struct TextureSlot {
        SORVO_HEAP_ALLOCATED
    public:
        Texture* m_poTexture;  // owned
        int m_iUsageCount;     // 0 when made
        Id m_oId;
        BasicString<char> m_oName;
    };

    MaterialManager() = default;
    // Drops the slots still present without destroying their textures (their users, if any, still
    // point at them).
    ~MaterialManager() override;

    // The cached texture of the file; else a new texture from the factory, loaded when the load
    // mode is not 0 and cached with no use. RELOAD loads the cached texture again in place. Null
    // when the factory makes none (nothing is cached then) or for no file.
    Texture* RetrieveTexture(const FileName* poFile, unsigned int uiFlags);
    // One use more or less of the texture's slot; a texture no slot holds is ignored. The last use
    // destroys the texture and its slot.
    void IncreaseTextureUsage(Texture* poTexture);
    void DecreaseTextureUsage(Texture* poTexture);

    int GetNbTextureSlots() const { return static_cast<int>(m_oSlots.size()); }
    // Null past the end.
    const TextureSlot* GetTextureSlot(int i) const;
    // The uses of the texture's slot; -1 when no slot holds it.
    int GetTextureUsage(const Texture* poTexture) const;

private:
    PointerVector<TextureSlot*>::iterator FindSlot(const Texture* poTexture);

    PointerVector<TextureSlot*> m_oSlots;
};

// The values of a material: the part of the texture it shows and the texture, one counted use of
// it in the material manager.
class MaterialProperties : public PropertyObject {
public:
    MaterialProperties() = default;
    MaterialProperties(const MaterialProperties&) = delete;
    MaterialProperties& operator=(const MaterialProperties&) = delete;
    // Releases the texture's use.
    ~MaterialProperties() override { SetTexture(nullptr); }

    // Nothing when the texture is the current one; else the current one loses a use and the new
    // one (when not null) gains one.
    void SetTexture(Texture* poTexture);
    Texture* GetTexture() const { return m_poTexture; }
    const Region& GetRegion() const { return m_oRegion; }
    void SetRegion(const Region& roRegion) { m_oRegion = roRegion; }

private:
    Region m_oRegion;
    Texture* m_poTexture = nullptr;
};

}  // namespace sorvo
