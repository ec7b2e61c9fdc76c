/*
 * Holds the measures of a font and the two tables a glyph font works from: a sparse map from
 * UTF-16 units to glyph indices, and an array of per-glyph records. A unit is turned into an index
 * through the map, and the index then selects a record. SetNbGlyph empties both, so it has to run
 * before the map is filled, either unit by unit or from a font file.
 */
#include "menu_engine/core/font.h"

#include "menu_engine/loading/readers.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Font, NamedObject);
SORVO_DEFINE_TYPE(GlyphFont, Font);
SORVO_DEFINE_TYPE(ExternalFont, Font);
SORVO_DEFINE_ACCEPT(Font)

void Font::SetMetrics(int iSize, const Padding& roPadding) {
    m_ucSize = static_cast<unsigned char>(iSize + roPadding.Top() + roPadding.Bottom());
    m_oPadding = roPadding;
}

// ---- GlyphTable ----

bool GlyphTable::UseNewBlock(unsigned char ucBlock) {
    // A block already made is left as it is, so characters added earlier survive.
    if (m_apusBlocks[ucBlock]) return true;
    unsigned short* pusBlock = static_cast<unsigned short*>(Malloc(BLOCK_SIZE * sizeof(unsigned short), "GlyphTable"));
    if (!pusBlock) return false;
    for (int i = 0; i < BLOCK_SIZE; ++i) pusBlock[i] = m_usDefault;
    m_apusBlocks[ucBlock] = pusBlock;
    return true;
}

bool GlyphTable::AddCharacter(unsigned short usChar, unsigned short usGlyph, bool bSetDefault) {
    // The default is set before the block is made, so a block created by this very call is already
    // filled with it.
    if (bSetDefault) m_usDefault = usGlyph;
    // The high byte picks the block and the low byte the entry: 0x20AC goes to block 0x20, entry
    // 0xAC.
    const unsigned char ucBlock = static_cast<unsigned char>(usChar >> 8);
    if (!UseNewBlock(ucBlock)) return false;
    m_apusBlocks[ucBlock][usChar & 0xFF] = usGlyph;
    return true;
}

unsigned short GlyphTable::GetGlyphIndex(unsigned short usChar) const {
    const unsigned short* pusBlock = m_apusBlocks[usChar >> 8];
    return pusBlock ? pusBlock[usChar & 0xFF] : 0;
}

void GlyphTable::Clear() {
    for (unsigned short*& rpusBlock : m_apusBlocks) {
        Free(rpusBlock);
        rpusBlock = nullptr;
    }
}

bool GlyphTable::UnSerialize(ReadSerializer* poIn, short sVersion) {
    if (sVersion <= 110) {
        // 'A' (65) gets glyph 33 here.
        for (unsigned short c = 32; c <= 255; ++c)
            if (!AddCharacter(c, static_cast<unsigned short>(c - 32), false)) return false;
        return true;
    }
    if (!poIn) return false;
    ReadArchive* poArchive = poIn->GetArchive();
    for (int b = 0; b < BLOCKS; ++b) {
        signed char cPresent = 0;
        *poIn >> cPresent;
        // Without this test, a file that ended at the flag could pass for one whose block is
        // absent.
        if (poArchive && poArchive->IsShort()) return false;
        if (!cPresent) continue;
        // 256 indices of two bytes need 512 bytes; checking first avoids making a block that
        // cannot be filled.
        if (poArchive && poArchive->GetBytesLeft() < BLOCK_SIZE * 2u) return false;
        for (int i = 0; i < BLOCK_SIZE; ++i) {
            unsigned short usGlyph = 0;
            *poIn >> usGlyph;
            if (!AddCharacter(static_cast<unsigned short>(b * BLOCK_SIZE + i), usGlyph, false)) return false;
        }
    }
    return !(poArchive && poArchive->IsShort());
}

// ---- GlyphFont ----

void GlyphFont::GlyphMetrics::Clear() {
    usChar = usWidth = usHeight = 0;
    sLeft = sTop = sAdvance = 0;
    fU1 = fV1 = fU2 = fV2 = 0.0f;
    usPageIndex = 0;
}

bool GlyphFont::SetNbGlyph(unsigned short usCount) {
    Free(m_poMetrics);
    m_poMetrics = nullptr;
    m_usNbGlyph = 0;
    m_oGlyphTable.Clear();
    if (usCount == 0) return true;
    m_poMetrics = static_cast<GlyphMetrics*>(Malloc(sizeof(GlyphMetrics) * usCount, "GlyphMetrics"));
    if (!m_poMetrics) return false;
    for (unsigned short g = 0; g < usCount; ++g) m_poMetrics[g].Clear();
    // Set last, so that after a refused allocation the count is 0 and IsGlyph accepts no index.
    m_usNbGlyph = usCount;
    return true;
}

}  // namespace sorvo
