// The menu engine's root object: the page stack, the loaded packages, and the start and end of
// the engine's services.
// Stand-in until the engine is built: the engine root, which holds the loaded packages.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/document/package.h"

namespace sorvo {

class Engine : public Singleton<Engine> {
    SORVO_HEAP_ALLOCATED
public:
    EngineRoot& GetRootObject() { return m_oRoot; }
    const EngineRoot& GetRootObject() const { return m_oRoot; }

private:
    EngineRoot m_oRoot;
};

}  // namespace sorvo
