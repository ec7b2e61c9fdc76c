/*
 * Caches textures in a list of slots, searched front to back by file name or by texture pointer. A
 * texture enters the cache through RetrieveTexture with a count of 0; SetTexture and the
 * counted-reference hooks then raise and lower that count. The decrease that brings it to 0 takes
 * the slot out and deletes the texture, after which raw pointers to it dangle.
 */
#include "menu_engine/core/materialmanager.h"

#include "menu_engine/core/factory.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/trait.h"

namespace sorvo {

MaterialManager::~MaterialManager() {
    for (TextureSlot* poSlot : m_oSlots) delete poSlot;
}

Texture* MaterialManager::RetrieveTexture(const FileName* poFile, unsigned int uiFlags) {
    if (!poFile) return nullptr;
    const BasicString<char>& roName = poFile->GetIdentifier();
    const Id oId = Id::Hash(roName);
    TextureSlot* poMatch = nullptr;
    // Two names can share one CRC-32, so the name decides after the Id.
    for (TextureSlot* poSlot : m_oSlots)
        if (poSlot->m_oId == oId && poSlot->m_oName == roName) {
            poMatch = poSlot;
            break;
        }
    if (poMatch && !(uiFlags & RELOAD)) return poMatch->m_poTexture;

    Texture* poTexture = poMatch ? poMatch->m_poTexture : Factory::S() ? Factory::S()->MakeTexture() : nullptr;
    if (!poTexture) return nullptr;
    // A new texture with load mode 0 stays unloaded; a match gets here only with RELOAD and is
    // loaded again even with mode 0.
    if ((uiFlags & LOAD_MODE_MASK) || poMatch) poTexture->Load(poFile, uiFlags & LOAD_MODE_MASK);
    if (!poMatch) {
        TextureSlot* poSlot = new TextureSlot{poTexture, 0, oId, roName};
        if (!poSlot) {
            // Uncached, nobody could release it.
            delete poTexture;
            return nullptr;
        }
        m_oSlots.push_back(poSlot);
    }
    return poTexture;
}

PointerVector<MaterialManager::TextureSlot*>::iterator MaterialManager::FindSlot(const Texture* poTexture) {
    auto it = m_oSlots.begin();
    while (it != m_oSlots.end() && (*it)->m_poTexture != poTexture) ++it;
    return it;
}

void MaterialManager::IncreaseTextureUsage(Texture* poTexture) {
    const auto it = poTexture ? FindSlot(poTexture) : m_oSlots.end();
    if (it != m_oSlots.end()) ++(*it)->m_iUsageCount;
}

void MaterialManager::DecreaseTextureUsage(Texture* poTexture) {
    const auto it = poTexture ? FindSlot(poTexture) : m_oSlots.end();
    // A texture retrieved but never counted goes from 0 to -1 here and is destroyed too.
    if (it == m_oSlots.end() || --(*it)->m_iUsageCount > 0) return;
    TextureSlot* poSlot = *it;
    // The slot leaves the list before the texture is deleted, so a search made during the
    // texture's destruction cannot find it.
    m_oSlots.erase(it);
    delete poSlot->m_poTexture;
    delete poSlot;
}

const MaterialManager::TextureSlot* MaterialManager::GetTextureSlot(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < m_oSlots.size() ? m_oSlots[static_cast<std::size_t>(i)] : nullptr;
}

int MaterialManager::GetTextureUsage(const Texture* poTexture) const {
    const auto it = const_cast<MaterialManager*>(this)->FindSlot(poTexture);
    return poTexture && it != m_oSlots.end() ? (*it)->m_iUsageCount : -1;
}

void MaterialProperties::SetTexture(Texture* poTexture) {
    // Without this return, setting the current texture again at a count of 1 would destroy it
    // before the increase.
    if (poTexture == m_poTexture) return;
    MaterialManager* poManager = MaterialManager::S();
    if (m_poTexture && poManager) poManager->DecreaseTextureUsage(m_poTexture);
    m_poTexture = poTexture;
    if (m_poTexture && poManager) poManager->IncreaseTextureUsage(m_poTexture);
}

void DataPtrManager<EngineObject>::IncreaseReference(EngineObject* poObject) {
    if (MaterialManager* poManager = MaterialManager::S()) poManager->IncreaseTextureUsage(cast<Texture>(poObject));
}

void DataPtrManager<EngineObject>::DecreaseReference(EngineObject* poObject) {
    if (MaterialManager* poManager = MaterialManager::S()) poManager->DecreaseTextureUsage(cast<Texture>(poObject));
}

}  // namespace sorvo
