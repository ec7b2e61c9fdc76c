// The edit box's window over its shown text: [left, right) fits the field width and follows the
// insert point. Widths are the unscaled advances times the font scale plus the tracking between
// characters, rounded up to a whole pixel. Until the first draw gives the window a font, every
// run fits: the window is the whole text.
#include <cmath>

#include "menu_engine/core/font.h"
#include "menu_engine/widgets/editbox.h"

namespace sorvo {

// Offsets are stored as unsigned short, so a longer text is treated as 65535 characters instead of
// wrapping round. No text counts as length 0.
unsigned short EditTextExtract::Length() const {
    return m_poText ? static_cast<unsigned short>(m_poText->size() < 0xFFFFu ? m_poText->size() : 0xFFFFu) : 0;
}

// Needs a count of at least 1, as n characters have n - 1 gaps. Advances of 21 at scale 0.5 with
// three characters and tracking 1 give 10.5 + 2 = 12.5, rounded up to 13.
int EditTextExtract::RunWidth(int iAdvances, int iCount) const {
    const float fWidth = static_cast<float>(iAdvances) * m_fFontScale + static_cast<float>(iCount - 1) * m_fTrackingRatio;
    return static_cast<int>(std::ceil(fWidth));
}

// Walks back from usRight until one more character would overflow. With a width of 30 and
// characters of 10, a right end of 5 gives 2, since 30 still fits and 40 does not. The early
// return leaves rbSpare untouched, so callers initialize it.
unsigned short EditTextExtract::ComputeLeftOffset(unsigned short usRight, bool& rbSpare) const {
    if (usRight == 0 || !m_poFont || !m_poText) return 0;
    int iLeft = usRight < Length() ? usRight : Length(), iAdvances = 0, iCount = 0, iWidth = 0;
    while (iLeft > 0) {
        iAdvances += m_poFont->GetCharLength(*m_poText, iLeft - 1);
        iWidth = RunWidth(iAdvances, ++iCount);
        if (iWidth > m_iMaximumWidth) break;
        --iLeft;
    }
    // After a break iWidth holds the overflowing run, so spare is reported only when the walk
    // reached the start of the text with room left over.
    rbSpare = iWidth < m_iMaximumWidth;
    return static_cast<unsigned short>(iLeft);
}

// The mirror of ComputeLeftOffset: it walks forward from usLeft, and spare means the end of the
// text was reached with pixels to spare. A first character wider than the field returns usLeft, an
// empty window.
unsigned short EditTextExtract::ComputeRightOffset(unsigned short usLeft, bool& rbSpare) const {
    const int iLength = Length();
    if (!m_poFont) {
        rbSpare = true;
        return static_cast<unsigned short>(iLength);
    }
    int iRight = usLeft, iAdvances = 0, iCount = 0, iWidth = 0;
    while (iRight < iLength) {
        iAdvances += m_poFont->GetCharLength(*m_poText, iRight);
        iWidth = RunWidth(iAdvances, ++iCount);
        if (iWidth > m_iMaximumWidth) break;
        ++iRight;
    }
    rbSpare = iWidth < m_iMaximumWidth;
    return static_cast<unsigned short>(iRight);
}

void EditTextExtract::ResetDefault() {
    m_usInsertPoint = m_usRight = Length();
    m_usLeft = 0;
}

// Puts the insert point at the end and fits the window back from there, whereas ResetDefault takes
// the whole text without measuring.
void EditTextExtract::Reset() {
    bool bSpare = false;
    m_usInsertPoint = m_usRight = Length();
    m_usLeft = m_usRight == 0 ? 0 : ComputeLeftOffset(m_usRight, bSpare);
}

void EditTextExtract::ExtractDisplayableText(BasicString<unsigned short>& roOut) {
    // The refit waits until the text is next extracted, and it also moves the insert point to the
    // end.
    if (m_bTextDirty) {
        Reset();
        m_bTextDirty = false;
    }
    roOut.clear();
    const unsigned short usLength = Length();
    const unsigned short usRight = m_usRight < usLength ? m_usRight : usLength;
    // This test also guards the dereference: without a text, Length is 0, so the right end is 0
    // and nothing is assigned.
    if (m_usLeft < usRight) roOut.assign(*m_poText, m_usLeft, static_cast<std::size_t>(usRight - m_usLeft));
}

// Call after the character is in the text, as Length must already count it while the insert point
// is still the old one. With room for three characters, typing at the end of a five-character text
// moves the window from [2, 5) to [3, 6).
void EditTextExtract::OnInsertion() {
    bool bSpare = false;
    const unsigned short usLength = Length();
    ++m_usInsertPoint;
    if (usLength == 1) {
        m_usLeft = 0;
        m_usRight = 1;
    } else if (m_usInsertPoint - 1 >= m_usRight || m_usInsertPoint == usLength) {
        m_usRight = m_usInsertPoint;
        m_usLeft = ComputeLeftOffset(m_usRight, bSpare);
    } else {
        m_usRight = ComputeRightOffset(m_usLeft, bSpare);
    }
}

// The insert point stays, as the removed character lay after it. When the window now reaches the
// end of the text, its left end is pulled back to fill the width: [2, 4) of four characters
// becomes [1, 4) if three fit.
void EditTextExtract::OnDelete() {
    bool bSpare = false;
    const unsigned short usLength = Length();
    if (usLength == 0) {
        m_usLeft = m_usRight = m_usInsertPoint = 0;
        return;
    }
    m_usRight = ComputeRightOffset(m_usLeft, bSpare);
    if (m_usRight == usLength) m_usLeft = ComputeLeftOffset(usLength, bSpare);
}

// Call after the character has gone from the text. With room for three, eight characters cut to
// seven and the insert point going from 4 to 3, left alignment keeps [2, 5), while the other
// alignments slide to [1, 4).
void EditTextExtract::OnBackspace() {
    if (m_usInsertPoint == 0) return;
    const unsigned short usLength = Length();
    if (usLength == 0) {
        m_usLeft = m_usRight = m_usInsertPoint = 0;
        return;
    }
    bool bSpare = false;
    --m_usInsertPoint;
    if (m_usInsertPoint < m_usLeft) {
        // Starts one character before the insert point, so the next one to be erased is still in
        // view.
        m_usLeft = m_usInsertPoint == 0 ? 0 : static_cast<unsigned short>(m_usInsertPoint - 1);
        m_usRight = ComputeRightOffset(m_usLeft, bSpare);
    } else if (m_eAlignmentX == text::AlignmentX::LEFT) {
        m_usRight = ComputeRightOffset(m_usLeft, bSpare);
        if (bSpare) {
            m_usRight = usLength;
            m_usLeft = ComputeLeftOffset(usLength, bSpare);
        }
    } else {
        m_usRight = m_usRight == 0 ? 0 : static_cast<unsigned short>(m_usRight - 1);
        m_usLeft = ComputeLeftOffset(m_usRight, bSpare);
        // Spare room here means the run back to the start of the text didn't fill the field, so
        // the window grows to the right instead.
        if (bSpare) m_usRight = ComputeRightOffset(m_usLeft, bSpare);
    }
}

// Returns whether the insert point moved. The window scrolls only when the point passes its left
// end, and then starts exactly at it.
bool EditTextExtract::OnMoveLeft() {
    if (m_usInsertPoint == 0) return false;
    bool bSpare = false;
    --m_usInsertPoint;
    if (m_usInsertPoint < m_usLeft) {
        m_usLeft = m_usInsertPoint;
        m_usRight = ComputeRightOffset(m_usLeft, bSpare);
    }
    return true;
}

bool EditTextExtract::OnMoveRight() {
    if (m_usInsertPoint >= Length()) return false;
    bool bSpare = false;
    ++m_usInsertPoint;
    // An insert point equal to the right end is still in view, behind the last visible character,
    // so only going beyond it scrolls.
    if (m_usInsertPoint > m_usRight) {
        m_usRight = m_usInsertPoint;
        m_usLeft = ComputeLeftOffset(m_usRight, bSpare);
    }
    return true;
}

bool EditTextExtract::OnMoveHome() {
    if (Length() == 0 || m_usInsertPoint == 0) return false;
    bool bSpare = false;
    m_usInsertPoint = m_usLeft = 0;
    m_usRight = ComputeRightOffset(0, bSpare);
    return true;
}

bool EditTextExtract::OnMoveEnd() {
    const unsigned short usLength = Length();
    if (usLength == 0 || m_usInsertPoint == usLength) return false;
    bool bSpare = false;
    m_usInsertPoint = m_usRight = usLength;
    m_usLeft = ComputeLeftOffset(usLength, bSpare);
    return true;
}

}  // namespace sorvo
