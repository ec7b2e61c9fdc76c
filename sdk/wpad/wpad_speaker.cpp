// The remotes' speakers: each decodes what the game sends and plays it at 6000 Hz.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "sdk/wenc/wenc.h"
#include "sdk/wpad/wpad.h"
#include "sdk/wpad/wpad_host.h"
#include "sdk/wpad/wpad_internal.h"

namespace {

constexpr u32 kCapacity = 6000;  // one second
// Playback waits for this many samples, 160 / 6000 s or about 27 ms, so that small gaps between
// sends don't break the sound.
constexpr u32 kPrime = 160;

// One ring buffer per channel, guarded by s_mutex. The live samples are the `count` entries from
// `head` on, wrapping at kCapacity.
struct Speaker {
    bool on = true;
    bool playing = false;
    WENCHostDecoder decoder;
    s16 queue[kCapacity] = {};
    u32 head = 0;  // oldest sample
    u32 count = 0;
};

std::mutex s_mutex;
Speaker s_speakers[WPAD_MAX_CONTROLLERS];

bool ValidChannel(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

void Empty(Speaker& s) {
    s.playing = false;
    s.head = 0;
    s.count = 0;
}

// A new connection: the speaker is on and decodes from the start.
void Restart(Speaker& s, bool on) {
    s.on = on;
    s.decoder = WENCHostDecoder{};
    Empty(s);
}

}  // namespace

void wpad_internal::SpeakerConnection(s32 chan, bool connected) {
    if (!ValidChannel(chan)) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    Restart(s_speakers[chan], connected);
}

BOOL WPADIsSpeakerEnabled(s32 chan) {
    if (!ValidChannel(chan) || wpad_internal::GetKind(chan) == WPAD_DEV_NOT_FOUND) return FALSE;
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_speakers[chan].on ? TRUE : FALSE;
}

s32 WPADSendStreamData(s32 chan, const void* data, u16 length) {
    if (!ValidChannel(chan) || !data) return WPAD_ERR_INVALID;
    if (wpad_internal::GetKind(chan) == WPAD_DEV_NOT_FOUND) return WPAD_ERR_NO_CONTROLLER;
    std::lock_guard<std::mutex> lock(s_mutex);
    Speaker& s = s_speakers[chan];
    if (!s.on) return WPAD_ERR_INVALID;
    const u8* bytes = static_cast<const u8*>(data);
    for (u32 done = 0; done < length;) {
        // Each byte decodes to two samples, so 128 bytes fill pcm exactly. The decoder carries its
        // state from piece to piece, so they must go through in order.
        const u32 piece = std::min<u32>(length - done, 128);
        s16 pcm[256];
        WENCHostDecode(&s.decoder, bytes + done, static_cast<s32>(piece), pcm);
        done += piece;
        for (u32 i = 0; i < 2 * piece; ++i) {
            if (s.count == kCapacity) {  // full: the oldest goes
                s.head = (s.head + 1) % kCapacity;
                --s.count;
            }
            // With head 5999 and count 3 the sample lands at index 2. When full, the slot just
            // given up is the one written.
            s.queue[(s.head + s.count++) % kCapacity] = pcm[i];
        }
    }
    return WPAD_ERR_NONE;
}

void WPADHostSetSpeaker(s32 chan, bool on) {
    if (!ValidChannel(chan)) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    // The encoder sends nothing while the speaker is off, so the decoder keeps its state.
    Speaker& s = s_speakers[chan];
    if (s.on != on) Empty(s);
    s.on = on;
}

// `out` must hold `samples` entries even for a bad channel, since it is cleared first and a short
// queue leaves silence at its end. With 200 queued and 128 asked per call, the second call gives
// 72 samples and 56 zeros; the queue is then empty and must reach kPrime again. The result is true
// only if some sample played was not zero.
bool WPADHostPlaySpeaker(s32 chan, s16* out, u32 samples) {
    std::memset(out, 0, sizeof(s16) * samples);
    if (!ValidChannel(chan)) return false;
    std::lock_guard<std::mutex> lock(s_mutex);
    Speaker& s = s_speakers[chan];
    if (!s.playing && s.count >= kPrime) s.playing = true;
    if (!s.playing) return false;
    const u32 n = std::min(samples, s.count);
    bool sound = false;
    for (u32 i = 0; i < n; ++i) {
        out[i] = s.queue[(s.head + i) % kCapacity];
        sound = sound || out[i] != 0;
    }
    s.head = (s.head + n) % kCapacity;
    s.count -= n;
    if (s.count == 0) s.playing = false;
    return sound;
}
