// A frame of the software graphics library recorded and drawn again by Mesa's software OpenGL ES
// (EGL without a display), for the benchmarks' comparisons. The recorder sees every triangle the
// library is handed, in clip space with its lit channel colours and texture coordinates, and the
// raster state and texture-environment program it is drawn with; the EFB copies that clear are
// recorded as clears. The replay uploads the triangles and the decoded textures once, makes one
// fragment shader per program (the stages' integer arithmetic, texture lookups, swaps and the
// alpha compare as the library does them) and draws with the same depth, blend, cull, viewport
// and scissor state. Copies into textures are not redone: a texture reads what it held when the
// frame was recorded. Fog, indirect texturing and logic operations are not drawn.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gx/gx_raster_stage.h"
#include "sdk/os/alloc_scope.h"
#include "tests/gx/egl_offscreen.h"

#if FC_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#endif

namespace gxtest {

// Captures one frame as flat data and issues it again as GL calls. FrameRecorder hooks the
// library's submit tap and fills three lists: float vertices, state snapshots and an ordered
// command list whose draws refer to the other two by index. FrameReplay keeps a pointer to that
// recorder, so the recorder must stay alive and unchanged from Load through the last Draw. Init
// comes first, then Load, which fills the vertex buffer and finds one program per recorded state,
// then Draw, which walks the commands in order. GL programs, textures and samplers are cached in
// maps and reused by later loads.
constexpr int kReplayFloats = 4 + 4 + 4 + 3 * 8;  // position, two colours, eight coordinates

// A snapshot that later library calls cannot alter: the raster state is copied by value and the
// program into its own allocation. The decoded textures the program's samplers point to are not
// copied, so they must outlive the replay's use of them.
struct ReplayState {
    gx::RasterState raster;
    std::shared_ptr<gx::TevProgram> program;
    // Left, top, width, height, near depth, far depth, with the origin at the top left.
    float viewport[6];
    int scissor[4];  // left, top, right, bottom (inclusive), in EFB pixels
    // The mode in effect for these triangles, which is GX_CULL_NONE for those submitted as not
    // cullable.
    uint8_t cull;
};

// Either a clear, which uses only the two clear fields, or a draw of count vertices starting at
// first. Both numbers count whole vertices, not floats.
struct ReplayCommand {
    bool clear;
    int state;         // draws
    int first, count;  // vertices
    GXColor clearColor;
    uint32_t clearZ;
};

// Records what the library draws between Start and Stop.
class FrameRecorder {
public:
    // The lists are not emptied here, so a second Start on the same recorder appends to the first
    // recording. The tap holds a pointer to this object, which must therefore stay in place until
    // Stop.
    void Start() {
        m_tap = {&Triangle, &Copy, this};
        m_lastIndex = ~0u;
        m_lastSize = 0;
        gx::SetSubmitTap(&m_tap);
    }
    void Stop() { gx::SetSubmitTap(nullptr); }

    std::vector<ReplayState> states;
    std::vector<ReplayCommand> commands;
    std::vector<float> vertices;  // kReplayFloats a vertex
    size_t triangles = 0;

private:
    // Static so that it fits the tap's plain function pointer; ctx is the recorder given in Start.
    // The scope object lives until return and so spans every allocation Add makes.
    static void Triangle(void* ctx, const gx::ClipVertex& a, const gx::ClipVertex& b, const gx::ClipVertex& c,
                         bool cullable) {
        HostAllocScope host;
        auto* self = static_cast<FrameRecorder*>(ctx);
        self->Add(a, b, c, cullable);
    }
    static void Copy(void* ctx, bool clear) {
        HostAllocScope host;
        auto* self = static_cast<FrameRecorder*>(ctx);
        // After a clear this is essential: without it a triangle with unchanged state would add
        // its count to the clear command, which is then the last one in the list.
        self->m_lastIndex = ~0u;  // the next triangle starts a command
        if (!clear) return;
        ReplayCommand cmd{};
        cmd.clear = true;
        cmd.clearColor = gx::g_regs.clearColor;
        cmd.clearZ = gx::g_regs.clearZ;
        self->commands.push_back(cmd);
    }

    // Appends one triangle, extending the last draw command while the state stays the same and
    // otherwise opening a new state and command together.
    void Add(const gx::ClipVertex& a, const gx::ClipVertex& b, const gx::ClipVertex& c, bool cullable) {
        const gx::Regs& r = gx::g_regs;
        const uint32_t index = gx::CurrentState();
        const gx::Device& d = gx::Dev();
        // Cullable and non-cullable triangles can share a state index, so the resulting mode is
        // compared separately below.
        const uint8_t cull = cullable ? r.cullMode : static_cast<uint8_t>(GX_CULL_NONE);
        // A state list that has shrunk since the last triangle was rebuilt, so an equal index may
        // now mean a different state. For example, index 3 seen in a list of 5 says nothing about
        // index 3 in a list of 4.
        if (index != m_lastIndex || d.states.size() < m_lastSize || cull != m_lastCull) {
            ReplayState s;
            s.raster = d.states[index];
            s.program = std::make_shared<gx::TevProgram>(d.programs[index]);
            for (int i = 0; i < 6; ++i) s.viewport[i] = r.viewport[i];
            // Worked out in signed 64 bits, so an offset larger than the position gives a negative
            // edge. Right and bottom are inclusive: left 320 with width 320 gives right 639.
            const int64_t left = static_cast<int64_t>(r.scissor[0]) - r.scissorOffset[0];
            const int64_t top = static_cast<int64_t>(r.scissor[1]) - r.scissorOffset[1];
            s.scissor[0] = static_cast<int>(left);
            s.scissor[1] = static_cast<int>(top);
            s.scissor[2] = static_cast<int>(left + r.scissor[2] - 1);
            s.scissor[3] = static_cast<int>(top + r.scissor[3] - 1);
            s.cull = cull;
            states.push_back(std::move(s));
            m_lastIndex = index;
            m_lastCull = cull;
            ReplayCommand cmd{};
            cmd.state = static_cast<int>(states.size()) - 1;
            cmd.first = static_cast<int>(vertices.size() / kReplayFloats);
            commands.push_back(cmd);
        }
        m_lastSize = d.states.size();
        for (const gx::ClipVertex* v : {&a, &b, &c}) {
            // Depth is remapped from the clip range -w to 0 to GL's -w to w: z = -w stays -w, and
            // z = 0 becomes w.
            vertices.insert(vertices.end(), {v->pos[0], v->pos[1], 2.0f * v->pos[2] + v->pos[3], v->pos[3]});
            // The remaining 32 floats are copied as they stand, two colours of four and then eight
            // coordinates of three, which is the layout Load describes to GL.
            vertices.insert(vertices.end(), v->var, v->var + kReplayFloats - 4);
        }
        commands.back().count += 3;
        ++triangles;
    }

    gx::SubmitTap m_tap{};
    uint32_t m_lastIndex = ~0u;
    size_t m_lastSize = 0;
    uint8_t m_lastCull = 0xFF;
};

#if FC_HAVE_EGL

// Mesa's software OpenGL ES 3 over a 640 x 528 frame buffer object (the EFB's size).
class FrameReplay {
public:
    static constexpr int kWidth = 640, kHeight = 528;

    // Must succeed before any other GL work here. The scissor test enabled here is expected to
    // stay on; Draw turns it off only around a clear.
    bool Init(std::string& error) {
        if (!m_gl.Open(kWidth, kHeight, error)) return false;
        glDisable(GL_DITHER);
        // GX treats clockwise triangles as front facing, while GL's default is counter-clockwise.
        // The recorded clip positions keep their winding, so this setting alone makes the cull
        // modes agree.
        glFrontFace(GL_CW);
        glEnable(GL_SCISSOR_TEST);
        return true;
    }

    const std::string& Renderer() const { return m_gl.Renderer(); }

    // Makes this context current (another renderer may have taken it).
    void MakeCurrent() { m_gl.MakeCurrent(); }

    // Uploads a recording's triangles, textures and programs. False with a message when a
    // program does not compile.
    bool Load(const FrameRecorder& rec, std::string& error) {
        m_rec = &rec;
        if (!m_vbo) glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rec.vertices.size() * sizeof(float)),
                     rec.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = kReplayFloats * sizeof(float);
        // Attributes 0 to 2 have four floats and 3 to 10 have three. Offsets in floats run 0, 4,
        // 8, 12, 15 and so on to 33, so the last attribute ends exactly at 36. Draw relies on
        // these bindings still being set.
        for (int i = 0; i < 11; ++i) {
            const int offset = i < 3 ? 4 * i : 12 + 3 * (i - 3);
            glVertexAttribPointer(static_cast<GLuint>(i), i < 3 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(offset * sizeof(float))));
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        }
        // Rebuilt to run parallel to rec.states, since Draw uses a command's state index for both.
        // After a failed Load the list is shorter than the states, so Draw must not follow.
        m_programs.clear();
        for (const ReplayState& s : rec.states) {
            GLuint prog = 0;
            if (!Program(s, prog, error)) return false;
            m_programs.push_back(prog);
        }
        return true;
    }

    // Draws the loaded frame; Finish waits for it.
    void Draw() {
        const FrameRecorder& rec = *m_rec;
        for (const ReplayCommand& c : rec.commands) {
            if (c.clear) {
                // glClear obeys the scissor box and the write masks, which still hold the previous
                // draw's values. Opening them all makes the clear cover the whole buffer; the next
                // draw's Apply sets the masks it needs again.
                glDisable(GL_SCISSOR_TEST);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glDepthMask(GL_TRUE);
                glClearColor(c.clearColor.r / 255.0f, c.clearColor.g / 255.0f, c.clearColor.b / 255.0f, 1.0f);
                // The depth is a 24-bit integer, so 0xFFFFFF becomes 1.0, the far end.
                glClearDepthf(static_cast<float>(c.clearZ) / 16777215.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glEnable(GL_SCISSOR_TEST);
                continue;
            }
            const ReplayState& s = rec.states[static_cast<size_t>(c.state)];
            Apply(s, m_programs[static_cast<size_t>(c.state)]);
            glDrawArrays(GL_TRIANGLES, c.first, c.count);
        }
    }

    void Finish() { glFinish(); }

    // The frame's top-left w x h pixels, top line first, as RGBA.
    std::vector<uint8_t> Read(int w, int h) {
        std::vector<uint8_t> up(static_cast<size_t>(w) * h * 4), down(up.size());
        glReadPixels(0, kHeight - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        for (int y = 0; y < h; ++y)
            std::copy(up.begin() + (h - 1 - y) * w * 4, up.begin() + (h - y) * w * 4, down.begin() + y * w * 4);
        return down;
    }

private:
    static bool Fail(std::string& error, const std::string& what) {
        error = what;
        return false;
    }

    // The GX colour factors share one value for both sides and mean the other operand's colour: as
    // a source factor it is the destination colour, as a destination factor the source colour.
    // Hence isSrc.
    static GLenum Factor(uint8_t f, bool isSrc) {
        switch (f) {
            case GX_BL_ZERO: return GL_ZERO;
            case GX_BL_ONE: return GL_ONE;
            case GX_BL_SRCCLR: return isSrc ? GL_DST_COLOR : GL_SRC_COLOR;
            case GX_BL_INVSRCCLR: return isSrc ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
            case GX_BL_SRCALPHA: return GL_SRC_ALPHA;
            case GX_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
            case GX_BL_DSTALPHA: return GL_ONE;  // the EFB keeps no alpha
            // Inverse destination alpha ends up here: with destination alpha taken as 1, its
            // inverse is 0.
            default: return GL_ZERO;
        }
    }

    // Sets all the state that varies between draws, so a draw does not depend on what the one
    // before it left behind.
    void Apply(const ReplayState& s, GLuint prog) {
        const gx::RasterState& r = s.raster;
        glUseProgram(prog);
        const float* v = s.viewport;
        // Flips y from a top-left to a bottom-left origin. A viewport at top 240 with height 240
        // starts at GL row 528 - 240 - 240 = 48.
        glViewport(static_cast<GLint>(v[0]), static_cast<GLint>(kHeight - v[1] - v[3]), static_cast<GLsizei>(v[2]),
                   static_cast<GLsizei>(v[3]));
        glDepthRangef(v[4], v[5]);
        glScissor(s.scissor[0], kHeight - 1 - s.scissor[3], s.scissor[2] - s.scissor[0] + 1,
                  s.scissor[3] - s.scissor[1] + 1);
        if (r.zEnable) {
            glEnable(GL_DEPTH_TEST);
            // GX and GL number the eight comparisons in the same order, so adding the GX value to
            // GL_NEVER is enough: GX_LEQUAL is 3 and gives GL_LEQUAL.
            glDepthFunc(GL_NEVER + r.zFunc);
            glDepthMask(r.zUpdate ? GL_TRUE : GL_FALSE);
        } else {
            // GL writes no depth while the test is disabled, so the depth mask does not matter
            // here.
            glDisable(GL_DEPTH_TEST);
        }
        glColorMask(r.colorUpdate, r.colorUpdate, r.colorUpdate, r.alphaUpdate);
        if (r.blendType == GX_BM_BLEND) {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(Factor(r.blendSrc, true), Factor(r.blendDst, false));
        } else if (r.blendType == GX_BM_SUBTRACT) {
            glEnable(GL_BLEND);
            // Gives destination minus source. The recorded blend factors are ignored in this mode.
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFunc(GL_ONE, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
        if (s.cull == GX_CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == GX_CULL_FRONT ? GL_FRONT : s.cull == GX_CULL_BACK ? GL_BACK : GL_FRONT_AND_BACK);
        }
        const gx::TevProgram& p = *s.program;
        for (int k = 0; k < p.numLookups; ++k) {
            // Lookup k uses texture unit k, the number Program stores in uniform s<k>. The unit
            // must be selected before Texture is called, because a first use also binds the new
            // texture to the active unit.
            glActiveTexture(GL_TEXTURE0 + k);
            glBindTexture(GL_TEXTURE_2D, Texture(p.lookups[k].sampler));
            glBindSampler(static_cast<GLuint>(k), Sampler(p.lookups[k].sampler));
        }
    }

    // Uploads the texels at the first draw that needs them and caches the GL texture by the
    // decoded texture's address. That object must stay unchanged, and its address must not be
    // reused for another texture, as long as this replay is in use.
    GLuint Texture(const gx::Sampler& sm) {
        auto it = m_textures.find(sm.tex);
        if (it != m_textures.end()) return it->second;
        GLuint t;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        for (int l = 0; l < sm.tex->numLevels; ++l)
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, sm.tex->levels[l].width, sm.tex->levels[l].height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, sm.tex->levels[l].texels);
        // GL otherwise expects a full chain down to 1 x 1 when a mipmap filter is used, and a
        // texture with fewer levels would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, sm.tex->numLevels - 1);
        m_textures[sm.tex] = t;
        return t;
    }

    static GLenum Wrap(uint8_t w) { return w == GX_REPEAT ? GL_REPEAT : w == GX_MIRROR ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE; }

    // Sampler objects override a texture's own parameters, so one uploaded texture can be drawn
    // with different wrap and filter settings.
    GLuint Sampler(const gx::Sampler& sm) {
        // Packs the settings into separate bits: two for each wrap, one for each filter flag, then
        // the mip mode. Wraps of 1 and 1, both filters linear and mip mode 2 give 1 + 4 + 16 + 32
        // + 128 = 181. A new setting that affects sampling must join the key.
        const int key = sm.wrapS | sm.wrapT << 2 | sm.magLinear << 4 | sm.minLinear << 5 | sm.mipMode << 6;
        auto it = m_samplers.find(key);
        if (it != m_samplers.end()) return it->second;
        GLuint s;
        glGenSamplers(1, &s);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(Wrap(sm.wrapS)));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(Wrap(sm.wrapT)));
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, sm.magLinear ? GL_LINEAR : GL_NEAREST);
        // Mip mode 0 stays on the base level, 1 picks the nearest level and 2 blends two levels.
        GLint minFilter = sm.minLinear ? GL_LINEAR : GL_NEAREST;
        if (sm.mipMode == 1) minFilter = sm.minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (sm.mipMode == 2) minFilter = sm.minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
        m_samplers[key] = s;
        return s;
    }

    // The fragment shader of a state: the texture environment's value table as the library
    // runs it, in integers.
    static std::string FragmentSource(const ReplayState& s) {
        // The text depends only on the state, with all constants written in as literals, so equal
        // text means an interchangeable program. Program relies on this for its cache.
        const gx::TevProgram& p = *s.program;
        std::string f =
            "#version 300 es\nprecision highp float;\nprecision highp int;\n"
            "in vec4 c0;\nin vec4 c1;\n";
        for (int k = 0; k < 8; ++k) f += "in vec3 t" + std::to_string(k) + ";\n";
        for (int k = 0; k < p.numLookups; ++k) f += "uniform sampler2D s" + std::to_string(k) + ";\n";
        // In cb, c += c >> 7 turns 255 into 256 so that full weight yields exactly b, while d is
        // not masked and may be negative. With a 0, b 200, c 128, d 10, sg 1, bi 0, mu 1, rd 128
        // and sh 8: c becomes 129, t is 2560 + 25800 = 28360, and (28360 + 128) >> 8 is 111.
        f += "out vec4 o;\nivec4 v[" + std::to_string(gx::kNumSlots) + "];\n"
             "int cb(int a, int b, int c, int d, int sg, int bi, int mu, int rd, int sh, int lo, int hi) {\n"
             "  a &= 255; b &= 255; c &= 255; c += c >> 7;\n"
             "  int t = d * 256 + sg * (a * (256 - c) + b * c) + bi;\n"
             "  return clamp((t * mu + rd) >> sh, lo, hi);\n}\n"
             "bool cmp(int f, int a, int r) {\n"
             "  return f == 0 ? false : f == 1 ? a < r : f == 2 ? a == r : f == 3 ? a <= r : f == 4 ? a > r :"
             " f == 5 ? a != r : f == 6 ? a >= r : true;\n}\n"
             "void main() {\n";
        auto iv = [](const int32_t* x) {
            return "ivec4(" + std::to_string(x[0]) + "," + std::to_string(x[1]) + "," + std::to_string(x[2]) + "," +
                   std::to_string(x[3]) + ")";
        };
        // Every slot gets its initial value first; the raster and texel slots are then
        // overwritten, so this loop has to stay ahead of them.
        for (int slot = 0; slot < gx::kNumSlots; ++slot)
            f += "  v[" + std::to_string(slot) + "] = " + iv(p.init + 4 * slot) + ";\n";
        // Channel colours arrive on a 0 to 255 scale, and interpolation leaves fractions, so they
        // are rounded to the nearest integer.
        f += "  v[" + std::to_string(gx::kSlotRas0) + "] = ivec4(floor(c0 + 0.5));\n";
        f += "  v[" + std::to_string(gx::kSlotRas1) + "] = ivec4(floor(c1 + 0.5));\n";
        for (int k = 0; k < p.numLookups; ++k) {
            // 0xFF marks a lookup without a coordinate, which samples at the origin. Otherwise the
            // third component divides the first two, per pixel.
            const int coord = p.lookups[k].coord;
            const std::string tc = coord == 0xFF ? "vec2(0.0)" : "t" + std::to_string(coord) + ".xy / t" +
                                                                     std::to_string(coord) + ".z";
            f += "  v[" + std::to_string(gx::kSlotTexel + k) + "] = ivec4(floor(texture(s" + std::to_string(k) + ", " +
                 tc + ") * 255.0 + 0.5));\n";
        }
        const char* lane = "xyzw";
        // Turns a flat index into a slot and a lane: 13 becomes v[3].y.
        auto at = [&](int index) { return "v[" + std::to_string(index / 4) + "]." + lane[index % 4]; };
        for (int st = 0; st < p.numStages; ++st) {
            const gx::TevStageProg& g = p.stages[st];
            // The swizzled copy goes to a slot of its own, leaving the source intact for later
            // stages with another swizzle. It must be written before the operations below read it.
            if (g.swapTex)
                f += "  v[" + std::to_string(gx::kSlotTexSwap) + "] = v[" + std::to_string(g.texSrc) + "]." +
                     lane[g.texSwz[0]] + lane[g.texSwz[1]] + lane[g.texSwz[2]] + lane[g.texSwz[3]] + ";\n";
            if (g.swapRas)
                f += "  v[" + std::to_string(gx::kSlotRasSwap) + "] = v[" + std::to_string(g.rasSrc) + "]." +
                     lane[g.rasSwz[0]] + lane[g.rasSwz[1]] + lane[g.rasSwz[2]] + lane[g.rasSwz[3]] + ";\n";
            // All four lanes are gathered in r before anything is stored, because a stage may
            // write a slot that its other lanes still read.
            f += "  {\n    ivec4 r;\n";
            for (int c = 0; c < 4; ++c) {
                const gx::TevOpProg& k = c < 3 ? g.color : g.alpha;
                std::string e;
                if (k.compare)  // compares are not drawn: d passes through
                    e = "clamp(" + at(g.in[3][c]) + ", " + std::to_string(k.lo) + ", " + std::to_string(k.hi) + ")";
                else
                    e = "cb(" + at(g.in[0][c]) + ", " + at(g.in[1][c]) + ", " + at(g.in[2][c]) + ", " + at(g.in[3][c]) +
                        ", " + std::to_string(k.sign) + ", " + std::to_string(k.bias) + ", " + std::to_string(k.mul) +
                        ", " + std::to_string(k.round) + ", " + std::to_string(k.shift) + ", " + std::to_string(k.lo) +
                        ", " + std::to_string(k.hi) + ")";
                f += std::string("    r.") + lane[c] + " = " + e + ";\n";
            }
            // Colour and alpha may go to different slots, and each write leaves the slot's other
            // lanes as they were.
            f += "    v[" + std::to_string(g.color.out) + "].xyz = r.xyz;\n";
            f += "    v[" + std::to_string(g.alpha.out) + "].w = r.w;\n  }\n";
        }
        // The pixel is whatever the stages left in slot 0. Intermediate values may lie outside the
        // byte range, so it is clamped before the alpha compare and the output.
        f += "  ivec4 px = clamp(v[0], 0, 255);\n";
        const gx::RasterState& r = s.raster;
        if (!(r.alphaComp0 == GX_ALWAYS && r.alphaComp1 == GX_ALWAYS)) {
            const std::string a0 = "cmp(" + std::to_string(r.alphaComp0) + ", px.w, " + std::to_string(r.alphaRef0) + ")";
            const std::string a1 = "cmp(" + std::to_string(r.alphaComp1) + ", px.w, " + std::to_string(r.alphaRef1) + ")";
            // Indexed by the alpha operation: and, or, exclusive or, and its inverse, the last two
            // written as != and == on booleans.
            const char* ops[] = {" && ", " || ", " != ", " == "};
            f += "  if (!(" + a0 + ops[r.alphaOp & 3] + a1 + ")) discard;\n";
        }
        f += "  o = vec4(px) / 255.0;\n}\n";
        return f;
    }

    // Finds or builds the GL program for a state, with the whole fragment source as the key.
    // States that differ only in viewport, blending or other fixed state share one program.
    bool Program(const ReplayState& s, GLuint& out, std::string& error) {
        const std::string fs = FragmentSource(s);
        auto it = m_sources.find(fs);
        if (it != m_sources.end()) {
            out = it->second;
            return true;
        }
        // The vertex shader is the same for every program: positions are already in clip space, so
        // it only passes values through.
        std::string vs =
            "#version 300 es\nlayout(location = 0) in vec4 pos;\nlayout(location = 1) in vec4 a0;\n"
            "layout(location = 2) in vec4 a1;\nout vec4 c0;\nout vec4 c1;\n";
        for (int k = 0; k < 8; ++k)
            vs += "layout(location = " + std::to_string(3 + k) + ") in vec3 u" + std::to_string(k) + ";\nout vec3 t" +
                  std::to_string(k) + ";\n";
        vs += "void main() {\n  gl_Position = pos;\n  c0 = a0;\n  c1 = a1;\n";
        for (int k = 0; k < 8; ++k) vs += "  t" + std::to_string(k) + " = u" + std::to_string(k) + ";\n";
        vs += "}\n";
        GLuint prog = glCreateProgram();
        for (int i = 0; i < 2; ++i) {
            GLuint sh = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* src = i == 0 ? vs.c_str() : fs.c_str();
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            GLint ok = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char log[1024] = "";
                glGetShaderInfoLog(sh, sizeof log, nullptr, log);
                return Fail(error, std::string("a replay shader does not compile: ") + log);
            }
            glAttachShader(prog, sh);
        }
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) return Fail(error, "a replay program does not link");
        // glUniform1i acts on the program in use. The sampler numbers are stored in the program,
        // so setting them once here is enough; a sampler the compiler removed has location -1,
        // which GL ignores.
        glUseProgram(prog);
        for (int k = 0; k < s.program->numLookups; ++k)
            glUniform1i(glGetUniformLocation(prog, ("s" + std::to_string(k)).c_str()), k);
        m_sources[fs] = prog;
        out = prog;
        return true;
    }

    EglOffscreen m_gl;
    // Not owned; set by Load and read by Draw.
    const FrameRecorder* m_rec = nullptr;
    GLuint m_vbo = 0;
    // One entry per recorded state, with repeats where states share a program; m_sources keeps the
    // programs across loads.
    std::vector<GLuint> m_programs;
    std::map<std::string, GLuint> m_sources;
    std::map<const gx::DecodedTexture*, GLuint> m_textures;
    std::map<int, GLuint> m_samplers;
};

#endif  // FC_HAVE_EGL

}  // namespace gxtest
