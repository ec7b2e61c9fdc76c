// The on-screen text list: up to 32 short texts, each word-wrapped when added to 280 pixels of
// the current raster font at its scale, drawn together with the raster text.
#pragma once
#include "render/display/displaycontext.h"

struct TText {
    TText() {}  // left as it is: entries are filled by bAddText

    char text[256];  // the wrapped copy; the wrap's breaks are line feeds
    float x, y;      // first line, screen space
    E3D_Color colour;
    int lines;  // after wrapping
    int width;  // of the widest line, pixels
    float scale;
};

class CTextMgr {
public:
    static constexpr int MAX_TEXTS = 32;
    static constexpr int WRAP_WIDTH = 280;

    static void Clear() { m_iNumTexts = 0; }
    // false, and nothing added, when the list is full. The text wraps at spaces and line feeds;
    // it is cut after 255 characters, and a word that alone reaches the width is broken where it
    // reaches it.
    static bool bAddText(const char* szText, float fX, float fY, E3D_Color oColour, float fScale);
    static void Update(float) {}
    // Every text in order (later ones over earlier ones), each at its scale; the scale is 1
    // afterwards.
    static void Render();

    static TText m_aoTexts[MAX_TEXTS];
    static int m_iNumTexts;
};
