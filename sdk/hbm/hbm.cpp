/*
 * Runs a pop-up menu of up to three buttons, driven by as many as four remotes, with a label table
 * and short sound effects. HBMCreate copies the settings and reads the labels, HBMCreateSound
 * takes in the archive using those settings, and HBMInit resets the state for one showing. From
 * then on HBMCalc turns remote input into focus and a result, HBMDraw paints that state, and
 * HBMUpdateSound starts the sounds that HBMInit and HBMCalc queued. All state is static, so there
 * is one menu at a time.
 */
#include "sdk/hbm/hbm.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sdk/ax/ax.h"
#include "sdk/demo/demo.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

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
// Indexed by the HBM_SELECT values, so the order of rows must match them. The y of the close
// button is not used: ButtonY places it in the middle of the title bar.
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
// Half the width and half the height: x runs from -s_halfW to s_halfW, y from -s_halfH to s_halfH.
f32 s_halfW = 304.0f, s_halfH = 243.0f;  // the projection's extent
s32 s_focus = HBM_SELECT_CLOSE;
// HBM_SELECT_NULL while the menu is open; once set, HBMCalc keeps returning it until HBMInit.
s32 s_result = HBM_SELECT_NULL;
// False until the first HBMCalc after HBMInit has recorded which buttons are down and which
// remotes are there.
bool s_started = false;
u32 s_held[kRemotes];
bool s_present[kRemotes];
bool s_reassigned = false;
bool s_pointing = false;
f32 s_pointerX = 0.0f, s_pointerY = 0.0f;

// Sound.
constexpr u32 kPakTag = 0x204B4150;  // "PAK "
constexpr u32 kPakHeader = 20, kPakEntry = 76, kPakName = 64, kPakV10Alignment = 4096;
constexpr u32 kChannelHeader = 64;
constexpr int kSoundVoices = 4;
constexpr int kQueued = 16;
constexpr int kStartedLog = 64;
const u8* s_soundMemory = nullptr;  // the archive's copy
// Offsets into s_soundMemory, to be used only while s_soundOn is true.
HBMSoundArchive s_sounds = {};
bool s_soundOn = false;
const void* s_soundReported = nullptr;  // the archive a message was given for
AXVPB* s_voices[kSoundVoices] = {};
s32 s_queue[kQueued];
int s_queued = 0;
s32 s_startedIds[kStartedLog];
u32 s_startedCount = 0;

// Requests made while sound is off, or beyond the 16 places, are dropped.
void Queue(s32 id) {
    if (s_soundOn && s_queued < kQueued) s_queue[s_queued++] = id;
}

f32 Spread() { return s_adjust ? s_info.adjustX : 1.0f; }
// Only the centre moves with the adjustment, not the size: at an adjustX of 1.25 the close button
// goes from 210 to 262.5 and stays 140 wide.
f32 ButtonX(int i) { return kButtons[i].x * Spread(); }
// With a half height of 243 the close button lies at -243 + 36 = -207, so it follows the top edge
// of the picture.
f32 ButtonY(int i) { return i == HBM_SELECT_CLOSE ? -s_halfH + kBarHeight / 2 : kButtons[i].y; }
// Refuses both the -1 of a missing neighbour and a button that the settings leave out.
bool Shown(int i) { return i >= 0 && i < s_buttons; }

// Uses the same centres as the drawing, so what is hit is what is seen. The edges count as inside,
// and -1 means no button.
int ButtonAt(f32 x, f32 y) {
    for (int i = 0; i < s_buttons; ++i)
        if (std::fabs(x - ButtonX(i)) <= kButtons[i].w / 2 && std::fabs(y - ButtonY(i)) <= kButtons[i].h / 2) return i;
    return -1;
}

// Trims blanks and cuts the text to fit the slot with its terminator. A field that is empty after
// trimming leaves the slot as it was, which keeps the English text.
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
    // English goes in first, so a missing table, row or field still leaves a usable label.
    for (int i = 0; i <= HBM_BUTTONS; ++i) std::snprintf(s_labels[i], HBM_LABEL_SIZE, "%s", kEnglish[i]);
    if (!table || language < 0 || language >= kLanguages) return;
    const char* const end = table + size;
    for (const char* line = table; line < end;) {
        const char* eol = line;
        while (eol < end && *eol != '\n' && *eol != '\0') ++eol;
        const char* stop = eol;
        if (stop > line && stop[-1] == '\r') --stop;
        // A '#' ends the row's content. A line that starts with one yields a single empty field
        // and is passed over below.
        const char* hash = static_cast<const char*>(std::memchr(line, '#', static_cast<size_t>(stop - line)));
        if (hash) stop = hash;
        // The fields between the commas.
        const char* fields[5];
        size_t lengths[5];
        int n = 0;
        // Splits at most five fields, the number and four labels; anything after a fifth is
        // ignored. "3,Menu,,Back" gives lengths 1, 4, 0 and 4, so the close label stays English.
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
                // A character that is no digit makes the row negative, and further digits cannot
                // bring it back: "x1" gives -1000, then -9999. No language matches that, so
                // heading lines do no harm.
                row = c >= '0' && c <= '9' ? row * 10 + (c - '0') : -1000;
            }
        }
        if (row == language) {
            for (int i = 1; i < n; ++i) SetLabel(i - 1, fields[i], lengths[i]);
            // The first row with the wanted number wins; later duplicates are not read.
            return;
        }
        // A zero byte ends the table even before its stated size.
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
    // Lighting is off and the material colour comes from the vertex, so GX_PASSCLR puts out the
    // colour given to GXColor4u8 unchanged.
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
        // A text 400 wide at size 28 with 300 to spare becomes 28 * 300 / 400 = 21. The size never
        // drops below 8, so a very long text can still run past the width.
        const int smaller = static_cast<int>(size * maxWidth / width);
        DEMOSetROMFontSize(static_cast<s16>(smaller > 8 ? smaller : 8));
    }
    // Measured again because the size may have just changed.
    const s32 w = DEMOGetRFTextWidth(text), h = DEMOGetRFTextHeight(text);
    const u8* font = DEMOInitROMFont();
    // Two big-endian 16-bit values from the font's header. Their ratio, scaled by the current
    // size, moves the print position down from the top of the text; a zero divisor leaves it at
    // the top.
    const int spacing = (font[14] << 8) | font[15], native = (font[16] << 8) | font[17];
    const f32 top = y - h / 2.0f;
    const f32 baseline = native ? top + static_cast<f32>(spacing * DEMOGetROMFontSize()) / native : top;
    const f32 left = centred ? x - w / 2.0f : x;
    DEMORFPrintf(static_cast<s16>(std::lround(left)), static_cast<s16>(std::lround(baseline)), 0, "%s", text);
}

}  // namespace

// A null info gives all-zero settings, which the lines below turn into working defaults. The
// structure is copied, but the pointers in it are not followed further, apart from the message
// table, which is read here.
void HBMCreate(const HBMDataInfo* info) {
    s_info = info ? *info : HBMDataInfo{};
    if (s_info.adjustX <= 0.0f) s_info.adjustX = 1.0f;
    if (s_info.adjustY <= 0.0f) s_info.adjustY = 1.0f;
    // A count outside 1 to HBM_BUTTONS shows all the buttons. Since rows are shown from the front,
    // a count of 1 leaves only the close button.
    s_buttons = s_info.buttons >= 1 && s_info.buttons <= HBM_BUTTONS ? s_info.buttons : HBM_BUTTONS;
    ReadLabels(static_cast<const char*>(s_info.messageTable), s_info.messageTableSize, s_info.messageLanguage);
    s_created = true;
}

// Makes HBMDraw do nothing and HBMCalc return the last result. Sound is separate and ends with
// HBMDeleteSound.
void HBMDelete() { s_created = false; }

// Call it after HBMCreate, since the first focus is checked against the button count, and after
// HBMCreateSound, since Queue drops the opening sound while sound is off.
void HBMInit() {
    f32 p[7];
    GXGetProjectionv(p);
    s_halfW = 304.0f;
    s_halfH = 243.0f;
    // In an orthographic projection p[1] is 2 / width and p[3] is 2 / height up to sign, so a 608
    // wide picture gives 1 / (2 / 608) = 304. A perspective projection or a zero scale keeps the
    // default extent.
    if (p[0] == static_cast<f32>(GX_ORTHOGRAPHIC) && p[1] != 0.0f && p[3] != 0.0f) {
        s_halfW = std::fabs(1.0f / p[1]);
        s_halfH = std::fabs(1.0f / p[3]);
    }
    s_focus = Shown(s_info.firstFocus) ? s_info.firstFocus : HBM_SELECT_CLOSE;
    s_result = HBM_SELECT_NULL;
    s_started = false;
    s_reassigned = false;
    OSHostSetPlayerQuit(false);
    s_pointing = false;
    s_queued = 0;
    Queue(HBM_SOUND_OPEN);
}

void HBMSetAdjustFlag(BOOL on) { s_adjust = on != FALSE; }

// Once there is a result, further calls return it without reading the remotes. Null data, or a
// null status, counts as a remote that is not connected.
s32 HBMCalc(HBMControllerData* data) {
    if (!s_created || s_result != HBM_SELECT_NULL) return s_result;
    s_pointing = false;
    const s32 focus = s_focus;
    for (int ch = 0; ch < kRemotes; ++ch) {
        HBMRemote* remote = data ? &data->remotes[ch] : nullptr;
        const KPADStatus* status = remote ? remote->status : nullptr;
        const u32 held = status ? status->hold : 0;
        // Only buttons that went down since the last call count. On the first call nothing does,
        // so a button still held from before the menu opened cannot close it at once.
        const u32 pressed = s_started ? held & ~s_held[ch] : 0;
        s_held[ch] = held;
        // Both a remote that appears and one that vanishes set the flag, and it stays set until
        // HBMInit.
        if (s_started && (status != nullptr) != s_present[ch]) s_reassigned = true;
        s_present[ch] = status != nullptr;
        if (!status) continue;

        int under = -1;
        bool pointing = false;
        if (status->dpd_valid_fg > 0 && std::fabs(status->pos.x) <= 1.0f && std::fabs(status->pos.y) <= 1.0f) {
            pointing = true;
            // The position runs from -1 to 1 across the picture, so 0.5 at a half width of 304
            // becomes 152, in the units ButtonAt expects.
            remote->x = status->pos.x * s_halfW;
            remote->y = status->pos.y * s_halfH;
            remote->pointing = 1;
            under = ButtonAt(remote->x, remote->y);
            // A remote resting on a button takes the focus on every call, and a later channel
            // overrides an earlier one.
            if (under >= 0) s_focus = under;
            // One cursor is drawn, for the lowest channel that points at the picture.
            if (!s_pointing) {
                s_pointing = true;
                s_pointerX = remote->x;
                s_pointerY = remote->y;
            }
        } else if (remote) {
            remote->pointing = 0;
        }

        const Button& b = kButtons[s_focus];
        // Later tests override earlier ones: up and right pressed together on the system menu
        // button go right, to reset. A direction without a neighbour leaves the focus alone.
        int next = -1;
        if (pressed & WPAD_BUTTON_UP) next = b.up;
        if (pressed & WPAD_BUTTON_DOWN) next = b.down;
        if (pressed & WPAD_BUTTON_LEFT) next = b.left;
        if (pressed & WPAD_BUTTON_RIGHT) next = b.right;
        if (Shown(next)) s_focus = next;

        if (pressed & WPAD_BUTTON_HOME) {
            s_result = HBM_SELECT_CLOSE;
            Queue(HBM_SOUND_CLOSE);
        } else if (s_info.closeWithB && (pressed & WPAD_BUTTON_B)) {
            s_result = HBM_SELECT_CLOSE;
            Queue(HBM_SOUND_CANCEL);
        } else if ((pressed & WPAD_BUTTON_A) && (!pointing || under >= 0)) {
            s_result = s_focus;
            Queue(HBM_SOUND_SELECT);
            // The way back to the system menu is how a player quits the game.
            if (s_result == HBM_SELECT_SYSTEM_MENU) OSHostSetPlayerQuit(true);
        }
        // The first decision stands; higher channels are not looked at in this call.
        if (s_result != HBM_SELECT_NULL) break;
    }
    // Compares with the focus at the start of the call, so moves by several remotes give one
    // sound, and a selection plays only its own.
    if (s_focus != focus && s_result == HBM_SELECT_NULL) Queue(HBM_SOUND_FOCUS);
    s_started = true;
    return s_result;
}

void HBMDraw() {
    if (!s_created) return;
    const f32 W = s_halfW, H = s_halfH;
    Mtx44 p;
    // Passing -H as the top and H as the bottom makes y grow downwards, as the layout expects.
    C_MTXOrtho(p, -H, H, -W, W, -1.0f, 500.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx m;
    PSMTXIdentity(m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    // Without depth testing the order of drawing decides what is on top: bar, buttons, text, then
    // cursor.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetCullMode(GX_CULL_NONE);

    FlatState();
    Quad(-W, -H, W, -H + kBarHeight, kBar);
    Quad(-W, -H + kBarHeight, W, -H + kBarHeight + 3.0f, kBarLine);
    for (int i = 0; i < s_buttons; ++i) {
        const bool focused = i == s_focus;
        const f32 x = ButtonX(i), y = ButtonY(i), w = kButtons[i].w / 2, h = kButtons[i].h / 2;
        const f32 edge = focused ? 4.0f : 2.0f;
        // The border is a full rectangle that the smaller fill then covers, leaving a rim of 4
        // units with focus and 2 without.
        Quad(x - w, y - h, x + w, y + h, focused ? kFocusEdge : kEdge);
        Quad(x - w + edge, y - h + edge, x + w - edge, y + h - edge, focused ? kFocusFill : kFill);
    }

    const s32 size = DEMOGetROMFontSize();
    TextState();
    // The title starts 32 in from the left and ends 16 before the close button. At a half width of
    // 304 without adjustment the width is 210 - 70 + 304 - 48 = 396, from -272 to 124, and the
    // button begins at 140.
    Text(s_labels[0], -W + 32.0f, -H + kBarHeight / 2, 28, ButtonX(HBM_SELECT_CLOSE) - kButtons[0].w / 2 + W - 48.0f,
         false);
    for (int i = 0; i < s_buttons; ++i)
        Text(s_labels[i + 1], ButtonX(i), ButtonY(i), 24, kButtons[i].w - 16.0f, true);
    DEMOSetROMFontSize(static_cast<s16>(size));

    if (s_pointing) {
        // The text changed the colour stages and vertex format, so the flat ones must be set again
        // before the triangles.
        FlatState();
        const f32 x = s_pointerX, y = s_pointerY;
        const f32 outline[3][2] = {{x - 3, y - 5}, {x - 3, y + 31}, {x + 24, y + 22}};
        // The tip is exactly the pointed position, the one used for hit testing; the larger dark
        // triangle goes first and shows as an outline.
        const f32 arrow[3][2] = {{x, y}, {x, y + 24}, {x + 17, y + 18}};
        Triangle(outline, kInk);
        Triangle(arrow, kWhite);
    }
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
}

BOOL HBMIsReassignedControllers() { return s_reassigned ? TRUE : FALSE; }

// Indexed by sound id. The archive reader compares these names exactly, including case.
const char* const HBM_SOUND_NAMES[HBM_SOUND_COUNT] = {"open.adpcm", "close.adpcm", "focus.adpcm", "select.adpcm",
                                                      "cancel.adpcm"};

namespace {

// The archive's own fields are little-endian, while the header of each effect is big-endian, hence
// the pair of readers.
u32 Le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
u32 Be32(const u8* p) { return (static_cast<u32>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Returns false so that a check can report and leave in one statement. The error buffer may be
// null.
bool Fail(char* error, size_t errorSize, const char* text) {
    if (error && errorSize) std::snprintf(error, errorSize, "%s", text);
    return false;
}

void StopVoices() {
    for (AXVPB*& v : s_voices) {
        // Frees a voice only while it still carries our tag; one that AX took back may already
        // belong to someone else.
        if (v && v->priority != AX_PRIORITY_FREE && v->userContext == 0x48424D53u) AXFreeVoice(v);
        v = nullptr;
    }
}

// AX calls this when it takes a voice away. Clearing the tag is how Start and StopVoices learn
// that the pointer is no longer ours.
void VoiceLost(void* voice) { static_cast<AXVPB*>(voice)->userContext = 0; }

// The log and the callback come before the voice is acquired, so a sound counts as started even
// when no voice is available.
void Start(s32 id) {
    if (s_startedCount < kStartedLog) s_startedIds[s_startedCount++] = id;
    if (s_info.soundCallback) s_info.soundCallback(HBM_SOUND_EVENT_PLAY, id);
    // A voice that ended, else the oldest.
    int slot = 0;
    for (int i = 0; i < kSoundVoices; ++i) {
        AXVPB* v = s_voices[i];
        if (!v || v->userContext != 0x48424D53u || v->pb.state == AX_PB_STATE_STOP) {
            slot = i;
            break;
        }
    }
    AXVPB*& v = s_voices[slot];
    if (v && v->userContext == 0x48424D53u) AXFreeVoice(v);
    v = AXAcquireVoice(AX_PRIORITY_NODROP, VoiceLost, 0x48424D53u);
    if (!v) return;
    const u8* header = s_soundMemory + s_sounds.headerOffset[id];
    // AX addresses ADPCM in nibbles, two to a byte. Data at physical 0x1000 therefore begins at
    // 0x2000, and a start of 2 in the header gives 0x2002.
    const u32 data = OSCachedToPhysical(header + kChannelHeader) * 2;
    // Zeroed, so the loop flag stays off and the effect plays once.
    AXPBADDR addr{};
    addr.format = AX_PB_FORMAT_ADPCM;
    const u32 current = data + Be32(header + 12), end = data + Be32(header + 8);
    addr.currentAddressHi = static_cast<u16>(current >> 16), addr.currentAddressLo = static_cast<u16>(current);
    addr.endAddressHi = static_cast<u16>(end >> 16), addr.endAddressLo = static_cast<u16>(end);
    addr.loopAddressHi = addr.currentAddressHi, addr.loopAddressLo = addr.currentAddressLo;
    AXSetVoiceAddr(v, &addr);
    AXPBADPCM adpcm;
    AXHostReadAdpcm(header + 16, &adpcm);
    AXSetVoiceAdpcm(v, &adpcm);
    // No rate conversion takes place, so an effect is heard at the mixer's own rate.
    AXSetVoiceSrcType(v, AX_SRC_TYPE_NONE);
    // 0x8000 is full volume, and the zero delta keeps it constant.
    const AXPBVE ve{0x8000, 0};
    AXSetVoiceVe(v, &ve);
    AXPBMIX mix{};
    mix.vL = mix.vR = 0x8000;
    AXSetVoiceMix(v, &mix);
    // Set running last, when address, decoder state and volumes are all in place.
    AXSetVoiceState(v, AX_PB_STATE_RUN);
}

}  // namespace

// Fills out with offsets counted from bytes and returns true only if every effect was found and
// passed its checks. After a failure out may be partly filled and must not be used.
bool HBMHostReadSoundArchive(const u8* bytes, u32 size, HBMSoundArchive& out, char* error, size_t errorSize) {
    out = HBMSoundArchive{};
    if (!bytes || size < 8 + kPakHeader) return Fail(error, errorSize, "it is too short for an archive");
    if (Le32(bytes) != kPakTag) return Fail(error, errorSize, "it is not an archive");
    const u32 payload = Le32(bytes + 4);
    // The size check above keeps size - 8 from wrapping. Bytes after the payload are allowed.
    if (payload > size - 8) return Fail(error, errorSize, "it is cut short");
    const u8* p = bytes + 8;
    u32 align = (p[0] == 1 && p[1] == 0) ? kPakV10Alignment : static_cast<u32>(p[2] | (p[3] << 8));
    const u32 count = Le32(p + 4);
    // This also keeps a zero alignment out of the division below.
    if (align < kPakHeader) return Fail(error, errorSize, "its alignment is smaller than its header");
    // Worked out in 64 bits, so a huge count cannot wrap to a small directory.
    const u64 dir = static_cast<u64>(count) * kPakEntry;
    if (align + dir > payload) return Fail(error, errorSize, "its directory does not fit");
    // The directory follows the first aligned block and is rounded up to whole blocks. With
    // alignment 4096 and 5 entries, 380 bytes become 4096 and the data starts at 8192.
    const u64 dataArea = align + (dir + align - 1) / align * align;
    if (dataArea > payload) return Fail(error, errorSize, "its data area starts past its end");
    for (u32 i = 0; i < count; ++i) {
        const u8* e = p + align + static_cast<u64>(i) * kPakEntry;
        // The strcmp below relies on the terminator being within the 64 bytes.
        if (!std::memchr(e, '\0', kPakName)) return Fail(error, errorSize, "a name has no terminator");
        const u32 offset = Le32(e + kPakName), length = Le32(e + kPakName + 4);
        if (static_cast<u64>(offset) + length > payload - dataArea) return Fail(error, errorSize, "an entry lies outside it");
        for (int id = 0; id < HBM_SOUND_COUNT; ++id) {
            // An offset of zero means not found yet, as real ones lie past the header. Of two
            // entries with the same name the first counts.
            if (std::strcmp(reinterpret_cast<const char*>(e), HBM_SOUND_NAMES[id]) != 0 || out.headerOffset[id]) continue;
            if (length < kChannelHeader + 8) return Fail(error, errorSize, "an effect is too short");
            const u32 at = static_cast<u32>(8 + dataArea + offset);
            const u8* h = bytes + at;
            const u32 dataBytes = length - kChannelHeader;
            const u32 end = Be32(h + 8), start = Be32(h + 12);
            // ADPCM frames are 8 bytes and must start on an 8-byte boundary. The offset counts
            // from the archive's start, so the memory holding it must be aligned as well.
            if ((at + kChannelHeader) % 8 != 0) return Fail(error, errorSize, "an effect's frames are not aligned");
            // Addresses are in nibbles, and the first two of every 16 are the frame header. With
            // 16 data bytes an end of 31 is accepted, 16 and 17 fall on the second frame's header,
            // and 32 is past the end.
            if (start != 2 || end <= start || end >= static_cast<u64>(dataBytes) * 2 || end % 16 < 2)
                return Fail(error, errorSize, "an effect's addresses lie outside its frames");
            out.headerOffset[id] = at;
            out.dataBytes[id] = dataBytes;
        }
    }
    for (int id = 0; id < HBM_SOUND_COUNT; ++id)
        if (!out.headerOffset[id]) {
            char text[96];
            std::snprintf(text, sizeof text, "it has no \"%s\"", HBM_SOUND_NAMES[id]);
            return Fail(error, errorSize, text);
        }
    return true;
}

// The archive is copied into memory and played from there, so memory must stay valid until
// HBMDeleteSound. A refused archive leaves the menu working without sound.
void HBMCreateSound(void* soundArchive, void* memory, u32 size) {
    HBMDeleteSound();
    s_startedCount = 0;
    if (!soundArchive || !memory) return;
    const u8* bytes = static_cast<const u8*>(soundArchive);
    u32 archiveSize = s_info.soundArchiveSize;
    // Without a given size the archive's header supplies it. A wrong tag gives 8, which the reader
    // refuses as too short.
    if (archiveSize == 0) archiveSize = Le32(bytes) == kPakTag ? 8 + Le32(bytes + 4) : 8;
    char why[128] = "";
    if (archiveSize > size) {
        std::snprintf(why, sizeof why, "its %u bytes do not fit the sound memory of %u bytes", archiveSize, size);
    } else {
        std::memcpy(memory, bytes, archiveSize);
        // Checks the copy rather than the source, so the offsets describe the bytes that will be
        // played.
        if (HBMHostReadSoundArchive(static_cast<const u8*>(memory), archiveSize, s_sounds, why, sizeof why)) {
            s_soundMemory = static_cast<const u8*>(memory);
            s_soundOn = true;
            return;
        }
    }
    // One message per archive pointer, so reopening the menu does not repeat it.
    if (s_soundReported != soundArchive) {
        s_soundReported = soundArchive;
        std::fprintf(stderr, "fitcoach: the home menu's sound archive is refused (%s): the menu is silent\n", why);
    }
}

// Call it regularly while the menu is up: until it runs, queued sounds stay silent and fill the
// queue.
void HBMUpdateSound() {
    for (int i = 0; i < s_queued && s_soundOn; ++i) Start(s_queue[i]);
    s_queued = 0;
}

void HBMDeleteSound() {
    // Comes first, because running voices read from the memory that the caller may reuse
    // afterwards.
    StopVoices();
    s_soundOn = false;
    s_soundMemory = nullptr;
    s_queued = 0;
}

// Copies at most the given number of ids but returns the full logged count, which stops at 64.
// With most at 0 it only reports the count.
u32 HBMHostSoundsStarted(s32* ids, u32 most) {
    const u32 n = s_startedCount < most ? s_startedCount : most;
    for (u32 i = 0; i < n; ++i) ids[i] = s_startedIds[i];
    return s_startedCount;
}

// Takes kTitle for the title or a button's index, hence the shift by one. The text belongs to the
// menu and changes with the next HBMCreate.
const char* HBMHostLabel(int which) {
    if (which < kTitle || which >= HBM_BUTTONS) return "";
    return s_labels[which + 1];
}

s32 HBMHostFocus() { return s_focus; }

// Gives the centre and full size, also for a button the settings leave out. The outputs are
// untouched when it returns false.
bool HBMHostButtonRect(int which, f32& x, f32& y, f32& w, f32& h) {
    if (which < 0 || which >= HBM_BUTTONS) return false;
    x = ButtonX(which);
    y = ButtonY(which);
    w = kButtons[which].w;
    h = kButtons[which].h;
    return true;
}
