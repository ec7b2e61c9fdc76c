// Three cases. load: a generated package of 20 pages of 40 elements (placeholders, rectangle
// shapes, texts naming the package's strings, images), each with 4 keyframes, 200 actions and a
// string table of 1,000 strings, read from memory by the engine of the other cases (their four
// packages loaded, in a first-fit list block), its links resolved and its post-load passes run,
// then unloaded:
//   menu-load ms=MS share=PCT% budget=16.7
// tick: the menu timeline, one area of 200 animated elements (placeholders over rectangle states, three
// keyframes each, curves mixed across the six kinds) ticked by a 16 ms frame, with a time per
// frame of 33 ms and then of 2 ms (the page stack's sub-steps make the second the costlier one in
// a game; here each is one Tick). The time wraps to 0 before the last keyframe so that every
// element keeps interpolating. Allocations are counted on the engine heap, which every menu
// container and pool takes its memory from. The
// last lines compare with the 16.7 ms frame of the game.
// draw: the demo gallery page (images, shapes, a window, two area instances; fctool menu write
// gallery) at 250 ms, drawn (path 0) by the engine into a renderer that does nothing, against
// (path 1) its quads, recorded once, sent straight to that renderer: the engine's own work as a
// ratio of the same run; and (path 2) through the console renderer into the software graphics
// library at 640 x 480, the frame finished, as a share of the frame.
// typing: 2,000 characters typed into the edit box EDIT of the demo page P_EDIT (fctool menu
// write editbox), without a limit, its window kept to the 144-pixel field (path 0) against a
// field wide enough for all of them (path 1): microseconds per key and the narrow field's cost as
// a ratio of the wide one's, same run.
// text: a page holding one text of 2,000 characters in the 16-pixel DejaVu menu font, wrapped
// and justified in a 600-pixel box (fctool's font writer), drawn by the engine into a renderer
// that does nothing: every draw wraps, measures and lays out each line again.
//   menu-timeline tick33=US us tick2=US us share33=PCT% share2=PCT% allocs=N budget=16.7
//   menu-draw quads=N engine=US us direct=US us overhead=RATIO software=MS ms share=PCT% budget=16.7
// lists: the demo lists page (fctool menu write lists) whose list box gets 100 items added (and
// removed again) per run; then, with 20 items, a frame of the page: the list and its slider ticked
// by 16 ms and the page drawn into a renderer that does nothing.
//   menu-text chars=2000 quads=N draw=US us share=PCT% budget=16.7
//   menu-typing keys=2000 narrow=US us/key wide=US us/key ratio=RATIO
//   menu-lists add100=US us frame=US us share=PCT% budget=16.7
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "foundation/memblock.h"
#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/widget.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/menu_gallery_textures.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/tool_display.h"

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

// The engine's memory hooks of the counting heap while it lives; the ones before afterwards, so
// that an engine started by another benchmark frees its memory where it took it.
class CountingHeap {
public:
    CountingHeap() : m_alloc(sorvo::g_pfnSorvoAlloc), m_free(sorvo::g_pfnSorvoFree) {
        sorvo::g_pfnSorvoAlloc = HeapAlloc;
        sorvo::g_pfnSorvoFree = HeapFree;
    }
    ~CountingHeap() {
        sorvo::g_pfnSorvoAlloc = m_alloc;
        sorvo::g_pfnSorvoFree = m_free;
    }

private:
    sorvo::AllocFunction m_alloc;
    sorvo::FreeFunction m_free;
};

// The area, which frees its elements and they their widgets and keyframes.
class Timeline {
public:
    explicit Timeline(unsigned short timePerFrame) {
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
    CountingHeap m_heap;  // outlives the area
    std::unique_ptr<sorvo::Area> m_area;
    unsigned int m_wrapMs = 0;
};

// Starts the engine of the other cases (the gallery), once; its error, empty when it runs.
const std::string& StartGallery();

// Ticked while the other cases' engine runs, as the game's areas are, whichever case came first:
// the states take their interpolator from the engine, and without one keep their start values.
void BM_tick(benchmark::State& state) {
    if (!StartGallery().empty()) {
        state.SkipWithError(StartGallery().c_str());
        return;
    }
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

// ---- draw ----

double s_drawUs[3] = {0, 0, 0};
size_t s_drawQuads = 0;

struct RecordedQuad {
    sorvo::Material* material = nullptr;
    float vertices[4][3] = {};
    float uv[4][2] = {};
    sorvo::ScreenColor colors[4];
};

// Keeps every quad it is sent.
class QuadRecorder : public sorvo::Render {
public:
    void BeginQuad(sorvo::Material* material) override {
        quads.emplace_back();
        quads.back().material = material;
    }
    void SetVertex(int i, float x, float y, float z) override {
        float* v = quads.back().vertices[i];
        v[0] = x, v[1] = y, v[2] = z;
    }
    void SetUV(int i, float u, float v) override { quads.back().uv[i][0] = u, quads.back().uv[i][1] = v; }
    void SetColor(int i, const sorvo::ScreenColor& color) override { quads.back().colors[i] = color; }
    std::vector<RecordedQuad> quads;
};

void DrawPage(sorvo::Area& page) {
    sorvo::Render* render = sorvo::Render::S();
    sorvo::DisplayStack* stack = sorvo::DisplayStack::S();
    render->BeginRendering(true);
    stack->ClearMasks();
    stack->ClearLastBlendingMode();
    stack->ClearLastAddressingMode();
    render->BeginPageRendering();
    page.Draw();
    render->EndPageRendering();
    render->EndRendering();
}

constexpr int kTextChars = 2000;
constexpr int kGalleryBlockSize = 0xE80000;

// The text page: one text of 2,000 characters, wrapped and justified in a 600 x 440 box.
bool BuildTextPage(std::vector<uint8_t>& bytes, std::string& error) {
    const std::string words =
        "Warm up with ten slow squats, then hold the plank for thirty seconds. Keep your back straight, "
        "breathe out as you rise and in as you lower; rest a moment between the sets. ";
    std::string text;
    while (text.size() < static_cast<size_t>(kTextChars)) text += words;
    text.resize(kTextChars);
    menuwriter::PackageWriter w("benchtext");
    w.AddFontRequest("Sans16", "fonts/sans16.mft");
    w.AddFontFamily("F_SANS").font = "Sans16";
    menuwriter::Area& page = w.AddArea("P_BENCH_TEXT", "Page");
    page.box[1] = 640, page.box[3] = 480;
    menuwriter::Element& element = w.AddElement(page, "text", "Text");
    element.text = text;
    element.family = {true, w.Id("F_SANS"), ""};
    element.wrap = true;
    element.alignX = 3;  // JUSTIFY
    menuwriter::State& state = element.keyframes.front().state;
    state.rect[0] = 20, state.rect[1] = 620, state.rect[2] = 20, state.rect[3] = 460;
    state.height = 16, state.leading = 16;
    return w.Write(bytes, error);
}

// The gallery package and its pictures and the text page with its font, written into a fresh
// folder, the display, the started engine with both packages loaded, and each page's quads
// recorded; made once for every run (the texture manager keeps the pictures in the engine's block
// until the process ends), in a block with room for the generated package's loads as well.
struct Gallery {
    Gallery() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fc_menu_bench_gallery";
        std::filesystem::remove_all(dir);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files(4);
        std::string names;
        files[0].first = "gallery.mgb";
        files[1].first = "benchtext.mgb";
        files[2].first = "editbox.mgb";
        files[3].first = "lists.mgb";
        if (!menuwriter::BuildDemoPackage("gallery", files[0].second, names, error) ||
            !menuwriter::BuildDemoPackage("editbox", files[2].second, names, error) ||
            !menuwriter::BuildDemoPackage("lists", files[3].second, names, error) ||
            !BuildMenuGalleryTextures(files, error) || !BuildTextPage(files[1].second, error) ||
            !mftwriter::BuildDemoMenuFonts("fonts", files, error, "sans16"))
            return;
        for (const auto& file : files) {
            std::filesystem::create_directories((dir / file.first).parent_path());
            std::ofstream(dir / file.first, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.second.data()), static_cast<std::streamsize>(file.second.size()));
        }
        display.reset(new ToolDisplay);
        if (!gpoMB[ToolMenuEngine::kiEngineBlock]) {
            const int savedForce = MEMSys_giForceSuperBlock;
            MEMSys_ForceSuperBlock(1);
            MemBlockInit(ToolMenuEngine::kiEngineBlock, kGalleryBlockSize, "SORVO", MEM_POLICY_LIST_FF, nullptr);
            MEMSys_ForceSuperBlock(savedForce);
        }
        engine.reset(new ToolMenuEngine);
        if (!engine->Start(dir.string(), error)) return;
        sorvo::FileNameStd name;
        name.SetIdentifier("gallery.mgb");
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = engine->Engine()->LoadPackage(&name, code);
        page = package ? package->FindArea(sorvo::Id::Hash("P_GALLERY")) : nullptr;
        name.SetIdentifier("benchtext.mgb");
        sorvo::Package* text = engine->Engine()->LoadPackage(&name, code);
        textPage = text ? text->FindArea(sorvo::Id::Hash("P_BENCH_TEXT")) : nullptr;
        name.SetIdentifier("editbox.mgb");
        sorvo::Package* edit = engine->Engine()->LoadPackage(&name, code);
        editPage = edit ? edit->FindArea(sorvo::Id::Hash("P_EDIT")) : nullptr;
        name.SetIdentifier("lists.mgb");
        sorvo::Package* lists = engine->Engine()->LoadPackage(&name, code);
        listsPage = lists ? lists->FindArea(sorvo::Id::Hash("P_LISTS")) : nullptr;
        const sorvo::Element* listElement = listsPage ? listsPage->FindElement(sorvo::Id::Hash("LIST")) : nullptr;
        list = listElement ? sorvo::cast<sorvo::ListBox>(listElement->GetWidget()) : nullptr;
        if (!list) error = "the lists page does not load";
        std::filesystem::remove_all(dir);
        if (!page || !textPage || !editPage) {
            error = !page ? "the gallery does not load" : !textPage ? "the text page does not load" : "the edit page does not load";
            return;
        }
        page->SetTime(250, false, true);
        textPage->SetTime(0, false, true);
        console = sorvo::Render::S();
        sorvo::Render::SetSingleton(&textRecorder);
        DrawPage(*textPage);
        sorvo::Render::SetSingleton(&recorder);
        DrawPage(*page);
        sorvo::Render::SetSingleton(console);
        if (textRecorder.quads.size() < static_cast<size_t>(kTextChars) / 2) error = "the text page draws too little";
    }
    std::string error;
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ToolMenuEngine> engine;
    sorvo::Area* page = nullptr;
    sorvo::Area* textPage = nullptr;
    sorvo::Area* editPage = nullptr;
    sorvo::Area* listsPage = nullptr;
    sorvo::ListBox* list = nullptr;
    sorvo::Render* console = nullptr;
    sorvo::Render none;
    QuadRecorder recorder, textRecorder;
};

Gallery& TheGallery() {
    static Gallery* s_gallery = new Gallery;  // kept to the end of the process
    return *s_gallery;
}

const std::string& StartGallery() { return TheGallery().error; }

// Loads and unloads the generated package through the gallery's engine (an engine's parts are the
// process's: two never run side by side), started here when no other case has started it, so that
// the figure is the same whichever case runs first; the memory factory is in its place meanwhile.
void BM_load(benchmark::State& state) {
    // Written once, in the host's memory (the game's blocks are slow to fill with a writer's
    // many small allocations, and the bytes are the same every run).
    static const std::vector<uint8_t>* s_bytes = [] {
        HostAllocScope host;
        return new std::vector<uint8_t>(GeneratedPackage());
    }();
    if (!StartGallery().empty()) {
        state.SkipWithError(StartGallery().c_str());
        return;
    }
    MemoryFactory factory(*s_bytes);
    sorvo::Factory* const running = sorvo::Factory::S();
    sorvo::Factory::CreateSingleton(&factory);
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
    sorvo::Factory::CreateSingleton(running);
}

BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

void SendQuads(sorvo::Render& render, const std::vector<RecordedQuad>& quads) {
    for (const RecordedQuad& q : quads) {
        render.BeginQuad(q.material);
        for (int i = 0; i < 4; ++i) {
            render.SetVertex(i, q.vertices[i][0], q.vertices[i][1], q.vertices[i][2]);
            render.SetColor(i, q.colors[i]);
            render.SetUV(i, q.uv[i][0], q.uv[i][1]);
        }
        render.EndQuad();
    }
}

void BM_draw(benchmark::State& state) {
    Gallery& g = TheGallery();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    if (path == 2) {
        g.display->poDC()->Viewport(0, 0, 640, 480);
        g.display->poDC()->Scissor(0, 0, 640, 480);
        for (auto _ : state) {
            ToolDisplay::Clear(0, 0, 0);
            DrawPage(*g.page);
            GXDrawDone();
        }
    } else {
        sorvo::Render::SetSingleton(&g.none);
        sorvo::Render* none = &g.none;
        benchmark::DoNotOptimize(none);
        for (auto _ : state) {
            if (path == 0) DrawPage(*g.page);
            else SendQuads(*none, g.recorder.quads);
        }
        sorvo::Render::SetSingleton(g.console);
    }
    s_drawQuads = g.recorder.quads.size();
    state.counters["quads"] = static_cast<double>(s_drawQuads);
}

BENCHMARK(BM_draw)->ArgName("path")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- text ----

double s_textUs = 0;
size_t s_textQuads = 0;

void BM_text(benchmark::State& state) {
    Gallery& g = TheGallery();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    sorvo::Render::SetSingleton(&g.none);
    for (auto _ : state) DrawPage(*g.textPage);
    sorvo::Render::SetSingleton(g.console);
    s_textQuads = g.textRecorder.quads.size();
    state.counters["quads"] = static_cast<double>(s_textQuads);
    state.SetItemsProcessed(state.iterations() * kTextChars);
}

BENCHMARK(BM_text)->Unit(benchmark::kMicrosecond);

// ---- typing ----

constexpr int kTypedKeys = 2000;
double s_typingUs[2] = {0, 0};

void BM_typing(benchmark::State& state) {
    Gallery& g = TheGallery();
    sorvo::Element* element = g.error.empty() ? g.editPage->FindElement(sorvo::Id::Hash("EDIT")) : nullptr;
    auto* focusable = sorvo::cast<sorvo::Focusable>(element);
    auto* box = focusable ? sorvo::cast<sorvo::EditBox>(focusable->GetWidget()) : nullptr;
    if (!box) {
        state.SkipWithError(g.error.empty() ? "no edit box EDIT" : g.error.c_str());
        return;
    }
    box->SetTextLimit(0);
    box->SetText(sorvo::BasicString<unsigned short>());
    sorvo::Render::SetSingleton(&g.none);
    DrawPage(*g.editPage);  // gives the window its font and the field's width
    sorvo::Render::SetSingleton(g.console);
    const bool wide = state.range(0) == 1;
    if (wide) box->GetExtract().SetMaximumWidth(1 << 30);
    const int narrowWidth = box->GetExtract().GetMaximumWidth();
    for (auto _ : state) {
        box->SetText(sorvo::BasicString<unsigned short>());
        for (int i = 0; i < kTypedKeys; ++i) {
            sorvo::MessageData reply;
            box->OnKeyDown(focusable, sorvo::KeyInput(sorvo::InputType(0), 0, static_cast<unsigned short>('a' + i % 26)), reply);
        }
    }
    if (box->GetText().size() != static_cast<size_t>(kTypedKeys)) state.SkipWithError("the box did not take every key");
    state.counters["width"] = wide ? 0.0 : narrowWidth;
    state.SetItemsProcessed(state.iterations() * kTypedKeys);
}

BENCHMARK(BM_typing)->ArgName("path")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// ---- lists ----

double s_listsUs[2] = {0, 0};

void BM_lists(benchmark::State& state) {
    Gallery& g = TheGallery();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    sorvo::BasicString<unsigned short> text;
    for (const char c : std::string("Exercise item")) text.push_back(static_cast<unsigned short>(c));
    sorvo::Render::SetSingleton(&g.none);
    if (state.range(0) == 0) {
        for (auto _ : state) {
            for (int i = 0; i < 100; ++i) g.list->AddItem(text, nullptr);
            g.list->RemoveAllItems(true);
        }
    } else {
        g.list->RemoveAllItems(true);
        for (int i = 0; i < 20; ++i) g.list->AddItem(text, nullptr);
        unsigned int time = 0;
        for (auto _ : state) {
            time += 16;
            g.list->PropagateTime(time, 16, true);
            DrawPage(*g.listsPage);
        }
        g.list->RemoveAllItems(true);
    }
    sorvo::Render::SetSingleton(g.console);
}

BENCHMARK(BM_lists)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            const double us = run.GetAdjustedCPUTime();  // reported in microseconds
            if (run.benchmark_name().find("tpf:33") != std::string::npos) s_tickUs[0] = us;
            if (run.benchmark_name().find("tpf:2") != std::string::npos) s_tickUs[1] = us;
            if (run.benchmark_name().find("BM_load") != std::string::npos) s_loadMs = us;  // reported in ms
            for (int path = 0; path < 3; ++path)
                if (run.benchmark_name() == "BM_draw/path:" + std::to_string(path))
                    s_drawUs[path] = path == 2 ? run.GetAdjustedRealTime() : us;
            if (run.benchmark_name() == "BM_text") s_textUs = us;
            for (int path = 0; path < 2; ++path)
                if (run.benchmark_name() == "BM_typing/path:" + std::to_string(path)) s_typingUs[path] = us / kTypedKeys;
            for (int step = 0; step < 2; ++step)
                if (run.benchmark_name() == "BM_lists/step:" + std::to_string(step)) s_listsUs[step] = us;
        },
        [] {
            std::printf("menu-load ms=%.3f share=%.1f%% budget=16.7\n", s_loadMs, s_loadMs / 16.7 * 100.0);
            std::printf("menu-timeline tick33=%.2f us tick2=%.2f us share33=%.3f%% share2=%.3f%% allocs=%.0f budget=16.7\n",
                        s_tickUs[0], s_tickUs[1], s_tickUs[0] / 167.0, s_tickUs[1] / 167.0, s_allocsPerTick);
            std::printf("menu-draw quads=%zu engine=%.2f us direct=%.2f us overhead=%.2f software=%.3f ms share=%.2f%% "
                        "budget=16.7\n",
                        s_drawQuads, s_drawUs[0], s_drawUs[1], s_drawUs[1] > 0 ? s_drawUs[0] / s_drawUs[1] : 0.0,
                        s_drawUs[2] / 1000.0, s_drawUs[2] / 167.0);
            std::printf("menu-text chars=%d quads=%zu draw=%.2f us share=%.2f%% budget=16.7\n", kTextChars, s_textQuads,
                        s_textUs, s_textUs / 166.67);
            std::printf("menu-typing keys=%d narrow=%.3f us/key wide=%.3f us/key ratio=%.2f\n", kTypedKeys, s_typingUs[0],
                        s_typingUs[1], s_typingUs[1] > 0 ? s_typingUs[0] / s_typingUs[1] : 0.0);
            std::printf("menu-lists add100=%.2f us frame=%.2f us share=%.3f%% budget=16.7\n", s_listsUs[0],
                        s_listsUs[1], s_listsUs[1] / 166.67);
        });
}
