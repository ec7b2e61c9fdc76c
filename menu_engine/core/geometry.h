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

struct Region {
    float fOffsetX = 0.0f;
    float fOffsetY = 0.0f;
    float fTilingX = 0.0f;
    float fTilingY = 0.0f;

    constexpr Region() = default;
    constexpr Region(float fX, float fY, float fTX, float fTY) : fOffsetX(fX), fOffsetY(fY), fTilingX(fTX), fTilingY(fTY) {}
    constexpr bool operator==(const Region& o) const {
        return fOffsetX == o.fOffsetX && fOffsetY == o.fOffsetY && fTilingX == o.fTilingX && fTilingY == o.fTilingY;
    }
    constexpr bool operator!=(const Region& o) const { return !(*this == o); }
};

}  // namespace sorvo
