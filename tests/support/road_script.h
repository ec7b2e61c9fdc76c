// The demo disc's road.input, the new player's road from the intro to the second workout, read
// by the game's own script reader: its page lines, and the first of them as an input script of
// their own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sdk/wpad/wpad_host.h"
#include "tests/support/test_support.h"

namespace road {

// The script's events in file order; a failure of the test when the reader refuses it.
inline std::vector<WPADScriptEvent> Events() {
    std::vector<WPADScriptEvent> events;
    std::string error;
    const std::string path = DemoDiscPath() + "/road.input";
    EXPECT_TRUE(WPADHostParseScript(ReadFileText(path), path, events, error)) << error;
    return events;
}

inline std::vector<WPADScriptEvent> PageLines() {
    std::vector<WPADScriptEvent> lines;
    for (const WPADScriptEvent& e : Events())
        if (e.kind == WPADScriptEvent::PAGE_CLICK) lines.push_back(e);
    return lines;
}

// The page lines up to the first that clicks ELEMENT on PAGE, with it, as an input script's text
// (the intro's timed presses left out); empty when no line clicks it.
inline std::string PageLinesUpTo(const std::string& page, const std::string& element) {
    std::string text;
    for (const WPADScriptEvent& e : PageLines()) {
        char after[32];
        std::snprintf(after, sizeof after, "%g", static_cast<double>(e.after));
        text += "on page " + e.page + " click " + e.element + " after " + after + "\n";
        if (e.page == page && e.element == element) return text;
    }
    return std::string();
}

// The game on the demo disc started at the menus, headless and seeded, its first remote playing
// the input script (page lines) on the flash folder WORK/nand for FRAMES frames, with --trace and
// the options MORE; the script and the settings are written into WORK.
inline CommandResult PlayMenus(const TempDir& work, const std::string& input, int frames, const std::string& more = "") {
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    work.Write("input.txt", input);
    return RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (work / "nand") +
                      " --settings " + (work / "tv.ini") +
                      " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --date 2026-05-20 --trace"
                      " --input-script " + (work / "input.txt") + " --frames " + std::to_string(frames) + " " + more);
}

// The flash folder WORK/nand with the profile image FILE saved under NAME (fctool nand save).
inline void SaveProfileImage(const TempDir& work, const std::string& name, const std::string& file) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " nand save --disc " + DemoDiscPath() + " " +
                                       work / "nand" + " " + name + " " + file);
    ASSERT_EQ(r.status, 0) << r.err;
}

// A new profile's image WORK/NAME.bin (fctool profile --new with the options MORE).
inline std::string NewProfileImage(const TempDir& work, const std::string& name, const std::string& more = "") {
    const std::string file = work / (name + ".bin");
    const CommandResult r =
        RunCommand(std::string(FC_FCTOOL) + " profile --new " + file + " --name " + name + " " + more);
    EXPECT_EQ(r.status, 0) << r.err;
    return file;
}

// fctool profile's report of the saved slot FILE below WORK/nand.
inline std::string SavedProfile(const TempDir& work, const std::string& file = "slot_0_0.sav") {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " profile " + work / ("nand/" + file));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The page lines that choose the first saved player and reach the workout menu.
inline const char* const kChooseFirstPlayer =
    "on page STARTPAGE click BChoosePlayer\non page P_PROFILE_LIST click Slot0Button\n"
    "on page P_LOAD_CONFIRM click OK\n";

// Page lines typing the digits on the keypad page PAGE, then clicking its BUTTON.
inline std::string TypeOnKeypad(const std::string& page, const std::string& digits, const std::string& button = "OK") {
    std::string lines;
    for (char digit : digits) lines += "on page " + page + " click Key" + digit + " after 0.5\n";
    return lines + "on page " + page + " click " + button + " after 0.5\n";
}

// The last 3000 characters of a trace, for failure messages.
inline std::string Tail(const std::string& trace) { return trace.substr(trace.size() > 3000 ? trace.size() - 3000 : 0); }

// The pages the trace says the menus show ("Menu pages shown: ..."), in order, from the position on.
inline std::vector<std::string> ShownPages(const std::string& trace, size_t from = 0) {
    static const std::string kLine = "Menu pages shown: ";
    std::vector<std::string> shown;
    for (size_t at = trace.find(kLine, from); at != std::string::npos; at = trace.find(kLine, at + 1)) {
        const size_t begin = at + kLine.size();
        shown.push_back(trace.substr(begin, trace.find('\n', begin) - begin));
    }
    return shown;
}

}  // namespace road
