#include "sdk/wpad/wpad.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sdk/host/display.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/wpad/wpad_internal.h"

namespace {

constexpr f32 kDistance = 2.0f;  // metres from the sensor bar while the pointer sees it
// A remote in a hand is never quite still, and the game fades a pointer held still for long;
// the window's devices point as a hand does: every second and a half, one read has the pointer
// this far to the side (2 pixels of the picture's 640; the game's smoothed pointer moves a
// fraction of a pixel and back).
constexpr f32 kTremor = 2.0f / 320.0f;
constexpr u32 kTremorRetraces = 90;

struct Channel {
    u8 kind = WPAD_DEV_NOT_FOUND;
    bool dropped = false;
    u32 sourceHeld = 0;  // from the script or the window
    f32 x = 0.0f, y = 0.0f;
    bool seen = true;
    s8 error = 0;
    u32 noSamplesUntil = 0;  // retraces before this one give no sample
    bool dpdOn = false;
    bool dpdPending = false;
    bool dpdTarget = false;
    u32 dpdDoneAt = 0;
    f32 dpdX = 0.0f, dpdY = 0.0f;  // the pointer as last measured
    u32 format = 0;
    bool motor = false;
    u32 lastHold = 0;
    u32 carried = 0;      // buttons the last read held in its newest sample for a press between reads
    u32 tremorAt = 0;     // the retrace of the last read with the hand's tremor
    bool tremor = false;  // its side
    KPADStatus ring[KPAD_MAX_READ_BUFS] = {};
    u32 head = 0;    // slot of the newest sample
    u32 unread = 0;  // samples since the last read
    KPADConnectCallback connectCb = nullptr;
    KPADControlDpdCallback dpdCb = nullptr;
    // WPADHostPoint: the place, and the retraces [aimFrom, aimFrom + approach) beside it.
    bool aiming = false;
    u32 aimFrom = 0;
    f32 aimX = 0.0f, aimY = 0.0f;
};

struct Press {
    s32 chan;
    u32 buttons;
    u32 from, until;  // retraces [from, until)
};

struct Call {
    enum { CONNECT, DPD, POWER } what;
    s32 chan;
    s32 reason;
};

WPADAlloc s_alloc = nullptr;
WPADFree s_free = nullptr;
// Remote 0 starts as a connected plain remote.
Channel PlainRemote() {
    Channel c;
    c.kind = WPAD_DEV_REMOTE;
    return c;
}
Channel s_ch[WPAD_MAX_CONTROLLERS] = {PlainRemote(), {}, {}, {}};
bool s_init = false;
u32 s_synced = 0;  // the last retrace whose samples were made
const std::vector<WPADScriptEvent>* s_script = nullptr;
size_t s_nextEvent = 0;
Press s_presses[16];
int s_pressCount = 0;
Call s_calls[64];
int s_callCount = 0;

// The scripts' page lines, in order; the one running waits for its page, then for its time.
constexpr f32 kApproachOffset = 0.02f;  // a hair beside the place: 3 pixels across
std::vector<WPADScriptEvent>* s_pageClicks = nullptr;
size_t s_nextClick = 0;
bool s_clickReady = false;  // its page has been on top and taking input since s_clickSince
u32 s_clickSince = 0;
bool s_clickAimed = false;  // remote 0 points at (s_clickX, s_clickY) for it, since s_clickPointAt
f32 s_clickX = 0.0f, s_clickY = 0.0f;
u32 s_clickPointAt = 0;
bool s_clickWoken = false;  // pointed again shortly before the press
u32 s_clickHeldUntil = 0;   // the last press's A is let go before the next line moves the pointer
constexpr f64 kWakeSeconds = 0.6;     // a faded pointer takes this to show again, and more
constexpr f64 kRepointSeconds = 1.0;  // between comings while the page takes no input
WPADHostPageQuery s_pageQuery = nullptr;
WPADHostPageClickHook s_pageClickHook = nullptr;

u32 Now() { return VIGetRetraceCount(); }
bool Valid(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

void Queue(int what, s32 chan, s32 reason) {
    if (s_callCount < static_cast<int>(sizeof s_calls / sizeof s_calls[0]))
        s_calls[s_callCount++] = Call{static_cast<decltype(Call::what)>(what), chan, reason};
}

void RunCalls() {
    // Callbacks may read the library again; take the queue first.
    Call calls[sizeof s_calls / sizeof s_calls[0]];
    const int n = s_callCount;
    std::memcpy(calls, s_calls, sizeof(Call) * n);
    s_callCount = 0;
    for (int i = 0; i < n; ++i) {
        const Call& c = calls[i];
        if (c.what == Call::CONNECT && s_ch[c.chan].connectCb) s_ch[c.chan].connectCb(c.chan, c.reason);
        if (c.what == Call::DPD && s_ch[c.chan].dpdCb) s_ch[c.chan].dpdCb(c.chan, c.reason);
        if (c.what == Call::POWER) OSHostPressPower();
    }
}

void ApplyEvent(const WPADScriptEvent& e, u32 retrace) {
    using wpad_internal::SetKind;
    Channel* c = Valid(e.chan) ? &s_ch[e.chan] : nullptr;
    switch (e.kind) {
        case WPADScriptEvent::HOLD: c->sourceHeld |= e.buttons; break;
        case WPADScriptEvent::RELEASE: c->sourceHeld &= ~e.buttons; break;
        case WPADScriptEvent::POINTER:
            c->x = e.x;
            c->y = e.y;
            c->seen = true;
            break;
        case WPADScriptEvent::POINTER_OFF: c->seen = false; break;
        case WPADScriptEvent::CONNECT:
            c->dropped = false;
            SetKind(e.chan, static_cast<u8>(e.value));
            break;
        case WPADScriptEvent::DISCONNECT: SetKind(e.chan, WPAD_DEV_NOT_FOUND); break;
        case WPADScriptEvent::NOSAMPLES: c->noSamplesUntil = retrace + static_cast<u32>(e.value); break;
        case WPADScriptEvent::ERROR: c->error = static_cast<s8>(e.value); break;
        case WPADScriptEvent::RESET_DOWN: OSHostSetResetButton(true); break;
        case WPADScriptEvent::RESET_UP: OSHostSetResetButton(false); break;
        case WPADScriptEvent::POWER: Queue(Call::POWER, 0, 0); break;
        case WPADScriptEvent::SPEAKER: WPADHostSetSpeaker(e.chan, e.value != 0); break;
        case WPADScriptEvent::PAGE_CLICK: break;  // run apart
    }
}

void MakeSample(Channel& c, u32 held) {
    if (c.dpdOn && c.seen) {
        c.dpdX = c.x;
        c.dpdY = c.y;
    }
    c.head = (c.head + 1) % KPAD_MAX_READ_BUFS;
    KPADStatus& s = c.ring[c.head];
    s = KPADStatus{};
    s.hold = held;
    s.trig = held & ~c.lastHold;
    s.release = c.lastHold & ~held;
    c.lastHold = held;
    s.acc = {0.0f, -1.0f, 0.0f};
    s.pos = {c.dpdX, c.dpdY};
    s.dpd_valid_fg = c.dpdOn && c.seen ? 1 : 0;
    s.dist = s.dpd_valid_fg > 0 ? kDistance : 0.0f;
    s.dev_type = c.kind;
    s.wpad_err = c.error;
    if (c.kind == WPAD_DEV_STICK) s.ex_acc = {0.0f, -1.0f, 0.0f};
    if (c.unread < KPAD_MAX_READ_BUFS) ++c.unread;
}

// Makes the samples of every retrace up to now, with the sources' changes at each.
void Sync() {
    if (!s_init) return;
    const u32 now = Now();
    while (static_cast<s32>(now - s_synced) > 0) {
        const u32 r = ++s_synced;
        if (s_script) {
            for (; s_nextEvent < s_script->size() && (*s_script)[s_nextEvent].retrace <= r; ++s_nextEvent)
                ApplyEvent((*s_script)[s_nextEvent], r);
        } else if (wpad_internal::WindowActive()) {
            wpad_internal::WindowSample(r);
        }
        u32 pressed[WPAD_MAX_CONTROLLERS] = {};
        for (int i = 0; i < s_pressCount; ++i)
            if (r >= s_presses[i].from && r < s_presses[i].until) pressed[s_presses[i].chan] |= s_presses[i].buttons;
        for (int i = 0; i < s_pressCount;)  // drop finished presses
            if (r + 1 >= s_presses[i].until) s_presses[i] = s_presses[--s_pressCount]; else ++i;
        for (s32 ch = 0; ch < WPAD_MAX_CONTROLLERS; ++ch) {
            Channel& c = s_ch[ch];
            if (c.aiming && static_cast<s32>(r - c.aimFrom) >= 0) {
                const bool approach = r - c.aimFrom < WPAD_HOST_POINT_APPROACH;
                c.x = c.aimX + (approach ? kApproachOffset : 0.0f);
                c.y = c.aimY;
                c.seen = true;
                c.aiming = approach;
            }
            if (c.dpdPending && static_cast<s32>(r - c.dpdDoneAt) >= 0) {
                c.dpdPending = false;
                c.dpdOn = c.dpdTarget;
                Queue(Call::DPD, ch, 1);
            }
            if (c.kind != WPAD_DEV_NOT_FOUND && static_cast<s32>(r - c.noSamplesUntil) >= 0)
                MakeSample(c, c.sourceHeld | pressed[ch]);
        }
    }
    RunCalls();
}

void PollHook() { Sync(); }

void ResetChannels() {
    for (Channel& c : s_ch) {
        KPADConnectCallback cc = c.connectCb;
        KPADControlDpdCallback dc = c.dpdCb;
        c = Channel{};
        c.connectCb = cc;
        c.dpdCb = dc;
    }
    s_ch[0].kind = WPAD_DEV_REMOTE;
}

}  // namespace

// ---- Sources ------------------------------------------------------------------------------------

namespace wpad_internal {

void SetKind(s32 chan, u8 kind) {
    if (!Valid(chan)) return;
    Channel& c = s_ch[chan];
    if (c.kind == kind) return;
    const bool wasThere = c.kind != WPAD_DEV_NOT_FOUND;
    c.kind = kind;
    if (kind == WPAD_DEV_NOT_FOUND) {
        c.sourceHeld = 0;
        c.lastHold = 0;
        c.carried = 0;
        c.unread = 0;
        c.dpdOn = false;
        c.dpdPending = false;
        c.motor = false;
        WindowRumble(chan, false);
        SpeakerConnection(chan, false);
        Queue(Call::CONNECT, chan, WPAD_ERR_NO_CONTROLLER);
    } else if (!wasThere) {
        SpeakerConnection(chan, true);
        Queue(Call::CONNECT, chan, WPAD_ERR_NONE);
    }
}

u8 GetKind(s32 chan) { return Valid(chan) ? s_ch[chan].kind : static_cast<u8>(WPAD_DEV_NOT_FOUND); }
void SetHeld(s32 chan, u32 held) {
    if (Valid(chan)) s_ch[chan].sourceHeld = held;
}
void SetPointer(s32 chan, f32 x, f32 y, bool seen) {
    if (!Valid(chan)) return;
    s_ch[chan].x = x;
    s_ch[chan].y = y;
    s_ch[chan].seen = seen;
}
void GetPointer(s32 chan, f32& x, f32& y, bool& seen) {
    x = s_ch[chan].x;
    y = s_ch[chan].y;
    seen = s_ch[chan].seen;
}
bool IsDropped(s32 chan) { return Valid(chan) && s_ch[chan].dropped; }
void ClearDropped(s32 chan) {
    if (Valid(chan)) s_ch[chan].dropped = false;
}

}  // namespace wpad_internal

// ---- The library ----------------------------------------------------------------------------

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free) {
    s_alloc = alloc;
    s_free = free;
}
WPADAlloc WPADHostGetAlloc() { return s_alloc; }
WPADFree WPADHostGetFree() { return s_free; }

s32 WPADGetStatus() { return WPAD_STATE_READY; }

s32 WPADProbe(s32 chan, u32* type) {
    Sync();
    if (!Valid(chan)) return WPAD_ERR_INVALID;
    const u8 kind = s_ch[chan].kind;
    if (type) *type = kind;
    return kind == WPAD_DEV_NOT_FOUND ? WPAD_ERR_NO_CONTROLLER : WPAD_ERR_NONE;
}

void WPADSetDataFormat(s32 chan, u32 format) {
    if (Valid(chan)) s_ch[chan].format = format;
}
u32 WPADGetDataFormat(s32 chan) { return Valid(chan) ? s_ch[chan].format : 0; }

void WPADControlMotor(s32 chan, u32 on) {
    if (!Valid(chan) || s_ch[chan].kind == WPAD_DEV_NOT_FOUND) return;
    const bool bOn = on != 0;
    if (s_ch[chan].motor == bOn) return;
    s_ch[chan].motor = bOn;
    wpad_internal::WindowRumble(chan, bOn);
}

void WPADDisconnect(s32 chan) {
    if (!Valid(chan) || s_ch[chan].kind == WPAD_DEV_NOT_FOUND) return;
    wpad_internal::SetKind(chan, WPAD_DEV_NOT_FOUND);
    s_ch[chan].dropped = true;
    RunCalls();
}

BOOL WPADIsDpdEnabled(s32 chan) {
    Sync();
    return Valid(chan) && s_ch[chan].dpdOn ? TRUE : FALSE;
}

void KPADInit() {
    if (s_init) return;
    s_init = true;
    s_synced = Now();
    if (s_script)
        for (; s_nextEvent < s_script->size() && (*s_script)[s_nextEvent].retrace <= s_synced; ++s_nextEvent)
            ApplyEvent((*s_script)[s_nextEvent], s_synced);
    HostSetPollHook(PollHook);
    RunCalls();
}

// The running page line: asks the game about its page, points remote 0 at the element while the
// page is on top, and presses A once the page has taken input for the line's time.
static void RunPageClick() {
    if (!s_pageClicks || !s_pageQuery || s_nextClick >= s_pageClicks->size()) return;
    if (static_cast<s32>(Now() - s_clickHeldUntil) < 0) return;
    const WPADScriptEvent& e = (*s_pageClicks)[s_nextClick];
    f32 x = 0.0f, y = 0.0f;
    const WPADHostPageState state = s_pageQuery(e.page.c_str(), e.element.c_str(), e.atX, e.atY, &x, &y);
    if (state == WPAD_PAGE_ABSENT) {
        s_clickReady = s_clickWoken = false;
        return;
    }
    auto next = [] {
        ++s_nextClick;
        s_clickReady = s_clickAimed = s_clickWoken = false;
    };
    if (state == WPAD_PAGE_NO_ELEMENT) {
        OSReport("%s: page %s has no element %s; the line is passed over\n", e.where.c_str(), e.page.c_str(),
                 e.element.c_str());
        next();
        return;
    }
    const u32 now = Now();
    const f64 rate = static_cast<f64>(VIHostGetRefreshRate());
    const f64 sincePoint = static_cast<f64>(now - s_clickPointAt) / rate;
    // A pointer still for long fades in the game: it comes to the place again.
    auto point = [&] {
        WPADHostPoint(0, x, y);
        s_clickAimed = true;
        s_clickX = x, s_clickY = y;
        s_clickPointAt = now;
    };
    if (!s_clickAimed || x != s_clickX || y != s_clickY) point();
    if (!s_clickReady) {
        if (state == WPAD_PAGE_READY) {
            s_clickReady = true;
            s_clickSince = now;
        } else if (sincePoint >= kRepointSeconds) {
            point();
        }
        return;
    }
    const f64 toDue = static_cast<f64>(e.after) - static_cast<f64>(now - s_clickSince) / rate;
    if (toDue <= kWakeSeconds && !s_clickWoken && sincePoint >= kWakeSeconds) {
        s_clickWoken = true;
        point();
    }
    if (toDue > 1e-6 || s_ch[0].aiming) return;
    if (state != WPAD_PAGE_READY) {
        if (sincePoint >= kRepointSeconds) point();
        return;
    }
    WPADHostPress(0, WPAD_BUTTON_A, 2);
    if (s_pageClickHook) s_pageClickHook(e);
    // Buttons act on release: the pointer stays on the element until the game has seen A let go.
    s_clickHeldUntil = now + 3;
    next();
}

s32 KPADRead(s32 chan, KPADStatus* buf, u32 length) {
    Sync();
    if (chan == 0) RunPageClick();
    if (!Valid(chan) || !buf) return 0;
    Channel& c = s_ch[chan];
    const u32 n = c.unread < length ? c.unread : length;
    for (u32 i = 0; i < n; ++i) buf[i] = c.ring[(c.head + KPAD_MAX_READ_BUFS - i) % KPAD_MAX_READ_BUFS];
    c.unread = 0;
    if (n == 0) return 0;
    // A button pressed and let go between two reads is held in this read's newest sample and let
    // go in the next read's, so that a reader of the newest sample alone sees the press.
    u32 pressed = 0;
    for (u32 i = 0; i < n; ++i) pressed |= buf[i].trig;
    KPADStatus& newest = buf[0];
    const u32 carried = pressed & ~newest.hold;
    newest.release |= c.carried & ~newest.hold;
    newest.hold |= carried;
    newest.trig |= carried;
    newest.release &= ~carried;
    c.carried = carried;
    if (wpad_internal::WindowActive() && !s_script && Now() - c.tremorAt >= kTremorRetraces) {
        c.tremorAt = Now();
        c.tremor = !c.tremor;
        for (u32 i = 0; i < n; ++i)
            if (buf[i].dpd_valid_fg > 0) buf[i].pos.x += c.tremor ? kTremor : -kTremor;
    }
    return static_cast<s32>(n);
}

void KPADSetConnectCallback(s32 chan, KPADConnectCallback callback) {
    if (Valid(chan)) s_ch[chan].connectCb = callback;
}
void KPADSetControlDpdCallback(s32 chan, KPADControlDpdCallback callback) {
    if (Valid(chan)) s_ch[chan].dpdCb = callback;
}

static void SwitchDpd(s32 chan, bool on) {
    if (!Valid(chan)) return;
    Sync();
    Channel& c = s_ch[chan];
    c.dpdPending = true;
    c.dpdTarget = on;
    c.dpdDoneAt = Now() + 1;
}
void KPADEnableDPD(s32 chan) { SwitchDpd(chan, true); }
void KPADDisableDPD(s32 chan) { SwitchDpd(chan, false); }

// ---- Host ---------------------------------------------------------------------------------------

void WPADHostSetScript(const std::vector<WPADScriptEvent>& events) {
    HostAllocScope host;
    static std::vector<WPADScriptEvent>* s_events = nullptr;
    if (!s_events) s_events = new std::vector<WPADScriptEvent>;
    *s_events = events;
    std::stable_sort(s_events->begin(), s_events->end(),
                     [](const WPADScriptEvent& a, const WPADScriptEvent& b) { return a.retrace < b.retrace; });
    // Page lines run apart, in order.
    if (!s_pageClicks) s_pageClicks = new std::vector<WPADScriptEvent>;
    s_pageClicks->clear();
    for (const WPADScriptEvent& e : *s_events)
        if (e.kind == WPADScriptEvent::PAGE_CLICK) s_pageClicks->push_back(e);
    s_events->erase(std::remove_if(s_events->begin(), s_events->end(),
                                   [](const WPADScriptEvent& e) { return e.kind == WPADScriptEvent::PAGE_CLICK; }),
                    s_events->end());
    s_script = s_events;
    s_nextEvent = 0;
    s_nextClick = 0;
    s_clickReady = s_clickAimed = s_clickWoken = false;
    s_clickHeldUntil = 0;
}

void WPADHostSetPageQuery(WPADHostPageQuery query) { s_pageQuery = query; }
void WPADHostSetPageClickHook(WPADHostPageClickHook hook) { s_pageClickHook = hook; }

size_t WPADHostPendingPageClicks() {
    return s_pageClicks && s_nextClick < s_pageClicks->size() ? s_pageClicks->size() - s_nextClick : 0;
}

const WPADScriptEvent* WPADHostNextPageClick() {
    return WPADHostPendingPageClicks() ? &(*s_pageClicks)[s_nextClick] : nullptr;
}

void WPADHostPoint(s32 chan, f32 x, f32 y) {
    if (!Valid(chan)) return;
    Sync();
    Channel& c = s_ch[chan];
    c.aiming = true;
    c.aimFrom = Now() + 1;
    c.aimX = x;
    c.aimY = y;
}

void WPADHostPress(s32 chan, u32 buttons, u32 retraces) {
    if (!Valid(chan) || retraces == 0) return;
    Sync();
    if (s_pressCount >= static_cast<int>(sizeof s_presses / sizeof s_presses[0])) return;
    const u32 from = Now() + 1;
    s_presses[s_pressCount++] = Press{chan, buttons, from, from + retraces};
}

BOOL WPADHostIsMotorOn(s32 chan) { return Valid(chan) && s_ch[chan].motor ? TRUE : FALSE; }

void WPADHostReset() {
    for (Channel& c : s_ch) c.connectCb = nullptr, c.dpdCb = nullptr;
    ResetChannels();
    s_init = false;
    s_synced = 0;
    s_script = nullptr;
    s_nextEvent = 0;
    s_pressCount = 0;
    s_callCount = 0;
    if (s_pageClicks) {
        HostAllocScope host;
        s_pageClicks->clear();
    }
    s_nextClick = 0;
    s_clickReady = s_clickAimed = s_clickWoken = false;
    s_clickHeldUntil = 0;
    s_pageQuery = nullptr;
    s_pageClickHook = nullptr;
    for (s32 ch = 0; ch < WPAD_MAX_CONTROLLERS; ++ch) wpad_internal::SpeakerConnection(ch, true);
    wpad_internal::WindowReset();
    HostSetPollHook(nullptr);
}
