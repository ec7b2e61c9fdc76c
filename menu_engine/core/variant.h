// The menu engine's tagged value: a kind and one payload, through which menu packages give
// actions their parameters and the game hands values (the calories chart among them) to the menu
// host's user data. The payload is a 64-bit slot here, so that it holds pointers whole.
// Stand-in until the engine's variants are built: the undefined, 32-bit integer, float, bool,
// link and pointer kinds. Links are shared, never owned by the variant.
#pragma once
#include "menu_engine/core/basicstring.h"

namespace sorvo {

class FullLink;

class Variant {
public:
    enum {
        TYPE_UNDEFINED = 0,
        TYPE_INT32 = 2,
        TYPE_FLOAT32 = 7,
        TYPE_BOOL = 12,
        TYPE_AREA_LINK = 17,
        TYPE_ELEMENT_LINK = 18,
        TYPE_POINTER = 20,
        TYPE_KEYFRAME_LINK = 21,
        TYPE_COUNT = 22
    };

    Variant() = default;
    Variant(const Variant& o) { *this = o; }
    virtual ~Variant() = default;
    // A value of any kind 0 to 21; another kind leaves the target unchanged.
    Variant& operator=(const Variant& o);

    void Clear() { SetUndefined(); }
    void SetUndefined() { Set(TYPE_UNDEFINED, 0); }
    void SetInt32(int iValue) { Set(TYPE_INT32, static_cast<unsigned int>(iValue)); }
    void SetFloat32(float fValue);
    void SetBool(bool bValue) { Set(TYPE_BOOL, bValue ? 1u : 0u); }
    void SetPointer(void* pv) { SetObject(TYPE_POINTER, pv); }
    void SetAreaFullLink(FullLink* poLink) { SetObject(TYPE_AREA_LINK, poLink); }
    void SetElementFullLink(FullLink* poLink) { SetObject(TYPE_ELEMENT_LINK, poLink); }
    void SetKeyframeFullLink(FullLink* poLink) { SetObject(TYPE_KEYFRAME_LINK, poLink); }

    unsigned int GetType() const { return m_uiType; }
    // The numbers read the payload whatever the kind.
    int GetInt32() const { return static_cast<int>(m_uiNumber); }
    float GetFloat32() const;
    bool GetBool() const { return m_uiNumber != 0; }
    // The pointers are null unless the value is of their kind.
    void* GetPointer() const { return Object(TYPE_POINTER); }
    FullLink* GetAreaFullLink() const { return static_cast<FullLink*>(Object(TYPE_AREA_LINK)); }
    FullLink* GetElementFullLink() const { return static_cast<FullLink*>(Object(TYPE_ELEMENT_LINK)); }
    FullLink* GetKeyframeFullLink() const { return static_cast<FullLink*>(Object(TYPE_KEYFRAME_LINK)); }
    // Releases what the value owns: nothing for the kinds kept here.
    void FreeContent() {}

private:
    void Set(unsigned int uiType, unsigned int uiNumber);
    void SetObject(unsigned int uiType, void* pv);
    void* Object(unsigned int uiType) const { return m_uiType == uiType ? m_pvObject : nullptr; }

    unsigned int m_uiType = TYPE_UNDEFINED;
    unsigned int m_uiNumber = 0;
    void* m_pvObject = nullptr;
};

}  // namespace sorvo
