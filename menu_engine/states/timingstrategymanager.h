// The registry of timing strategies, an engine singleton: one shared instance of each strategy,
// built on first request and deleted with the manager.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/states/timingstrategy.h"

namespace sorvo {

class TimingStrategyManager : public Singleton<TimingStrategyManager> {
    SORVO_HEAP_ALLOCATED
public:
    TimingStrategyManager() = default;
    ~TimingStrategyManager() override;
    void Initialize() override {}
    // The instance whose class is exactly the type (not a derived one); null for any other type.
    TimingStrategy* GetTimingStrategy(const TimingStrategy::ObjectTypeInfo* poType) const;
    TimingStrategy* MakeNoTimingStrategy() const { return Make(m_poNo); }
    TimingStrategy* MakeTickTimingStrategy() const { return Make(m_poTick); }
    TimingStrategy* MakeSyncTimingStrategy() const { return Make(m_poSync); }
    TimingStrategy* MakeEventTriggeredTimingStrategy() const { return Make(m_poEventTriggered); }

private:
    template <class T>
    static T* Make(T*& rpoInstance) {
        if (!rpoInstance) rpoInstance = new T;
        return rpoInstance;
    }

    mutable NoTimingStrategy* m_poNo = nullptr;
    mutable TickTimingStrategy* m_poTick = nullptr;
    mutable SyncTimingStrategy* m_poSync = nullptr;
    mutable EventTriggeredTimingStrategy* m_poEventTriggered = nullptr;
};

}  // namespace sorvo
