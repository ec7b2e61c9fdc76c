// A menu host over a bare console engine (its page stack only) for one test: the host is the
// singleton with the engine, without render targets, panels or packages; pages and elements come
// from the focus world's builder. The engine's memory is the test heap.
#pragma once
#include "menu_engine/core/enginecorvane.h"
#include "menus/sorvomanager.h"
#include "tests/support/menu_focus.h"

namespace menutest {

class HostWorld {
public:
    HostWorld() {
        // The focus world's engine makes way for the console one.
        sorvo::Engine::DeleteSingleton();
        engine = new sorvo::EngineCorvane(nullptr);
        sorvo::Engine::SetSingleton(engine);
        world.Activate(0);
        world.Stack().EnableControllerPointer(0, true);
        host = new SorvoCorvane::SorvoManager;
        host->m_poEngine = engine;
        SorvoCorvane::SorvoManager::CreateSingleton(host);
    }
    ~HostWorld() {
        host->m_poEngine = nullptr;  // the focus world deletes the engine
        SorvoCorvane::SorvoManager::DestroySingleton();
    }
    HostWorld(const HostWorld&) = delete;
    HostWorld& operator=(const HostWorld&) = delete;

    sorvo::PageStack& Stack() { return world.Stack(); }

    FocusWorld world;
    sorvo::EngineCorvane* engine = nullptr;
    SorvoCorvane::SorvoManager* host = nullptr;
};

}  // namespace menutest
