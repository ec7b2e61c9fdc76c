// Windows: a frame of nine sections drawn around the state's box (four corners, four edges, the
// fill). With a single corner (or edge) material, one section's material serves all four, flipped
// (or turned) into place.
#pragma once
#include "menu_engine/document/windowsection.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class RectState;

class Window : public Widget {
    SORVO_OBJECT(Window, Widget)
    SORVO_POOLED(Window)
    SORVO_PROPERTIES(Window)
    SORVO_ACCEPTS
public:
    // One draw's layout: the frame's column widths and row heights (left, right, top, bottom) and
    // the flags of the section being drawn.
    struct ItemDrawInfo {
        short asGuides[4] = {0, 0, 0, 0};
        bool bFlipHorizontally = false;
        bool bFlipVertically = false;
        bool bRotated = false;
        short GetLeft() const { return asGuides[0]; }
        short GetRight() const { return asGuides[1]; }
        short GetTop() const { return asGuides[2]; }
        short GetBottom() const { return asGuides[3]; }
    };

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
    // In the box's space, under the state's colour: the fill, the four corners, then the four
    // edges. A state colour other than opaque white is applied once more to every quad.
    void Draw() override;
    // The section's own flags, forced for a single corner or a single edge material.
    void ComputeFlags(const WindowSection& roSection, ItemDrawInfo& roInfo) const;
    // The guides from the corners' and edges' sizes (after the forced turns).
    void ComputeGuides(ItemDrawInfo& roInfo) const;
    // The material's pixel size, width and height exchanged when turned; (0, 0) without a material.
    Vector2D<short> GetMaterialSize(const WindowSection& roSection, const ItemDrawInfo& roInfo) const;
    void RenderCorner(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo);
    void RenderEdge(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo);
    void RenderFill(WindowSection& roSection, const RectState& roState, const ItemDrawInfo& roInfo);
    // Tiles of the material's size from the area's top left corner, the last ones cut to the area;
    // nothing for a material of no width or height.
    void RenderTiledMaterial(WindowSection& roSection, const Rect2D<short>& roArea, const ItemDrawInfo& roInfo);
    // One quad over the rectangle; without stretching, a tile cut short keeps the texture's scale.
    void RenderMaterial(WindowSection& roSection, const Rect2D<short>& roRect, bool bStretch, const ItemDrawInfo& roInfo);

    bool HasSingleCornerMaterial() const { return m_bSingleCorner; }
    void SetSingleCornerMaterial(bool bOn) { m_bSingleCorner = bOn; }
    bool HasSingleEdgeMaterial() const { return m_bSingleEdge; }
    void SetSingleEdgeMaterial(bool bOn) { m_bSingleEdge = bOn; }

private:
    // SINGLE_CORNER and SINGLE_EDGE.
    RefPtr<AnonymousType> InternalGetSingleCorner(const AnonymousType& parameter) const;
    void InternalSetSingleCorner(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSingleEdge(const AnonymousType& parameter) const;
    void InternalSetSingleEdge(const AnonymousType& value, const AnonymousType& parameter);

    StretchableWindowSection m_oFill;
    WindowSection m_aoCorners[4];
    StretchableWindowSection m_aoEdges[4];
    bool m_bSingleCorner = false;
    bool m_bSingleEdge = false;
};

}  // namespace sorvo
