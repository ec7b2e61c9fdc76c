// The menu engine's tagged value: a kind and one payload word, through which the game hands
// values (the calories chart among them) to the menu host's user data.
// Stand-in until the engine's variants are built: the undefined and pointer kinds only.
#pragma once
#include "menu_engine/core/basicstring.h"

namespace sorvo {

class Variant {
public:
    enum { TYPE_UNDEFINED = 0, TYPE_POINTER = 20, TYPE_COUNT = 22 };

    Variant() = default;
    Variant(const Variant& o) { *this = o; }
    virtual ~Variant() = default;
    // A value of any kind 0 to 21; another kind leaves the target unchanged.
    Variant& operator=(const Variant& o);

    void Clear() { SetUndefined(); }
    void SetUndefined();
    void SetPointer(void* pv);
    void* GetPointer() const { return m_pvPayload; }
    unsigned int GetType() const { return m_uiType; }
    // Releases what the value owns: nothing for the kinds kept here.
    void FreeContent() {}

private:
    unsigned int m_uiType = TYPE_UNDEFINED;
    void* m_pvPayload = nullptr;
};

}  // namespace sorvo
