// Menu text: 2,000 glyphs of a 16-pixel DejaVu menu font wrapped into 300-pixel lines, each line
// measured and drawn through a recording renderer (the work of one text widget a frame, at worst).
// Summary: "menu-text glyphs_per_ms=... frame_share=..." (the share of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_quick.h"
#include "bench/bench_summary.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/textutil.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/mft_writer.h"

namespace {

// Times one round of wrapping a fixed text, then measuring and drawing it line by line, and turns
// the time into two printed figures. Font and sample are made once before the timed loop, so a
// round holds just the text copy, the wrap and the line loop. The run callback leaves its time in
// a shared variable, which the summary callback reads afterwards.
constexpr int kGlyphs = 2000;
// Nanoseconds, as the benchmark sets no unit of its own; stays 0 if no run reports.
double s_nsPerRound = 0;

sorvo::BasicString<unsigned short> SampleText() {
    // The literal is split after \xC9 because a hex escape takes in every hex digit that follows,
    // here the "ca" of the word.
    const std::string words =
        "Warm up with ten slow squats, then hold the plank for thirty seconds. \xC9" "cartez les pieds, "
        "respirez \xE0 fond; keep your back straight - breathe out as you rise. ";
    sorvo::BasicString<unsigned short> text;
    // The inner test cuts the last repetition off at exactly kGlyphs. Going through unsigned char
    // keeps 0xC9 as 0x00C9; a signed char would widen to 0xFFC9.
    while (text.size() < static_cast<size_t>(kGlyphs))
        for (char c : words)
            if (text.size() < static_cast<size_t>(kGlyphs)) text.push_back(static_cast<unsigned char>(c));
    return text;
}

void BM_WrapMeasureDraw(benchmark::State& state) {
    menufonts::FontWorld world;
    mftwriter::Options options;
    options.name = "Sans16";
    mftwriter::Font made;
    std::string error;
    if (!mftwriter::BuildMenuFont(options, "sans16", made, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.AddFile("sans16.mft", mftwriter::Write(made.file));
    sorvo::PixmapFont* font = world.LoadPixmap("sans16.mft", "Sans16");
    if (!font) {
        state.SkipWithError("the font does not load");
        return;
    }
    const sorvo::BasicString<unsigned short> sample = SampleText();
    const sorvo::TextStyle textStyle;
    const sorvo::Font::Style style(1.0f, sorvo::ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f);
    // Room for 4000 quads up front keeps buffer growth out of the timing.
    world.recorder->quads.reserve(kGlyphs * 2);
    for (auto _ : state) {
        // A fresh copy, so that no round starts from text an earlier one has wrapped.
        sorvo::BasicString<unsigned short> text = sample;
        sorvo::TextWrapInfo info;
        short position = 0;
        while (position < sorvo::TextUtil::GetLayoutLength(text)) {
            const short start = position;
            if (sorvo::TextUtil::Wrap(text, info, font, 1.0f, 0.0f, 300, true, start, position,
                                      sorvo::TextUtil::GetLayoutLength(text)))
                break;
        }
        world.recorder->quads.clear();
        const short length = sorvo::TextUtil::GetLayoutLength(text);
        short y = 460;
        for (short start = 0; start < length; y = static_cast<short>(y - 18)) {
            short width = 0, count = 0, spaceWidth = 0;
            sorvo::TextUtil::ComputeLineWidth(text, font, 1.0f, 0.0f, true, 300, width, count, spaceWidth, start, start,
                                              length);
            sorvo::TextUtil::DrawLine(text, font, textStyle, style, style, sorvo::BLENDING_NORMAL, false, 10, y,
                                      spaceWidth, start, static_cast<short>(start + count));
            // The extra 1 steps over the character after the counted ones and keeps the loop
            // moving when count is 0: from start 0 with count 40, the next line starts at 41.
            start = static_cast<short>(start + count + 1);
        }
        benchmark::DoNotOptimize(world.recorder->quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

BENCHMARK(BM_WrapMeasureDraw)->MinTime(BenchMinTime(0.5));

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            s_nsPerRound = run.GetAdjustedRealTime();
        },
        [] {
            // For example, 1,670,000 ns give 1.67 ms, about 1198 glyphs per ms and a share of
            // 0.1000.
            const double ms = s_nsPerRound / 1e6;
            std::printf("menu-text glyphs_per_ms=%.0f frame_share=%.4f\n", ms > 0 ? kGlyphs / ms : 0.0, ms / 16.7);
        });
}
