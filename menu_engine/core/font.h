// Fonts: the glyphs that menu texts are measured and drawn with. The font server (fontserver.h)
// makes one shared, counted instance per font name; packages, text styles and font families hold
// references to it.
//   Font          size (line height, padding included), padding and the drawing interface;
//   GlyphFont     per-glyph metrics and the table from UTF-16 units to glyphs;
//   PixmapFont    glyphs cut out of texture pages, read from a menu font file (pixmapfont.h);
//   ExternalFont  a kind the platform would draw: it has a record, but the factory makes none.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class FileName;
class Package;
class ReadSerializer;

class Font : public NamedObject, public RefCounted {
    SORVO_OBJECT(Font, NamedObject)
    SORVO_HEAP_ALLOCATED
    SORVO_ACCEPTS
public:
    // Four values; the third is the top padding, the fourth the bottom one.
    struct Padding {
        unsigned char aucValues[4] = {};
        unsigned char Top() const { return aucValues[2]; }
        unsigned char Bottom() const { return aucValues[3]; }
    };

    // How one drawing looks: the scale of every glyph measure, the colour, the extra advance in
    // pixels after every character, and bold, italic and underlined.
    class Style {
    public:
        Style(float fFontScale, ScreenColor color, bool bBold, bool bItalic, bool bUnderline, float fTrackingRatio)
            : m_fFontScale(fFontScale),
              m_oColor(color),
              m_fTrackingRatio(fTrackingRatio),
              m_ucFlags(static_cast<unsigned char>((bBold ? BOLD : 0) | (bItalic ? ITALIC : 0) |
                                                   (bUnderline ? UNDERLINED : 0))) {}
        float GetFontScale() const { return m_fFontScale; }
        const ScreenColor& GetColor() const { return m_oColor; }
        float GetTrackingRatio() const { return m_fTrackingRatio; }
        bool IsBold() const { return (m_ucFlags & BOLD) != 0; }
        bool IsItalic() const { return (m_ucFlags & ITALIC) != 0; }
        bool IsUnderlined() const { return (m_ucFlags & UNDERLINED) != 0; }

    private:
        enum : unsigned char { BOLD = 0x80, ITALIC = 0x40, UNDERLINED = 0x20 };
        float m_fFontScale;
        ScreenColor m_oColor;
        float m_fTrackingRatio;
        unsigned char m_ucFlags;
    };

    Font() = default;
    ~Font() override = default;

    // Reads the font from its file; the font's Id becomes that of the name.
    virtual bool Load(const FileName* poFile, const char* szName, Package* poPackage) = 0;
    // Draws `length` units of the text with the pen starting at x; y is measured upwards from the
    // display's bottom. spaceExtra is added to the advance of every space.
    virtual void DrawString(const unsigned short* pusText, int iX, int iY, const Style& roStyle, BlendingMode eMode,
                            bool bFlag, float fSpaceExtra, int iLength) const = 0;
    // The unscaled advance of the unit at the index.
    virtual int GetCharLength(const BasicString<unsigned short>& roText, int iIndex) const = 0;
    // The unscaled advance sum of the text up to its end or its first unit below 32.
    virtual int GetStringLength(const BasicString<unsigned short>& roText) const = 0;
    virtual bool IsScalable() const = 0;

    // Size becomes size + top padding + bottom padding (kept to 8 bits).
    void SetMetrics(int iSize, const Padding& roPadding);
    short GetSize() const { return m_ucSize; }
    const Padding& GetPadding() const { return m_oPadding; }

protected:
    void SetSize(unsigned char ucSize) { m_ucSize = ucSize; }
    void SetPadding(const Padding& roPadding) { m_oPadding = roPadding; }

private:
    unsigned char m_ucSize = 0;
    Padding m_oPadding;
};

// Characters (UTF-16 units) to glyph indices in 256 blocks of 256, each made on first use and
// filled with the default index of that moment. A unit of a block never made maps to glyph 0.
class GlyphTable {
    SORVO_HEAP_ALLOCATED
public:
    static constexpr int BLOCKS = 256;
    static constexpr int BLOCK_SIZE = 256;

    GlyphTable() = default;
    GlyphTable(const GlyphTable&) = delete;
    GlyphTable& operator=(const GlyphTable&) = delete;
    ~GlyphTable() { Clear(); }

    // With setDefault, the glyph becomes the default index first (blocks made earlier keep their
    // filling). The unit's block is made when missing. False when it cannot get memory.
    bool AddCharacter(unsigned short usChar, unsigned short usGlyph, bool bSetDefault);
    unsigned short GetGlyphIndex(unsigned short usChar) const;
    // Makes the block (filled with the default index) when it is missing; false without memory.
    bool UseNewBlock(unsigned char ucBlock);
    bool HasBlock(unsigned char ucBlock) const { return m_apusBlocks[ucBlock] != nullptr; }
    unsigned short GetDefaultIndex() const { return m_usDefault; }
    // Frees every block; the default index stays.
    void Clear();
    // Reads the table from a font file: 256 blocks, each a signed 8-bit presence flag followed,
    // when it is not 0, by 256 big-endian glyph indices. Up to version 110 the fixed table
    // c -> c - 32 for c = 32 to 255 is built instead and nothing is read. False when the file ends
    // within the table or memory runs out.
    bool UnSerialize(ReadSerializer* poIn, short sVersion);

private:
    unsigned short* m_apusBlocks[BLOCKS] = {};
    unsigned short m_usDefault = 0;
};

class GlyphFont : public Font {
    SORVO_OBJECT(GlyphFont, Font)
public:
    struct GlyphMetrics {
        unsigned short usChar;
        unsigned short usWidth;
        unsigned short usHeight;
        short sLeft;
        short sTop;
        short sAdvance;
        float fU1, fV1, fU2, fV2;
        unsigned short usPageIndex;
        void Clear();
    };

    GlyphFont() = default;
    ~GlyphFont() override { SetNbGlyph(0); }

    // Frees the metrics, makes n cleared records and clears the glyph table. False (and no glyph)
    // when the memory cannot be had.
    bool SetNbGlyph(unsigned short usCount);
    unsigned short GetNbGlyph() const { return m_usNbGlyph; }
    GlyphTable& GetGlyphTable() { return m_oGlyphTable; }
    const GlyphTable& GetGlyphTable() const { return m_oGlyphTable; }
    // True for an index below the glyph count.
    bool IsGlyph(unsigned int uiGlyph) const { return uiGlyph < m_usNbGlyph; }

    // Record g; g must be below the glyph count.
    const GlyphMetrics& GetMetrics(unsigned short g) const { return m_poMetrics[g]; }
    short GetLeft(unsigned short g) const { return m_poMetrics[g].sLeft; }
    short GetTop(unsigned short g) const { return m_poMetrics[g].sTop; }
    unsigned short GetWidth(unsigned short g) const { return m_poMetrics[g].usWidth; }
    unsigned short GetHeight(unsigned short g) const { return m_poMetrics[g].usHeight; }
    short GetAdvance(unsigned short g) const { return m_poMetrics[g].sAdvance; }
    float GetU1TexCoord(unsigned short g) const { return m_poMetrics[g].fU1; }
    float GetV1TexCoord(unsigned short g) const { return m_poMetrics[g].fV1; }
    float GetU2TexCoord(unsigned short g) const { return m_poMetrics[g].fU2; }
    float GetV2TexCoord(unsigned short g) const { return m_poMetrics[g].fV2; }
    unsigned short GetPageIndex(unsigned short g) const { return m_poMetrics[g].usPageIndex; }
    void SetChar(unsigned short g, unsigned short us) { m_poMetrics[g].usChar = us; }
    void SetWidth(unsigned short g, unsigned short us) { m_poMetrics[g].usWidth = us; }
    void SetHeight(unsigned short g, unsigned short us) { m_poMetrics[g].usHeight = us; }
    void SetLeft(unsigned short g, short s) { m_poMetrics[g].sLeft = s; }
    void SetTop(unsigned short g, short s) { m_poMetrics[g].sTop = s; }
    void SetAdvance(unsigned short g, short s) { m_poMetrics[g].sAdvance = s; }
    void SetU1TexCoord(unsigned short g, float f) { m_poMetrics[g].fU1 = f; }
    void SetV1TexCoord(unsigned short g, float f) { m_poMetrics[g].fV1 = f; }
    void SetU2TexCoord(unsigned short g, float f) { m_poMetrics[g].fU2 = f; }
    void SetV2TexCoord(unsigned short g, float f) { m_poMetrics[g].fV2 = f; }
    void SetPageIndex(unsigned short g, unsigned short us) { m_poMetrics[g].usPageIndex = us; }

    float GetUnderlinePosition() const { return m_fUnderlinePosition; }
    float GetUnderlineThickness() const { return m_fUnderlineThickness; }
    void SetUnderline(float fPosition, float fThickness) {
        m_fUnderlinePosition = fPosition;
        m_fUnderlineThickness = fThickness;
    }

private:
    float m_fUnderlinePosition = 0.0f;
    float m_fUnderlineThickness = 0.0f;
    unsigned short m_usNbGlyph = 0;
    GlyphMetrics* m_poMetrics = nullptr;
    GlyphTable m_oGlyphTable;
};

// A font the platform would draw. The factory makes none, so requests for this kind fail.
class ExternalFont : public Font {
    SORVO_OBJECT(ExternalFont, Font)
public:
    void SetOffsetY(int iOffsetY) { m_iOffsetY = iOffsetY; }
    int GetOffsetY() const { return m_iOffsetY; }

private:
    int m_iOffsetY = 0;
};

}  // namespace sorvo
