// The menu host's bake of a light page: the demo start page (a title and a button with its
// label, one font) pushed on the host's page stack and baked by RenderTT into the two 640 x 480
// render targets, the colour pass over a background texture and the alpha pass, through the
// software graphics library.
// The calendar's month page "P_CALENDAR_PROFILE" of the demo packages on a full calendar (1024
// entries) and a full history (900 workouts): its UpdateCalendar, which colours the 42 days, and
// the page's bake.
// The results page "RESULTS_PERFORMANCE" of the demo "InGame" package baked with the calories
// chart of 86,400 readings (the most the workout statistics take), its labels in the game's
// global font as the game draws them.
// Summary: "menu-pages page=STARTPAGE ms=... budget=16.7 share=...", "calendar-update ms=...
// budget=16.7 share=...", "menu-pages page=P_CALENDAR_PROFILE ms=... budget=16.7 share=..." and
// "menu-pages page=RESULTS_PERFORMANCE readings=86400 ms=... budget=16.7 share=..." (share: ms over
// the 60 Hz frame's 16.7 ms). The whole menu frame lays the console's memory out as the game does,
// which leaves no room for these pages' tools' memory: it is timed by menuframe_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/persistant.h"
#include "bench/bench_quick.h"
#include "bench/bench_summary.h"
#include "foundation/memblock.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/package.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "menu_engine/core/variant.h"
#include "progress/calendarpages.h"
#include "progress/charts.h"
#include "render/display/dc_ngcgx.h"
#include "render/text/rasterfont.h"
#include "sdk/gx/gx.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/texture_writer.h"
#include "tools/lib/tool_display.h"
#include "workout/dates.h"
#include "workout/profile.h"

namespace {

constexpr int kTargetBlock = 26;
constexpr int kTargetBlockSize = 0x400000;
constexpr const char* kBase = "data\\menus\\common\\";
double s_ms = 0;
double s_calendarMs = 0;
double s_monthMs = 0;
double s_resultsMs = 0;

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The start page's package, its font, the raster fonts and a background in a fresh folder (with the calendar: its
// packages and its day materials' textures); empty after a message.
std::string WriteDisc(std::string& error, bool calendar = false) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (calendar ? "fc_pages_bench_calendar" : "fc_pages_bench");
    std::filesystem::remove_all(dir);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    if (!mftwriter::BuildDemoMenuFonts("data/menus/fonts", files, error, "sansbold32") ||
        !BuildGameFontFiles(files, error))
        return "";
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
    if (!calendar) return dir.string();
    menuwriter::PackageWriter profile("Profile"), newClient("NewClient");
    menuwriter::BuildCalendarProfile(profile);
    menuwriter::BuildCalendarNewClient(newClient);
    if (!profile.Write(bytes, error)) return "";
    WriteFile(dir / "data/menus/common/Profile.mgb", bytes);
    if (!newClient.Write(bytes, error)) return "";
    WriteFile(dir / "data/menus/common/NewClient.mgb", bytes);
    menuwriter::PackageWriter inGame("InGame");
    menuwriter::BuildInGame(inGame);
    if (!inGame.Write(bytes, error)) return "";
    WriteFile(dir / "data/menus/common/InGame.mgb", bytes);
    for (const menuwriter::CalendarMaterial& m : menuwriter::kCalendarMaterialColours) {
        if (!BuildFlatDmct(m.red, m.green, m.blue, bytes, error)) return "";
        WriteFile(dir / menuwriter::kCalendarTextureFolder / (std::string(m.name) + ".dmct"), bytes);
    }
    return dir.string();
}

// The display, the engine with the package, and a host whose render targets are made, once for
// every run (kept to the end of the process).
struct World {
    World() {
        disc = WriteDisc(error, true);
        if (disc.empty()) return;
        display.reset(new ToolDisplay);
        engine.reset(new ToolMenuEngine);
        if (!engine->Start(disc, error)) return;
        SorvoCorvane::InstallCalendarActions();
        SorvoCorvane::InstallChartActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        host = new SorvoCorvane::SorvoManager;
        host->m_poEngine = engine->Engine();
        host->m_iMemBlock = ToolMenuEngine::kiEngineBlock;
        host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(engine->Engine(), kBase);
        SorvoCorvane::SorvoManager::CreateSingleton(host);
        // The start page's package, then the calendar's.
        for (const char* name : {"Common.mgb", "Profile.mgb", "NewClient.mgb", "InGame.mgb"})
            if (!host->m_poPackageLoader->LoadPackage(kBase, name)) {
                error = std::string(name) + " does not load";
                return;
            }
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
        // Raster text as the game has it: the global font handed down and current.
        RASTER_Init(gDC);
        CPersistant::InitGlobalFont();
        RASTER_SetFont(&goGlobalFont);
        if (!goGlobalFont.m_poTexture) {
            error = "the global font is missing";
            return;
        }
        std::filesystem::remove_all(disc);
    }
    std::string disc, error;
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ToolMenuEngine> engine;
    SorvoCorvane::SorvoManager* host = nullptr;
};


World& TheWorld();

void BM_RenderTTLightPage(benchmark::State& state) {
    World* s_world = &TheWorld();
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

// The month page over the light page's world: the current profile's calendar full (an entry every
// day from 600 days back) and its history full (the latest 900 days), nothing left to plan; the
// page replaces the start page on the stack while a run lasts.
struct MonthPage {
    explicit MonthPage(World& world) : world(world) {
        if (!world.error.empty()) return;
        CProfile* profile = SorvoCorvane::KelvrinActionHelper::GetCurrentProfile();
        profile->SetToDefaults();
        const int today = iGetJulianDay();
        for (int i = 0; i < static_cast<int>(CCalendar::NUM_ENTRIES); ++i)
            profile->m_oCalendar.AddWorkout(today - 600 + i, 2, false);
        profile->m_oCalendar.SortByDate();
        for (int i = 0; i < PROFILE_MAX_HISTORY; ++i) {
            int year = 0, month = 0, day = 0;
            GetDateOfJulianDay(today - PROFILE_MAX_HISTORY + 1 + i, &year, &month, &day);
            TOneWorkout& record = profile->m_aoHistory[i];
            record.m_oDate.m_usYear = static_cast<unsigned short>(year);
            record.m_oDate.m_usMonth = static_cast<unsigned short>(month);
            record.m_oDate.m_usDay = static_cast<unsigned short>(day);
        }
        profile->m_iNumWorkouts = PROFILE_MAX_HISTORY;
        profile->m_bWorkoutDaysGenerated = 1;
        profile->m_iPlanDay = today;
        sorvo::Page* page = SorvoCorvane::SorvoManager::poFindPage("P_CALENDAR_PROFILE");
        const sorvo::ActionExecuter* events = page ? page->GetActionExecuter() : nullptr;
        update = events ? sorvo::cast<SorvoCorvane::ActionUpdateCalendar>(events->GetAction(0)) : nullptr;
        if (!update) {
            error = "the month page or its UpdateCalendar is missing";
            return;
        }
        world.host->PopPage(false, 0, true);
        world.host->PushPage(page, false, 0);
    }
    ~MonthPage() {
        if (!update) return;
        world.host->PopPage(false, 0, true);
        world.host->PushPage(SorvoCorvane::SorvoManager::poFindPage("STARTPAGE"), false, 0);
    }
    World& world;
    std::string error;
    SorvoCorvane::ActionUpdateCalendar* update = nullptr;
};

World& TheWorld() {
    static World* s_world = new World;
    return *s_world;
}

void BM_UpdateCalendarFull(benchmark::State& state) {
    MonthPage month(TheWorld());
    const std::string& error = TheWorld().error.empty() ? month.error : TheWorld().error;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) month.update->UpdateCalendar();
}

BENCHMARK(BM_UpdateCalendarFull)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

void BM_RenderTTMonthPage(benchmark::State& state) {
    MonthPage month(TheWorld());
    const std::string& error = TheWorld().error.empty() ? month.error : TheWorld().error;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        month.world.host->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
        GXDrawDone();
    }
}

BENCHMARK(BM_RenderTTMonthPage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

// The results page over the light page's world with the calories chart of the most readings
// published; the page replaces the start page on the stack while a run lasts.
struct ResultsPage {
    static constexpr unsigned int kReadings = 86400;
    explicit ResultsPage(World& world) : world(world) {
        if (!world.error.empty()) return;
        static int s_readings[kReadings];  // outside the game's memory blocks
        for (unsigned int i = 0; i < kReadings; ++i) s_readings[i] = static_cast<int>(i / 3);
        record = {s_readings[kReadings - 1], kReadings, s_readings};
        sorvo::Variant value;
        value.SetPointer(&record);
        world.host->SetUserData("CaloriesChartData", value);
        page = SorvoCorvane::SorvoManager::poFindPage("RESULTS_PERFORMANCE");
        if (!page) {
            error = "the results page is missing";
            return;
        }
        world.host->PopPage(false, 0, true);
        world.host->PushPage(page, false, 0);
    }
    ~ResultsPage() {
        sorvo::Variant value;
        world.host->GetUserData("CaloriesChartData", value, true);
        if (!page) return;
        world.host->PopPage(false, 0, true);
        world.host->PushPage(SorvoCorvane::SorvoManager::poFindPage("STARTPAGE"), false, 0);
    }
    World& world;
    std::string error;
    SorvoCorvane::ActionDrawCaloriesChart::ChartData record = {};
    sorvo::Page* page = nullptr;
};

void BM_RenderTTResultsPage(benchmark::State& state) {
    ResultsPage results(TheWorld());
    const std::string& error = TheWorld().error.empty() ? results.error : TheWorld().error;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        results.world.host->RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
        GXDrawDone();
    }
}

BENCHMARK(BM_RenderTTResultsPage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            const std::string name = run.benchmark_name();
            double& ms = name.find("UpdateCalendar") != std::string::npos   ? s_calendarMs
                         : name.find("MonthPage") != std::string::npos      ? s_monthMs
                         : name.find("ResultsPage") != std::string::npos    ? s_resultsMs
                                                                            : s_ms;
            ms = run.GetAdjustedRealTime();
        },
        [] {
            // A case that did not run (filtered out, failed, or left out of this build) shows none.
            auto line = [](const char* what, double ms) {
                if (ms > 0) std::printf("%s ms=%.3f budget=16.7 share=%.3f\n", what, ms, ms / 16.7);
                else std::printf("%s ms=none budget=16.7 share=none\n", what);
            };
            line("menu-pages page=STARTPAGE", s_ms);
            line("calendar-update", s_calendarMs);
            line("menu-pages page=P_CALENDAR_PROFILE", s_monthMs);
            line("menu-pages page=RESULTS_PERFORMANCE readings=86400", s_resultsMs);
        });
}
