/*
 * Records which texts are drawn and the pixel box each covers, passing them through three lists.
 * An outermost DRAWNTEXT_Begin appends an entry to s_poDrawn, and DRAWNTEXT_Cover widens the last
 * entry's box with each vertex until the matching DRAWNTEXT_End. DRAWNTEXT_ShowDrawnAt copies the
 * entries that show, moved to their place on the screen, into s_poShown; it has to run before
 * DRAWNTEXT_CopiedAway, which empties s_poDrawn. DRAWNTEXT_Presented then turns both lists into
 * s_poPresented and clears them for the next frame.
 */
#include "render/display/drawntexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/os/alloc_scope.h"

namespace {

struct TOpenText {
    TDrawnText oText;
    float fLeft, fTop, fRight, fBottom;
    bool bVisible;
};

bool s_bRecording = false;
int s_iDepth = 0;
// Kept on the host heap: the game's memory blocks come and go between frames.
std::vector<TOpenText>* s_poDrawn = nullptr;
std::vector<TOpenText>* s_poShown = nullptr;  // placed by the holders of textures
std::vector<TDrawnText>* s_poPresented = nullptr;

// A new text of `iLength` units, each made 8-bit by `unit`.
template <class F>
void Open(int iLength, F unit) {
    HostAllocScope oHost;
    if (!s_poDrawn) s_poDrawn = new std::vector<TOpenText>;
    std::string oText;
    for (int i = 0; i < iLength; ++i) oText.push_back(unit(i));
    // The box starts inside out, with left and top at +infinity and right and bottom at -infinity,
    // so the first vertex sets all four sides; a text without vertices stays that way and fails
    // bShows.
    s_poDrawn->push_back({{0, 0, 0, 0, std::move(oText)}, HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, false});
}

}  // namespace

void DRAWNTEXT_SetRecording(bool bOn) {
    s_bRecording = bOn;
    s_iDepth = 0;
    HostAllocScope oHost;
    if (s_poDrawn) s_poDrawn->clear();
    if (s_poShown) s_poShown->clear();
    if (s_poPresented) s_poPresented->clear();
}

bool DRAWNTEXT_bRecording() { return s_bRecording; }

void DRAWNTEXT_Begin(const char* szText) {
    // The depth rises only while recording, and only the call at depth 0 opens an entry. Nested
    // calls still raise it, so each needs its own DRAWNTEXT_End.
    if (!s_bRecording || s_iDepth++ > 0) return;
    if (!szText) szText = "";
    Open(static_cast<int>(std::strlen(szText)), [szText](int i) { return szText[i]; });
}

void DRAWNTEXT_Begin(const unsigned short* pusText, int iLength) {
    if (!s_bRecording || s_iDepth++ > 0) return;
    Open(pusText ? iLength : 0, [pusText](int i) { return pusText[i] < 0x80 ? static_cast<char>(pusText[i]) : '?'; });
}

void DRAWNTEXT_End() {
    if (s_bRecording && s_iDepth > 0) --s_iDepth;
}

bool DRAWNTEXT_bOpen() { return s_iDepth > 0; }

void DRAWNTEXT_Cover(float fX, float fY, unsigned char ucAlpha) {
    // The list can be empty inside an open text, when DRAWNTEXT_CopiedAway ran after its start;
    // back() needs an entry, so the remaining vertices are ignored.
    if (s_iDepth <= 0 || !s_poDrawn || s_poDrawn->empty() || !std::isfinite(fX) || !std::isfinite(fY)) return;
    TOpenText& roText = s_poDrawn->back();
    roText.fLeft = std::min(roText.fLeft, fX), roText.fRight = std::max(roText.fRight, fX);
    roText.fTop = std::min(roText.fTop, fY), roText.fBottom = std::max(roText.fBottom, fY);
    if (ucAlpha > 0) roText.bVisible = true;
}

void DRAWNTEXT_CopiedAway() {
    if (!s_poDrawn) return;
    HostAllocScope oHost;
    s_poDrawn->clear();
}

namespace {

// A text that shows: some of its glyphs visible, something besides blanks, a box.
bool bShows(const TOpenText& roText) {
    return roText.bVisible && roText.fRight > roText.fLeft && roText.fBottom > roText.fTop &&
           roText.oText.oText.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

void DRAWNTEXT_ShowDrawnAt(DRAWNTEXT_PlaceFn pfnPlace) {
    if (!s_bRecording || !s_poDrawn || !pfnPlace) return;
    HostAllocScope oHost;
    if (!s_poShown) s_poShown = new std::vector<TOpenText>;
    for (const TOpenText& roText : *s_poDrawn) {
        if (!bShows(roText)) continue;
        // A copy, because the entry itself stays in s_poDrawn and is presented too unless
        // DRAWNTEXT_CopiedAway clears it first.
        TOpenText oPlaced = roText;
        pfnPlace(oPlaced.fLeft, oPlaced.fTop);
        pfnPlace(oPlaced.fRight, oPlaced.fBottom);
        s_poShown->push_back(std::move(oPlaced));
    }
}

void DRAWNTEXT_Presented() {
    if (!s_bRecording) return;
    HostAllocScope oHost;
    if (!s_poPresented) s_poPresented = new std::vector<TDrawnText>;
    s_poPresented->clear();
    for (std::vector<TOpenText>* poTexts : {s_poShown, s_poDrawn}) {
        if (!poTexts) continue;
        for (TOpenText& roOpen : *poTexts) {
            if (!bShows(roOpen)) continue;
            TDrawnText& roText = roOpen.oText;
            // Rounded outwards, with the far edges excluded: 10.2 to 20.1 becomes 10 to 21, which
            // takes in pixels 10 to 20.
            roText.iLeft = static_cast<int>(std::floor(roOpen.fLeft));
            roText.iTop = static_cast<int>(std::floor(roOpen.fTop));
            roText.iRight = static_cast<int>(std::ceil(roOpen.fRight));
            roText.iBottom = static_cast<int>(std::ceil(roOpen.fBottom));
            s_poPresented->push_back(std::move(roText));
        }
        poTexts->clear();
    }
}

const std::vector<TDrawnText>& DRAWNTEXT_roPresented() {
    static const std::vector<TDrawnText> s_oNone;
    return s_poPresented ? *s_poPresented : s_oNone;
}
