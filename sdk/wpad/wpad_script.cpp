// Input scripts: parsing and merging.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "sdk/os/alloc_scope.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/wpad/wpad_internal.h"

namespace {

// Turns input scripts into one flat list of events ordered by retrace. Each line is cut into
// words; a line starting with "on" goes to the page-click parser, and the others are taken apart
// by instruction. Instructions that last for a while become two events, a start and an end, so
// nothing in the list carries a duration except the count of missing samples and the wait of a
// page click. The first wrong line stops the parse with its file and line number, and the events
// gathered so far are dropped. The loader collects the events of all files before it sorts them.
bool ParseCount(const std::string& s, long min, long max, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseNumber(const std::string& s, f32& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof also accepts "nan" and "inf" and returns infinity for numbers that are too large; the
    // isfinite test turns all of these away. out is written only on success, so a default in it
    // survives a failed parse.
    const float v = std::strtof(s.c_str(), &end);
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "on page NAME click ELEMENT [at X Y] [after S]"; false with what is wrong.
bool ParsePageClick(const std::vector<std::string>& w, WPADScriptEvent& e, std::string& what) {
    const char* kForm = "expected 'on page NAME click ELEMENT [at X Y] [after SECONDS]'";
    // The form is checked in two steps so that the message can quote the page name once there is
    // one. The caller has already matched w[0] as "on".
    if (w.size() < 3 || w[1] != "page") {
        what = kForm;
        return false;
    }
    if (w.size() < 5 || w[3] != "click") {
        what = std::string(kForm) + " after 'on page " + w[2] + "'";
        return false;
    }
    e.kind = WPADScriptEvent::PAGE_CLICK;
    e.page = w[2];
    e.element = w[4];
    // i is the next word not yet used. The optional parts have a fixed order, "at" before "after";
    // written the other way round, "at" is left over and reported as unexpected.
    size_t i = 5;
    if (i < w.size() && w[i] == "at") {
        // The number is stored before its range is checked, so e may hold a value outside the box
        // after a failure. The caller drops e in that case.
        auto inBox = [](const std::string& s, f32& out) { return ParseNumber(s, out) && out >= 0.0f && out <= 1.0f; };
        if (i + 2 >= w.size() || !inBox(w[i + 1], e.atX) || !inBox(w[i + 2], e.atY)) {
            what = "'at' takes the place in the element, X and Y from 0 to 1 across it from its top left";
            return false;
        }
        i += 3;
    }
    if (i < w.size() && w[i] == "after") {
        if (i + 1 >= w.size() || !ParseNumber(w[i + 1], e.after) || e.after < 0.0f || e.after > 86400.0f) {
            what = "'after' takes seconds from 0 to 86400";
            return false;
        }
        i += 2;
    }
    if (i < w.size()) {
        what = "unexpected '" + w[i] + "' at the end of the line";
        return false;
    }
    return true;
}

}  // namespace

// Names must match exactly, in lower case. 0 can stand for "no such button" because each entry has
// a bit set. The bindings parser uses this table too, so a name added here becomes a valid target
// there as well.
u32 wpad_internal::ButtonFromName(const std::string& name) {
    static const struct {
        const char* name;
        u32 bit;
    } kButtons[] = {
        {"a", WPAD_BUTTON_A},       {"b", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
        {"2", WPAD_BUTTON_2},       {"plus", WPAD_BUTTON_PLUS},   {"minus", WPAD_BUTTON_MINUS},
        {"home", WPAD_BUTTON_HOME}, {"up", WPAD_BUTTON_UP},       {"down", WPAD_BUTTON_DOWN},
        {"left", WPAD_BUTTON_LEFT}, {"right", WPAD_BUTTON_RIGHT}, {"c", WPAD_BUTTON_C},
        {"z", WPAD_BUTTON_Z},
    };
    for (const auto& b : kButtons)
        if (name == b.name) return b.bit;
    return 0;
}

// Quoted in the error messages of both parsers; it is separate from the table above, so the two
// have to be changed together.
const char* const wpad_internal::kButtonNames = "a, b, 1, 2, plus, minus, home, up, down, left, right, c, z";

bool WPADHostParseScript(const std::string& text, const std::string& name, std::vector<WPADScriptEvent>& out,
                         std::string& error) {
    HostAllocScope host;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Events gather here and reach out only at the end, so a script with a wrong line adds
    // nothing.
    std::vector<WPADScriptEvent> events;
    while (std::getline(lines, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        // Unlike in the bindings file, a comment may start anywhere in the line, so no word, page
        // name or element can contain '#'.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> w;
        // Splitting at white space also removes the '\r' of CRLF line ends. Names of pages and
        // elements are single words for the same reason.
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (w[0] == "on") {
            std::string what;
            WPADScriptEvent e;
            if (!ParsePageClick(w, e, what)) return fail(what);
            e.where = name + ":" + std::to_string(lineNo);
            events.push_back(e);
            continue;
        }
        long retrace = 0;
        if (w[0] != "at" || w.size() < 2) return fail("expected 'at RETRACE ...'");
        // The limit leaves room for a duration on top: 2147483647 plus the longest duration,
        // 2147483647, is 4294967294, which still fits the u32 retrace.
        if (!ParseCount(w[1], 0, 0x7FFFFFFF, retrace)) return fail("'" + w[1] + "' is not a retrace count");
        if (w.size() < 3 || (w[2] != "remote" && w[2] != "console"))
            return fail("expected 'remote N' or 'console' after the retrace");
        WPADScriptEvent e;
        e.retrace = static_cast<u32>(retrace);
        // Each branch below has to set this to the number of words it understood; the check after
        // the branches reports whatever lies beyond.
        size_t used = 0;  // words taken by the instruction
        // "[for K]" at word i: K, or the default.
        auto duration = [&](size_t i, long& k) -> bool {
            k = 2;
            // Without "for", the count stops at word i, so a misspelling is not silently ignored:
            // "press a fr 5" passes here with the default of 2 and is then refused at the end of
            // the line for 'fr'.
            used = i;
            if (w.size() <= i) return true;
            if (w[i] != "for") return true;
            if (w.size() <= i + 1 || !ParseCount(w[i + 1], 1, 0x7FFFFFFF, k)) return false;
            used = i + 2;
            return true;
        };
        if (w[2] == "console") {
            if (w.size() < 4) return fail("expected 'reset' or 'power' after 'console'");
            if (w[3] == "reset") {
                long k = 0;
                if (!duration(4, k)) return fail("'for' takes a number of retraces above 0");
                // The first event is pushed here; e is then reused for the second, which the push
                // at the end of the loop adds. "at 100 console reset for 3" gives a down at 100
                // and an up at 103.
                e.kind = WPADScriptEvent::RESET_DOWN;
                events.push_back(e);
                e.kind = WPADScriptEvent::RESET_UP;
                e.retrace += static_cast<u32>(k);
            } else if (w[3] == "power") {
                e.kind = WPADScriptEvent::POWER;
                used = 4;
            } else {
                return fail("unknown console button '" + w[3] + "' (reset, power)");
            }
        } else {
            long chan = 0;
            if (w.size() < 4 || !ParseCount(w[3], 0, WPAD_MAX_CONTROLLERS - 1, chan))
                return fail("expected a remote from 0 to 3 after 'remote'");
            e.chan = static_cast<s32>(chan);
            if (w.size() < 5) return fail("expected an instruction after 'remote " + w[3] + "'");
            const std::string& op = w[4];
            // Gives 0 both for a missing word and for an unknown one; the error message below
            // tells them apart by the word count.
            auto button = [&](u32& bit) {
                bit = w.size() > 5 ? wpad_internal::ButtonFromName(w[5]) : 0;
                return bit != 0;
            };
            if (op == "press" || op == "hold" || op == "release") {
                if (!button(e.buttons))
                    return fail("'" + op + "' takes a button (" + wpad_internal::kButtonNames + ")" +
                                (w.size() > 5 ? ", not '" + w[5] + "'" : ""));
                used = 6;
                if (op == "press") {
                    long k = 0;
                    if (!duration(6, k)) return fail("'for' takes a number of retraces above 0");
                    // Same pattern as the console reset: "at 100 remote 0 press a" pushes a hold
                    // at 100 and leaves e as the release at 102.
                    e.kind = WPADScriptEvent::HOLD;
                    events.push_back(e);
                    e.kind = WPADScriptEvent::RELEASE;
                    e.retrace += static_cast<u32>(k);
                } else {
                    e.kind = op == "hold" ? WPADScriptEvent::HOLD : WPADScriptEvent::RELEASE;
                }
            } else if (op == "pointer") {
                // "off" is tested first, as it would fail as a number. For the coordinates,
                // ParseNumber checks only that they are finite, not that they lie within the
                // picture.
                if (w.size() > 5 && w[5] == "off") {
                    e.kind = WPADScriptEvent::POINTER_OFF;
                    used = 6;
                } else {
                    if (w.size() < 7 || !ParseNumber(w[5], e.x) || !ParseNumber(w[6], e.y))
                        return fail("'pointer' takes X Y (numbers, -1 to 1 across the picture) or 'off'");
                    e.kind = WPADScriptEvent::POINTER;
                    used = 7;
                }
            } else if (op == "connect") {
                static const struct {
                    const char* name;
                    s32 kind;
                } kDevices[] = {{"remote", WPAD_DEV_REMOTE},
                                {"stick", WPAD_DEV_STICK},
                                {"classic", WPAD_DEV_CLASSIC},
                                {"unsupported", WPAD_DEV_UNSUPPORTED}};
                // Starts at -1 because 0 is a real kind, the plain remote.
                e.value = -1;
                for (const auto& d : kDevices)
                    if (w.size() > 5 && w[5] == d.name) e.value = d.kind;
                if (e.value < 0) return fail("'connect' takes remote, stick, classic or unsupported");
                e.kind = WPADScriptEvent::CONNECT;
                used = 6;
            } else if (op == "disconnect") {
                e.kind = WPADScriptEvent::DISCONNECT;
                used = 5;
            } else if (op == "nosamples") {
                long k = 0;
                if (w.size() < 6 || !ParseCount(w[5], 1, 0x7FFFFFFF, k))
                    return fail("'nosamples' takes a number of retraces above 0");
                e.kind = WPADScriptEvent::NOSAMPLES;
                e.value = static_cast<s32>(k);
                used = 6;
            } else if (op == "error") {
                long code = 0;
                // 0 has to be allowed, since it is the code that ends an earlier error.
                if (w.size() < 6 || !ParseCount(w[5], -128, 127, code))
                    return fail("'error' takes an error code from -128 to 127");
                e.kind = WPADScriptEvent::ERROR;
                e.value = static_cast<s32>(code);
                used = 6;
            } else if (op == "speaker") {
                if (w.size() < 6 || (w[5] != "on" && w[5] != "off")) return fail("'speaker' takes on or off");
                e.kind = WPADScriptEvent::SPEAKER;
                e.value = w[5] == "on" ? 1 : 0;
                used = 6;
            } else {
                return fail("unknown instruction '" + op +
                            "' (press, hold, release, pointer, connect, disconnect, nosamples, error, speaker)");
            }
        }
        // w[used] is the first word that no branch took. An event pushed earlier for this line
        // does no harm, because the failure discards the local list.
        if (w.size() > used) return fail("unexpected '" + w[used] + "' at the end of the line");
        events.push_back(e);
    }
    out.insert(out.end(), events.begin(), events.end());
    return true;
}

// Replaces the contents of out, whereas WPADHostParseScript appends to it. If any file fails, out
// is left untouched.
bool WPADHostLoadScripts(const std::vector<std::string>& paths, std::vector<WPADScriptEvent>& out,
                         std::string& error) {
    HostAllocScope host;
    std::vector<WPADScriptEvent> events;
    for (const std::string& path : paths) {
        std::error_code ec;
        std::ifstream f(path, std::ios::binary);
        // Opening alone may succeed for a directory on some systems, hence the check for a regular
        // file.
        if (!std::filesystem::is_regular_file(path, ec) || !f) {
            error = path + ": cannot read the input script";
            return false;
        }
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (!WPADHostParseScript(text, path, events, error)) return false;
    }
    // Sorting is needed even for a single file: a press at 10 for 50 retraces followed by a line
    // at 20 is stored as 10, 60, 20. It must be stable so that events of the same retrace keep
    // their written order, such as a release at 15 before a new hold at 15. Page clicks have
    // retrace 0, so they come to the front, still in file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const WPADScriptEvent& a, const WPADScriptEvent& b) { return a.retrace < b.retrace; });
    out = std::move(events);
    return true;
}
