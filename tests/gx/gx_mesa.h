// Plain coloured scenes drawn two ways: through the software graphics library and through
// Mesa's software OpenGL ES (EGL without a display), for the outside check and the benchmark.
// The GL side gets the clip-space positions the library's hardware conventions give
// (projection element selection, clip z in [-w, 0] turned into GL's [-w, w]) and the
// equivalent depth and blend state; front faces are clockwise for both.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/egl_offscreen.h"
#include "tests/gx/gx_scenes.h"

#if FC_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace gxtest {

// Triangles sharing one state.
struct Batch {
    GXProjectionType projType;
    Mtx44 proj;
    GXCompare zFunc;
    bool zWrite;
    bool blend;
    GXBlendFactor src, dst;
    std::vector<V> tris;  // eye space, three vertices a triangle
};

struct Scene {
    std::string name;
    GXColor clear;
    std::vector<Batch> batches;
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

// The scenes: gradients, perspective depth with a triangle through the near plane, and
// blending over depth-tested geometry.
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
    return scenes;
}

// Draws a scene through the library into the EFB.
inline void DrawSceneGx(const Scene& s) {
    BaseState();
    Clear(s.clear);
    for (const Batch& b : s.batches) {
        GXSetProjection(b.proj, b.projType);
        GXSetZMode(GX_TRUE, b.zFunc, b.zWrite ? GX_TRUE : GX_FALSE);
        if (b.blend) GXSetBlendMode(GX_BM_BLEND, b.src, b.dst, GX_LO_NOOP);
        else GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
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
        if (!BuildProgram(error)) return false;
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
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, m_pos.data());
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_col.data());
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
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

    bool BuildProgram(std::string& error) {
        const char* vs =
            "#version 300 es\n"
            "layout(location = 0) in vec4 pos;\n"
            "layout(location = 1) in vec4 col;\n"
            "out vec4 v;\n"
            "void main() { gl_Position = pos; v = col; }\n";
        const char* fs =
            "#version 300 es\n"
            "precision highp float;\n"
            "in vec4 v;\n"
            "out vec4 o;\n"
            "void main() { o = v; }\n";
        GLuint prog = glCreateProgram();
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
        glUseProgram(prog);
        return true;
    }

    EglOffscreen m_gl;
    std::vector<float> m_pos;
    std::vector<uint8_t> m_col;
};

#endif  // FC_HAVE_EGL

}  // namespace gxtest
