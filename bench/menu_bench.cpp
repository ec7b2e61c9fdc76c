// Two cases. The load: a generated package of 20 pages of 40 elements (placeholders, rectangle
// shapes, texts naming the package's strings, images), each with 4 keyframes, 200 actions and a
// string table of 1,000 strings, read from memory by the engine, its links resolved and its
// post-load passes run, then unloaded:
//   menu-load ms=MS share=PCT% budget=16.7
// The menu timeline: one area of 200 animated elements (placeholders over rectangle states, three
// keyframes each, curves mixed across the six kinds) ticked by a 16 ms frame, with a time per
// frame of 33 ms and then of 2 ms (the page stack's sub-steps make the second the costlier one in
// a game; here each is one Tick). The time wraps to 0 before the last keyframe so that every
// element keeps interpolating. Allocations are counted on the engine heap, which every menu
// container and pool takes its memory from. The
// last line compares with the 16.7 ms frame of the game:
//   menu-timeline tick33=US us tick2=US us share33=PCT% share2=PCT% allocs=N budget=16.7
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/area.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

std::atomic<long> s_allocations{0};

void* HeapAlloc(unsigned int size, const char*) {
    ++s_allocations;
    return std::malloc(size ? size : 1);
}
void HeapFree(void* p) { std::free(p); }

constexpr int kElements = 200;
constexpr unsigned int kFrameMs = 16;
double s_tickUs[2] = {0, 0};
double s_allocsPerTick = 0;

// The area, which frees its elements and they their widgets and keyframes.
class Timeline {
public:
    explicit Timeline(unsigned short timePerFrame) {
        sorvo::g_pfnSorvoAlloc = HeapAlloc;
        sorvo::g_pfnSorvoFree = HeapFree;
        m_area.reset(new sorvo::Area);
        m_area->SetTimePerFrame(timePerFrame);
        const int step = 1000 / timePerFrame;  // one second between keyframes
        for (int i = 0; i < kElements; ++i) {
            auto* element = new sorvo::Element;
            auto* widget = new sorvo::Placeholder;
            widget->SetCurrentState(new sorvo::RectState);
            element->SetWidget(widget);
            for (int k = 0; k < 3; ++k) {
                auto* state = new sorvo::RectState;
                state->SetRect(sorvo::Rect2D<short>(static_cast<short>(i), static_cast<short>(i + 10 * (k + 1)), 0, 20));
                state->SetInterpolationFlags(0xFFFFFFFFu);
                auto* keyframe = new sorvo::Keyframe(state);
                keyframe->SetFrameIdx(k * step);
                keyframe->SetInterpolationType(static_cast<sorvo::Interpolation::TType>(1 + (i + k) % 6));
                element->InsertKeyframe(keyframe);
            }
            m_area->AppendElement(element);
        }
        m_area->SetTime(0, false, false);
        m_wrapMs = 2u * static_cast<unsigned int>(step) * timePerFrame - kFrameMs;
    }
    void Tick() {
        if (m_area->GetTime() >= m_wrapMs) m_area->SetTime(0, false, false);
        m_area->Tick(kFrameMs, false);
    }

private:
    std::unique_ptr<sorvo::Area> m_area;
    unsigned int m_wrapMs = 0;
};

void BM_tick(benchmark::State& state) {
    Timeline timeline(static_cast<unsigned short>(state.range(0)));
    const long before = s_allocations.load();
    long ticks = 0;
    for (auto _ : state) {
        timeline.Tick();
        ++ticks;
    }
    const double perTick = ticks ? static_cast<double>(s_allocations.load() - before) / static_cast<double>(ticks) : 0;
    state.counters["allocs/tick"] = perTick;
    if (perTick > s_allocsPerTick) s_allocsPerTick = perTick;
}

BENCHMARK(BM_tick)->ArgName("tpf")->Arg(33)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- load ----

double s_loadMs = 0;

std::vector<uint8_t> GeneratedPackage() {
    menuwriter::PackageWriter w("generated");
    w.SetStringTable("strings");
    for (int i = 0; i < 1000; ++i) w.AddString("s" + std::to_string(i), "String number " + std::to_string(i));
    const char* const kinds[] = {"Placeholder", "RectShape", "Text", "Image"};
    for (int p = 0; p < 20; ++p) {
        const std::string page = "page" + std::to_string(p);
        menuwriter::Area& area = w.AddArea(page, "Page");
        area.frameRate = 30;
        area.caller.hasExecuter = true;
        area.caller.executer.kind = "ActionExecuterPage";
        std::vector<uint32_t> indices;
        for (int a = 0; a < 10; ++a) {
            w.AddAction(area.caller.executer, page + " action " + std::to_string(a), a % 2 ? "Stop" : "Continue");
            indices.push_back(static_cast<uint32_t>(a));
        }
        area.caller.executer.events = {indices};
        for (int e = 0; e < 40; ++e) {
            const int n = p * 40 + e;
            menuwriter::Element& element = w.AddElement(area, page + " element " + std::to_string(e), kinds[e % 4]);
            for (int k = 1; k < 4; ++k) {
                element.keyframes.emplace_back();
                element.keyframes.back().frame = 10 * k;
                element.keyframes.back().interpolation = 1 + (n + k) % 6;
                element.keyframes.back().state.rect[1] = static_cast<int16_t>(20 * k);
            }
            if (e % 4 == 2) element.fromTable = true, element.table = w.Id("strings"), element.resource = w.Id("s" + std::to_string(n % 1000));
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!w.Write(bytes, error)) std::fprintf(stderr, "menu_bench: %s\n", error.c_str());
    return bytes;
}

// The generated package names no texture.
class NoTexture : public sorvo::Texture {
public:
    void Load(const sorvo::FileName*, unsigned int) override {}
    short GetWidth() const override { return 0; }
    short GetHeight() const override { return 0; }
    bool IsValid() const override { return false; }
};

class MemoryFactory : public sorvo::Factory {
public:
    explicit MemoryFactory(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    sorvo::Texture* MakeTexture() override { return new NoTexture; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override {
        return new sorvo::FileReaderMemory(m_bytes.data(), static_cast<unsigned int>(m_bytes.size()));
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

class MemoryClient : public sorvo::ClientFactory {
public:
    explicit MemoryClient(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    void MakeSingletons(sorvo::Factory*& factory, sorvo::Render*& render, sorvo::MatrixStack*& matrices,
                        sorvo::KeyMapper*& keys) const override {
        factory = new MemoryFactory(m_bytes);
        render = new sorvo::Render;
        matrices = new sorvo::MatrixStack;
        keys = new sorvo::KeyMapper;
    }

private:
    const std::vector<uint8_t>& m_bytes;
};

void BM_load(benchmark::State& state) {
    sorvo::g_pfnSorvoAlloc = HeapAlloc;
    sorvo::g_pfnSorvoFree = HeapFree;
    const std::vector<uint8_t> bytes = GeneratedPackage();
    MemoryClient client(bytes);
    sorvo::Engine::CreateSingleton(new sorvo::Engine(&client));
    sorvo::FileNameStd name;
    name.SetIdentifier("menus\\generated.mgb");
    for (auto _ : state) {
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = sorvo::Engine::S()->LoadPackage(&name, code);
        if (!package) {
            state.SkipWithError("the generated package did not load");
            break;
        }
        sorvo::Engine::S()->UnloadPackage(package);
    }
    sorvo::Engine::DeleteSingleton();
}

BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            const double us = run.GetAdjustedCPUTime();  // reported in microseconds
            if (run.benchmark_name().find("tpf:33") != std::string::npos) s_tickUs[0] = us;
            if (run.benchmark_name().find("tpf:2") != std::string::npos) s_tickUs[1] = us;
            if (run.benchmark_name().find("BM_load") != std::string::npos) s_loadMs = us;  // reported in ms
        },
        [] {
            std::printf("menu-load ms=%.3f share=%.1f%% budget=16.7\n", s_loadMs, s_loadMs / 16.7 * 100.0);
            std::printf("menu-timeline tick33=%.2f us tick2=%.2f us share33=%.3f%% share2=%.3f%% allocs=%.0f budget=16.7\n",
                        s_tickUs[0], s_tickUs[1], s_tickUs[0] / 167.0, s_tickUs[1] / 167.0, s_allocsPerTick);
        });
}
