// Menu drawing on the console renderer: 2,000 glyph quads of the 16-pixel demo menu font, textured
// by its page and kept inside a full-screen mask, drawn through RenderCorvane into the software
// graphics library at 640 x 480 (the mask quad, then 40 lines of 50 letters), the frame finished.
// Summary: "menu-render quads=2000 ms=... budget=16.7 ratio=..." (ratio: ms over the budget).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_quick.h"
#include "bench/bench_summary.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/render.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr int kLines = 40, kColumns = 50, kQuads = kLines * kColumns;
double s_msPerFrame = 0;

// The demo font and its page written into a fresh folder; empty after a message.
std::string WriteFontDisc() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fc_menu_render_bench";
    std::filesystem::remove_all(dir);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string error;
    if (!mftwriter::BuildDemoMenuFonts("fonts", files, error, "sans16")) {
        std::fprintf(stderr, "menu_render_bench: %s\n", error.c_str());
        return "";
    }
    for (const auto& file : files) {
        std::filesystem::create_directories((dir / file.first).parent_path());
        std::ofstream(dir / file.first, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.second.data()), static_cast<std::streamsize>(file.second.size()));
    }
    return dir.string();
}

void MaskQuad(sorvo::Render& render) {
    sorvo::DisplayStack::S()->SetMaskMode(sorvo::MASKMODE_SETMASK);
    render.SetType(sorvo::Widget::Type);
    render.ApplyBlendingMode(sorvo::BLENDING_NORMAL, false);
    render.ApplyMaskMode(sorvo::MASKMODE_SETMASK);
    render.BeginQuad(nullptr);
    const float x[4] = {0, 640, 640, 0}, y[4] = {0, 0, 480, 480};
    for (int i = 0; i < 4; ++i) {
        render.SetVertex(i, x[i], y[i], 1.0f);
        render.SetColor(i, sorvo::ScreenColor(0xFF202020u));
    }
    render.EndQuad();
    sorvo::DisplayStack::S()->SetMaskMode(sorvo::MASKMODE_USEMASK);
}

// The display, the started engine and the font, made once for every run of the benchmark (the
// texture manager keeps the font's page in the engine's block until the process ends).
struct World {
    World() {
        disc = WriteFontDisc();
        if (disc.empty()) {
            error = "the font cannot be written";
            return;
        }
        display.reset(new ToolDisplay);
        engine.reset(new ToolMenuEngine);
        if (!engine->Start(disc, error)) return;
        sorvo::FontServer::S()->SetRootFileName("fonts\\sans16.mft");
        font = sorvo::FontServer::S()->RequestFont("sans16", "sans16.mft", sorvo::PixmapFont::Type, nullptr);
        if (!font.GetPtr()) error = "the font does not load";
        std::filesystem::remove_all(disc);
    }
    std::string disc, error;
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ToolMenuEngine> engine;
    sorvo::RefPtr<sorvo::Font> font;
};

void BM_GlyphQuadsWithMask(benchmark::State& state) {
    static World* s_world = new World;  // kept to the end of the process
    if (!s_world->error.empty()) {
        state.SkipWithError(s_world->error.c_str());
        return;
    }
    sorvo::BasicString<unsigned short> line;
    for (int i = 0; i < kColumns; ++i) line.push_back(static_cast<unsigned short>('A' + i % 26));
    const sorvo::Font::Style style(1.0f, sorvo::ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f);
    s_world->display->poDC()->Viewport(0, 0, 640, 480);
    s_world->display->poDC()->Scissor(0, 0, 640, 480);
    sorvo::Render& render = *sorvo::Render::S();
    sorvo::Font& font = *s_world->font.GetPtr();
    for (auto _ : state) {
        ToolDisplay::Clear(0, 0, 0);
        render.BeginRendering(true);
        MaskQuad(render);
        for (int l = 0; l < kLines; ++l)
            font.DrawString(line.c_str(), 4, 480 - 12 * (l + 1), style, sorvo::BLENDING_NORMAL, false, 0.0f, kColumns);
        render.EndRendering();
        GXDrawDone();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

BENCHMARK(BM_GlyphQuadsWithMask)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            s_msPerFrame = run.GetAdjustedRealTime();  // reported in ms
        },
        [] {
            std::printf("menu-render quads=%d ms=%.3f budget=16.7 ratio=%.3f\n", kQuads, s_msPerFrame,
                        s_msPerFrame / 16.7);
        });
}
