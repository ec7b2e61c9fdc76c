// Between the remote library's core (wpad.cpp) and its window source (wpad_window.cpp).
#pragma once
#include <string>

#include "sdk/wpad/wpad.h"

namespace wpad_internal {

// A remote button by its script and bindings name (a, b, 1, 2, plus, ...); 0 for none.
u32 ButtonFromName(const std::string& name);
extern const char* const kButtonNames;

// What a source says about a remote; the core turns changes into connection callbacks.
void SetKind(s32 chan, u8 kind);  // WPAD_DEV_NOT_FOUND: disconnected
u8 GetKind(s32 chan);
void SetHeld(s32 chan, u32 held);
void SetPointer(s32 chan, f32 x, f32 y, bool seen);
void GetPointer(s32 chan, f32& x, f32& y, bool& seen);
// WPADDisconnect dropped the remote: it stays away until one of its buttons is pressed.
bool IsDropped(s32 chan);
void ClearDropped(s32 chan);

// A remote came or went: its speaker starts afresh (on) or falls silent.
void SpeakerConnection(s32 chan, bool connected);

// The window source: true while it feeds the remotes.
bool WindowActive();
// The window's devices at a retrace.
void WindowSample(u32 retrace);
void WindowRumble(s32 chan, bool on);
void WindowReset();

}  // namespace wpad_internal
