/*
 * Turns a font file into glyph measures, texture page names and one material per page, then draws
 * text from them as textured quads. Load opens the archive, LoadFontFile reads it front to back in
 * the order of the file format, and LoadFontTexture runs last because it needs the page names and
 * the final id. A failing check goes through Fail, which keeps the reason for the notice and for
 * the caller. Measuring and drawing both look characters up in the glyph table and treat an index
 * past the glyph count as no glyph.
 */
#include "menu_engine/core/pixmapfont.h"

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/core/util.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(PixmapFont, GlyphFont);
SORVO_DEFINE_ACCEPT(PixmapFont)

namespace {

const char kMagic[11] = {'S', 'o', 'r', 'v', 'o', ' ', 'F', 'o', 'n', 't', '\0'};
// Character, width, height, left, top, advance and page take 7 x 2 bytes and the texture
// coordinates 4 x 4, so 14 + 16 = 30. It has to change together with the reads in the glyph loop.
constexpr unsigned int kGlyphRecordSize = 30;
constexpr unsigned int kFormatNameSize = 10;
// Texture flags of font pages in the material manager.
constexpr unsigned int kPageTextureFlags = 2;

// The reads of one font file: values through the serializer, texts into buffers of their length
// plus a terminating zero, every length checked against the bytes the archive still holds.
class FontFileReader {
public:
    FontFileReader(ReadSerializer& roIn, ReadArchive& roArchive) : m_roIn(roIn), m_roArchive(roArchive) {}
    template <class T>
    FontFileReader& operator>>(T& rValue) {
        m_roIn >> rValue;
        return *this;
    }
    bool Ended() const { return m_roArchive.IsShort(); }
    bool Holds(unsigned long long ullBytes) { return ullBytes <= m_roArchive.GetBytesLeft(); }
    // A text of the length (zero-terminated, from the engine heap; the caller frees it); null when
    // the length passes the end of the file or memory runs out.
    char* ReadText(unsigned int uiLength) {
        // Checking before the allocation keeps a damaged length from asking the heap for up to 4
        // GB.
        if (!Holds(uiLength)) return nullptr;
        char* pcText = static_cast<char*>(Malloc(static_cast<std::size_t>(uiLength) + 1, "FontText"));
        if (!pcText) return nullptr;
        // If the read delivers nothing, the text is empty instead of uninitialised memory.
        pcText[0] = '\0';
        m_roIn.ReadBuffer(pcText, uiLength);
        pcText[uiLength] = '\0';
        return pcText;
    }

private:
    ReadSerializer& m_roIn;
    ReadArchive& m_roArchive;
};

}  // namespace

// Keeps the pointer, not a copy, so a reason has to be a string literal or outlive its use through
// GetLoadError.
bool PixmapFont::Fail(const char* szReason) {
    m_szLoadError = szReason;
    return false;
}

// Page indices come from the glyph records and are not checked while loading, so an index outside
// the pages answers null here and DrawString tests for it.
const PixmapFont::TextureInfo* PixmapFont::GetTexturePage(int i) const {
    return i >= 0 && i < m_ucNbPages ? m_oPages[static_cast<std::size_t>(i)] : nullptr;
}

// Also serves as the cleanup: the destructor passes 0, and a second load frees the pages of the
// first one here.
void PixmapFont::SetTexturePagesCount(unsigned char ucCount) {
    for (TextureInfo* poPage : m_oPages) {
        if (!poPage) continue;
        delete poPage->m_poFileName;
        delete poPage->m_poMaterial;
        delete poPage;
    }
    m_oPages.clear();
    m_ucNbPages = 0;
    for (unsigned char i = 0; i < ucCount; ++i) m_oPages.push_back(new TextureInfo);
    m_ucNbPages = ucCount;
}

bool PixmapFont::Load(const FileName* poFile, const char* szName, Package* poPackage) {
    m_szLoadError = "";
    if (!poFile || !szName) return Fail("no file or no name");
    // A provisional id from the caller's name; LoadFontFile replaces it with the hash of the name
    // stored in the file.
    SetId(Id::Hash(szName));
    Factory* poFactory = Factory::S();
    FileReader* poReader = poFactory ? poFactory->MakeFileReader(FILECATEGORY_FONT) : nullptr;
    if (!poReader) return Fail("no file reader");
    ReadFileArchive* poArchive = new ReadFileArchive(poFile, poReader);
    bool bRead = false;
    if (!poArchive) {
        Fail("out of memory");
    } else if (!poArchive->Open()) {
        Fail("the file cannot be opened");
    } else {
        short sVersion = 0;
        bRead = LoadFontFile(poArchive, poFile, &sVersion);
        poArchive->Close();
    }
    // The archive was built on the reader, so it is destroyed first.
    delete poArchive;
    delete poReader;
    if (!bRead) {
        ERR_Notice("Menu engine: the font file \"%s\" is refused: %s", poFile->GetIdentifier().c_str(), m_szLoadError);
        return false;
    }
    return LoadFontTexture(poFile, poPackage);
}

// Values go into the font as they are read, so a false result leaves in place whatever was set
// before the failing check.
bool PixmapFont::LoadFontFile(ReadArchive* poArchive, const FileName* poFile, short* psVersion) {
    if (!poArchive) return Fail("no archive");
    Factory* poFactory = Factory::S();
    ReadSerializer* poIn = poFactory ? poFactory->MakeReadSerializer() : nullptr;
    if (!poIn) return Fail("no read serializer");
    poIn->SetArchive(poArchive);
    FontFileReader in(*poIn, *poArchive);
    // Each step ends the read with a reason, or goes on.
    const bool bRead = [&]() -> bool {
        char acMagic[sizeof kMagic] = {};
        poIn->ReadBuffer(acMagic, sizeof acMagic);
        short sVersion = 0;
        unsigned short usTag = 0;
        in >> sVersion >> usTag;
        if (in.Ended() || std::memcmp(acMagic, kMagic, sizeof kMagic) != 0) return Fail("it is not a menu font file");
        // Stored before the version check, so the caller also learns the version of a file that is
        // refused for it.
        if (psVersion) *psVersion = sVersion;
        if (sVersion != FILE_VERSION) return Fail("its version is not 160");
        // The low byte is ignored: 0xAB07 shifts to 0xAB and passes, 0xAC07 does not.
        if ((usTag >> 8) != 0xAB) return Fail("its tag is not 0xAB..");

        unsigned short usNameLength = 0;
        in >> usNameLength;
        char* pcName = in.ReadText(usNameLength);
        if (!pcName) return Fail("its name passes the end of the file");
        SetId(Id::Hash(pcName));
        Free(pcName);

        unsigned int uiSecondLength = 0;
        in >> uiSecondLength;
        char* pcSecond = in.ReadText(uiSecondLength);
        if (!pcSecond) return Fail("its second text passes the end of the file");
        Free(pcSecond);

        int aiValues[5] = {};
        unsigned char ucFlag = 0, ucSize = 0, ucSkipped = 0;
        Padding oPadding;
        for (int& riValue : aiValues) in >> riValue;
        in >> ucFlag >> ucSize;
        for (unsigned char& rucValue : oPadding.aucValues) in >> rucValue;
        in >> ucSkipped;
        // The count is one byte, at most 255, so the buffer holds any skipped block.
        char acSkipped[256];
        poIn->ReadBuffer(acSkipped, ucSkipped);
        // One check covers all header reads since the second text, and it comes before their
        // values are applied to the font.
        if (in.Ended()) return Fail("the file ends within its header");
        m_bFlag = ucFlag == 1;
        SetSize(ucSize);
        SetPadding(oPadding);

        unsigned short usNbGlyph = 0;
        in >> usNbGlyph;
        // Proves that all records are present before memory is reserved for them; 200 glyphs need
        // 6000 bytes. The loop below can then read without checking for the end each time.
        if (in.Ended() || !in.Holds(static_cast<unsigned long long>(usNbGlyph) * kGlyphRecordSize))
            return Fail("its glyph records pass the end of the file");
        if (!SetNbGlyph(usNbGlyph)) return Fail("out of memory");
        for (unsigned short g = 0; g < usNbGlyph; ++g) {
            unsigned short usChar = 0, usWidth = 0, usHeight = 0, usAdvance = 0, usPage = 0;
            short sLeft = 0, sTop = 0;
            float fU1 = 0, fV1 = 0, fU2 = 0, fV2 = 0;
            in >> usChar >> usWidth >> usHeight >> sLeft >> sTop >> usAdvance >> fU1 >> fV1 >> fU2 >> fV2 >> usPage;
            SetChar(g, usChar);
            SetWidth(g, usWidth);
            SetHeight(g, usHeight);
            SetLeft(g, sLeft);
            SetTop(g, sTop);
            // Read as unsigned but kept as signed, so a stored 65534 becomes an advance of -2.
            SetAdvance(g, static_cast<short>(usAdvance));
            SetU1TexCoord(g, fU1);
            SetV1TexCoord(g, fV1);
            SetU2TexCoord(g, fU2);
            SetV2TexCoord(g, fV2);
            // The page count comes later in the file, so the index cannot be compared with it
            // here.
            SetPageIndex(g, usPage);
        }
        if (!GetGlyphTable().UnSerialize(poIn, sVersion)) return Fail("its glyph table passes the end of the file");

        float fUnderlinePosition = 0, fUnderlineThickness = 0;
        unsigned char ucNbPages = 0;
        in >> fUnderlinePosition >> fUnderlineThickness >> ucNbPages;
        if (in.Ended()) return Fail("the file ends before its texture pages");
        SetUnderline(fUnderlinePosition, fUnderlineThickness);
        if (ucNbPages == 0) return Fail("it has no texture page");
        // Must come before the loop, which fills entries of m_oPages by index.
        SetTexturePagesCount(ucNbPages);
        for (unsigned char i = 0; i < ucNbPages; ++i) {
            unsigned int uiLength = 0;
            in >> uiLength;
            char* pcPage = in.ReadText(uiLength);
            if (!pcPage) return Fail("a texture page's name passes the end of the file");
            FileName* poPageName = poFactory->MakeFileName(FILECATEGORY_TEXTURE);
            if (poPageName) poPageName->SetIdentifier(poFile, pcPage);
            // Stored before the null test so the page owns the name from here on, and a later
            // failure frees it with the pages. The text is freed before that test for the same
            // reason: no early return may leak it.
            m_oPages[i]->m_poFileName = poPageName;
            Free(pcPage);
            if (!poPageName) return Fail("out of memory");
        }

        char acFormat[kFormatNameSize] = {};
        poIn->ReadBuffer(acFormat, kFormatNameSize);
        if (in.Ended()) return Fail("the file ends within its texture format name");
        // GetType receives the buffer as plain text, so a zero byte has to lie within it. "TGA32"
        // and its zero use 6 of the 10 bytes; ten letters in a row are refused. An unknown but
        // ended name does not fail the load.
        if (!std::memchr(acFormat, '\0', kFormatNameSize)) return Fail("its texture format name is not ended within 10 bytes");
        m_iTextureFormat = Util::GetType(Util::PIXMAP_FORMATS_TAGS, acFormat);
        return true;
    }();
    delete poIn;
    return bRead;
}

// Pages without a material do not fail the load: DrawString leaves their glyphs out but still
// advances the pen.
bool PixmapFont::LoadFontTexture(const FileName* poFile, Package* poPackage) {
    (void)poFile;
    Factory* poFactory = Factory::S();
    if (!poFactory) return true;
    for (unsigned char i = 0; i < m_ucNbPages; ++i) {
        TextureInfo* poPage = m_oPages[i];
        Material* poMaterial = poFactory->MakeMaterial();
        if (!poMaterial) continue;
        // The cast makes ids from 0x80000000 upwards negative: id 0xFFFFFFFE, page 1 gives
        // "FontMaterial_-2_1".
        const BasicString<char> name(
            StringUtil::FormatString("FontMaterial_%d_%d", static_cast<int>(GetId().GetValue()), static_cast<int>(i)));
        Util::AssignId(poMaterial, poPackage, name, nullptr);
        poMaterial->SetTexture(Material::LoadTexture(poPage->m_poFileName, "", kPageTextureFlags));
        // Frees the material of an earlier call, so the textures can be loaded again without a
        // leak.
        delete poPage->m_poMaterial;
        poPage->m_poMaterial = poMaterial;
    }
    return true;
}

int PixmapFont::GetCharLength(const BasicString<unsigned short>& roText, int iIndex) const {
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= roText.size()) return 0;
    return AdvanceOf(GetGlyph(roText.c_str(), iIndex));
}

// Sums unscaled advances, without tracking or extra space, and stops at the first unit below 32:
// for "AB", a line feed and "CD" the result covers A and B.
int PixmapFont::GetStringLength(const BasicString<unsigned short>& roText) const {
    int iLength = 0;
    for (std::size_t i = 0; i < roText.size() && roText[i] >= 32; ++i)
        iLength += AdvanceOf(GetGlyphTable().GetGlyphIndex(roText[i]));
    return iLength;
}

void PixmapFont::DrawString(const unsigned short* pusText, int iX, int iY, const Style& roStyle, BlendingMode eMode,
                            bool bFlag, float fSpaceExtra, int iLength) const {
    Render* poRender = Render::S();
    DisplayStack* poStack = DisplayStack::S();
    if (!poRender || !poStack || !pusText) return;
    const float s = roStyle.GetFontScale();
    const float fTracking = roStyle.GetTrackingRatio();
    // iY counts upwards from the bottom of the display while the quads use y growing downwards:
    // height 480 and iY 100 give 380. Glyph measures count upwards too, hence their subtraction
    // from H.
    const float H = static_cast<float>(poStack->GetDisplayHeight() - iY);
    const float z = poStack->GetZ();
    float fPen = static_cast<float>(iX);

    poRender->SetType(Text::Type);
    poRender->ApplyBlendingMode(eMode, bFlag);
    poRender->ApplyAddressingMode(ADDRESSING_WRAP, ADDRESSING_WRAP);
    poRender->ApplyMaskMode(poStack->GetMaskMode());
    poRender->SetTransformMatrix();

    // Italic moves the top edge right by a quarter of the scaled space advance: advance 8 at scale
    // 1.5 gives 3.
    const float fShear = roStyle.IsItalic() ? 0.25f * AdvanceOf(GetGlyphTable().GetGlyphIndex(32)) * s : 0.0f;
    // The stack does the mixing of the style's colour with the current one; popping right after
    // reading the result leaves the stack as it was.
    poStack->PushColor();
    poStack->ModulateColor(roStyle.GetColor());
    const ScreenColor color = poStack->GetColor();
    poStack->PopColor();

    // One glyph quad: the box (left, top, right, bottom) with the top corners sheared.
    auto Quad = [&](Material* poMaterial, unsigned short g, float L, float T, float R, float B) {
        poRender->BeginQuad(poMaterial);
        // Corners run top left, top right, bottom right, bottom left, and the texture coordinates
        // below must keep that order. Each corner is moved by half a unit on both axes.
        const float afX[4] = {L + fShear - 0.5f, R + fShear - 0.5f, R - 0.5f, L - 0.5f};
        const float afY[4] = {T - 0.5f, T - 0.5f, B - 0.5f, B - 0.5f};
        const float afU[4] = {GetU1TexCoord(g), GetU2TexCoord(g), GetU2TexCoord(g), GetU1TexCoord(g)};
        const float afV[4] = {GetV1TexCoord(g), GetV1TexCoord(g), GetV2TexCoord(g), GetV2TexCoord(g)};
        for (int i = 0; i < 4; ++i) {
            poRender->SetVertex(i, afX[i], afY[i], z);
            poRender->SetUV(i, afU[i], afV[i]);
        }
        for (int i = 0; i < 4; ++i) poRender->SetColor(i, color);
        poRender->EndQuad();
    };

    for (int i = 0; i < iLength; ++i) {
        const unsigned short c = pusText[i];
        // Line breaks neither draw nor move the pen, and unlike in GetStringLength the text goes
        // on after them.
        if (c == 13 || c == 10) continue;
        const unsigned short g = GetGlyph(pusText, i);
        if (!IsGlyph(g)) continue;
        const TextureInfo* poPage = GetTexturePage(GetPageIndex(g));
        if (poPage && poPage->m_poMaterial) {
            const float l = GetLeft(g), t = GetTop(g), w = GetWidth(g), h = GetHeight(g);
            Quad(poPage->m_poMaterial, g, fPen + s * l, H - s * t, fPen + s * (l + w), H - s * (t - h));
            // Bold adds a second quad, one unit wider and taller before scaling. With left 2 and
            // width 10 the first spans 2 to 12, the second 2.5 to 13.5; the advance stays the
            // same.
            if (roStyle.IsBold())
                Quad(poPage->m_poMaterial, g, fPen + s * (l + 0.5f), H - s * (t + 0.5f), fPen + s * (l + w + 1.5f),
                     H - s * (t - h - 0.5f));
        }
        const float fAdvance = s * GetAdvance(g);
        // Tracking and extra space are added unscaled: scale 2, advance 5, tracking 1 and extra 3
        // move the pen by 11 for a letter and 14 for a space.
        fPen += c == 32 ? (fSpaceExtra + fAdvance) + fTracking : fAdvance + fTracking;
    }

    if (roStyle.IsUnderlined()) {
        const unsigned short usFirst = iLength > 0 ? GetGlyph(pusText, 0) : 0;
        const float fLeft = static_cast<float>(iX) + s * (IsGlyph(usFirst) ? GetLeft(usFirst) : 0) - 0.5f;
        // The pen already includes the tracking after the last glyph, which the line should not
        // cover.
        const float fRight = fPen - fTracking - 0.5f;
        const float fPosition = GetUnderlinePosition(), fThickness = GetUnderlineThickness();
        const float fTop = H - s * (fPosition - 0.5f * fThickness) - 0.5f;
        float fBottom = H - s * (fPosition + 0.5f * fThickness) - 0.5f;
        // The difference is scale times thickness. A thickness of 0.5 at scale 1 would be half a
        // unit, so the line is widened to exactly 1.
        if (fTop - fBottom < 1.0f) fBottom = fTop + 1.0f;
        poRender->SetType(RectShape::Type);
        poRender->BeginQuad(nullptr);
        poRender->SetVertex(0, fLeft, fTop, z);
        poRender->SetVertex(1, fRight, fTop, z);
        poRender->SetVertex(2, fRight, fBottom, z);
        poRender->SetVertex(3, fLeft, fBottom, z);
        for (int i = 0; i < 4; ++i) poRender->SetColor(i, color);
        poRender->EndQuad();
    }
    poRender->ResetTransformMatrix();
}

}  // namespace sorvo
