// Host side of the remote library: where the remotes' buttons, pointers and connections come
// from.
//
// Sources, one at a time:
// - input scripts (--input-script), which replace the window's devices;
// - the window: keyboard and mouse are remote 0, a plain remote that is always connected (a key
//   unplugs and replugs it), its pointer never quite still, as in a hand (kpad.h); the first game controller makes remote 0 a remote with a stick
//   extension (its right stick moves the pointer) and further ones are remotes 1 to 3; keys also stand for
//   the console's RESET and POWER buttons. Which key or button does what comes from the
//   bindings (input.ini);
// - neither (a headless run without a script): remote 0 is a plain remote pointing at the
//   centre, remotes 1 to 3 are absent. This is also where scripts and the window start from.
#pragma once
#include <string>
#include <vector>

#include "sdk/wpad/wpad.h"

// ---- Input scripts ---------------------------------------------------------------------------
// One instruction a line, "#" starts a comment; R counts video retraces since start:
//   at R remote N press BUTTON [for K]   held from retrace R for K retraces (default 2)
//   at R remote N hold BUTTON | release BUTTON | pointer X Y | pointer off
//   at R remote N connect remote|stick|classic|unsupported | disconnect
//   at R remote N nosamples K | error CODE
//   at R remote N speaker on|off
//   at R console reset [for K] | power
//   on page NAME click ELEMENT [after S]
// BUTTON: a, b, 1, 2, plus, minus, home, up, down, left, right, c, z. Pointer X and Y run from -1
// to 1 across the picture (Y downwards). "nosamples K": the remote gives no sample for K
// retraces; "error CODE": its samples carry the error code from then on (0 ends it).
// "on page" lines click on the game's pages, one after another in file order (of all the
// scripts, whatever their retraces): each waits until the game says page NAME is on top and
// takes input, then S seconds (default 1); remote 0 then points at the centre of the page's
// element ELEMENT and presses A (held two retraces). While the page is on top remote 0 points
// at the element already, so that the game's pointer shows there by the time of the press, and
// comes to it again shortly before the press and each second the page takes no input (a pointer
// held still for long fades in the game).
struct WPADScriptEvent {
    enum Kind { HOLD, RELEASE, POINTER, POINTER_OFF, CONNECT, DISCONNECT, NOSAMPLES, ERROR, RESET_DOWN, RESET_UP, POWER, SPEAKER, PAGE_CLICK };
    u32 retrace = 0;
    Kind kind = HOLD;
    s32 chan = -1;     // -1 for the console's buttons
    u32 buttons = 0;   // HOLD, RELEASE
    f32 x = 0, y = 0;  // POINTER
    s32 value = 0;     // CONNECT: device kind; NOSAMPLES: retraces; ERROR: code; SPEAKER: 1 on, 0 off
    // PAGE_CLICK (retrace 0): the page, its element, the place in it (0 to 1 across its box from the
    // top left), the seconds to wait, "FILE:LINE" of the line.
    std::string page, element;
    f32 atX = 0.5f, atY = 0.5f;
    f32 after = 1.0f;
    std::string where;
};

// Appends the events of one script to out (a press gives a hold and a release, a console
// reset a down and an up). false with "NAME:LINE: what is wrong" in error.
bool WPADHostParseScript(const std::string& text, const std::string& name, std::vector<WPADScriptEvent>& out,
                         std::string& error);
// Reads the scripts in order and merges their events by retrace, then file order.
bool WPADHostLoadScripts(const std::vector<std::string>& paths, std::vector<WPADScriptEvent>& out,
                         std::string& error);
// The scripts' events (in any order: they play by retrace, then in the order given) become the
// remotes' only source, replacing the window's devices.
void WPADHostSetScript(const std::vector<WPADScriptEvent>& events);

// ---- The game's pages -------------------------------------------------------------------------
// What the game says of a page and one of its elements; (x, y) the place (atX, atY) of the element
// (0 to 1 across its box from the top left; 0.5, 0.5 its centre) as a pointer position (-1 to 1
// across the picture, y downwards) when the page is on top with it.
enum WPADHostPageState {
    WPAD_PAGE_ABSENT,      // the page is not on top
    WPAD_PAGE_SHOWN,       // on top, not taking input yet
    WPAD_PAGE_READY,       // on top and taking input
    WPAD_PAGE_NO_ELEMENT,  // on top, without the element
};
typedef WPADHostPageState (*WPADHostPageQuery)(const char* page, const char* element, f32 atX, f32 atY, f32* x,
                                               f32* y);
// The game answers the scripts' page lines through the query, asked when remote 0 is read;
// without one they wait. A page without the element is reported and its line passed over.
void WPADHostSetPageQuery(WPADHostPageQuery query);
// Told of each page line as its A is pressed (the trace's record of the presses); null: none.
typedef void (*WPADHostPageClickHook)(const WPADScriptEvent& line);
void WPADHostSetPageClickHook(WPADHostPageClickHook hook);
// Page lines of the script not run yet.
size_t WPADHostPendingPageClicks();
// The page line that runs next (its page, element and "FILE:LINE"), or null when none is left.
const WPADScriptEvent* WPADHostNextPageClick();

// ---- Bindings ----------------------------------------------------------------------------------
// input.ini: sections [keyboard], [mouse] and [controller]; each line "TARGET = SOURCE, SOURCE",
// TARGET a remote button (the script's names), reset, power or unplug (keyboard only); SOURCE a
// key name (as SDL names keys: Return, Space, F5, Left, ...), a mouse button (left, middle,
// right, x1, x2) or a controller button (a, b, x, y, back, guide, start, leftstick, rightstick,
// leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger, righttrigger).
// Lines starting with "#" or ";" are comments. A file replaces the built-in defaults whole. A
// source that names no key or button is not an error: the line's other sources bind, the target
// keeps its built-in sources of that device, and a warning ("NAME:LINE: unknown key 'X': ...")
// says so.
struct WPADBinding {
    enum Action { BUTTON, RESET, POWER, UNPLUG };
    int source = 0;  // SDL scancode, mouse button (1 left .. 5 x2) or controller button
    Action action = BUTTON;
    u32 buttons = 0;
};
struct WPADBindings {
    std::vector<WPADBinding> keys;
    std::vector<WPADBinding> mouse;
    std::vector<WPADBinding> controller;  // sources >= 100 are triggers: 100 left, 101 right
};
constexpr int WPAD_TRIGGER_LEFT = 100;
constexpr int WPAD_TRIGGER_RIGHT = 101;

const char* WPADHostDefaultBindingsText();
// false with "NAME:LINE: what is wrong" in error; warnings gets a line for each unknown source.
bool WPADHostParseBindings(const std::string& text, const std::string& name, WPADBindings& out, std::string& error,
                           std::vector<std::string>& warnings);
// Reads the bindings file; a missing default file (explicit = false) gives the defaults.
bool WPADHostLoadBindings(const std::string& path, bool explicitFile, WPADBindings& out, std::string& error,
                          std::vector<std::string>& warnings);
// $XDG_CONFIG_HOME/fitcoach/input.ini (else ~/.config/fitcoach/input.ini).
std::string WPADHostDefaultBindingsPath();

// ---- Typing ------------------------------------------------------------------------------------
// While the query answers true (the game shows keys that type into an edit box), the window's
// keys that type (letters, digits, punctuation and space without Ctrl, Alt or the system key, and
// Backspace) type instead of acting as their bindings: their characters (Unicode code points;
// WPAD_HOST_BACKSPACE for Backspace) wait, at most 64, for WPADHostTakeTyped.
typedef bool (*WPADHostTypingQuery)();
void WPADHostSetTypingQuery(WPADHostTypingQuery query);
constexpr u32 WPAD_HOST_BACKSPACE = 8;
// Takes up to `most` characters typed since the last call, oldest first; their number.
u32 WPADHostTakeTyped(u32* out, u32 most);

// ---- The window ------------------------------------------------------------------------------
// The window's keyboard, mouse and game controllers become the remotes' source, with these
// bindings (from the window's events; needs an open window).
void WPADHostUseWindow(const WPADBindings& bindings);

// ---- Speakers ----------------------------------------------------------------------------------
// Turns a remote's speaker on or off.
void WPADHostSetSpeaker(s32 chan, bool on);
// The speaker's next `samples` samples (6000 Hz), silence where it has none. A speaker starts
// playing once it holds 160 samples (so that data sent in bursts plays without gaps) and waits
// for as many again after it ran dry. True when any sample is not silent.
bool WPADHostPlaySpeaker(s32 chan, s16* out, u32 samples);

// ---- Drivers and tests -----------------------------------------------------------------------
// Holds buttons of a remote for the given number of retraces from the next retrace on.
void WPADHostPress(s32 chan, u32 buttons, u32 retraces);
// The game plays the player: the remote points at (x, y) (-1 to 1 across the picture, y
// downwards) from the next retrace on, until its source moves the pointer again. It comes in
// from a hair beside the place for the first WPAD_HOST_POINT_APPROACH retraces, so that the game
// sees the pointer move even when it pointed there already (a pointer still for long fades).
// Pressing A there is WPADHostPress(chan, WPAD_BUTTON_A, 2) once the game takes the input.
constexpr u32 WPAD_HOST_POINT_APPROACH = 4;
void WPADHostPoint(s32 chan, f32 x, f32 y);
BOOL WPADHostIsMotorOn(s32 chan);
// Forgets every state and source (tests only).
void WPADHostReset();
