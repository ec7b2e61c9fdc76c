// Handlers: the hooks through which the game takes part in an area's life, in drawing and in a
// page's events. Stand-in until they are built: the flag each is made with.
#pragma once
#include "menu_engine/core/memory.h"

namespace sorvo {

class Handler {
    SORVO_HEAP_ALLOCATED
public:
    explicit Handler(bool bOwnedByEngine) : m_bOwnedByEngine(bOwnedByEngine) {}
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;
    virtual ~Handler() = default;
    bool IsOwnedByEngine() const { return m_bOwnedByEngine; }

private:
    bool m_bOwnedByEngine;
};

class AreaHandler : public Handler {
public:
    using Handler::Handler;
};

class DrawHandler : public Handler {
public:
    using Handler::Handler;
};

class PageHandler : public Handler {
public:
    using Handler::Handler;
};

}  // namespace sorvo
