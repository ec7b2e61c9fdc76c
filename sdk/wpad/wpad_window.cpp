// The window's keyboard, mouse and game controllers as the remotes.
#include <SDL.h>

#include <cmath>

#include "sdk/host/display.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/wpad/wpad_internal.h"

namespace {

constexpr float kStickDeadZone = 0.2f;
constexpr float kStickSpeed = 1.5f;  // pointer units per second at full deflection
constexpr float kPointerLimit = 1.2f;
// SDL reports a trigger from 0 to 32767, so this is about half way; the value must be greater to
// count as pressed.
constexpr int kTriggerPressed = 16384;

// A controller's place in s_pads is its remote's channel, and a null gc marks a free place.
// Latched presses are kept per pad so that they reach that channel alone.
struct Pad {
    SDL_GameController* gc = nullptr;
    SDL_JoystickID id = -1;
    bool down[SDL_CONTROLLER_BUTTON_MAX] = {};
    bool trigger[2] = {};
    u32 latched = 0;
    float rx = 0.0f, ry = 0.0f;
};

bool s_active = false;
// Allocated at the first WPADHostUseWindow and overwritten by later ones; WindowReset leaves it.
// WindowSample reads it without a test, so the bindings must be given before the first sample.
WPADBindings* s_bindings = nullptr;
bool s_keys[SDL_NUM_SCANCODES] = {};
// Indexed by SDL's mouse button numbers, which start at 1, so entry 0 stays false.
bool s_mouse[6] = {};
u32 s_latched = 0;  // keyboard and mouse buttons pressed since the last sample
bool s_unplugged = false;
Pad s_pads[WPAD_MAX_CONTROLLERS];
// -2 means no position is taken, and the next position inside the window then counts as a move.
float s_mouseX = -2.0f, s_mouseY = -2.0f;  // the mouse position last taken
WPADHostTypingQuery s_typingQuery = nullptr;
constexpr u32 kTypedMost = 64;
u32 s_typed[kTypedMost];
u32 s_typedCount = 0;

// When the buffer is full, new code points are dropped and those already waiting are kept.
void Type(u32 codepoint) {
    if (s_typedCount < kTypedMost) s_typed[s_typedCount++] = codepoint;
}

// The code points of UTF-8 text; a malformed byte is skipped.
void TypeText(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char b = *p;
        // The lead byte's high bits give the number of bytes that follow: 0xC3 >> 5 is 6, so one.
        // A stray continuation byte such as 0xA9 fits no pattern and gives -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 5, 4 or 3 bits for one, two or three
        // further bytes. 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        u32 cp = extra == 0 ? b : (b & (0x3F >> extra));
        int i = 1;
        // The terminating zero is not a continuation byte, so a sequence cut off by the end of the
        // text stops here and is not read past.
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
        if (i <= extra) {  // cut short
            // Skips only the bytes that belonged to the broken sequence; the one that ended it is
            // read again as a lead byte.
            p += i;
            continue;
        }
        p += extra + 1;
        // Control characters are left out; Backspace comes through the key event instead, as
        // WPAD_HOST_BACKSPACE.
        if (cp >= 0x20 && cp != 0x7F) Type(cp);
    }
}

// A key that types while the game takes typing: Backspace, and the keys of printable
// characters without Ctrl, Alt or the system key.
bool TypesText(const SDL_Keysym& key) {
    if (key.sym == SDLK_BACKSPACE) return true;
    if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
    // The second range relies on SDL numbering the keypad keys in one run from divide to period,
    // which takes in keypad Enter too.
    return (key.sym >= 0x20 && key.sym < 0x7F) || (key.sym >= SDLK_KP_DIVIDE && key.sym <= SDLK_KP_PERIOD);
}

u32 Held(const std::vector<WPADBinding>& list, const bool* down, int count) {
    u32 held = 0;
    for (const WPADBinding& b : list)
        if (b.action == WPADBinding::BUTTON && b.source >= 0 && b.source < count && down[b.source]) held |= b.buttons;
    return held;
}

u32 PadHeld(const Pad& p) {
    // Held reads the buttons. The triggers are axes with their state in p.trigger, so they need
    // the second pass below.
    u32 held = Held(s_bindings->controller, p.down, SDL_CONTROLLER_BUTTON_MAX);
    for (const WPADBinding& b : s_bindings->controller)
        if (b.action == WPADBinding::BUTTON && b.source >= WPAD_TRIGGER_LEFT && p.trigger[b.source - WPAD_TRIGGER_LEFT])
            held |= b.buttons;
    return held;
}

// A source went down or up: its remote buttons latch, the console's buttons act at once.
void Act(const std::vector<WPADBinding>& list, int source, bool down, u32& latched) {
    for (const WPADBinding& b : list) {
        if (b.source != source) continue;
        switch (b.action) {
            case WPADBinding::BUTTON:
                // Kept until the next WindowSample, so that a press and release between two
                // samples is still seen once.
                if (down) latched |= b.buttons;
                break;
            // Reset follows the key both ways, so the console sees how long it is held; power and
            // unplug act on the press alone.
            case WPADBinding::RESET: OSHostSetResetButton(down); break;
            case WPADBinding::POWER:
                if (down) OSHostPressPower();
                break;
            case WPADBinding::UNPLUG:
                if (down) s_unplugged = !s_unplugged;
                break;
        }
    }
}

Pad* PadById(SDL_JoystickID id) {
    for (Pad& p : s_pads)
        if (p.gc && p.id == id) return &p;
    return nullptr;
}

void OnEvent(const void* event) {
    if (!s_active) return;
    const SDL_Event& ev = *static_cast<const SDL_Event*>(event);
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int sc = ev.key.keysym.scancode;
            if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
            // Asked before the repeat test, so that a held Backspace keeps deleting. Only
            // key-downs are taken for typing: a key already held when typing starts still gets its
            // release. Printable characters are not stored here, because SDL sends them as
            // SDL_TEXTINPUT.
            if (ev.type == SDL_KEYDOWN && s_typingQuery && TypesText(ev.key.keysym) && s_typingQuery()) {
                if (ev.key.keysym.sym == SDLK_BACKSPACE) Type(WPAD_HOST_BACKSPACE);
                break;
            }
            // Without this a held key would act again at each repeat, and an UNPLUG binding would
            // toggle back and forth.
            if (ev.type == SDL_KEYDOWN && ev.key.repeat) break;
            if (ev.type == SDL_KEYUP && !s_keys[sc]) break;  // went down while typing
            s_keys[sc] = ev.type == SDL_KEYDOWN;
            Act(s_bindings->keys, sc, s_keys[sc], s_latched);
            break;
        }
        case SDL_TEXTINPUT:
            if (s_typingQuery && s_typingQuery()) TypeText(ev.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = ev.button.button;
            if (b < 1 || b > 5) break;
            s_mouse[b] = ev.type == SDL_MOUSEBUTTONDOWN;
            Act(s_bindings->mouse, b, s_mouse[b], s_latched);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index in this event but an instance id in the later ones, so the
            // instance id is fetched and kept for PadById.
            SDL_GameController* gc = SDL_GameControllerOpen(ev.cdevice.which);
            if (!gc) break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            Pad* slot = nullptr;
            for (Pad& p : s_pads)
                if (!slot && !p.gc) slot = &p;
            if (PadById(id) || !slot) {  // already open (SDL closes by reference count), or no room
                SDL_GameControllerClose(gc);
                break;
            }
            *slot = Pad{};
            slot->gc = gc;
            slot->id = id;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pad* p = PadById(ev.cdevice.which)) {
                // Clearing the whole slot afterwards also drops held buttons and stick positions,
                // so nothing stays pressed for the next controller there.
                SDL_GameControllerClose(p->gc);
                *p = Pad{};
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* p = PadById(ev.cbutton.which)) {
                const int b = ev.cbutton.button;
                if (b < 0 || b >= SDL_CONTROLLER_BUTTON_MAX) break;
                p->down[b] = ev.type == SDL_CONTROLLERBUTTONDOWN;
                Act(s_bindings->controller, b, p->down[b], p->latched);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* p = PadById(ev.caxis.which)) {
                const float v = static_cast<float>(ev.caxis.value) / 32767.0f;
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) p->rx = v;
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) p->ry = v;
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                    const int t = ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
                    const bool down = ev.caxis.value > kTriggerPressed;
                    // Axis events arrive for each small movement, so only a crossing of the
                    // threshold is passed on: 16384 is still up, 16385 is down.
                    if (down != p->trigger[t]) {
                        p->trigger[t] = down;
                        Act(s_bindings->controller, WPAD_TRIGGER_LEFT + t, down, p->latched);
                    }
                }
            }
            break;
        default:
            break;
    }
}

// The right stick moves the remote's pointer.
void Steer(s32 chan, const Pad& p) {
    // Movement is ignored only when both axes are inside the dead zone; once one is outside, the
    // other counts in full.
    if (std::fabs(p.rx) < kStickDeadZone && std::fabs(p.ry) < kStickDeadZone) return;
    float x = 0, y = 0;
    bool seen = false;
    wpad_internal::GetPointer(chan, x, y, seen);
    // The speed is spread over one second of samples, taking one sample per screen refresh: at 60
    // Hz a full deflection moves the pointer 1.5 / 60 = 0.025.
    const float step = kStickSpeed / static_cast<float>(VIHostGetRefreshRate());
    // The limit lies a little beyond the mouse's -1 to 1 range, so the stick can push the pointer
    // just off the edge but no further away.
    x = std::fmax(-kPointerLimit, std::fmin(kPointerLimit, x + p.rx * step));
    y = std::fmax(-kPointerLimit, std::fmin(kPointerLimit, y + p.ry * step));
    wpad_internal::SetPointer(chan, x, y, true);
}

}  // namespace

bool wpad_internal::WindowActive() { return s_active; }

// Gives each channel its kind, buttons and pointer for one sample. Latches are taken and cleared
// before the presence test, so presses made while a remote is absent do not turn up later.
void wpad_internal::WindowSample(u32) {
    for (s32 ch = 0; ch < WPAD_MAX_CONTROLLERS; ++ch) {
        Pad& pad = s_pads[ch];
        u32 held = 0, latched = 0;
        bool present = pad.gc != nullptr;
        if (pad.gc) {
            held = PadHeld(pad);
            latched = pad.latched;
            pad.latched = 0;
        }
        if (ch == 0) {
            held |= Held(s_bindings->keys, s_keys, SDL_NUM_SCANCODES) | Held(s_bindings->mouse, s_mouse, 6);
            latched |= s_latched;
            s_latched = 0;
            // Channel 0 has the keyboard and mouse, so it is present without a controller, and
            // UNPLUG takes it away even with one.
            present = !s_unplugged;
        }
        // A remote the game disconnected comes back when one of its buttons is pressed.
        if (IsDropped(ch) && latched) ClearDropped(ch);
        if (!present || IsDropped(ch)) {
            SetKind(ch, WPAD_DEV_NOT_FOUND);
            continue;
        }
        SetKind(ch, pad.gc ? WPAD_DEV_STICK : WPAD_DEV_REMOTE);
        // Held covers sources still down, latched those already let go again. A button in both is
        // reported once.
        SetHeld(ch, held | latched);
        if (ch == 0) {
            const HostInputState& in = HostGetInputState();
            if (!in.pointerInside) {
                if (s_mouseX > -2.0f) {  // the mouse left the window: the pointer is not detected
                    // The last position is read back and stored again with the seen flag off, so
                    // only detection is lost.
                    float x = 0, y = 0;
                    bool seen = false;
                    GetPointer(0, x, y, seen);
                    SetPointer(0, x, y, false);
                }
                s_mouseX = s_mouseY = -2.0f;
            } else if (in.pointerX != s_mouseX || in.pointerY != s_mouseY) {
                // Only a mouse that moved sets the pointer; otherwise a resting mouse would undo
                // the right stick's steering at each sample.
                s_mouseX = in.pointerX;
                s_mouseY = in.pointerY;
                // Window fractions from 0 to 1 become -1 to 1: 0.75 gives 0.5.
                SetPointer(0, 2.0f * in.pointerX - 1.0f, 2.0f * in.pointerY - 1.0f, true);
            }
        }
        // Comes after the mouse, so the stick moves on from the position just set.
        if (pad.gc) Steer(ch, pad);
    }
}

void wpad_internal::WindowRumble(s32 chan, bool on) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS || !s_pads[chan].gc) return;
    SDL_GameController* gc = s_pads[chan].gc;
    if (!SDL_GameControllerHasRumble(gc)) return;
    HostAllocScope host;
    const Uint16 strength = on ? 0xC000 : 0;
    // The duration is in milliseconds, so a rumble ends by itself after a second unless it is
    // asked for again. Zero strength stops it at once.
    SDL_GameControllerRumble(gc, strength, strength, on ? 1000 : 0);
}

// Puts the window state back to its start: controllers are closed, latches and typed text dropped
// and the event hook removed. The bindings stay allocated, and WPADHostUseWindow turns input on
// again.
void wpad_internal::WindowReset() {
    for (Pad& p : s_pads) {
        if (p.gc) SDL_GameControllerClose(p.gc);
        p = Pad{};
    }
    s_active = false;
    for (bool& k : s_keys) k = false;
    for (bool& m : s_mouse) m = false;
    s_latched = 0;
    s_unplugged = false;
    s_mouseX = s_mouseY = -2.0f;
    s_typingQuery = nullptr;
    s_typedCount = 0;
    HostSetEventHook(nullptr);
}

void WPADHostSetTypingQuery(WPADHostTypingQuery query) { s_typingQuery = query; }

u32 WPADHostTakeTyped(u32* out, u32 most) {
    const u32 n = s_typedCount < most ? s_typedCount : most;
    for (u32 i = 0; i < n; ++i) out[i] = s_typed[i];
    // What did not fit moves to the front, in order. With 10 waiting and most = 4, entries 4 to 9
    // become 0 to 5; copying upwards never overwrites one still to be moved.
    for (u32 i = n; i < s_typedCount; ++i) s_typed[i - n] = s_typed[i];
    s_typedCount -= n;
    return n;
}

// The bindings are copied, so the caller's set may go away afterwards. They are in place before
// s_active and the hook let OnEvent use them.
void WPADHostUseWindow(const WPADBindings& bindings) {
    HostAllocScope host;
    if (!s_bindings) s_bindings = new WPADBindings;
    *s_bindings = bindings;
    s_active = true;
    HostSetEventHook(OnEvent);
}
