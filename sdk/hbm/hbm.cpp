#include "sdk/hbm/hbm.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sdk/demo/demo.h"
#include "sdk/mtx/mtx.h"

namespace {

constexpr int kRemotes = 4;
constexpr int kTitle = -1;
constexpr int kLanguages = 9;

const char* const kEnglish[HBM_BUTTONS + 1] = {"Home Menu", "Close", "System Menu", "Reset"};

// The layout, in units of a 608 x 486 picture with the origin at its centre, y downwards.
constexpr f32 kBarHeight = 72.0f;
struct Button {
    f32 x, y, w, h;  // centre (x spreads with the adjustment) and size
    int up, down, left, right;  // the neighbour on the + pad, -1 for none
};
const Button kButtons[HBM_BUTTONS] = {
    {210.0f, 0.0f, 140.0f, 48.0f, -1, HBM_SELECT_SYSTEM_MENU, -1, -1},  // close, in the title bar
    {-136.0f, 30.0f, 240.0f, 100.0f, HBM_SELECT_CLOSE, -1, -1, HBM_SELECT_RESET},
    {136.0f, 30.0f, 240.0f, 100.0f, HBM_SELECT_CLOSE, -1, HBM_SELECT_SYSTEM_MENU, -1},
};

struct Colour {
    u8 r, g, b, a;
};
constexpr Colour kBar = {24, 48, 96, 255}, kBarLine = {90, 140, 220, 255};
constexpr Colour kFill = {48, 56, 72, 255}, kEdge = {110, 120, 140, 255};
constexpr Colour kFocusFill = {70, 130, 210, 255}, kFocusEdge = {255, 255, 255, 255};
constexpr Colour kInk = {20, 20, 24, 255}, kWhite = {255, 255, 255, 255};

HBMDataInfo s_info = {};
bool s_created = false;
char s_labels[HBM_BUTTONS + 1][HBM_LABEL_SIZE];  // title, then the buttons
int s_buttons = HBM_BUTTONS;
bool s_adjust = false;
f32 s_halfW = 304.0f, s_halfH = 243.0f;  // the projection's extent
s32 s_focus = HBM_SELECT_CLOSE;
s32 s_result = HBM_SELECT_NULL;
bool s_started = false;
u32 s_held[kRemotes];
bool s_present[kRemotes];
bool s_reassigned = false;
bool s_pointing = false;
f32 s_pointerX = 0.0f, s_pointerY = 0.0f;
void* s_soundArchive = nullptr;

f32 Spread() { return s_adjust ? s_info.adjustX : 1.0f; }
f32 ButtonX(int i) { return kButtons[i].x * Spread(); }
f32 ButtonY(int i) { return i == HBM_SELECT_CLOSE ? -s_halfH + kBarHeight / 2 : kButtons[i].y; }
bool Shown(int i) { return i >= 0 && i < s_buttons; }

int ButtonAt(f32 x, f32 y) {
    for (int i = 0; i < s_buttons; ++i)
        if (std::fabs(x - ButtonX(i)) <= kButtons[i].w / 2 && std::fabs(y - ButtonY(i)) <= kButtons[i].h / 2) return i;
    return -1;
}

void SetLabel(int slot, const char* text, size_t length) {
    while (length > 0 && (*text == ' ' || *text == '\t')) ++text, --length;
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    if (length == 0) return;
    if (length >= HBM_LABEL_SIZE) length = HBM_LABEL_SIZE - 1;
    std::memcpy(s_labels[slot], text, length);
    s_labels[slot][length] = '\0';
}

// The row of the wanted language: "N,title,close,system menu,reset".
void ReadLabels(const char* table, u32 size, int language) {
    for (int i = 0; i <= HBM_BUTTONS; ++i) std::snprintf(s_labels[i], HBM_LABEL_SIZE, "%s", kEnglish[i]);
    if (!table || language < 0 || language >= kLanguages) return;
    const char* const end = table + size;
    for (const char* line = table; line < end;) {
        const char* eol = line;
        while (eol < end && *eol != '\n' && *eol != '\0') ++eol;
        const char* stop = eol;
        if (stop > line && stop[-1] == '\r') --stop;
        const char* hash = static_cast<const char*>(std::memchr(line, '#', static_cast<size_t>(stop - line)));
        if (hash) stop = hash;
        // The fields between the commas.
        const char* fields[5];
        size_t lengths[5];
        int n = 0;
        for (const char* p = line; n < 5;) {
            const char* comma = p;
            while (comma < stop && *comma != ',') ++comma;
            fields[n] = p;
            lengths[n++] = static_cast<size_t>(comma - p);
            if (comma >= stop) break;
            p = comma + 1;
        }
        int row = -1;
        if (n > 1 && lengths[0] > 0 && lengths[0] < 3) {
            row = 0;
            for (size_t i = 0; i < lengths[0]; ++i) {
                const char c = fields[0][i];
                row = c >= '0' && c <= '9' ? row * 10 + (c - '0') : -1000;
            }
        }
        if (row == language) {
            for (int i = 1; i < n; ++i) SetLabel(i - 1, fields[i], lengths[i]);
            return;
        }
        if (eol >= end || *eol == '\0') break;
        line = eol + 1;
    }
}

void Quad(f32 x0, f32 y0, f32 x1, f32 y1, Colour c) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const f32 corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& v : corners) {
        GXPosition2f32(v[0], v[1]);
        GXColor4u8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
}

void Triangle(const f32 (&v)[3][2], Colour c) {
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (const auto& p : v) {
        GXPosition2f32(p[0], p[1]);
        GXColor4u8(c.r, c.g, c.b, c.a);
    }
    GXEnd();
}

// Flat colours from the vertices, no texture, no blending.
void FlatState() {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

// White ROM-font glyphs blended over the picture.
void TextState() {
    GXSetNumChans(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    DEMOLoadFont(GX_TEXMAP0, GX_TEXMTX0, DEMO_FILTER_POINT);
    DEMOSetFontType(DEMO_FONT_BLENDED);
}

// A text centred vertically on y, starting at x (centred on x when centred), made smaller to fit
// the width.
void Text(const char* text, f32 x, f32 y, int size, f32 maxWidth, bool centred) {
    DEMOSetROMFontSize(static_cast<s16>(size));
    const s32 width = DEMOGetRFTextWidth(text);
    if (width > maxWidth && width > 0) {
        const int smaller = static_cast<int>(size * maxWidth / width);
        DEMOSetROMFontSize(static_cast<s16>(smaller > 8 ? smaller : 8));
    }
    const s32 w = DEMOGetRFTextWidth(text), h = DEMOGetRFTextHeight(text);
    const u8* font = DEMOInitROMFont();
    const int spacing = (font[14] << 8) | font[15], native = (font[16] << 8) | font[17];
    const f32 top = y - h / 2.0f;
    const f32 baseline = native ? top + static_cast<f32>(spacing * DEMOGetROMFontSize()) / native : top;
    const f32 left = centred ? x - w / 2.0f : x;
    DEMORFPrintf(static_cast<s16>(std::lround(left)), static_cast<s16>(std::lround(baseline)), 0, "%s", text);
}

}  // namespace

void HBMCreate(const HBMDataInfo* info) {
    s_info = info ? *info : HBMDataInfo{};
    if (s_info.adjustX <= 0.0f) s_info.adjustX = 1.0f;
    if (s_info.adjustY <= 0.0f) s_info.adjustY = 1.0f;
    s_buttons = s_info.buttons >= 1 && s_info.buttons <= HBM_BUTTONS ? s_info.buttons : HBM_BUTTONS;
    ReadLabels(static_cast<const char*>(s_info.messageTable), s_info.messageTableSize, s_info.messageLanguage);
    s_created = true;
}

void HBMDelete() { s_created = false; }

void HBMInit() {
    f32 p[7];
    GXGetProjectionv(p);
    s_halfW = 304.0f;
    s_halfH = 243.0f;
    if (p[0] == static_cast<f32>(GX_ORTHOGRAPHIC) && p[1] != 0.0f && p[3] != 0.0f) {
        s_halfW = std::fabs(1.0f / p[1]);
        s_halfH = std::fabs(1.0f / p[3]);
    }
    s_focus = Shown(s_info.firstFocus) ? s_info.firstFocus : HBM_SELECT_CLOSE;
    s_result = HBM_SELECT_NULL;
    s_started = false;
    s_reassigned = false;
    s_pointing = false;
}

void HBMSetAdjustFlag(BOOL on) { s_adjust = on != FALSE; }

s32 HBMCalc(HBMControllerData* data) {
    if (!s_created || s_result != HBM_SELECT_NULL) return s_result;
    s_pointing = false;
    for (int ch = 0; ch < kRemotes; ++ch) {
        HBMRemote* remote = data ? &data->remotes[ch] : nullptr;
        const KPADStatus* status = remote ? remote->status : nullptr;
        const u32 held = status ? status->hold : 0;
        const u32 pressed = s_started ? held & ~s_held[ch] : 0;
        s_held[ch] = held;
        if (s_started && (status != nullptr) != s_present[ch]) s_reassigned = true;
        s_present[ch] = status != nullptr;
        if (!status) continue;

        int under = -1;
        bool pointing = false;
        if (status->dpd_valid_fg > 0 && std::fabs(status->pos.x) <= 1.0f && std::fabs(status->pos.y) <= 1.0f) {
            pointing = true;
            remote->x = status->pos.x * s_halfW;
            remote->y = status->pos.y * s_halfH;
            remote->pointing = 1;
            under = ButtonAt(remote->x, remote->y);
            if (under >= 0) s_focus = under;
            if (!s_pointing) {
                s_pointing = true;
                s_pointerX = remote->x;
                s_pointerY = remote->y;
            }
        } else if (remote) {
            remote->pointing = 0;
        }

        const Button& b = kButtons[s_focus];
        int next = -1;
        if (pressed & WPAD_BUTTON_UP) next = b.up;
        if (pressed & WPAD_BUTTON_DOWN) next = b.down;
        if (pressed & WPAD_BUTTON_LEFT) next = b.left;
        if (pressed & WPAD_BUTTON_RIGHT) next = b.right;
        if (Shown(next)) s_focus = next;

        if ((pressed & WPAD_BUTTON_HOME) || (s_info.closeWithB && (pressed & WPAD_BUTTON_B))) {
            s_result = HBM_SELECT_CLOSE;
        } else if ((pressed & WPAD_BUTTON_A) && (!pointing || under >= 0)) {
            s_result = s_focus;
        }
        if (s_result != HBM_SELECT_NULL) break;
    }
    s_started = true;
    return s_result;
}

void HBMDraw() {
    if (!s_created) return;
    const f32 W = s_halfW, H = s_halfH;
    Mtx44 p;
    C_MTXOrtho(p, -H, H, -W, W, -1.0f, 500.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx m;
    PSMTXIdentity(m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);

    FlatState();
    Quad(-W, -H, W, -H + kBarHeight, kBar);
    Quad(-W, -H + kBarHeight, W, -H + kBarHeight + 3.0f, kBarLine);
    for (int i = 0; i < s_buttons; ++i) {
        const bool focused = i == s_focus;
        const f32 x = ButtonX(i), y = ButtonY(i), w = kButtons[i].w / 2, h = kButtons[i].h / 2;
        const f32 edge = focused ? 4.0f : 2.0f;
        Quad(x - w, y - h, x + w, y + h, focused ? kFocusEdge : kEdge);
        Quad(x - w + edge, y - h + edge, x + w - edge, y + h - edge, focused ? kFocusFill : kFill);
    }

    const s32 size = DEMOGetROMFontSize();
    TextState();
    Text(s_labels[0], -W + 32.0f, -H + kBarHeight / 2, 28, ButtonX(HBM_SELECT_CLOSE) - kButtons[0].w / 2 + W - 48.0f,
         false);
    for (int i = 0; i < s_buttons; ++i)
        Text(s_labels[i + 1], ButtonX(i), ButtonY(i), 24, kButtons[i].w - 16.0f, true);
    DEMOSetROMFontSize(static_cast<s16>(size));

    if (s_pointing) {
        FlatState();
        const f32 x = s_pointerX, y = s_pointerY;
        const f32 outline[3][2] = {{x - 3, y - 5}, {x - 3, y + 31}, {x + 24, y + 22}};
        const f32 arrow[3][2] = {{x, y}, {x, y + 24}, {x + 17, y + 18}};
        Triangle(outline, kInk);
        Triangle(arrow, kWhite);
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
}

BOOL HBMIsReassignedControllers() { return s_reassigned ? TRUE : FALSE; }

void HBMCreateSound(void* soundArchive, void*, u32) { s_soundArchive = soundArchive; }
void HBMUpdateSound() {}
void HBMDeleteSound() { s_soundArchive = nullptr; }

const char* HBMHostLabel(int which) {
    if (which < kTitle || which >= HBM_BUTTONS) return "";
    return s_labels[which + 1];
}

s32 HBMHostFocus() { return s_focus; }

bool HBMHostButtonRect(int which, f32& x, f32& y, f32& w, f32& h) {
    if (which < 0 || which >= HBM_BUTTONS) return false;
    x = ButtonX(which);
    y = ButtonY(which);
    w = kButtons[which].w;
    h = kButtons[which].h;
    return true;
}
