// The pixmap font: glyphs are rectangles of one or more texture pages, described by a menu font
// file, drawn as one textured quad each (two when bold) through the engine's renderer.
//
// The menu font file, every multi-byte value big-endian, texts 8-bit without terminator:
//   magic        11 bytes  "Sorvo Font" and a zero byte
//   version      i16       160
//   tag          u16       high byte 0xAB, low byte free
//   name         u16 N, N bytes      the font's Id is the CRC-32 of this name
//   second text  u32 M, M bytes      skipped
//   five values  5 x i32             skipped
//   flag         u8                  the font's flag when 1
//   size         u8                  line height, padding included
//   padding      4 x u8              third: top, fourth: bottom
//   skipped      u8 K, K bytes
//   glyph count  u16 g, then g records of 30 bytes: character, width, height (u16), left, top,
//                advance (i16), U1, V1, U2, V2 (f32), page index (u16)
//   glyph table  256 blocks: i8 presence flag, then 256 x u16 glyph indices when not 0
//   underline    position, thickness (f32)
//   pages        u8 p >= 1, then p x (u32 m, m bytes): page texture names relative to the font
//   format       10 bytes: "TGA", "TGA32" or "DXT3" ended by a zero byte within the 10
//
// Vertical glyph measures count upwards from the bottom of the line box. A file whose lengths or
// counts pass its end, that ends early or whose format name is not ended is refused; so are a
// wrong magic, version or tag and no page. A page texture that cannot be found still loads.
#pragma once
#include "menu_engine/core/font.h"

namespace sorvo {

class Material;
class ReadArchive;

class PixmapFont : public GlyphFont {
    SORVO_OBJECT(PixmapFont, GlyphFont)
    SORVO_ACCEPTS
public:
    static constexpr short FILE_VERSION = 160;

    struct TextureInfo {
        SORVO_HEAP_ALLOCATED
    public:
        FileName* m_poFileName = nullptr;  // owned
        Material* m_poMaterial = nullptr;  // owned
    };

    PixmapFont() = default;
    ~PixmapFont() override { SetTexturePagesCount(0); }

    // False for no file or name, a file that cannot be opened or a damaged one (reported with the
    // file's name and the reason, which GetLoadError keeps).
    bool Load(const FileName* poFile, const char* szName, Package* poPackage) override;
    // Reads the font file from the open archive and stores its version.
    bool LoadFontFile(ReadArchive* poArchive, const FileName* poFile, short* psVersion);
    // One material per page, "FontMaterial_<id>_<page>" with the id signed, showing the page's
    // texture from the material manager.
    virtual bool LoadFontTexture(const FileName* poFile, Package* poPackage);

    void DrawString(const unsigned short* pusText, int iX, int iY, const Style& roStyle, BlendingMode eMode, bool bFlag,
                    float fSpaceExtra, int iLength) const override;
    int GetCharLength(const BasicString<unsigned short>& roText, int iIndex) const override;
    int GetStringLength(const BasicString<unsigned short>& roText) const override;
    bool IsScalable() const override { return true; }
    // The glyph of the unit at the index.
    unsigned short GetGlyph(const unsigned short* pusText, int iIndex) const {
        return GetGlyphTable().GetGlyphIndex(pusText[iIndex]);
    }

    // Destroys every page's file name and material, then makes n empty pages.
    void SetTexturePagesCount(unsigned char ucCount);
    unsigned char GetTexturePagesCount() const { return m_ucNbPages; }
    const TextureInfo* GetTexturePage(int i) const;
    // 0 "TGA", 1 "TGA32", 2 "DXT3", -1 another name.
    int GetTextureFormat() const { return m_iTextureFormat; }
    bool GetFlag() const { return m_bFlag; }
    // Why the last Load failed; empty after a load that worked.
    const char* GetLoadError() const { return m_szLoadError; }

private:
    // The advance of a glyph index; 0 for an index past the glyph count.
    int AdvanceOf(unsigned short usGlyph) const { return IsGlyph(usGlyph) ? GetAdvance(usGlyph) : 0; }
    bool Fail(const char* szReason);

    int m_iTextureFormat = 1;
    PointerVector<TextureInfo*> m_oPages;
    unsigned char m_ucNbPages = 0;
    bool m_bFlag = false;
    const char* m_szLoadError = "";
};

}  // namespace sorvo
