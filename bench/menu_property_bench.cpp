// The menu engine's property path as element states take it every frame: one component (the X of
// POSITION) read and written on an element-like owner whose set reaches the state that holds the
// property, against a plain write and read of the state's member. The write reads the whole
// position, changes its x and writes it back through the state's setter, then tells the owner.
// The last line sums up (processor nanoseconds per read, per write, per write-and-read of the
// member):
//   menu-property get=NS ns set=NS ns direct=NS ns
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/document/namedobject.h"

namespace {

using namespace sorvo;

class BenchState : public NamedObject {
    SORVO_OBJECT(BenchState, NamedObject)
    SORVO_PROPERTIES(BenchState)
public:
    RefPtr<AnonymousType> GetPosition(const AnonymousType&) const {
        return RefPtr<AnonymousType>(new SpecificType<Vector2D<short>>(position));
    }
    void SetPosition(const AnonymousType& value, const AnonymousType&) { position = value.GetData<Vector2D<short>>(); }

    Vector2D<short> position{5, 6};
};

class BenchOwner : public NamedObject {
    SORVO_OBJECT(BenchOwner, NamedObject)
    SORVO_PROPERTIES(BenchOwner)
public:
    static EngineObject* State(const EngineObject* object) { return static_cast<const BenchOwner*>(object)->state; }
    static void SetOverride(EngineObject* object, const DetailedProperty&, StateOverride::Type type) {
        static_cast<BenchOwner*>(object)->lastOverride = type;
    }

    BenchState* state = nullptr;
    StateOverride::Type lastOverride = StateOverride::NO_INTERPOLATION;
};

SORVO_DEFINE_TYPE(BenchState, NamedObject);
SORVO_DEFINE_TYPE(BenchOwner, NamedObject);
const TypedProperty<BenchState> BenchState::ms_propertiesArray[] = {
    {genericproperty::POSITION, Property::INTERPOLABLE, &BenchState::GetPosition, &BenchState::SetPosition},
};
MapPropertySet BenchState::ms_propertiesSet(BenchState::ms_propertiesArray, SORVO_COUNT_OF(BenchState::ms_propertiesArray));
const TypedProperty<BenchOwner> BenchOwner::ms_propertiesArray[] = {{genericproperty::NONE}};
MapPropertySet BenchOwner::ms_propertiesSet(BenchOwner::ms_propertiesArray, SORVO_COUNT_OF(BenchOwner::ms_propertiesArray),
                                            &BenchOwner::State, &BenchOwner::SetOverride);

double s_getNs = 0;
double s_setNs = 0;
double s_directNs = 0;

void* HeapAlloc(unsigned int size, const char*) { return std::malloc(size ? size : 1); }
void HeapFree(void* p) { std::free(p); }

// The engine as a running game has it: hooks over the C heap, the type registry, the property
// table, and the pools of the values the path makes.
struct Engine {
    Engine() {
        g_pfnSorvoAlloc = HeapAlloc;
        g_pfnSorvoFree = HeapFree;
        objecttypemanager::Initialize();
        reflectionmanager::InitializeProperties();
        SpecificType<int>::ms_pool.Initialize();
        SpecificType<Vector2D<short>>::ms_pool.Initialize();
        owner.state = &state;
    }
    ~Engine() {
        SpecificType<int>::ms_pool.FreeEmptyChunks();
        SpecificType<int>::ms_pool.UnInitialize();
        SpecificType<Vector2D<short>>::ms_pool.FreeEmptyChunks();
        SpecificType<Vector2D<short>>::ms_pool.UnInitialize();
        reflectionmanager::UnInitializeProperties();
        objecttypemanager::UnInitialize();
    }

    BenchState state;
    BenchOwner owner;
};

void BM_GetComponentThroughState(benchmark::State& run) {
    Engine engine;
    const DetailedProperty x(genericproperty::POSITION, genericproperty::COMPONENT_X);
    for (auto _ : run) {
        const RefPtr<AnonymousType> value = engine.owner.GetProperty(x);
        benchmark::DoNotOptimize(value->GetData<int>());
    }
    if (engine.owner.GetDirectProperty<int>(x) != 5) run.SkipWithError("the read went wrong");
}

void BM_SetComponentThroughState(benchmark::State& run) {
    Engine engine;
    const DetailedProperty x(genericproperty::POSITION, genericproperty::COMPONENT_X);
    const RefPtr<AnonymousType> value(new SpecificType<int>(0));
    int& written = static_cast<SpecificType<int>&>(*value).GetValue();
    for (auto _ : run) {
        ++written;
        benchmark::DoNotOptimize(engine.owner.OverrideProperty(x, *value, StateOverride::OVERRIDDEN));
    }
    if (engine.state.position != Vector2D<short>(static_cast<short>(written), 6) ||
        engine.owner.lastOverride != StateOverride::OVERRIDDEN)
        run.SkipWithError("the write went wrong");
}

void BM_DirectMemberAccess(benchmark::State& run) {
    Engine engine;
    BenchOwner* owner = &engine.owner;
    short x = 0;
    for (auto _ : run) {
        benchmark::DoNotOptimize(owner);
        owner->state->position.x = ++x;
        benchmark::DoNotOptimize(owner->state->position.x);
    }
}

BENCHMARK(BM_GetComponentThroughState);
BENCHMARK(BM_SetComponentThroughState);
BENCHMARK(BM_DirectMemberAccess);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {  // keeps the time per operation of each benchmark for the summary.
            const std::string name = run.benchmark_name();
            const double ns = run.GetAdjustedCPUTime();
            if (name.find("GetComponent") != std::string::npos) s_getNs = ns;
            if (name.find("SetComponent") != std::string::npos) s_setNs = ns;
            if (name.find("Direct") != std::string::npos) s_directNs = ns;
        },
        [] {
            std::printf("menu-property get=%.2f ns set=%.2f ns direct=%.2f ns\n", s_getNs, s_setNs, s_directNs);
        });
}
