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

}  // namespace road
