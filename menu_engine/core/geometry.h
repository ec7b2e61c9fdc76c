// The menu engine's plane geometry: points and sizes (Vector2D), rectangles (Rect2D, edges stored
// left, right, top, bottom) and texture regions (Region: offset x, offset y, tiling x, tiling y).
// Values compare component by component.
#pragma once

namespace sorvo {

template <class T>
struct Vector2D {
    T x = T();
    T y = T();

    constexpr Vector2D() = default;
    constexpr Vector2D(T tx, T ty) : x(tx), y(ty) {}
    constexpr bool operator==(const Vector2D& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2D& o) const { return !(*this == o); }
};

template <class T>
struct Rect2D {
    T left = T();
    T right = T();
    T top = T();
    T bottom = T();

    constexpr Rect2D() = default;
    constexpr Rect2D(T tLeft, T tRight, T tTop, T tBottom) : left(tLeft), right(tRight), top(tTop), bottom(tBottom) {}
    constexpr T GetWidth() const { return static_cast<T>(right - left); }
    constexpr T GetHeight() const { return static_cast<T>(bottom - top); }
    // Edges included: left <= x <= right and top <= y <= bottom.
    constexpr bool PtInRect(const Vector2D<T>& p) const {
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
    constexpr bool operator==(const Rect2D& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    constexpr bool operator!=(const Rect2D& o) const { return !(*this == o); }
};

// The four corners of a turned or scaled rectangle (a widget's box after its transformation).
struct BoundingBox {
    Vector2D<short> m_aoCorners[4];

    // The smallest rectangle, sides along the axes, around the four corners.
    void GetRect(Rect2D<short>& roRect) const {
        roRect = Rect2D<short>(m_aoCorners[0].x, m_aoCorners[0].x, m_aoCorners[0].y, m_aoCorners[0].y);
        for (const Vector2D<short>& p : m_aoCorners) {
            if (p.x < roRect.left) roRect.left = p.x;
            if (p.x > roRect.right) roRect.right = p.x;
            if (p.y < roRect.top) roRect.top = p.y;
            if (p.y > roRect.bottom) roRect.bottom = p.y;
        }
    }
};

struct Region {
    float fOffsetX = 0.0f;
    float fOffsetY = 0.0f;
    float fTilingX = 0.0f;
    float fTilingY = 0.0f;

    constexpr Region() = default;
    constexpr Region(float fX, float fY, float fTX, float fTY) : fOffsetX(fX), fOffsetY(fY), fTilingX(fTX), fTilingY(fTY) {}
    // Equal when each value differs by less than the single-precision epsilon (2^-23); a NaN
    // equals nothing.
    constexpr bool operator==(const Region& o) const {
        return Near(fOffsetX, o.fOffsetX) && Near(fOffsetY, o.fOffsetY) && Near(fTilingX, o.fTilingX) &&
               Near(fTilingY, o.fTilingY);
    }
    constexpr bool operator!=(const Region& o) const { return !(*this == o); }

private:
    static constexpr bool Near(float a, float b) { return a - b < 1.1920929e-07f && b - a < 1.1920929e-07f; }
};

}  // namespace sorvo
