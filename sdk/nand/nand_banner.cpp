// The save banner's header.
#include <cstring>

#include "sdk/nand/nand.h"

namespace {

void PutU32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}

// Up to NAND_BANNER_TITLE_MAX characters, big-endian; the rest stays zero.
void PutText(u8* p, const char16_t* text) {
    // A null text ends the loop before the first character, so the field keeps the zeros it had.
    for (int i = 0; text && i < NAND_BANNER_TITLE_MAX && text[i]; ++i) {
        p[2 * i] = static_cast<u8>(text[i] >> 8);
        p[2 * i + 1] = static_cast<u8>(text[i]);
    }
}

}  // namespace

void NANDInitBanner(NANDBanner* banner, u32 flag, const char16_t* title, const char16_t* comment) {
    if (!banner) return;
    // Clearing comes first because PutText writes neither a terminator nor padding.
    std::memset(banner, 0, sizeof *banner);
    PutU32(banner->signature, NAND_BANNER_SIGNATURE);
    PutU32(banner->flag, flag);
    PutText(banner->title, title);
    PutText(banner->comment, comment);
}

void NANDSetIconSpeed(NANDBanner* banner, int n, int speed) {
    if (!banner || n < 0 || n >= NAND_BANNER_ICON_MAX) return;
    u16 v = static_cast<u16>(banner->iconSpeed[0] << 8 | banner->iconSpeed[1]);
    // Icon n owns bits 2n and 2n+1. Speed 3 for icon 2 clears and then sets the mask 0x0030,
    // leaving the other icons alone. Only the low two bits of the speed count, so 5 is stored as
    // 1.
    v = static_cast<u16>((v & ~(3u << (2 * n))) | (static_cast<u32>(speed) & 3u) << (2 * n));
    banner->iconSpeed[0] = static_cast<u8>(v >> 8);
    banner->iconSpeed[1] = static_cast<u8>(v);
}

int NANDGetIconSpeed(const NANDBanner* banner, int n) {
    // Zero is also a valid stored speed, so it doesn't tell a bad index apart.
    if (!banner || n < 0 || n >= NAND_BANNER_ICON_MAX) return 0;
    const u32 v = static_cast<u32>(banner->iconSpeed[0] << 8 | banner->iconSpeed[1]);
    return static_cast<int>(v >> (2 * n) & 3u);
}
