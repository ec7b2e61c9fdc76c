// Plain coloured scenes drawn two ways: through the software graphics library and through
// Mesa's software OpenGL ES (EGL without a display), for the outside check and the benchmark.
// The GL side gets the clip-space positions the library's hardware conventions give
// (projection element selection, clip z in [-w, 0] turned into GL's [-w, w]) and the
// equivalent depth and blend state; front faces are clockwise for both.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/egl_offscreen.h"
#include "tests/gx/gx_scenes.h"
#include "tests/gx/gx_textures.h"

#if FC_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace gxtest {

// An RGBA8 texture: its levels as linear RGBA pictures, level 0 (width x height) first and each
// level half the one before (rounded down, at least 1), and the same levels in the GX tile
// layout one after the other.
struct SceneTexture {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint8_t> tiled;
};

// Triangles sharing one state; textured ones modulate the texture by the vertex colour.
struct Batch {
    GXProjectionType projType;
    Mtx44 proj;
    GXCompare zFunc;
    bool zWrite;
    bool blend;
    GXBlendFactor src, dst;
    std::vector<V> tris;  // eye space, three vertices a triangle
    std::shared_ptr<const SceneTexture> texture;  // none: the vertex colour alone
    std::vector<float> uv;                        // textured: (s, t) of each vertex of tris
    GXTexWrapMode wrapS, wrapT;
    GXTexFilter minFilter, magFilter;
};

struct Scene {
    std::string name;
    GXColor clear;
    std::vector<Batch> batches;
    // How far a channel of the two pictures may differ (out of 255).
    int tolerance = 2;
};

inline Batch MakeBatch(bool ortho, GXCompare zFunc, bool zWrite, bool blend = false,
                       GXBlendFactor src = GX_BL_ONE, GXBlendFactor dst = GX_BL_ZERO) {
    Batch b{};
    b.projType = ortho ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    if (ortho) C_MTXOrtho(b.proj, 0, 480, 0, 640, 0, 100);
    else C_MTXPerspective(b.proj, 50.0f, 640.0f / 480.0f, 1.0f, 100.0f);
    b.zFunc = zFunc;
    b.zWrite = zWrite;
    b.blend = blend;
    b.src = src;
    b.dst = dst;
    return b;
}

inline void AddQuad(Batch& b, V a, V c, V d, V e) {
    b.tris.insert(b.tris.end(), {a, c, d, a, d, e});
}

inline void AddRect(Batch& b, float x0, float y0, float x1, float y1, float z, uint8_t r, uint8_t g, uint8_t bl,
                    uint8_t a) {
    AddQuad(b, {x0, y0, z, r, g, bl, a}, {x1, y0, z, r, g, bl, a}, {x1, y1, z, r, g, bl, a}, {x0, y1, z, r, g, bl, a});
}

// A texture of the given levels, each painted by paint(level, x, y, w, h, rgba).
template <typename Paint>
std::shared_ptr<SceneTexture> MakeTexture(int width, int height, int levels, Paint paint) {
    auto t = std::make_shared<SceneTexture>();
    t->width = width;
    t->height = height;
    int w = width, h = height;
    for (int l = 0; l < levels; ++l) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) paint(l, x, y, w, h, &rgba[(static_cast<size_t>(y) * w + x) * 4]);
        const std::vector<uint8_t> tiled = TileRgba8(rgba, w, h);
        t->tiled.insert(t->tiled.end(), tiled.begin(), tiled.end());
        t->levels.push_back(std::move(rgba));
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return t;
}

// An orthographic batch drawing a texture with the given sampling.
inline Batch TextureBatch(std::shared_ptr<const SceneTexture> texture, GXTexFilter minFilter, GXTexFilter magFilter,
                          GXTexWrapMode wrapS = GX_CLAMP, GXTexWrapMode wrapT = GX_CLAMP) {
    Batch b = MakeBatch(true, GX_ALWAYS, false);
    b.texture = std::move(texture);
    b.minFilter = minFilter;
    b.magFilter = magFilter;
    b.wrapS = wrapS;
    b.wrapT = wrapT;
    return b;
}

// A white rectangle with texture coordinates (s0, t0) .. (s1, t1).
inline void AddTexRect(Batch& b, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    AddRect(b, x0, y0, x1, y1, -10, 255, 255, 255, 255);
    b.uv.insert(b.uv.end(), {s0, t0, s1, t0, s1, t1, s0, t0, s1, t1, s0, t1});
}

// The scenes: gradients, perspective depth with a triangle through the near plane, blending
// over depth-tested geometry, a mip-mapped texture and textures smaller than one tile.
inline std::vector<Scene> OutsideCheckScenes() {
    std::vector<Scene> scenes;
    {
        Scene s{"gradients", GXColor{20, 30, 40, 255}, {}};
        Batch b = MakeBatch(true, GX_LEQUAL, true);
        AddQuad(b, {0, 0, -50, 255, 0, 0, 255}, {640, 0, -50, 0, 255, 0, 255}, {640, 480, -50, 0, 0, 255, 255},
                {0, 480, -50, 255, 255, 255, 255});
        b.tris.insert(b.tris.end(), {{100, 60, -20, 255, 255, 0, 255}, {560, 120, -20, 0, 255, 255, 255},
                                     {220, 420, -20, 255, 0, 255, 255}});
        s.batches.push_back(b);
        scenes.push_back(s);
    }
    {
        Scene s{"perspective_depth", GXColor{0, 0, 0, 255}, {}};
        Batch b = MakeBatch(false, GX_LEQUAL, true);
        const V tris[] = {
            {-3, -2, -6, 230, 60, 60, 255},  {3, -1, -10, 230, 60, 60, 255},  {0, 3, -8, 230, 60, 60, 255},
            {-3, 1, -10, 60, 60, 230, 255},  {3, 2, -6, 60, 60, 230, 255},    {0, -3, -8, 60, 60, 230, 255},
            {-6, -2, -4, 60, 200, 60, 255},  {-1, -2, -30, 60, 200, 60, 255}, {-6, 2, -30, 60, 200, 60, 255},
            {1, -3, 0.5f, 250, 200, 0, 255}, {4, -3, -9, 250, 200, 0, 255},   {4, -1, -9, 250, 200, 0, 255},
        };
        b.tris.assign(std::begin(tris), std::end(tris));
        AddQuad(b, {-20, -3, -2, 120, 120, 120, 255}, {20, -3, -2, 120, 120, 120, 255},
                {20, -3, -60, 120, 120, 120, 255}, {-20, -3, -60, 120, 120, 120, 255});
        s.batches.push_back(b);
        scenes.push_back(s);
    }
    {
        Scene s{"blending", GXColor{50, 50, 50, 255}, {}};
        Batch base = MakeBatch(true, GX_LESS, true);
        AddQuad(base, {0, 0, -60, 200, 40, 40, 255}, {640, 0, -60, 40, 200, 40, 255},
                {640, 480, -60, 40, 40, 200, 255}, {0, 480, -60, 220, 220, 40, 255});
        AddRect(base, 200, 150, 440, 330, -30, 90, 90, 90, 255);
        s.batches.push_back(base);
        Batch alpha = MakeBatch(true, GX_LESS, false, true, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
        AddRect(alpha, 40, 40, 300, 250, -40, 255, 255, 255, 96);
        AddRect(alpha, 150, 100, 500, 200, -20, 0, 0, 255, 160);  // partly behind the grey block
        s.batches.push_back(alpha);
        Batch add = MakeBatch(true, GX_ALWAYS, false, true, GX_BL_ONE, GX_BL_ONE);
        AddRect(add, 350, 250, 600, 450, -10, 60, 30, 10, 255);
        s.batches.push_back(add);
        Batch mul = MakeBatch(true, GX_LEQUAL, true, true, GX_BL_DSTCLR, GX_BL_ZERO);
        AddRect(mul, 20, 300, 330, 460, -5, 128, 200, 255, 255);
        s.batches.push_back(mul);
        Batch inv = MakeBatch(true, GX_ALWAYS, false, true, GX_BL_INVDSTCLR, GX_BL_SRCCLR);
        AddRect(inv, 480, 20, 620, 140, -5, 200, 100, 50, 255);
        s.batches.push_back(inv);
        scenes.push_back(s);
    }
    {
        // Every level of a 64 x 64 texture of seven levels, each a soft gradient in a colour of
        // its own, chosen by the level of detail: nearest levels at whole levels of detail,
        // levels blended between them, and a quad narrower than it is wide.
        static const uint8_t hue[7][3] = {{230, 60, 60}, {60, 200, 60}, {70, 90, 240}, {230, 200, 40},
                                          {200, 70, 220}, {40, 210, 220}, {240, 140, 40}};
        auto levels = MakeTexture(64, 64, 7, [](int l, int x, int y, int w, int h, uint8_t* p) {
            const float f = 0.7f + 0.3f * (x + 0.5f) / w - 0.2f * (y + 0.5f) / h;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(hue[l][k] * f);
            p[3] = 255;
        });
        Scene s{"mipmaps", GXColor{30, 30, 30, 255}, {}};
        Batch nearest = TextureBatch(levels, GX_NEAR_MIP_NEAR, GX_LINEAR);
        float x = 20;
        for (float size : {128.0f, 64.0f, 32.0f, 16.0f, 8.0f}) {
            AddTexRect(nearest, x, 20, x + size, 20 + size, 0, 0, 1, 1);
            x += size + 20;
        }
        s.batches.push_back(nearest);
        Batch linearNearest = TextureBatch(levels, GX_LIN_MIP_NEAR, GX_LINEAR);
        AddTexRect(linearNearest, 20, 200, 60, 240, 0, 0, 1, 1);    // level of detail 0.68: level 1
        AddTexRect(linearNearest, 80, 200, 104, 224, 0, 0, 1, 1);   // 1.42: level 1
        AddTexRect(linearNearest, 120, 200, 168, 220, 0, 0, 1, 1);  // 1.68, from the narrow side: level 2
        s.batches.push_back(linearNearest);
        Batch whole = TextureBatch(levels, GX_LIN_MIP_LIN, GX_LINEAR, GX_REPEAT, GX_REPEAT);
        AddTexRect(whole, 220, 200, 380, 360, 0, 0, 5, 5);  // 1: level 1 alone, repeated
        s.batches.push_back(whole);
        scenes.push_back(s);

        // Levels blended: Mesa's software renderer takes the level of detail from a fast
        // approximation of log2 (the exponent plus the mantissa less one, up to 0.09 of a level
        // below the true value between powers of two) where the library computes it exactly, so
        // a blend of two levels may lean that share more to the larger one.
        Scene b{"mipmap_blends", GXColor{30, 30, 30, 255}, {}, 10};
        Batch blended = TextureBatch(levels, GX_LIN_MIP_LIN, GX_LINEAR, GX_REPEAT, GX_REPEAT);
        AddTexRect(blended, 20, 20, 60, 60, 0, 0, 1, 1);      // level of detail 0.68
        AddTexRect(blended, 80, 20, 104, 44, 0, 0, 1, 1);     // 1.42
        AddTexRect(blended, 120, 20, 132, 32, 0, 0, 1, 1);    // 2.42
        AddTexRect(blended, 150, 20, 198, 40, 0, 0, 1, 1);    // 1.68, from the narrow side
        AddTexRect(blended, 220, 20, 420, 220, 0, 0, 5, 5);   // 0.68, repeated
        b.batches.push_back(blended);
        scenes.push_back(b);
    }
    {
        // Textures smaller than one tile: 1 x 1, 2 x 2 repeated and mirrored, 4 x 2 and 3 x 1
        // clamped, filtered and not.
        auto one = MakeTexture(1, 1, 1, [](int, int, int, int, int, uint8_t* p) {
            p[0] = 200, p[1] = 120, p[2] = 40, p[3] = 255;
        });
        static const uint8_t corners[4][3] = {{230, 40, 40}, {40, 220, 40}, {40, 60, 230}, {230, 230, 60}};
        auto two = MakeTexture(2, 2, 1, [](int, int x, int y, int, int, uint8_t* p) {
            for (int k = 0; k < 3; ++k) p[k] = corners[y * 2 + x][k];
            p[3] = 255;
        });
        auto wide = MakeTexture(4, 2, 1, [](int, int x, int y, int, int, uint8_t* p) {
            p[0] = static_cast<uint8_t>(40 + 60 * x), p[1] = static_cast<uint8_t>(60 + 120 * y), p[2] = 150, p[3] = 255;
        });
        auto three = MakeTexture(3, 1, 1, [](int, int x, int, int, int, uint8_t* p) {
            p[0] = static_cast<uint8_t>(60 + 80 * x), p[1] = 100, p[2] = static_cast<uint8_t>(220 - 80 * x), p[3] = 255;
        });
        Scene s{"tiny_textures", GXColor{30, 30, 30, 255}, {}};
        Batch b = TextureBatch(one, GX_LINEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT);
        AddTexRect(b, 20, 20, 120, 120, 0, 0, 3, 3);
        s.batches.push_back(b);
        b = TextureBatch(two, GX_LINEAR, GX_LINEAR, GX_REPEAT, GX_REPEAT);
        AddTexRect(b, 140, 20, 396, 276, 0, 0, 2, 2);
        s.batches.push_back(b);
        b = TextureBatch(two, GX_NEAR, GX_NEAR, GX_MIRROR, GX_MIRROR);
        AddTexRect(b, 420, 20, 620, 220, -1, -1, 2, 2);
        s.batches.push_back(b);
        b = TextureBatch(wide, GX_LINEAR, GX_LINEAR);
        AddTexRect(b, 20, 300, 276, 428, 0, 0, 1, 1);
        s.batches.push_back(b);
        b = TextureBatch(three, GX_LINEAR, GX_LINEAR);
        AddTexRect(b, 300, 300, 600, 460, 0, 0, 1, 1);
        s.batches.push_back(b);
        scenes.push_back(s);
    }
    return scenes;
}

// One textured batch through the library: the texture object of its levels in texture map 0,
// one stage modulating it by the vertex colour, vertex format 5 with a texture coordinate. The
// untextured state is set back afterwards.
inline void DrawTexturedBatchGx(const Batch& b) {
    const SceneTexture& t = *b.texture;
    const int levels = static_cast<int>(t.levels.size());
    GXTexObj obj;
    GXInitTexObj(&obj, const_cast<uint8_t*>(t.tiled.data()), static_cast<u16>(t.width), static_cast<u16>(t.height),
                 GX_TF_RGBA8, b.wrapS, b.wrapT, levels > 1 ? GX_TRUE : GX_FALSE);
    GXInitTexObjLOD(&obj, b.minFilter, b.magFilter, 0, static_cast<f32>(levels - 1), 0, GX_FALSE, GX_FALSE,
                    GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_TRIANGLES, GX_VTXFMT5, static_cast<uint16_t>(b.tris.size()));
    for (size_t i = 0; i < b.tris.size(); ++i) {
        const V& v = b.tris[i];
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
        GXTexCoord2f32(b.uv[2 * i], b.uv[2 * i + 1]);
    }
    GXEnd();
    GXSetVtxDesc(GX_VA_TEX0, GX_NONE);
    GXSetNumTexGens(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
}

// Clears the whole EFB as the display copy's clear does, writing the picture nowhere: Mesa's
// clear reads none out either.
inline void ClearOnly(GXColor c) {
    GXSetCopyClear(c, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    GXCopyDisp(nullptr, GX_TRUE);
}

// Draws a scene through the library into the EFB.
inline void DrawSceneGx(const Scene& s) {
    BaseState();
    ClearOnly(s.clear);
    for (const Batch& b : s.batches) {
        GXSetProjection(b.proj, b.projType);
        GXSetZMode(GX_TRUE, b.zFunc, b.zWrite ? GX_TRUE : GX_FALSE);
        if (b.blend) GXSetBlendMode(GX_BM_BLEND, b.src, b.dst, GX_LO_NOOP);
        else GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        if (b.texture)
            DrawTexturedBatchGx(b);
        else
            Draw(GX_TRIANGLES, b.tris);
    }
}

#if FC_HAVE_EGL

// An OpenGL ES 3 context on Mesa's software renderer with a 640 x 480 RGBA8 + depth-24
// frame buffer object.
class MesaRenderer {
public:
    bool Init(std::string& error) {
        if (!m_gl.Open(640, 480, error)) return false;
        if (!BuildPrograms(error)) return false;
        glViewport(0, 0, 640, 480);
        glDisable(GL_DITHER);
        glEnable(GL_DEPTH_TEST);
        glFrontFace(GL_CW);
        return true;
    }

    const std::string& Renderer() const { return m_gl.Renderer(); }

    // Makes this context current (another renderer may have taken it).
    void MakeCurrent() { m_gl.MakeCurrent(); }

    // Draws the scene; Finish waits for it.
    void Draw(const Scene& s) {
        glClearColor(s.clear.r / 255.0f, s.clear.g / 255.0f, s.clear.b / 255.0f, 1.0f);
        glClearDepthf(1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Batch& b : s.batches) {
            glDepthFunc(GL_NEVER + b.zFunc);  // the two numberings agree
            glDepthMask(b.zWrite ? GL_TRUE : GL_FALSE);
            if (b.blend) {
                glEnable(GL_BLEND);
                glBlendFunc(GlFactor(b.src, true), GlFactor(b.dst, false));
            } else {
                glDisable(GL_BLEND);
            }
            m_pos.clear();
            m_col.clear();
            for (const V& v : b.tris) {
                float c[4];
                ClipPosition(b, v, c);
                m_pos.insert(m_pos.end(), {c[0], c[1], 2.0f * c[2] + c[3], c[3]});
                m_col.insert(m_col.end(), {v.r, v.g, v.b, v.a});
            }
            glUseProgram(b.texture ? m_textured : m_coloured);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, m_pos.data());
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_col.data());
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            if (b.texture) {
                BindTexture(b);
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, b.uv.data());
                glEnableVertexAttribArray(2);
            } else {
                glDisableVertexAttribArray(2);
            }
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.tris.size()));
        }
    }

    void Finish() { glFinish(); }

    // The picture, top line first, as RGBA.
    std::vector<uint8_t> Read() {
        std::vector<uint8_t> up(640 * 480 * 4), down(640 * 480 * 4);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        for (int y = 0; y < 480; ++y)
            std::copy(up.begin() + (479 - y) * 640 * 4, up.begin() + (480 - y) * 640 * 4, down.begin() + y * 640 * 4);
        return down;
    }

private:
    static bool Fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    // Clip position with the hardware's element selection.
    static void ClipPosition(const Batch& b, const V& v, float* c) {
        const Mtx44& p = b.proj;
        if (b.projType == GX_ORTHOGRAPHIC) {
            c[0] = p[0][0] * v.x + p[0][3];
            c[1] = p[1][1] * v.y + p[1][3];
            c[2] = p[2][2] * v.z + p[2][3];
            c[3] = 1.0f;
        } else {
            c[0] = p[0][0] * v.x + p[0][2] * v.z;
            c[1] = p[1][1] * v.y + p[1][2] * v.z;
            c[2] = p[2][2] * v.z + p[2][3];
            c[3] = -v.z;
        }
    }

    static GLenum GlFactor(GXBlendFactor f, bool isSrc) {
        switch (f) {
            case GX_BL_ZERO: return GL_ZERO;
            case GX_BL_ONE: return GL_ONE;
            case GX_BL_SRCCLR: return isSrc ? GL_DST_COLOR : GL_SRC_COLOR;
            case GX_BL_INVSRCCLR: return isSrc ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
            case GX_BL_SRCALPHA: return GL_SRC_ALPHA;
            case GX_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
            case GX_BL_DSTALPHA: return GL_ONE;  // the EFB keeps no alpha
            default: return GL_ZERO;
        }
    }

    static GLenum GlWrap(GXTexWrapMode w) {
        return w == GX_REPEAT ? GL_REPEAT : (w == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE);
    }

    static GLenum GlFilter(GXTexFilter f) {
        switch (f) {
            case GX_NEAR: return GL_NEAREST;
            case GX_NEAR_MIP_NEAR: return GL_NEAREST_MIPMAP_NEAREST;
            case GX_LIN_MIP_NEAR: return GL_LINEAR_MIPMAP_NEAREST;
            case GX_NEAR_MIP_LIN: return GL_NEAREST_MIPMAP_LINEAR;
            case GX_LIN_MIP_LIN: return GL_LINEAR_MIPMAP_LINEAR;
            default: return GL_LINEAR;
        }
    }

    // The batch's texture in unit 0 (its levels uploaded at its first use) with its sampling.
    void BindTexture(const Batch& b) {
        GLuint& name = m_textures[b.texture.get()];
        if (!name) {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            int w = b.texture->width, h = b.texture->height;
            for (size_t l = 0; l < b.texture->levels.size(); ++l) {
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             b.texture->levels[l].data());
                w = w > 1 ? w / 2 : 1;
                h = h > 1 ? h / 2 : 1;
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(b.texture->levels.size()) - 1);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlWrap(b.wrapS)));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlWrap(b.wrapT)));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GlFilter(b.minFilter)));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GlFilter(b.magFilter)));
    }

    static bool BuildProgram(const char* vs, const char* fs, GLuint& prog, std::string& error) {
        prog = glCreateProgram();
        for (int i = 0; i < 2; ++i) {
            GLuint sh = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* src = i == 0 ? vs : fs;
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            GLint ok = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            if (!ok) return Fail(error, "shader does not compile");
            glAttachShader(prog, sh);
        }
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) return Fail(error, "program does not link");
        return true;
    }

    // The vertex colour alone, and the texture in unit 0 times the vertex colour.
    bool BuildPrograms(std::string& error) {
        const char* vs =
            "#version 300 es\n"
            "layout(location = 0) in vec4 pos;\n"
            "layout(location = 1) in vec4 col;\n"
            "layout(location = 2) in vec2 uv;\n"
            "out vec4 v;\n"
            "out vec2 t;\n"
            "void main() { gl_Position = pos; v = col; t = uv; }\n";
        const char* fs =
            "#version 300 es\n"
            "precision highp float;\n"
            "in vec4 v;\n"
            "in vec2 t;\n"
            "out vec4 o;\n"
            "void main() { o = v; }\n";
        const char* textured =
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform sampler2D tex;\n"
            "in vec4 v;\n"
            "in vec2 t;\n"
            "out vec4 o;\n"
            "void main() { o = v * texture(tex, t); }\n";
        if (!BuildProgram(vs, fs, m_coloured, error) || !BuildProgram(vs, textured, m_textured, error)) return false;
        glUseProgram(m_coloured);
        return true;
    }

    EglOffscreen m_gl;
    GLuint m_coloured = 0, m_textured = 0;
    std::map<const SceneTexture*, GLuint> m_textures;
    std::vector<float> m_pos;
    std::vector<uint8_t> m_col;
};

#endif  // FC_HAVE_EGL

}  // namespace gxtest
