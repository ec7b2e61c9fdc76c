// Font families: the named stand-in between texts and fonts. A text draws with a family and the
// family gives the font, so another language can give the family another font (FONT_OBJECT is
// localisable) while the texts stay unchanged. The font is not owned and not released; a copy
// keeps its own font.
#pragma once
#include "menu_engine/document/namedobject.h"

namespace sorvo {

class Font;

class FontFamily : public NamedObject {
    SORVO_OBJECT(FontFamily, NamedObject)
    SORVO_PROPERTIES(FontFamily)
    SORVO_ACCEPTS
public:
    FontFamily() = default;
    // Null when none.
    const Font* GetFont() const { return m_poFont; }
    void SetFont(const Font* poFont) { m_poFont = poFont; }

    RefPtr<AnonymousType> InternalGetFontObject(const AnonymousType& parameter) const;
    void InternalSetFontObject(const AnonymousType& value, const AnonymousType& parameter);

private:
    const Font* m_poFont = nullptr;
};

}  // namespace sorvo
