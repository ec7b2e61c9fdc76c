// The binary package reader's widget records: each kind's fields in file order, read through the
// bounded stream. Enumerations, input types, directions, timing-strategy slots and counts are
// checked where they are read; the first fault refuses the package with its reason and the
// offset of the field. A record is applied to its widget only when it read whole.
#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/loading/packagestream.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

namespace {

// Inclusive upper bounds for Enum, one below the number of values.
constexpr int kiLastBlendingMode = BLENDING_COUNT - 1;
constexpr int kiLastAddressingMode = ADDRESSING_COUNT - 1;
// A default-focus entry: input type, direction, element Id.
constexpr unsigned int kuiFocusEntryBytes = 6;

}  // namespace

// An optional field: a zero byte ends it, and any other value is followed by a 32-bit Id. The tag
// reaches the widget only after Check has accepted the read.
void BinaryLoadVisitor::ReadSliderTag(IScrollable* poScrollable) {
    if (m_poStream->I8() == 0) return;
    const Id oTag(m_poStream->U32());
    if (Check()) poScrollable->SetSliderLinkTag(oTag);
}

// True means that roReference holds a table and resource Id. False covers both an inline text in
// roText and a failed read, so the caller has to ask Check before it uses the text.
bool BinaryLoadVisitor::ReadTextOrReference(StringResourceExternalId& roReference, BasicString<unsigned short>& roText) {
    // Only 1 announces a reference; any other value, zero included, leads to an inline text.
    if (m_poStream->I8() == 1) {
        const Id oTable(m_poStream->U32());
        const Id oResource(m_poStream->U32());
        if (!Check()) return false;
        roReference = StringResourceExternalId(oTable, oResource);
        return true;
    }
    roText = m_poStream->Text();
    return false;
}

// The text or reference goes to the widget as soon as it is read. The alignments and flags form a
// second group, held in locals until all six are in, and the slider tag comes last. The order of
// the reads is the layout of the record and cannot be changed on its own.
void BinaryLoadVisitor::VisitTextBase(TextBase* poText) {
    StringResourceExternalId oReference;
    BasicString<unsigned short> oText;
    if (ReadTextOrReference(oReference, oText))
        poText->SetStringResourceExternalId(oReference, false);
    else if (Check())
        poText->SetString(oText);
    const int iAlignX = m_poStream->Enum(0, static_cast<int>(text::AlignmentX::COUNT) - 1, "horizontal alignment out of range");
    const int iAlignY = m_poStream->Enum(0, static_cast<int>(text::AlignmentY::COUNT) - 1, "vertical alignment out of range");
    // These flags are true for 1 alone: a byte of 2 reads as false here, but as true for fields
    // compared with 0, such as the alpha-first flag.
    const bool bWrap = m_poStream->I8() == 1;
    const bool bClip = m_poStream->I8() == 1;
    const bool bEllipsis = m_poStream->I8() == 1;
    const bool bAutoSize = m_poStream->I8() == 1;
    // The six reads above run with no test between them, so none of their values may be used
    // before this point.
    if (!Check()) return;
    poText->SetAlignmentX(static_cast<text::AlignmentX>(iAlignX));
    poText->SetAlignmentY(static_cast<text::AlignmentY>(iAlignY));
    poText->SetWrapping(bWrap);
    poText->SetClipping(bClip);
    poText->SetShowingEllipsis(bEllipsis);
    poText->SetAutoSized(bAutoSize);
    ReadSliderTag(poText);
    Check();
}

// The common text fields precede the font in the record, so the base visit has to run first. A
// fault in it stops the visit before LoadFontFamily takes its turn.
void BinaryLoadVisitor::VisitText(Text* poText) {
    VisitTextBase(poText);
    if (!Check()) return;
    FontFamily* poFamily = LoadFontFamily();
    const bool bBold = m_poStream->I8() == 1;
    const bool bItalic = m_poStream->I8() == 1;
    const bool bUnderlined = m_poStream->I8() == 1;
    const int iBlend = m_poStream->Enum(0, kiLastBlendingMode, "blending mode out of range");
    const bool bAlphaFirst = m_poStream->I8() != 0;
    if (!Check()) return;
    poText->SetFontFamily(poFamily);
    poText->SetBold(bBold);
    poText->SetItalic(bItalic);
    poText->SetUnderlined(bUnderlined);
    poText->SetBlendingMode(static_cast<BlendingMode>(iBlend));
    poText->SetAlphaBlendFirst(bAlphaFirst);
}

// The material is the first field. Its pointer waits in a local until the other fields have
// passed, so an addressing mode out of range leaves the image with its previous material and
// blending.
void BinaryLoadVisitor::VisitImage(Image* poImage) {
    Material* poMaterial = LoadMaterial();
    const int iBlend = m_poStream->Enum(0, kiLastBlendingMode, "blending mode out of range");
    const bool bAlphaFirst = m_poStream->I8() != 0;
    // Horizontal and vertical addressing are separate fields, U first, but one call sets both.
    const int iU = m_poStream->Enum(0, kiLastAddressingMode, "addressing mode out of range");
    const int iV = m_poStream->Enum(0, kiLastAddressingMode, "addressing mode out of range");
    if (!Check()) return;
    poImage->SetMaterial(poMaterial);
    poImage->SetBlendingMode(static_cast<BlendingMode>(iBlend));
    poImage->SetAlphaBlendFirst(bAlphaFirst);
    poImage->SetAddressingMode(static_cast<AddressingMode>(iU), static_cast<AddressingMode>(iV));
}

// The flags take any non-zero byte as true. All three fields are read before the first setter
// runs.
void BinaryLoadVisitor::VisitRectShape(RectShape* poShape) {
    const bool bOutlined = m_poStream->I8() != 0;
    const bool bFilled = m_poStream->I8() != 0;
    const int iBlend = m_poStream->Enum(0, kiLastBlendingMode, "blending mode out of range");
    if (!Check()) return;
    poShape->SetOutlined(bOutlined);
    poShape->SetFilled(bFilled);
    poShape->SetBlendingMode(static_cast<BlendingMode>(iBlend));
}

void BinaryLoadVisitor::VisitListBox(ListBox* poList) {
    // Read as a signed byte, so the spacing ranges from -128 to 127, while the item maximum below
    // is unsigned and reaches 255.
    const signed char cSpacing = m_poStream->I8();
    const bool bWrap = m_poStream->I8() == 1;
    const bool bSlide = m_poStream->I8() == 1;
    const bool bHorizontal = m_poStream->I8() == 1;
    const bool bAutoCentre = m_poStream->I8() == 1;
    const unsigned char ucShown = m_poStream->U8();
    const int iPosition = m_poStream->Enum(0, HeaderFooterPosition::COUNT - 1, "header and footer position out of range");
    if (!Check()) return;
    poList->SetItemSpacing(cSpacing);
    poList->SetWrapAround(bWrap);
    poList->SetShowingSelItemPos(bSlide);
    poList->SetHorizontal(bHorizontal);
    poList->AutoCenterCurrentItem(bAutoCentre);
    poList->SetItemsMax(ucShown);
    poList->SetHeaderFooterPos(static_cast<HeaderFooterPosition::Type>(iPosition));
    // From here on the record consists of optional parts, each read straight into the list. The
    // order is slider tag, item, header, footer; swapping two link calls would give one link the
    // other's record.
    ReadSliderTag(poList);
    ReadOptionalAreaLink(poList->GetItemLink());
    ReadOptionalAreaLink(poList->GetHeaderLink());
    ReadOptionalAreaLink(poList->GetFooterLink());
    Check();
}

void BinaryLoadVisitor::VisitEditBox(EditBox* poBox) {
    const int iLimit = m_poStream->I32();
    // The character takes two bytes only when its flag byte is non-zero. Otherwise it is 0 and the
    // next field follows at once.
    const unsigned short usPassword = m_poStream->I8() != 0 ? m_poStream->U16() : 0;
    if (!Check()) return;
    poBox->SetTextLimit(iLimit);
    poBox->SetPasswordChar(usPassword);
    // The links are read after the limit and password character are applied, so a fault in a link
    // leaves those two set.
    ReadOptionalAreaLink(poBox->GetFieldLink());
    ReadOptionalAreaLink(poBox->GetCursorLink());
    Check();
}

// Six settings are read and checked as a group, then applied. The four part links follow in the
// order header, footer, knob, track, and each is filled as it is read.
void BinaryLoadVisitor::VisitSlider(Slider* poSlider) {
    const int iMinimum = m_poStream->I32();
    const int iMaximum = m_poStream->I32();
    const int iMargin = m_poStream->I32();
    const int iOrientation = m_poStream->Enum(0, Orientation::COUNT - 1, "orientation out of range");
    const int iOrder = m_poStream->Enum(0, Order::COUNT - 1, "order out of range");
    const bool bSnapping = m_poStream->I8() == 1;
    if (!Check()) return;
    poSlider->SetRange(iMinimum, iMaximum);
    poSlider->SetMargin(iMargin);
    poSlider->SetOrientation(static_cast<Orientation::Type>(iOrientation));
    poSlider->SetOrder(static_cast<Order::Type>(iOrder));
    poSlider->SetSnapping(bSnapping);
    ReadOptionalAreaLink(poSlider->GetHeaderLink());
    ReadOptionalAreaLink(poSlider->GetFooterLink());
    ReadOptionalAreaLink(poSlider->GetKnobLink());
    ReadOptionalAreaLink(poSlider->GetTrackLink());
    Check();
}

// Reads one of the window's pieces into the section it is given. The section's type is not in the
// record and is not touched here; the caller picks the section by type.
void BinaryLoadVisitor::ReadWindowSection(WindowSection& roSection, bool bStretchable) {
    Material* poMaterial = LoadMaterial();
    const int iBlend = m_poStream->Enum(0, kiLastBlendingMode, "blending mode out of range");
    const bool bAlphaFirst = m_poStream->I8() != 0;
    const bool bFlipH = m_poStream->I8() != 0;
    const bool bFlipV = m_poStream->I8() != 0;
    const bool bRotated = m_poStream->I8() != 0;
    // A corner's record has no stretch field, so reading one for it would shift every field that
    // follows. The 0 is a filler that is never applied.
    const int iStretch = bStretchable ? m_poStream->Enum(0, StretchMode::COUNT - 1, "stretch mode out of range") : 0;
    if (!Check()) return;
    roSection.SetMaterial(poMaterial);
    roSection.SetBlendingMode(static_cast<BlendingMode>(iBlend));
    roSection.SetAlphaBlendFirst(bAlphaFirst);
    roSection.SetFlipHorizontal(bFlipH);
    roSection.SetFlipVertical(bFlipV);
    roSection.SetRotated(bRotated);
    // The cast is valid only because VisitWindow passes true for the fill and the edges, the
    // pieces that are stretchable sections. Any other caller has to keep that match.
    if (bStretchable) static_cast<StretchableWindowSection&>(roSection).SetStretchMode(static_cast<StretchMode::Type>(iStretch));
}

void BinaryLoadVisitor::VisitWindow(Window* poWindow) {
    const bool bSingleCorner = m_poStream->I8() != 0;
    const bool bSingleEdge = m_poStream->I8() != 0;
    if (!Check()) return;
    // Both flags are set before the sections are read, and nine section records follow whatever
    // their values.
    poWindow->SetSingleCornerMaterial(bSingleCorner);
    poWindow->SetSingleEdgeMaterial(bSingleEdge);
    // The records come in the order of the type numbers, 0 to 8, so renumbering SectionType would
    // change how packages are read. The loop ends at the first fault, and sections already read
    // keep their values.
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE && Check(); ++i) {
        const WindowSection::SectionType eType = static_cast<WindowSection::SectionType>(i);
        // Corners are types 1 to 4: type 4 gives false, while 0 and 5 give true.
        const bool bStretchable = eType == WindowSection::FILL || eType >= WindowSection::TOP_EDGE;
        ReadWindowSection(*poWindow->GetWindowSection(eType), bStretchable);
    }
    Check();
}

// Label, material, link and index offset are applied one after the other, each once its own read
// has passed. A fault late in the record therefore leaves the earlier parts on the instance.
void BinaryLoadVisitor::VisitAreaInstance(AreaInstance* poInstance) {
    StringResourceExternalId oReference;
    BasicString<unsigned short> oLabel;
    if (ReadTextOrReference(oReference, oLabel))
        poInstance->SetStringResourceLabel(oReference, false);
    else if (Check())
        poInstance->SetLabel(oLabel);
    if (!Check()) return;
    Material* poMaterial = LoadMaterial();
    if (!Check()) return;
    poInstance->SetMaterial(poMaterial);
    ReadOptionalAreaLink(poInstance->GetLink());
    const unsigned int uiFrames = m_poStream->U32();
    if (Check()) poInstance->SetIndexOffset(static_cast<int>(uiFrames));
}

// These kinds add no fields of their own, so each forwards to the kind it extends. A radio button
// passes through check box, button and autonomous instance before VisitAreaInstance reads the
// record; a field added at one step would be read for every kind that forwards to it.
void BinaryLoadVisitor::VisitAutonomousAreaInstance(AutonomousAreaInstance* poInstance) { VisitAreaInstance(poInstance); }
void BinaryLoadVisitor::VisitButtonInstance(ButtonInstance* poInstance) { VisitAutonomousAreaInstance(poInstance); }
void BinaryLoadVisitor::VisitCheckBoxInstance(CheckBoxInstance* poInstance) { VisitButtonInstance(poInstance); }
void BinaryLoadVisitor::VisitRadioButtonInstance(RadioButtonInstance* poInstance) { VisitCheckBoxInstance(poInstance); }

void BinaryLoadVisitor::VisitPageInstance(PageInstance* poInstance) {
    VisitAreaInstance(poInstance);
    if (!Check()) return;
    // A page instance asks for its own copy of the page whatever its link's record says.
    AreaLink& roLink = poInstance->GetLink();
    // A link that already uses a duplicated area needs nothing more. The others are visited again
    // after the flag changes, through the base class's version by name, which bypasses virtual
    // dispatch.
    if (!roLink.IsUsingDuplicatedArea()) {
        roLink.SetUsingDuplicatedArea(true);
        BaseLoadVisitor::VisitAreaLink(&roLink);
    }
    // Count is given the size of an entry: one byte each for input type and direction, four for
    // the Id. With 20 bytes left, at most three entries fit, so a count of four is refused before
    // the loop starts.
    const unsigned int uiCount = m_poStream->Count(kuiFocusEntryBytes, "more default-focus entries than the file holds");
    for (unsigned int i = 0; i < uiCount && Check(); ++i) {
        unsigned char ucInput = 0, ucDirection = 0;
        // Fills both the input and the direction. A refusal leaves the method at once, and the
        // entries added before it stay on the instance.
        if (!ReadInputType(ucInput, &ucDirection)) return;
        const Id oElement(m_poStream->U32());
        if (Check())
            poInstance->AddDefaultFocusTag(InputType(ucInput), static_cast<Direction::Type>(ucDirection), oElement);
    }
    Check();
}

}  // namespace sorvo
