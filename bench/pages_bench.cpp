// The menu host's bake of a light page: the demo start page (a title and a button with its
// label, one font) pushed on the host's page stack and baked by RenderTT into the two 640 x 480
// render targets, the colour pass over a background texture and the alpha pass, through the
// software graphics library.
// The whole menu frame as the menu phase draws it on the demo disc once the start page is up: the
// off-screen pass of the pages, the menu scene with the coach, the panels and the cursor.
// Summary: "menu-pages page=STARTPAGE ms=... budget=16.7 share=..." and "menu-frame ms=...
// budget=16.7 share=..." (share: ms over the 60 Hz frame's 16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_quick.h"
#include "bench/bench_summary.h"
#include "foundation/deltatime.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/package.h"
#include "menus/front/menu.h"
#include "menus/sorvomanager.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#ifndef FC_BENCH_NO_MENU_FRAME
#include "tests/support/workout_run.h"
#endif
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/texture_writer.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr int kTargetBlock = 26;
constexpr int kTargetBlockSize = 0x400000;
double s_ms = 0;
double s_frameMs = 0;

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The start page's package, its font and a background in a fresh folder; empty after a message.
std::string WriteDisc(std::string& error) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fc_pages_bench";
    std::filesystem::remove_all(dir);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!mftwriter::BuildDemoMenuFonts("data/menus/fonts", files, error, "sansbold32")) return "";
    for (const auto& file : files) WriteFile(dir / file.first, file.second);
    menuwriter::PackageWriter common("Common");
    menuwriter::BuildCommon(common);
    std::vector<uint8_t> bytes;
    if (!common.Write(bytes, error)) return "";
    WriteFile(dir / "data/menus/common/Common.mgb", bytes);
    Picture background;
    if (!MakePattern("gradient", 128, 128, background) || !BuildDmct(background, DmctOptions(), bytes, error))
        return "";
    WriteFile(dir / "data/menus/textures/bkg_menu.dmct", bytes);
    return dir.string();
}

// The display, the engine with the package, and a host whose render targets are made, once for
// every run (kept to the end of the process).
struct World {
    World() {
        disc = WriteDisc(error);
        if (disc.empty()) return;
        display.reset(new ToolDisplay);
        engine.reset(new ToolMenuEngine);
        if (!engine->Start(disc, error)) return;
        sorvo::FileNameStd name;
        name.SetIdentifier("data/menus/common/Common.mgb");
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        if (!engine->Engine()->LoadPackage(&name, code)) {
            error = std::string("the page's package does not load: ") + sorvo::loadpackageerrors::GetText(code);
            return;
        }
        host = new SorvoCorvane::SorvoManager;
        host->m_poEngine = engine->Engine();
        host->m_iMemBlock = ToolMenuEngine::kiEngineBlock;
        SorvoCorvane::SorvoManager::CreateSingleton(host);
        MEMSys_ForceSuperBlock(0);
        MemBlockInit(kTargetBlock, kTargetBlockSize, "PAGES BENCH", MEM_POLICY_LIST_FF, nullptr);
        MEMSys_ForceSuperBlock(-1);
        {
            CMemBlockScope block(kTargetBlock);
            host->InitRenderTargets();
        }
        sorvo::Page* page = SorvoCorvane::SorvoManager::poFindPage("STARTPAGE");
        if (!page || !host->m_poBackground) {
            error = "the start page or the background is missing";
            return;
        }
        host->PushPage(page, false, 0);
        std::filesystem::remove_all(disc);
    }
    std::string disc, error;
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ToolMenuEngine> engine;
    SorvoCorvane::SorvoManager* host = nullptr;
};

#ifndef FC_BENCH_NO_MENU_FRAME
// The menu phase on the demo disc in the console's memory, drawn, with the European start (no
// welcome movie) run until the start page is up; made and ended by each run, before the light
// page's world exists.
struct MenuWorld {
    MenuWorld() {
        CLanguageMgr::m_bValidLanguage[1] = true;
        CLanguageMgr::m_pfConsoleLanguage = [] { return 1; };
        ClearCoachScript();
        OSHostSetGameThread(true);
        CMenu::Init();
        OSHostSetGameThread(false);
        for (int i = 0; i < 600 && !CMenu::m_bStartPagePushed; ++i)
            if (!Frame()) break;
        if (!CMenu::m_bStartPagePushed) error = "the menu phase does not push the start page";
    }
    ~MenuWorld() {
        OSHostSetGameThread(true);
        CMenu::Finish();
        OSHostSetGameThread(false);
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
    }
    // A 60 Hz frame: the time base moves a retrace.
    bool Frame() {
        VIWaitForRetrace();
        gfDeltaT = WorkoutRun::FRAME;
        OSHostSetGameThread(true);
        const bool bGoOn = CMenu::bLoop(WorkoutRun::FRAME);
        GXDrawDone();
        OSHostSetGameThread(false);
        return bGoOn;
    }
    WorkoutRun run;
    WorkoutRunDisplay display;
    std::string error;
};

void BM_MenuFrame(benchmark::State& state) {
    MenuWorld world;
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!world.Frame()) {
            state.SkipWithError("the menu phase ended");
            return;
        }
    }
}

BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
#endif

void BM_RenderTTLightPage(benchmark::State& state) {
    static World* s_world = new World;
    if (!s_world->error.empty()) {
        state.SkipWithError(s_world->error.c_str());
        return;
    }
    for (auto _ : state) {
        s_world->host->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
        GXDrawDone();
    }
}

BENCHMARK(BM_RenderTTLightPage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            (run.benchmark_name().find("MenuFrame") != std::string::npos ? s_frameMs : s_ms) =
                run.GetAdjustedRealTime();
        },
        [] {
            std::printf("menu-pages page=STARTPAGE ms=%.3f budget=16.7 share=%.3f\n", s_ms, s_ms / 16.7);
            std::printf("menu-frame ms=%.3f budget=16.7 share=%.3f\n", s_frameMs, s_frameMs / 16.7);
        });
}
