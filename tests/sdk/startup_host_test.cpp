// The host layer's base: heaps, time base, video pacing, settings and host options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/host/display.h"
#include "sdk/host/options.h"
#include "sdk/mem/mem.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "tests/support/test_support.h"

namespace {

// Addresses are compared as integers, which allows the modulo tests and gives blocks from separate
// allocations a defined order.
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(HostOsHeap, AllocatesAlignedFirstFitAndMergesOnFree) {
    // The arenas belong to the whole process, so the heap tests reset them at the start and again
    // at the end to keep out of each other's way.
    OSHostResetArenas();
    char* lo = static_cast<char*>(OSGetMEM1ArenaLo());
    void* heapLo = OSInitAlloc(lo, lo + 0x10000, 1);
    // The heap starts at the address that OSInitAlloc returned, not at lo.
    OSHeapHandle h = OSCreateHeap(heapLo, lo + 0x10000);
    ASSERT_GE(h, 0);
    // The free size of the untouched heap is the reference for every later check that nothing was
    // lost.
    const long whole = OSCheckHeap(h);
    void* a = OSAllocFromHeap(h, 100);
    void* b = OSAllocFromHeap(h, 1000);
    void* c = OSAllocFromHeap(h, 10);
    for (void* p : {a, b, c}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % 32, 0u);
        EXPECT_TRUE(OSHostHeapContains(h, p));
    }
    EXPECT_LT(Addr(a), Addr(b));
    EXPECT_LT(Addr(b), Addr(c));
    // Freeing the middle then its neighbours gives back one chunk as large as the heap.
    OSFreeToHeap(h, b);
    // The hole left by b held 1000 bytes and is the lowest free place, so a request for 500 must
    // land at its start.
    void* again = OSAllocFromHeap(h, 500);
    EXPECT_EQ(again, b);
    OSFreeToHeap(h, again);
    OSFreeToHeap(h, a);
    OSFreeToHeap(h, c);
    EXPECT_EQ(OSCheckHeap(h), whole);
    // Too large, foreign and double frees change nothing.
    EXPECT_EQ(OSAllocFromHeap(h, 0x20000), nullptr);
    // An address on the stack was never part of the heap, and a was freed above. Both frees must
    // leave the free size alone.
    int local = 0;
    OSFreeToHeap(h, &local);
    OSFreeToHeap(h, a);
    EXPECT_EQ(OSCheckHeap(h), whole);
    OSHostResetArenas();
}

TEST(HostOsHeap, ADestroyedHeapsHandleNamesNotTheHeapMadeInItsPlace) {
    OSHostResetArenas();
    char* lo = static_cast<char*>(OSGetMEM1ArenaLo());
    void* heapLo = OSInitAlloc(lo, lo + 0x10000, 1);
    // This heap gets only half of the range, and the one that replaces it starts at the same
    // address.
    const OSHeapHandle old = OSCreateHeap(heapLo, lo + 0x8000);
    EXPECT_EQ(old, 0) << "the first heap of the first slot";
    OSDestroyHeap(old);
    const OSHeapHandle now = OSCreateHeap(heapLo, lo + 0x10000);
    ASSERT_GE(now, 0);
    // The new heap stands where the old one stood, so only a differing handle lets the calls below
    // recognise the old one as dead.
    ASSERT_NE(now, old);
    const long whole = OSCheckHeap(now);
    void* block = OSAllocFromHeap(now, 100);
    ASSERT_NE(block, nullptr);
    // The allocation, free, check and destroy below each use the dead handle, and each must write
    // exactly one line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OSAllocFromHeap(old, 100), nullptr);
    // The block is real and belongs to the live heap, but the handle decides: the free must be
    // refused.
    OSFreeToHeap(old, block);
    EXPECT_EQ(OSCheckHeap(old), -1);
    OSDestroyHeap(old);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
    EXPECT_NE(report.find("OSFreeToHeap: 0 is not the handle of a live heap; nothing done\n"), std::string::npos) << report;
    EXPECT_TRUE(OSHostHeapContains(now, block)) << "the new heap lives on";
    EXPECT_LT(OSCheckHeap(now), whole) << "its block still taken";
    OSFreeToHeap(now, block);
    EXPECT_EQ(OSCheckHeap(now), whole);
    OSHostResetArenas();
}

TEST(HostExpandedHeap, HonoursAlignmentFromBothEndsAndMerges) {
    OSHostResetArenas();
    char* lo = static_cast<char*>(OSGetMEM2ArenaLo());
    EXPECT_EQ(MEMCreateExpHeapEx(lo, 40, 0), nullptr);  // too small for its own bookkeeping
    MEMHeapHandle h = MEMCreateExpHeapEx(lo, 0x10000, 0);
    ASSERT_NE(h, nullptr);
    const u32 whole = MEMGetTotalFreeSizeForExpHeap(h);
    // The sign of the alignment chooses the end of the heap and its size gives the boundary, so
    // -128 means a multiple of 128 taken from the top.
    const struct {
        u32 size;
        int align;
    } cases[] = {{1, 32}, {33, 32}, {100, 64}, {7, -32}, {4096, -128}, {12, 4}};
    std::vector<void*> blocks;
    for (const auto& c : cases) {
        void* p = MEMAllocFromExpHeapEx(h, c.size, c.align);
        ASSERT_NE(p, nullptr) << c.size;
        const uintptr_t a = static_cast<uintptr_t>(c.align < 0 ? -c.align : c.align);
        EXPECT_EQ(Addr(p) % a, 0u) << c.size << " " << c.align;
        EXPECT_TRUE(MEMHostExpHeapContains(h, p));
        EXPECT_GE(MEMGetSizeForMBlockExpHeap(p), c.size);
        // Every requested byte is written, so a block overlapping its neighbour or the heap's own
        // records would spoil the frees and totals checked later.
        std::memset(p, 0xAB, c.size);
        blocks.push_back(p);
    }
    // Negative alignment takes memory from the top of the heap.
    EXPECT_GT(Addr(blocks[3]), Addr(blocks[2]));
    // Block 5 was requested after block 4 and still lies below it, since each end of the heap
    // grows on its own.
    EXPECT_GT(Addr(blocks[4]), Addr(blocks[5]));
    // Any release order merges back to one free region.
    for (size_t i : {2u, 0u, 5u, 3u, 1u, 4u}) MEMFreeToExpHeap(h, blocks[i]);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(h), whole);
    // The total alone could hide a split heap. This asks for the largest single block and accepts
    // it only if it is less than 128 bytes short of the whole.
    EXPECT_EQ(MEMGetAllocatableSizeForExpHeapEx(h, 32) + 64 > whole - 64, true);
    MEMFreeToExpHeap(h, blocks[0]);  // double free: ignored
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(h), whole);

    MEMAllocator alloc;
    // The allocator carries both the heap and the alignment of 32, so the calls through it pass
    // only a size or a block.
    MEMInitAllocatorForExpHeap(&alloc, h, 32);
    void* p = MEMAllocFromAllocator(&alloc, 300);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 32, 0u);
    MEMFreeToAllocator(&alloc, p);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(h), whole);
    OSHostResetArenas();
}

// A released block reads zero whatever its pages held: touched or never touched, in memory, and
// however its ends fall against the pages.
TEST(HostBankZeroing, EveryByteOfTheRangeReadsZeroAndNothingAroundIt) {
    constexpr size_t kPage = 4096;
    struct Case {
        const char* name;
        size_t offset, size;  // from a page boundary in the second bank
    };
    // The cases vary size and alignment separately. The last one starts on the final byte of page
    // 0 and ends with the first byte of page 71, so 70 whole pages lie between two single bytes.
    const Case cases[] = {
        {"small, unaligned", 100, 3000},
        {"large, aligned", 0, 64 * kPage},
        {"large, unaligned ends", 17, 80 * kPage + 999},
        {"large, ends in one page", kPage - 1, 70 * kPage + 2},
    };
    // Starting 1024 pages into the bank leaves room for the bytes written before the range.
    u8* const bank = OSHostBankStart(1) + 1024 * kPage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u8* const p = bank + c.offset;
        // Bytes around the range and on every third page inside it; the pages between are zero, and
        // never touched past the ranges of the cases before.
        const size_t span = c.offset + c.size + 2 * kPage;
        // One page in three is made dirty and the others are left alone, so a large range mixes
        // touched and untouched pages.
        for (size_t at = 0; at < span; at += 3 * kPage) bank[at] = 0xA5;
        std::memset(bank, 0x5A, c.offset);
        // These marks come after the page pattern so that it cannot overwrite them. They put
        // non-zero values at both ends of the range, and one just past it that has to survive.
        p[0] = 1;
        p[c.size - 1] = 2;
        p[c.size] = 0x77;
        OSHostZeroMemory(p, c.size);
        size_t nonZero = 0;
        // The bytes are counted in one sum instead of being checked singly, as a range can hold
        // over 300,000 of them.
        for (size_t i = 0; i < c.size; ++i) nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(p[c.size], 0x77);  // the byte after the range
        if (c.offset > 0) { EXPECT_EQ(p[-1], 0x5A); }
        // All cases start from the same page, so everything this one wrote is cleared before the
        // next.
        std::memset(bank, 0, span);
    }
}

TEST(HostBankZeroingDeathTest, AStepOffEitherEndOfABankStops) {
    // The threadsafe style runs the test program afresh for each death check, which does not
    // depend on the state of threads at a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volatile access keeps the compiler from dropping a store whose value is never read. The
    // address is the first one past the bank.
    EXPECT_DEATH(*reinterpret_cast<volatile u8*>(OSHostBankEnd(1)) = 1, "");
    EXPECT_DEATH(*reinterpret_cast<volatile u8*>(OSHostBankStart(0) - 1) = 1, "");
}

TEST(HostTimeBase, FixedStepTicksWrapAndCalendar) {
    // With the fixed step on, time moves only when told to, so exact tick values can be compared.
    OSHostSetFixedStep(true);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, whose low 32 bits are 0x10. The unsigned difference from
    // the earlier tick is still 0x20, so intervals stay right across the wrap.
    OSHostSetTime(0xFFFFFFF0ll);
    const OSTick before = OSGetTick();
    OSHostAdvanceTime(0x20);
    EXPECT_EQ(static_cast<OSTick>(OSGetTick() - before), 0x20u);
    EXPECT_EQ(OSGetTick(), 0x10u);  // the 32-bit time base wrapped

    OSHostSetCalendarBase(2000, 1, 1);
    OSCalendarTime td{};
    OSTicksToCalendarTime(OSGetTime(), &td);
    EXPECT_EQ(td.year, 2000);
    // Months count from zero, as do the days of the year below, while days of the month count from
    // one.
    EXPECT_EQ(td.mon, 0);
    EXPECT_EQ(td.mday, 1);
    EXPECT_EQ(td.wday, 6);  // a Saturday
    const struct {
        int y, m, d, wday, yday;
    } days[] = {{2024, 2, 29, 4, 59}, {2026, 12, 12, 6, 345}, {2099, 12, 31, 4, 364}, {2000, 3, 1, 3, 60}};
    // Each date goes to ticks and back. The weekday and day of the year are left at zero in the
    // input, so the values that come out were worked out from the date. For 2024-02-29 the day of
    // the year is 31 + 28 = 59.
    for (const auto& c : days) {
        OSCalendarTime in{};
        in.year = c.y;
        in.mon = c.m - 1;
        in.mday = c.d;
        in.hour = 23;
        in.min = 59;
        in.sec = 58;
        OSCalendarTime out{};
        OSTicksToCalendarTime(OSCalendarTimeToTicks(&in), &out);
        EXPECT_EQ(out.year, c.y);
        EXPECT_EQ(out.mon, c.m - 1);
        EXPECT_EQ(out.mday, c.d);
        EXPECT_EQ(out.wday, c.wday) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(out.yday, c.yday);
        EXPECT_EQ(out.hour, 23);
        EXPECT_EQ(out.sec, 58);
    }
    // The fixed step is a process-wide switch, so it is put back for the tests that follow.
    OSHostSetFixedStep(false);
}

TEST(HostVideo, RetracePacingFollowsTheModeAndTheFrameEnd) {
    OSHostSetFixedStep(true);
    VIHostReset();
    const struct {
        GXRenderModeObj* mode;
        u32 rate;
    } cases[] = {{&GXNtsc480IntDf, 60}, {&GXPal528IntDf, 50}, {&GXEurgb60Hz480IntDf, 60}};
    for (const auto& c : cases) {
        VIConfigure(c.mode);
        EXPECT_EQ(VIHostGetRefreshRate(), c.rate);
        const OSTick t0 = OSGetTick();
        const u32 r0 = VIGetRetraceCount();
        VIWaitForRetrace();
        EXPECT_EQ(VIGetRetraceCount(), r0 + 1);
        // Under the fixed step one retrace moves the clock by exactly one frame, the timer clock
        // divided by the mode's rate.
        EXPECT_EQ(static_cast<u32>(OSGetTick() - t0), OS_TIMER_CLOCK / c.rate);
    }
    VIConfigure(&GXNtsc480IntDf);
    // A pass without its own retrace waits for one; a pass that had one does not wait again.
    VIHostEndOfPass();
    // The pass ended just above closes off the retraces of the mode loop, so the count is taken at
    // the start of a pass with none of its own.
    u32 r = VIGetRetraceCount();
    VIHostEndOfPass();
    EXPECT_EQ(VIGetRetraceCount(), r + 1);
    VIWaitForRetrace();
    r = VIGetRetraceCount();
    VIHostEndOfPass();
    EXPECT_EQ(VIGetRetraceCount(), r);
    // The next frame buffer shows from the retrace after the flush.
    static u8 fb[2][16];
    VISetNextFrameBuffer(fb[0]);
    // Setting the next buffer only queues it. The flush and then a retrace are both needed before
    // it becomes the current one.
    EXPECT_NE(VIGetCurrentFrameBuffer(), fb[0]);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), fb[0]);
    VIHostReset();
    OSHostSetFixedStep(false);
}

// The hook in the next test captures nothing, so the values it is given are collected here and
// cleared at the start of that test.
std::vector<bool> s_heardPicture;

// Headless, only the passes and retraces just before a screenshot want their picture drawn.
TEST(HostVideo, HeadlessPicturesAreWantedOnlyJustBeforeAScreenshot) {
    std::string error;
    ASSERT_TRUE(HostDisplayInit(true, error)) << error;  // whatever display an earlier test opened
    OSHostSetFixedStep(true);
    VIHostReset();
    TempDir dir;
    s_heardPicture.clear();
    VIHostSetPictureHook([](bool wanted) { s_heardPicture.push_back(wanted); });
    // Installing the hook calls it at once with the present state, which is false as no screenshot
    // has been asked for.
    EXPECT_EQ(s_heardPicture, std::vector<bool>{false});
    VIHostAddScreenshot(4, (dir / "frame.png").c_str());
    std::vector<bool> passes;
    for (int pass = 0; pass < 6; ++pass) {
        // The state is read before the pass ends, because ending it moves on to the next pass and
        // may change the answer.
        passes.push_back(VIHostPictureWanted());
        EXPECT_EQ(s_heardPicture.back(), passes.back());
        VIHostEndOfPass();
    }
    // The pass that ends with frame 4 and the one before it.
    EXPECT_EQ(passes, (std::vector<bool>{false, false, true, true, false, false}));
    // This time the screenshot is placed by absolute retrace count. Twenty retraces ahead is far
    // enough that the waiting state is seen before the eight wanted ones.
    const long at = static_cast<long>(VIGetRetraceCount()) + 20;
    VIHostAddScreenshot(at, (dir / "retrace.png").c_str(), true);
    std::vector<long> wanted;
    // The loop runs past the screenshot, so a picture still wanted afterwards would show up as an
    // extra entry.
    while (static_cast<long>(VIGetRetraceCount()) < at + 2) {
        VIWaitForRetrace();
        if (s_heardPicture.back()) wanted.push_back(static_cast<long>(VIGetRetraceCount()));
    }
    // From eight retraces before it to the one before it.
    ASSERT_EQ(wanted.size(), 8u);
    EXPECT_EQ(wanted.front(), at - 8);
    EXPECT_EQ(wanted.back(), at - 1);
    VIHostReset();
    OSHostSetFixedStep(false);
}

TEST(HostSettings, ReadsKnownKeysAndRefusesTheRest) {
    TempDir dir;
    // This is a copy. The settings are shared by the process, and the last line of the test
    // assigns the copy back through the returned reference.
    SCHostSettings saved = SCHostGetSettings();
    dir.Write("good.ini",
              "# console settings\nlanguage = French\naspect = 16:9\ntv_format = pal\n"
              "eurgb60 = 1\nprogressive = on\ncomponent_cable = 1\nsound_mode = mono\n");
    std::string error;
    ASSERT_TRUE(SCHostLoadSettingsFile(dir / "good.ini", error)) << error;
    EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_16x9);
    EXPECT_EQ(VIGetTvFormat(), static_cast<u32>(VI_PAL));
    EXPECT_EQ(SCGetEuRgb60Mode(), 1);
    EXPECT_EQ(SCGetProgressiveMode(), 1);
    EXPECT_EQ(VIGetDTVStatus(), 1u);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_MONO);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"language = klingon\n", "bad value"},
        {"colour = red\n", "unknown setting"},
        {"aspect\n", "expected key = value"},
        {"tv_format = secam\n", "bad value"},
    };
    for (const auto& c : bad) {
        dir.Write("bad.ini", c.text);
        // The message is emptied first, so that text found below must come from this file.
        error.clear();
        EXPECT_FALSE(SCHostLoadSettingsFile(dir / "bad.ini", error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);  // nothing of a bad file is taken
    }
    // A missing file is an error too, not a silent fall back to defaults.
    EXPECT_FALSE(SCHostLoadSettingsFile(dir / "missing.ini", error));
    // A folder is no settings file (its read fails without a line read).
    dir.Write("folder/x", "");
    error.clear();
    EXPECT_FALSE(SCHostLoadSettingsFile(dir / "folder", error));
    EXPECT_EQ(error, "the settings file " + (dir / "folder") + " is a folder, not a file");
    EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);
    SCHostGetSettings() = saved;
}

TEST(HostOptionsParsing, AcceptsEveryOptionAndRefusesBadValues) {
    {
        const char* argv[] = {"fitcoach", "--disc", "d", "--nand", "n", "--settings", "s", "--headless",
                              "--frames", "300", "--trace", "--screenshot", "60:f.png", "--screenshot",
                              "1:g.png", "--date", "2024-02-29", "--seed", "7", "--threads", "4",
                              "--audio-wav", "tv.wav", "--remote-wav", "3:r3.wav", "--remote-wav", "0:a:b.wav"};
        // The count comes from the array itself, and no null pointer follows the last argument.
        HostOptions o;
        std::string error;
        ASSERT_EQ(HostParseOptions(static_cast<int>(std::size(argv)), const_cast<char**>(argv), o, error),
                  HOST_PARSE_OK)
            << error;
        EXPECT_EQ(o.discDir, "d");
        EXPECT_EQ(o.nandDir, "n");
        EXPECT_EQ(o.settingsFile, "s");
        EXPECT_TRUE(o.headless);
        // No fixed-step option was passed, so one of the other options must have switched it on.
        EXPECT_TRUE(o.fixedStep);
        EXPECT_TRUE(o.trace);
        EXPECT_EQ(o.frames, 300);
        // Repeated options add up in the order given; a later one does not replace an earlier one.
        ASSERT_EQ(o.screenshots.size(), 2u);
        EXPECT_EQ(o.screenshots[0].frame, 60);
        EXPECT_EQ(o.screenshots[0].path, "f.png");
        EXPECT_TRUE(o.hasDate);
        EXPECT_EQ(o.year * 10000 + o.month * 100 + o.day, 20240229);
        EXPECT_TRUE(o.hasSeed);
        EXPECT_EQ(o.seed, 7u);
        EXPECT_EQ(o.threads, 4);
        EXPECT_EQ(o.audioWav, "tv.wav");
        ASSERT_EQ(o.remoteWavs.size(), 2u);
        EXPECT_EQ(o.remoteWavs[0].remote, 3);
        EXPECT_EQ(o.remoteWavs[0].path, "r3.wav");
        EXPECT_EQ(o.remoteWavs[1].remote, 0);
        // Only the first colon separates the remote's number from the path, so "0:a:b.wav" keeps
        // the second colon in its file name.
        EXPECT_EQ(o.remoteWavs[1].path, "a:b.wav");
    }
    // Each row has a single thing wrong: a value that is missing, empty, not a number or out of
    // range, a day that does not exist such as 29 February 2023, or an unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},           {"--frames", "-1"},       {"--frames", "ten"},
        {"--screenshot", "f"},  {"--screenshot", "3:"},   {"--date", "2023-02-29"},
        {"--date", "1999-1-1"}, {"--seed", "x"},          {"--threads", "0"},
        {"--threads", "-2"},    {"--threads", "four"},    {"--threads", "3x"},
        {"--threads", "65"},    {"--threads", "256"},
        {"--bogus"},            {"--audio-wav", ""},      {"--remote-wav", "4:r.wav"},
        {"--remote-wav", "1"},  {"--remote-wav", "1:"},   {"--remote-wav", "-1:r.wav"},
        {"--start", ""},        {"--profile", ""},
    };
    for (const auto& args : bad) {
        // The program name comes first, as it does for main.
        std::vector<const char*> argv = {"fitcoach"};
        argv.insert(argv.end(), args.begin(), args.end());
        HostOptions o;
        std::string error;
        EXPECT_EQ(HostParseOptions(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), o, error),
                  HOST_PARSE_ERROR)
            << args[0];
        // A refusal must come with a message for the user, not just the error code.
        EXPECT_FALSE(error.empty());
    }
    const char* help[] = {"fitcoach", "--help"};
    HostOptions o;
    std::string error;
    // Asking for help has a result of its own, so the caller can tell it from both a normal start
    // and an error.
    EXPECT_EQ(HostParseOptions(2, const_cast<char**>(help), o, error), HOST_PARSE_HELP);
}

TEST(HostWindow, RunsWithAWindowOnTheDummyVideoDriver) {
    TempDir nand;
    // The real program runs as a separate process. Without the headless option it opens its
    // window, and SDL's dummy driver lets that work on a machine with no display. The temporary
    // folder keeps its storage apart from any real one.
    CommandResult r = RunCommand(std::string("SDL_VIDEODRIVER=dummy ") + FC_FITCOACH + " --fixed-step --frames 5 --disc " +
                                 DemoDiscPath() + " --nand " + nand.Path());
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(HostExitCodes, ConsoleExitsAreDistinct) {
    // Each of these calls ends the process, so it runs in a child whose exit code is compared.
    EXPECT_EXIT(OSRestart(0), ::testing::ExitedWithCode(OS_EXIT_RESTART), "");
    EXPECT_EXIT(OSReturnToMenu(), ::testing::ExitedWithCode(OS_EXIT_RETURN_TO_MENU), "");
    EXPECT_EXIT(OSShutdownSystem(), ::testing::ExitedWithCode(OS_EXIT_SHUTDOWN), "");
    EXPECT_EXIT(OSReturnToDataManager(), ::testing::ExitedWithCode(OS_EXIT_RETURN_TO_DATA_MANAGER), "");
    // For the panic the error output is matched as well, which shows that the format arguments
    // were filled in.
    EXPECT_EXIT(OSPanic("f.cpp", 3, "bad %d\n", 4), ::testing::ExitedWithCode(OS_EXIT_PANIC), "bad 4");
}

}  // namespace
