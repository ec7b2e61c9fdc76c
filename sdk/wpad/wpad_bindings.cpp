// Bindings of the window's keys and buttons to the remotes and the console's buttons.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "sdk/os/alloc_scope.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/wpad/wpad_internal.h"

namespace {

// Turns the text of a bindings file into three lists that pair a source on the keyboard, the mouse
// or a controller with a remote button or a console action. The loader picks either a file or the
// built-in text below, and both go through the same parser. That parser comes back to the built-in
// text when a line names a source it does not know, so this text is both the default configuration
// and the fallback for single targets. A result is built aside and handed over only once the whole
// text has parsed.
const char kDefaults[] =
    "# Bindings of the keyboard, the mouse and game controllers: TARGET = SOURCE, SOURCE ...\n"
    "# TARGET: a remote button (a, b, 1, 2, plus, minus, home, up, down, left, right, c, z),\n"
    "# reset or power (the console's buttons) or unplug (remote 0 away and back).\n"
    "[keyboard]\n"
    "a = Return, Space\n"
    "b = Backspace\n"
    "1 = 1\n"
    "2 = 2\n"
    "plus = P\n"
    "minus = M\n"
    "home = Home, Escape\n"
    "up = Up\n"
    "down = Down\n"
    "left = Left\n"
    "right = Right\n"
    "c = C\n"
    "z = Z\n"
    "reset = F5\n"
    "power = F8\n"
    "unplug = F9\n"
    "\n"
    "[mouse]\n"
    "a = left\n"
    "b = right\n"
    "\n"
    "[controller]\n"
    "a = a\n"
    "b = b\n"
    "1 = x\n"
    "2 = y\n"
    "plus = start\n"
    "minus = back\n"
    "home = guide\n"
    "up = dpup\n"
    "down = dpdown\n"
    "left = dpleft\n"
    "right = dpright\n"
    "c = leftshoulder\n"
    "z = rightshoulder\n";

// Strips '\r' too, because the file is read in binary and lines with CRLF ends would otherwise
// keep it on their last source.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Returns 0 for an unknown name, which no SDL mouse button uses; the parser turns it into -1.
int MouseButton(const std::string& s) {
    static const char* const kNames[] = {"left", "middle", "right", "x1", "x2"};
    for (int i = 0; i < 5; ++i)
        if (s == kNames[i]) return i + 1;  // SDL_BUTTON_LEFT .. SDL_BUTTON_X2
    return 0;
}

int ControllerButton(const std::string& s) {
    // SDL treats triggers as axes, not buttons, so its button lookup does not know them. They are
    // matched first and get numbers of their own, 100 and 101, above SDL's button numbers.
    if (s == "lefttrigger") return WPAD_TRIGGER_LEFT;
    if (s == "righttrigger") return WPAD_TRIGGER_RIGHT;
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(s.c_str());
    return b == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(b);
}

}  // namespace

const char* WPADHostDefaultBindingsText() { return kDefaults; }

namespace {

// The built-in sources of a target on one device (0 keyboard, 1 mouse, 2 controller).
std::vector<WPADBinding> BuiltIn(int device, const WPADBinding& target) {
    // Parses the built-in text afresh on each call. The parser calls this function for a line with
    // an unknown source, so each source in kDefaults must be a known name, or the two would call
    // each other without end.
    WPADBindings defaults;
    std::string error;
    std::vector<std::string> warnings;
    WPADHostParseBindings(kDefaults, "(built-in bindings)", defaults, error, warnings);
    const std::vector<WPADBinding>& list =
        device == 0 ? defaults.keys : (device == 1 ? defaults.mouse : defaults.controller);
    std::vector<WPADBinding> found;
    // Both fields are needed: reset, power and unplug all have buttons 0 and differ only in
    // action, while the remote's buttons share one action and differ only in the mask.
    for (const WPADBinding& b : list)
        if (b.action == target.action && b.buttons == target.buttons) found.push_back(b);
    return found;
}

}  // namespace

// On failure out keeps its old contents, but warnings may already have gained entries from earlier
// lines.
bool WPADHostParseBindings(const std::string& text, const std::string& name, WPADBindings& out, std::string& error,
                           std::vector<std::string>& warnings) {
    HostAllocScope host;
    WPADBindings result;
    // Points into result at the list of the current section and stays null until the first header.
    // A section may appear again later in the text; its lines then add to the same list.
    std::vector<WPADBinding>* section = nullptr;
    int device = -1;  // 0 keyboard, 1 mouse, 2 controller
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        line = Trim(line);
        // A comment is recognised only at the start of a line. In "a = Return # main" the source
        // is "Return # main", which is no key and ends in a warning.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (line[0] == '[') {
            // A header without its closing bracket becomes an empty name, which matches no section
            // and so is reported as unknown.
            const std::string s = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : "";
            if (s == "keyboard") section = &result.keys, device = 0;
            else if (s == "mouse") section = &result.mouse, device = 1;
            else if (s == "controller") section = &result.controller, device = 2;
            else return fail("unknown section " + line + " ([keyboard], [mouse], [controller])");
            continue;
        }
        if (!section) return fail("a binding before the first section ([keyboard], [mouse], [controller])");
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected 'TARGET = SOURCE, ...'");
        const std::string target = Trim(line.substr(0, eq));
        // One binding serves the whole line: the target is set once, then each source overwrites
        // b.source and a copy goes into the section.
        WPADBinding b;
        if (target == "reset") b.action = WPADBinding::RESET;
        else if (target == "power") b.action = WPADBinding::POWER;
        else if (target == "unplug") b.action = WPADBinding::UNPLUG;
        else if ((b.buttons = wpad_internal::ButtonFromName(target)) == 0)
            return fail("unknown target '" + target + "' (" + wpad_internal::kButtonNames + ", reset, power, unplug)");
        const std::string list = Trim(line.substr(eq + 1));
        // Must be checked here, because std::getline yields no last empty piece: "Return," would
        // read as the single source "Return".
        if (!list.empty() && list.back() == ',') return fail("an empty source in the list");
        std::istringstream sources(list);
        std::string source;
        int count = 0;
        std::string unknown;  // the first source of the line that names nothing
        while (std::getline(sources, source, ',')) {
            source = Trim(source);
            if (source.empty()) return fail("an empty source in the list");
            if (device == 0) {
                b.source = SDL_GetScancodeFromName(source.c_str());
                // SDL's unknown scancode is 0, so it is mapped to -1 to let one test below
                // (b.source < 0) cover all three devices.
                if (b.source == SDL_SCANCODE_UNKNOWN) b.source = -1;
            } else if (device == 1) {
                b.source = MouseButton(source);
                if (b.source == 0) b.source = -1;
            } else {
                b.source = ControllerButton(source);
            }
            ++count;
            if (b.source < 0) {
                if (unknown.empty()) unknown = source;
                continue;
            }
            section->push_back(b);
        }
        // Unknown sources count as well, so a line with nothing but misspelt names gets past this
        // check and receives the built-in sources instead of an error.
        if (count == 0) return fail("'" + target + "' is bound to nothing");
        // A misspelt source: the target keeps what the built-in bindings give it on this device.
        if (!unknown.empty()) {
            static const char* const kWhat[] = {"key", "mouse button", "controller button"};
            // At this point b still holds the last source of the line, which does not matter, as
            // BuiltIn compares only action and buttons.
            const std::vector<WPADBinding> builtIn = BuiltIn(device, b);
            for (const WPADBinding& d : builtIn) {
                bool bound = false;
                // Adds only what the section lacks. With "a = Return, Spce" under [keyboard],
                // Return is bound already, the built-in list gives Return and Space, and only
                // Space is added.
                for (const WPADBinding& have : *section)
                    bound = bound || (have.source == d.source && have.action == d.action && have.buttons == d.buttons);
                if (!bound) section->push_back(d);
            }
            warnings.push_back(name + ":" + std::to_string(lineNo) + ": unknown " + kWhat[device] + " '" + unknown +
                               "': '" + target + "' keeps its built-in " + kWhat[device] + "s" +
                               (builtIn.empty() ? " (none)" : ""));
        }
    }
    out = std::move(result);
    return true;
}

std::string WPADHostDefaultBindingsPath() {
    HostAllocScope host;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset, here and for HOME below; without either, the path is
    // relative to the current directory.
    if (xdg && *xdg) return std::string(xdg) + "/fitcoach/input.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/fitcoach/input.ini";
}

bool WPADHostLoadBindings(const std::string& path, bool explicitFile, WPADBindings& out, std::string& error,
                          std::vector<std::string>& warnings) {
    HostAllocScope host;
    std::error_code ec;
    // Only the default path may be missing. A file that was asked for explicitly goes on to the
    // check below and fails there.
    if (!std::filesystem::exists(path, ec) && !explicitFile)
        return WPADHostParseBindings(kDefaults, "(built-in bindings)", out, error, warnings);
    std::ifstream f(path, std::ios::binary);
    // The stream alone is not enough, since on some systems a directory can be opened as a file.
    if (!std::filesystem::is_regular_file(path, ec) || !f) {
        error = path + ": cannot read the bindings file";
        return false;
    }
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return WPADHostParseBindings(text, path, out, error, warnings);
}
