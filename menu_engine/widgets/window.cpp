/*
 * Sets up and looks up the nine sections of a window and keeps them in step with the widget's
 * parent and copies. Sections are reached by type through GetWindowSection, which the loops here
 * and the drawing code share. That lookup and the loops rely on the section types being
 * consecutive from FILL to BOTTOM_EDGE.
 */
#include "menu_engine/widgets/window.h"

#include "menu_engine/core/specifictype.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Window, Widget);
SORVO_DEFINE_CENSUS_POOL(Window);
SORVO_DEFINE_ACCEPT(Window)

const TypedProperty<Window> Window::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::SINGLE_CORNER, 0, &Window::InternalGetSingleCorner, &Window::InternalSetSingleCorner},
    {genericproperty::SINGLE_EDGE, 0, &Window::InternalGetSingleEdge, &Window::InternalSetSingleEdge},
};
MapPropertySet Window::ms_propertiesSet(Window::ms_propertiesArray, SORVO_COUNT_OF(Window::ms_propertiesArray));

// The drawing code picks flags and placement by a section's type, so each section must know its
// own. The offsets match those GetWindowSection subtracts.
Window::Window() {
    m_oFill.SetSectionType(WindowSection::FILL);
    for (int i = 0; i < 4; ++i) {
        m_aoCorners[i].SetSectionType(static_cast<WindowSection::SectionType>(WindowSection::TOP_LEFT_CORNER + i));
        m_aoEdges[i].SetSectionType(static_cast<WindowSection::SectionType>(WindowSection::TOP_EDGE + i));
    }
}

WindowSection* Window::GetWindowSection(WindowSection::SectionType eType) {
    if (eType == WindowSection::FILL) return &m_oFill;
    if (eType >= WindowSection::TOP_LEFT_CORNER && eType <= WindowSection::BOTTOM_RIGHT_CORNER)
        return &m_aoCorners[eType - WindowSection::TOP_LEFT_CORNER];
    if (eType >= WindowSection::TOP_EDGE && eType <= WindowSection::BOTTOM_EDGE) return &m_aoEdges[eType - WindowSection::TOP_EDGE];
    return nullptr;
}

// Sections get the window's parent, not the window itself. The result of the lookup is
// dereferenced unchecked, so each type in the range must have a section.
void Window::SetParent(EngineObject* poParent) {
    Widget::SetParent(poParent);
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i)
        GetWindowSection(static_cast<WindowSection::SectionType>(i))->SetParent(poParent);
}

// The state is copied even from a widget that is no window; sections and switches need a window.
// Copying from itself stops before the sections.
void Window::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const Window* poWindow = cast<Window>(poOther);
    if (!poWindow || poWindow == this) return;
    for (int i = WindowSection::FILL; i <= WindowSection::BOTTOM_EDGE; ++i) {
        const WindowSection::SectionType eType = static_cast<WindowSection::SectionType>(i);
        GetWindowSection(eType)->CopyFrom(poWindow->GetWindowSection(eType));
    }
    m_bSingleCorner = poWindow->m_bSingleCorner;
    m_bSingleEdge = poWindow->m_bSingleEdge;
}

RefPtr<AnonymousType> Window::InternalGetSingleCorner(const AnonymousType&) const { return MakeValue(m_bSingleCorner); }

void Window::InternalSetSingleCorner(const AnonymousType& value, const AnonymousType&) {
    m_bSingleCorner = value.GetData<bool>();
}

RefPtr<AnonymousType> Window::InternalGetSingleEdge(const AnonymousType&) const { return MakeValue(m_bSingleEdge); }

void Window::InternalSetSingleEdge(const AnonymousType& value, const AnonymousType&) {
    m_bSingleEdge = value.GetData<bool>();
}

}  // namespace sorvo
