// The texts of the pictures: with the record on, each text drawn between DRAWNTEXT_Begin and
// DRAWNTEXT_End is kept with the frame-buffer rectangle its vertices cover, and the texts of the
// last frame sent to the screen are at hand (the host writes them beside a screenshot, so that
// every text a player reads can be measured against what lies behind it).
//
// A frame buffer copied into a texture and cleared takes its texts with it; whoever shows that
// texture on the screen places them there (DRAWNTEXT_ShowDrawnAt). Off (as at start) nothing is
// kept and nothing costs.
#pragma once
#include <string>
#include <vector>

struct TDrawnText {
    int iLeft, iTop, iRight, iBottom;  // frame-buffer pixels, right and bottom excluded
    std::string oText;                 // 8-bit: codes above 127 as '?'
};

void DRAWNTEXT_SetRecording(bool bOn);
bool DRAWNTEXT_bRecording();
// A text begins (its vertices follow) and ends; a text begun inside another belongs to it.
// Nothing without the record.
void DRAWNTEXT_Begin(const char* szText);
void DRAWNTEXT_Begin(const unsigned short* pusText, int iLength);
void DRAWNTEXT_End();
// Inside a text: a vertex at frame-buffer pixel (fX, fY) of that alpha (0 to 255).
bool DRAWNTEXT_bOpen();
void DRAWNTEXT_Cover(float fX, float fY, unsigned char ucAlpha);
// The frame buffer went into a texture and was cleared: the texts drawn since the last frame
// are no longer on it.
void DRAWNTEXT_CopiedAway();
// The texts drawn since the last copy into a texture or the last frame are shown on this frame as
// well, each box through pfnPlace (a frame-buffer pixel of the drawing to one of the screen): the
// caller is about to copy them into a texture that it shows there.
typedef void (*DRAWNTEXT_PlaceFn)(float& rfX, float& rfY);
void DRAWNTEXT_ShowDrawnAt(DRAWNTEXT_PlaceFn pfnPlace);
// The frame goes to the screen: its texts (those with a visible vertex) become the presented ones.
void DRAWNTEXT_Presented();
const std::vector<TDrawnText>& DRAWNTEXT_roPresented();
