// Windows: a frame of nine sections drawn around the state's box (four corners, four edges, the
// fill). With a single corner (or edge) material, one section's material serves all four, flipped
// (or turned) into place.
#pragma once
#include "menu_engine/document/windowsection.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class Window : public Widget {
    SORVO_OBJECT(Window, Widget)
    SORVO_POOLED(Window)
    SORVO_ACCEPTS
public:
    // The nine sections, each given its type; both switches off.
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // The widget's parent, then every section's, fill first, the others in type order.
    void SetParent(EngineObject* poParent) override;
    // The widget's copy, each section from the other's section of its type, both switches.
    void CopyFrom(const EngineObject* poOther) override;

    // The section of the type; null for another value.
    WindowSection* GetWindowSection(WindowSection::SectionType eType);
    const WindowSection* GetWindowSection(WindowSection::SectionType eType) const {
        return const_cast<Window*>(this)->GetWindowSection(eType);
    }
    bool HasSingleCornerMaterial() const { return m_bSingleCorner; }
    void SetSingleCornerMaterial(bool bOn) { m_bSingleCorner = bOn; }
    bool HasSingleEdgeMaterial() const { return m_bSingleEdge; }
    void SetSingleEdgeMaterial(bool bOn) { m_bSingleEdge = bOn; }

private:
    StretchableWindowSection m_oFill;
    WindowSection m_aoCorners[4];
    StretchableWindowSection m_aoEdges[4];
    bool m_bSingleCorner = false;
    bool m_bSingleEdge = false;
};

}  // namespace sorvo
