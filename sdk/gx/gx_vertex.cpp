// The vertex pipeline: the command stream written by GXBegin and the vertex writers (into an
// internal buffer, or into the caller's display list), its decoder, vertex fetch and transform,
// and primitive assembly.
//
// Commands are laid out as the console's FIFO carries them: a primitive is one byte
// (primitive | vertex format), a 16-bit vertex count and the vertex data, big-endian.
// Immediate drawing records the same bytes and decodes them once the last vertex has arrived,
// so display lists and immediate calls share one decoder. Array data is read in host order
// (the host processor wrote it).
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sdk/gx/gx_decode.h"
#include "sdk/gx/gx_light.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/gx/gx_tev.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

constexpr u8 kOpNop = 0x00;
constexpr u8 kOpCallList = 0x40;  // followed by a host pointer and a 32-bit size
constexpr int kMaxCallDepth = 8;

enum WriteMode { kIdle, kImmediate, kList };

// Where the vertex writers put their bytes.
u8* s_wp = nullptr;
u8* s_wend = nullptr;
WriteMode s_mode = kIdle;

std::vector<u8>* s_imm = nullptr;  // immediate primitive being written

// Display list being recorded.
u8* s_listStart = nullptr;
u8* s_listEnd = nullptr;
bool s_listOverflow = false;
bool s_recording = false;

std::atomic<u32> s_badFetches{0};  // counted by the workers too

std::vector<ClipVertex>* s_verts = nullptr;

GXHostVertexObserver s_observer = nullptr;
void* s_observerCtx = nullptr;
std::vector<GXHostVertex>* s_observed = nullptr;

void EnsureBuffers() {
    if (s_imm) return;
    HostAllocScope host;
    s_imm = new std::vector<u8>;
    s_verts = new std::vector<ClipVertex>;
}

void CompleteImmediate();

// Writes n bytes to the current target.
inline void Emit(const u8* src, size_t n) {
    if (static_cast<size_t>(s_wend - s_wp) < n) {
        if (s_mode == kList) s_listOverflow = true;
        if (s_mode == kImmediate) CompleteImmediate();  // more data than announced: drop the excess
        return;
    }
    std::memcpy(s_wp, src, n);
    s_wp += n;
    if (s_mode == kImmediate && s_wp == s_wend) CompleteImmediate();
}

inline void PutBE16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}
inline void PutBE32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v >> 24);
    p[1] = static_cast<u8>(v >> 16);
    p[2] = static_cast<u8>(v >> 8);
    p[3] = static_cast<u8>(v);
}
inline void PutF32(u8* p, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    PutBE32(p, v);
}

inline u16 GetBE16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
inline u32 GetBE32(const u8* p) {
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

// ---- Vertex layout --------------------------------------------------------------------------------

int CompSize(u8 type) {
    switch (type) {
        case GX_U8: case GX_S8: return 1;
        case GX_U16: case GX_S16: return 2;
        default: return 4;
    }
}

int ColorSize(u8 type) {
    switch (type) {
        case GX_RGB565: case GX_RGBA4: return 2;
        case GX_RGB8: case GX_RGBA6: return 3;
        default: return 4;
    }
}

struct AttrPlan {
    u8 attr;
    u8 mode;   // GXAttrType
    u8 comps;  // components of a direct or fetched element
    u8 type;
    u8 frac;
    u8 size;   // bytes in the stream
    u8 elemSize;  // bytes of one element in the array
    u8 nbtIndices;  // 3 when normal, binormal and tangent are indexed separately
    u8 gathered;  // bytes in a gathered vertex: the stream's, or the fetched elements'
};

struct Plan {
    AttrPlan attrs[kNumAttrs];
    int count = 0;
    int vertexSize = 0;
    int gatheredSize = 0;
    bool indexed = false;  // an attribute is fetched from an array
};

void BuildPlan(int fmt, Plan& plan) {
    plan.count = 0;
    plan.vertexSize = 0;
    plan.gatheredSize = 0;
    plan.indexed = false;
    for (int a = 0; a < kNumAttrs; ++a) {
        const u8 mode = g_regs.vtxDesc[a];
        if (mode == GX_NONE) continue;
        AttrPlan p{};
        p.attr = static_cast<u8>(a);
        p.mode = mode;
        if (a < GX_VA_POS) {
            p.mode = GX_DIRECT;
            p.comps = 1;
            p.type = GX_U8;
            p.elemSize = 1;
        } else {
            const AttrFmt& f = g_regs.vtxFmt[fmt][a];
            p.type = f.type;
            p.frac = f.frac;
            if (a == GX_VA_POS) {
                p.comps = f.cnt == GX_POS_XY ? 2 : 3;
                p.elemSize = static_cast<u8>(p.comps * CompSize(f.type));
            } else if (a == GX_VA_NRM) {
                const bool nbt = g_regs.nbt || f.cnt != GX_NRM_XYZ;
                const u8 cnt = g_regs.nbt ? g_regs.nbtFmt[fmt] : f.cnt;
                p.comps = nbt ? 9 : 3;
                p.elemSize = static_cast<u8>(p.comps * CompSize(f.type));
                if (nbt && cnt == GX_NRM_NBT3) {
                    p.nbtIndices = 3;
                    p.elemSize = static_cast<u8>(3 * CompSize(f.type));
                }
                // Normals carry a fixed fraction: 6 bits for bytes, 14 for 16-bit values.
                if (f.type == GX_S8 || f.type == GX_U8) p.frac = 6;
                if (f.type == GX_S16 || f.type == GX_U16) p.frac = 14;
            } else if (a == GX_VA_CLR0 || a == GX_VA_CLR1) {
                p.comps = 4;
                p.elemSize = static_cast<u8>(ColorSize(f.type));
            } else {
                p.comps = f.cnt == GX_TEX_S ? 1 : 2;
                p.elemSize = static_cast<u8>(p.comps * CompSize(f.type));
            }
        }
        switch (p.mode) {
            case GX_DIRECT: p.size = p.elemSize; break;
            case GX_INDEX8: p.size = static_cast<u8>(p.nbtIndices ? 3 : 1); break;
            default: p.size = static_cast<u8>(p.nbtIndices ? 6 : 2); break;
        }
        p.gathered = p.mode == GX_DIRECT ? p.size : static_cast<u8>(p.elemSize * (p.nbtIndices ? 3 : 1));
        plan.vertexSize += p.size;
        plan.gatheredSize += p.gathered;
        if (p.mode != GX_DIRECT) plan.indexed = true;
        plan.attrs[plan.count++] = p;
    }
}

// A vertex as fetched, before transform.
struct Vertex {
    f32 pos[3];
    f32 nbt[9];  // normal, binormal, tangent
    u8 clr[2][4];
    u8 hasClr[2];
    f32 tex[8][2];
    u8 posMtx;
    u8 texMtx[8];
    u8 texMtxSet;  // bit i: texMtx[i] came with the vertex
};

// Reads `comps` numeric components of `type` (big-endian when `be`) scaled by 2^-frac.
void ReadComps(const u8* p, int comps, u8 type, u8 frac, bool be, f32* out) {
    const f32 scale = 1.0f / static_cast<f32>(1u << frac);
    switch (type) {
        case GX_U8:
            for (int i = 0; i < comps; ++i) out[i] = p[i] * scale;
            break;
        case GX_S8:
            for (int i = 0; i < comps; ++i) out[i] = static_cast<s8>(p[i]) * scale;
            break;
        case GX_U16:
        case GX_S16:
            for (int i = 0; i < comps; ++i) {
                u16 v;
                if (be) v = GetBE16(p + 2 * i);
                else std::memcpy(&v, p + 2 * i, 2);
                out[i] = (type == GX_U16 ? static_cast<f32>(v) : static_cast<f32>(static_cast<s16>(v))) * scale;
            }
            break;
        default:
            for (int i = 0; i < comps; ++i) {
                u32 v;
                if (be) v = GetBE32(p + 4 * i);
                else std::memcpy(&v, p + 4 * i, 4);
                std::memcpy(&out[i], &v, 4);
            }
            break;
    }
}

// Colours are byte sequences (packed forms as big-endian words) in the stream and in arrays.
void ReadColor(const u8* p, u8 type, u8* out) {
    switch (type) {
        case GX_RGB565: {
            const u16 v = GetBE16(p);
            const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            out[0] = static_cast<u8>((r << 3) | (r >> 2));
            out[1] = static_cast<u8>((g << 2) | (g >> 4));
            out[2] = static_cast<u8>((b << 3) | (b >> 2));
            out[3] = 255;
            break;
        }
        case GX_RGB8:
        case GX_RGBX8:
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 255;
            break;
        case GX_RGBA4: {
            const u16 v = GetBE16(p);
            out[0] = static_cast<u8>(((v >> 12) & 15) * 17);
            out[1] = static_cast<u8>(((v >> 8) & 15) * 17);
            out[2] = static_cast<u8>(((v >> 4) & 15) * 17);
            out[3] = static_cast<u8>((v & 15) * 17);
            break;
        }
        case GX_RGBA6: {
            const u32 v = (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
            for (int i = 0; i < 4; ++i) {
                const int c = (v >> (18 - 6 * i)) & 63;
                out[i] = static_cast<u8>((c << 2) | (c >> 4));
            }
            break;
        }
        default:
            std::memcpy(out, p, 4);
            break;
    }
}

// The highest offset at which an element of elemSize bytes may be fetched from arr, or false
// when none may (no array, or the element larger than it). An array of size 0 has no bound.
inline bool LastFetchOffset(const Array& arr, u32 elemSize, u64& last) {
    if (!arr.base || (arr.size != 0 && elemSize > arr.size)) return false;
    last = arr.size == 0 ? ~0ull : arr.size - elemSize;
    return true;
}

// The element of an indexed attribute, or null (counted in bad) when it lies outside the array.
const u8* FetchElement(int attr, u32 index, u32 elemSize, u32& bad) {
    const Array& arr = g_regs.arrays[attr];
    const u64 offset = static_cast<u64>(index) * arr.stride;
    u64 last;
    if (!LastFetchOffset(arr, elemSize, last) || offset > last) {
        ++bad;
        return nullptr;
    }
    return arr.base + offset;
}

// A vertex before its attributes are read.
inline void StartVertex(Vertex& v, u32 posMtx) {
    v.pos[0] = v.pos[1] = v.pos[2] = 0.0f;
    static const f32 kNbt[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    std::memcpy(v.nbt, kNbt, sizeof v.nbt);
    v.hasClr[0] = v.hasClr[1] = 0;
    std::memset(v.tex, 0, sizeof v.tex);
    v.posMtx = static_cast<u8>(posMtx);
    v.texMtxSet = 0;
}

// Reads an attribute (not normals indexed three times) from src: stream bytes (big-endian) or an
// array element (be false).
inline void ReadAttr(const AttrPlan& a, const u8* src, bool be, Vertex& v) {
    switch (a.attr) {
        case GX_VA_PNMTXIDX: v.posMtx = src[0]; break;
        case GX_VA_TEX0MTXIDX: case GX_VA_TEX1MTXIDX: case GX_VA_TEX2MTXIDX: case GX_VA_TEX3MTXIDX:
        case GX_VA_TEX4MTXIDX: case GX_VA_TEX5MTXIDX: case GX_VA_TEX6MTXIDX: case GX_VA_TEX7MTXIDX: {
            const int i = a.attr - GX_VA_TEX0MTXIDX;
            v.texMtx[i] = src[0];
            v.texMtxSet |= static_cast<u8>(1u << i);
            break;
        }
        case GX_VA_POS: ReadComps(src, a.comps, a.type, a.frac, be, v.pos); break;
        case GX_VA_NRM: ReadComps(src, a.comps == 9 ? 9 : 3, a.type, a.frac, be, v.nbt); break;
        case GX_VA_CLR0:
        case GX_VA_CLR1: {
            const int c = a.attr - GX_VA_CLR0;
            ReadColor(src, a.type, v.clr[c]);
            v.hasClr[c] = 1;
            break;
        }
        default:
            if (a.attr >= GX_VA_TEX0) {
                f32* t = v.tex[a.attr - GX_VA_TEX0];
                t[1] = 0.0f;
                ReadComps(src, a.comps, a.type, a.frac, be, t);
            }
            break;
    }
}

// Decodes a vertex; returns the number of fetches of its attributes that fell outside their
// arrays.
u32 DecodeVertex(const Plan& plan, const u8* p, Vertex& v) {
    u32 bad = 0;
    static const u8 kZero[64] = {};
    StartVertex(v, g_regs.curPosMtx);
    for (int i = 0; i < plan.count; ++i) {
        const AttrPlan& a = plan.attrs[i];
        const u8* src = p;
        bool be = true;
        p += a.size;
        if (a.mode != GX_DIRECT) {
            be = false;
            if (a.nbtIndices) {
                // Normal, binormal and tangent each indexed.
                const int indexSize = a.mode == GX_INDEX8 ? 1 : 2;
                for (int k = 0; k < 3; ++k) {
                    const u8* ip = src + k * indexSize;
                    const u8* e = FetchElement(a.attr, indexSize == 1 ? ip[0] : GetBE16(ip), a.elemSize, bad);
                    ReadComps(e ? e : kZero, 3, a.type, a.frac, false, v.nbt + 3 * k);
                }
                continue;
            }
            const u32 idx = a.mode == GX_INDEX8 ? src[0] : GetBE16(src);
            src = FetchElement(a.attr, idx, a.elemSize, bad);
            if (!src) src = kZero;
        }
        ReadAttr(a, src, be, v);
    }
    return bad;
}


// Copies n (at most 255) bytes.
inline void CopySmall(u8* dst, const u8* src, size_t n) {
    switch (n) {
        case 1: dst[0] = src[0]; break;
        case 2: std::memcpy(dst, src, 2); break;
        case 4: std::memcpy(dst, src, 4); break;
        case 8: std::memcpy(dst, src, 8); break;
        case 12: std::memcpy(dst, src, 12); break;
        default: std::memcpy(dst, src, n); break;
    }
}

// The bytes a vertex's attributes are read from: its stream bytes with every indexed attribute
// replaced by the array elements it fetches (zeros for fetches outside the array, counted in the
// returned number), plan.gatheredSize bytes into out. DecodeGathered reads them as DecodeVertex
// reads the stream and the arrays.
u32 GatherVertex(const Plan& plan, const u8* p, u8* out) {
    u32 bad = 0;
    for (int i = 0; i < plan.count; ++i) {
        const AttrPlan& a = plan.attrs[i];
        if (a.mode == GX_DIRECT) {
            CopySmall(out, p, a.size);
        } else {
            const int indexSize = a.mode == GX_INDEX8 ? 1 : 2;
            const int n = a.nbtIndices ? 3 : 1;
            for (int k = 0; k < n; ++k) {
                const u8* ip = p + k * indexSize;
                const u8* e = FetchElement(a.attr, indexSize == 1 ? ip[0] : GetBE16(ip), a.elemSize, bad);
                if (e) CopySmall(out + k * a.elemSize, e, a.elemSize);
                else std::memset(out + k * a.elemSize, 0, a.elemSize);
            }
        }
        p += a.size;
        out += a.gathered;
    }
    return bad;
}

// Decodes a gathered vertex (GatherVertex) drawn with the current matrix posMtx.
void DecodeGathered(const Plan& plan, const u8* g, u32 posMtx, Vertex& v) {
    StartVertex(v, posMtx);
    for (int i = 0; i < plan.count; ++i) {
        const AttrPlan& a = plan.attrs[i];
        if (a.mode != GX_DIRECT && a.nbtIndices) {
            for (int k = 0; k < 3; ++k) ReadComps(g + k * a.elemSize, 3, a.type, a.frac, false, v.nbt + 3 * k);
        } else {
            ReadAttr(a, g, a.mode == GX_DIRECT, v);
        }
        g += a.gathered;
    }
}

// (s, t, q) of each texture coordinate generator into var[kVarTex...]. A generator multiplies
// its source (x, y, z, 1) by its 2x4 or 3x4 texture matrix (q = 1 for 2x4), normalises the
// result when asked, and applies its post-transform matrix. Colour sources take s and t from
// the channel's red and green. The embossing types pass their source coordinate through.
void GenerateTexCoords(const Regs& r, const Vertex& v, f32* var) {
    for (int i = 0; i < r.numTexGens && i < 8; ++i) {
        const TexGen& g = r.texGen[i];
        f32 src[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (g.src == GX_TG_POS) {
            std::memcpy(src, v.pos, sizeof(f32) * 3);
        } else if (g.src >= GX_TG_NRM && g.src <= GX_TG_TANGENT) {
            std::memcpy(src, v.nbt + 3 * (g.src - GX_TG_NRM), sizeof(f32) * 3);
        } else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7) {
            src[0] = v.tex[g.src - GX_TG_TEX0][0];
            src[1] = v.tex[g.src - GX_TG_TEX0][1];
        } else if (g.src >= GX_TG_TEXCOORD0 && g.src <= GX_TG_TEXCOORD6 && g.src - GX_TG_TEXCOORD0 < i) {
            const f32* prev = var + kVarTex + 3 * (g.src - GX_TG_TEXCOORD0);
            src[0] = prev[0];
            src[1] = prev[1];
        } else if (g.src == GX_TG_COLOR0 || g.src == GX_TG_COLOR1) {
            const f32* c = var + (g.src == GX_TG_COLOR0 ? kVarColor0 : kVarColor1);
            src[0] = c[0] / 255.0f;
            src[1] = c[1] / 255.0f;
        }
        f32 stq[3] = {src[0], src[1], 1.0f};
        if (g.func == GX_TG_MTX2x4 || g.func == GX_TG_MTX3x4) {
            const int rows = g.func == GX_TG_MTX2x4 ? 2 : 3;
            u32 id = (v.texMtxSet & (1u << i)) ? v.texMtx[i] : r.curTexMtx[i];
            if (id + rows > 64) id = GX_IDENTITY;
            for (int row = 0; row < rows; ++row) {
                const f32* m = r.xfMtx[id + row];
                stq[row] = m[0] * src[0] + m[1] * src[1] + m[2] * src[2] + m[3] * src[3];
            }
        }
        if (g.normalize) {
            const f32 len = std::sqrt(stq[0] * stq[0] + stq[1] * stq[1] + stq[2] * stq[2]);
            if (len > 0.0f)
                for (f32& c : stq) c /= len;
        }
        if (g.postMtx != GX_PTIDENTITY && g.postMtx >= GX_PTTEXMTX0 && g.postMtx - GX_PTTEXMTX0 + 3 <= 64) {
            const f32(*m)[4] = &r.postMtx[g.postMtx - GX_PTTEXMTX0];
            f32 out[3];
            for (int row = 0; row < 3; ++row)
                out[row] = m[row][0] * stq[0] + m[row][1] * stq[1] + m[row][2] * stq[2] + m[row][3];
            std::memcpy(stq, out, sizeof stq);
        }
        if (g.func != GX_TG_MTX3x4) stq[2] = 1.0f;
        std::memcpy(var + kVarTex + 3 * i, stq, sizeof stq);
    }
}

inline u32 PosMatrix(const Vertex& v) { return v.posMtx > 61 ? 0 : v.posMtx; }

// The vertex's position in eye space.
inline void EyePosition(const Regs& r, const Vertex& v, f32* eye) {
    const f32(*m)[4] = &r.xfMtx[PosMatrix(v)];
    const f32 x = v.pos[0], y = v.pos[1], z = v.pos[2];
    eye[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    eye[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    eye[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
}

// The vertex's position in clip space.
inline void TransformPosition(const Regs& r, const Vertex& v, ClipVertex& out) {
    f32 eye[3];
    EyePosition(r, v, eye);
    const f32 ex = eye[0], ey = eye[1], ez = eye[2];
    const f32* p = r.proj;
    if (r.projType == GX_ORTHOGRAPHIC) {
        out.pos[0] = p[0] * ex + p[1];
        out.pos[1] = p[2] * ey + p[3];
        out.pos[2] = p[4] * ez + p[5];
        out.pos[3] = 1.0f;
    } else {
        out.pos[0] = p[0] * ex + p[1] * ez;
        out.pos[1] = p[2] * ey + p[3] * ez;
        out.pos[2] = p[4] * ez + p[5];
        out.pos[3] = -ez;
    }
}

// The vertex's interpolated values: lit channel colours and texture coordinates. The normal
// matrix is the one loaded with the position matrix's id.
inline void ShadeTransformed(const Regs& r, const LightingProg& lighting, const Vertex& v, ClipVertex& out) {
    f32 eye[3];
    EyePosition(r, v, eye);
    const u32 id = PosMatrix(v);
    ShadeChannels(lighting, eye, v.nbt, &r.nrmMtx[id <= 29 ? id : 0], v.clr, v.hasClr, out.var + kVarColor0);
    GenerateTexCoords(r, v, out.var);
}

void Transform(const Regs& r, const LightingProg& lighting, const Vertex& v, ClipVertex& out) {
    TransformPosition(r, v, out);
    ShadeTransformed(r, lighting, v, out);
}

void Assemble(u8 prim, const ClipVertex* v, int n) {
    switch (prim) {
        case GX_QUADS:
        case 0x88:  // the second quad encoding
        case GX_TRIANGLES:
        case GX_TRIANGLESTRIP:
        case GX_TRIANGLEFAN:
            SubmitTriangles(prim, v, n);
            break;
        case GX_LINES:
            for (int i = 0; i + 1 < n; i += 2) SubmitLine(v[i], v[i + 1]);
            break;
        case GX_LINESTRIP:
            for (int i = 0; i + 1 < n; ++i) SubmitLine(v[i], v[i + 1]);
            break;
        case GX_POINTS:
            for (int i = 0; i < n; ++i) SubmitPoint(v[i]);
            break;
        default:
            break;
    }
}

void Observe(const Vertex& v, GXHostVertex& out) {
    std::memcpy(out.pos, v.pos, sizeof out.pos);
    std::memcpy(out.clr0, v.clr[0], sizeof out.clr0);
    if (!v.hasClr[0]) std::memset(out.clr0, 0, sizeof out.clr0);
    out.hasClr0 = v.hasClr[0];
    out.tex0[0] = v.tex[0][0];
    out.tex0[1] = v.tex[0][1];
}

// Primitives of at least two chunks of vertices are decoded and transformed on the worker pool.
constexpr u32 kVertexChunk = 128;
constexpr u32 kMinVertexChunk = 32;

struct VertexJob {
    const Plan* plan;
    const u8* data;
    ClipVertex* out;
    const LightingProg* lighting;
    const u32* list;  // the vertices to transform; null: all
    u32* bad;         // with a list: bad fetches of each vertex transformed
    u32 count;        // vertices to transform
    u32 chunk = kVertexChunk;  // vertices a part of the pool call
    bool repeats = false;      // DecodeTransformRange: copy vertices repeated within a range
    bool positions = false;    // TransformRange, DecodeTransformRange: positions only (ShadeJobVertex does the rest)
    bool dense = false;        // with a list: vertex list[j] goes to out[j]
};

// Decodes a vertex's position and position matrix as DecodeVertex does, counting the same bad
// fetches, with what it reads of the plan and the arrays taken once for many vertices: each
// index's bytes in the vertex and how many elements of its array may be fetched.
class PositionReader {
public:
    explicit PositionReader(const Plan& plan) {
        for (int i = 0; i < plan.count; ++i) {
            const AttrPlan& a = plan.attrs[i];
            if (a.attr == GX_VA_PNMTXIDX) m_mtxAt = m_at;
            if (a.mode != GX_DIRECT) {
                const int indexSize = a.mode == GX_INDEX8 ? 1 : 2;
                const u64 good = Fetchable(a);
                for (int k = 0; k < (a.nbtIndices ? 3 : 1); ++k)
                    m_index[m_indices++] = Index{static_cast<u16>(m_at + k * indexSize), indexSize == 2, good};
            }
            if (a.attr == GX_VA_POS) {
                m_pos = &a;
                m_posAt = m_at;
                m_posIndex = a.mode != GX_DIRECT ? m_indices - 1 : -1;
            }
            m_at += a.size;
        }
    }

    // Whether every index of the vertices [begin, end) at data (of list, when given) fetches from
    // its array: each index's largest value in one pass, so that Decode<false> may skip counting.
    bool AllFetch(const u8* data, size_t size, const u32* list, u32 begin, u32 end) const {
        for (int i = 0; i < m_indices; ++i) {
            const Index& x = m_index[i];
            if (x.good > 0xFFFF) continue;
            const u8* p = data + x.at;
            u32 max = 0;
            if (list && x.wide) {
                for (u32 j = begin; j < end; ++j) max = std::max<u32>(max, GetBE16(p + list[j] * size));
            } else if (list) {
                for (u32 j = begin; j < end; ++j) max = std::max<u32>(max, p[list[j] * size]);
            } else if (x.wide) {
                for (u32 k = begin; k < end; ++k) max = std::max<u32>(max, GetBE16(p + k * size));
            } else {
                for (u32 k = begin; k < end; ++k) max = std::max<u32>(max, p[k * size]);
            }
            if (max >= x.good) return false;
        }
        return true;
    }

    // Decodes the vertex at p; returns its bad fetches, counted only with Count (else none may be).
    template <bool Count = true>
    u32 Decode(const u8* p, Vertex& v) const {
        static const u8 kZero[64] = {};
        v.pos[0] = v.pos[1] = v.pos[2] = 0.0f;
        v.posMtx = static_cast<u8>(m_mtxAt >= 0 ? p[m_mtxAt] : g_regs.curPosMtx);
        u32 bad = 0;
        if (Count) {
            for (int i = 0; i < m_indices; ++i) bad += ReadIndex(m_index[i], p) >= m_index[i].good;
        }
        if (!m_pos) return bad;
        const AttrPlan& a = *m_pos;
        const u8* src = p + m_posAt;
        bool be = true;
        if (m_posIndex >= 0) {
            const u32 i = ReadIndex(m_index[m_posIndex], p);
            src = i < m_index[m_posIndex].good ? m_posArray.base + static_cast<u64>(i) * m_posArray.stride : kZero;
            be = false;
        }
        if (a.type > GX_S16) {
            for (int i = 0; i < a.comps; ++i) {
                u32 w;
                if (be) w = GetBE32(src + 4 * i);
                else std::memcpy(&w, src + 4 * i, 4);
                std::memcpy(&v.pos[i], &w, 4);
            }
        } else {
            ReadComps(src, a.comps, a.type, a.frac, be, v.pos);
        }
        return bad;
    }

private:
    struct Index {
        u16 at;     // its bytes in the vertex
        bool wide;  // 16 bits, else 8
        u64 good;   // indices below this fetch from the array (as FetchElement finds them)
    };

    static u32 ReadIndex(const Index& x, const u8* p) { return x.wide ? GetBE16(p + x.at) : p[x.at]; }

    // How many elements of an attribute's array FetchElement fetches.
    u64 Fetchable(const AttrPlan& a) {
        const Array& arr = g_regs.arrays[a.attr];
        if (a.attr == GX_VA_POS) m_posArray = arr;
        u64 last;
        if (!LastFetchOffset(arr, a.elemSize, last)) return 0;
        if (last == ~0ull || arr.stride == 0) return ~0ull;
        return last / arr.stride + 1;
    }

    Index m_index[kNumAttrs * 3];
    int m_indices = 0;
    int m_at = 0;
    int m_mtxAt = -1;
    const AttrPlan* m_pos = nullptr;
    int m_posAt = 0;
    int m_posIndex = -1;
    Array m_posArray{};
};

// Decodes and transforms the job's vertices [begin, end).
void TransformRange(const VertexJob& job, u32 begin, u32 end) {
    Vertex v;
    u32 bad = 0;
    if (job.positions) {
        const PositionReader reader(*job.plan);
        const size_t size = job.plan->vertexSize;
        auto run = [&](auto count) {
            for (u32 j = begin; j < end; ++j) {
                const u32 k = job.list ? job.list[j] : j;
                const u32 b = reader.template Decode<decltype(count)::value>(job.data + k * size, v);
                if (job.list) job.bad[k] = b;
                else bad += b;
                TransformPosition(g_regs, v, job.out[job.dense ? j : k]);
            }
        };
        if (reader.AllFetch(job.data, size, job.list, begin, end)) run(std::false_type{});
        else run(std::true_type{});
        if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
        return;
    }
    for (u32 j = begin; j < end; ++j) {
        const u32 k = job.list ? job.list[j] : j;
        const u8* bytes = job.data + static_cast<size_t>(k) * job.plan->vertexSize;
        const u32 b = DecodeVertex(*job.plan, bytes, v);
        if (job.list) job.bad[k] = b;
        else bad += b;
        ClipVertex& out = job.out[job.dense ? j : k];
        if (job.positions) TransformPosition(g_regs, v, out);
        else Transform(g_regs, *job.lighting, v, out);
    }
    if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
}

// The positions of the job's vertices [begin, end) (of its list, when it has one).
void PositionJobRange(void* ctx, int begin, int end) {
    TransformRange(*static_cast<const VertexJob*>(ctx), static_cast<u32>(begin), static_cast<u32>(end));
}

// The interpolated values of vertex k of a job transformed with positions only (its bad fetches
// were counted then).
void ShadeJobVertex(void* ctx, int k, ClipVertex& out) {
    const VertexJob& job = *static_cast<const VertexJob*>(ctx);
    Vertex v;
    DecodeVertex(*job.plan, job.data + static_cast<size_t>(k) * job.plan->vertexSize, v);
    ShadeTransformed(g_regs, *job.lighting, v, out);
}

// The vertices of a part's range already made, by their bytes: indexed lists repeat most of
// their vertices within a few hundred, so a part transforms each once and copies the rest.
class RangeRepeats {
public:
    static RangeRepeats& ForThread() { return HostThreadOwn<RangeRepeats>(); }

    void Start() {
        if (++m_gen == 0) {  // the stamps wrapped: none may look current
            for (Slot& s : m_slots) s.gen = 0;
            m_gen = 1;
        }
    }

    // The earlier vertex of the range with vertex k's bytes, or k (then recorded) when none has them.
    int Find(const u8* data, int size, int k) {
        const u8* p = data + static_cast<size_t>(k) * size;
        u64 key = 0;
        std::memcpy(&key, p, static_cast<size_t>(std::min(size, 8)));
        u64 h = key;
        for (int b = 8; b < size; ++b) h = (h ^ p[b]) * 0x100000001B3ull;
        h *= 0x9E3779B97F4A7C15ull;
        for (u32 slot = static_cast<u32>(h >> 52) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
            Slot& s = m_slots[slot];
            if (s.gen != m_gen) {
                s = Slot{key, m_gen, k};
                return k;
            }
            if (s.key == key && std::memcmp(data + static_cast<size_t>(s.at) * size, p, static_cast<size_t>(size)) == 0)
                return s.at;
        }
    }

    // Bad fetches of each vertex of the range.
    u32* Bad() { return m_bad; }

    static constexpr u32 kSlots = 4096;
    // Slots for a range of kMaxRange vertices, at most half full.
    static constexpr int kMaxRange = kSlots / 2;

private:
    struct Slot {
        u64 key;
        u32 gen;
        int at;
    };
    Slot m_slots[kSlots] = {};
    u32 m_bad[kMaxRange] = {};
    u32 m_gen = 0;
};

// Vertices [begin, end) of a primitive made by make(bytes, v, out) (which returns the vertex's bad
// fetches) for its parts of triangles; the bad fetches of vertices from owned on are counted.
// With job.repeats, vertices repeating an earlier one of the range are left to same (see
// PrepareVertices) or copied from it.
template <typename Make>
bool MakeRange(const VertexJob& job, int begin, int end, int owned, ClipVertex* out, int* same, Make&& make) {
    const int size = job.plan->vertexSize;
    RangeRepeats* repeats = job.repeats && end - begin <= RangeRepeats::kMaxRange ? &RangeRepeats::ForThread() : nullptr;
    if (repeats) repeats->Start();
    u32* badOf = repeats ? repeats->Bad() : nullptr;
    Vertex v;
    u32 bad = 0;
    for (int k = begin; k < end; ++k) {
        if (repeats) {
            const int first = repeats->Find(job.data, size, k);
            if (same) same[k - begin] = first - begin;
            if (first != k) {
                if (!same) out[k - begin] = out[first - begin];
                if (k >= owned) bad += badOf[first - begin];
                continue;
            }
        }
        const u32 b = make(job.data + static_cast<size_t>(k) * size, v, out[k - begin]);
        if (badOf) badOf[k - begin] = b;
        if (k >= owned) bad += b;
    }
    if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
    return repeats && same;
}

// Decodes and transforms vertices [begin, end) of a primitive for its parts of triangles, as
// MakeRange; with job.positions their positions alone (ShadeJobVertex makes the rest of those that
// a triangle drawing pixels uses).
bool DecodeTransformRange(void* ctx, int begin, int end, int owned, ClipVertex* out, int* same) {
    const VertexJob& job = *static_cast<const VertexJob*>(ctx);
    if (job.positions) {
        const PositionReader reader(*job.plan);
        auto make = [&](auto count) {
            return MakeRange(job, begin, end, owned, out, same, [&reader](const u8* bytes, Vertex& v, ClipVertex& o) {
                const u32 bad = reader.template Decode<decltype(count)::value>(bytes, v);
                TransformPosition(g_regs, v, o);
                return bad;
            });
        };
        const bool fetch = reader.AllFetch(job.data, job.plan->vertexSize, nullptr, static_cast<u32>(begin),
                                           static_cast<u32>(end));
        return fetch ? make(std::false_type{}) : make(std::true_type{});
    }
    return MakeRange(job, begin, end, owned, out, same, [&job](const u8* bytes, Vertex& v, ClipVertex& o) {
        const u32 bad = DecodeVertex(*job.plan, bytes, v);
        Transform(g_regs, *job.lighting, v, o);
        return bad;
    });
}

void VertexChunk(void* ctx, int chunk) {
    const VertexJob& job = *static_cast<const VertexJob*>(ctx);
    const u32 begin = static_cast<u32>(chunk) * job.chunk;
    TransformRange(job, begin, std::min(job.count, begin + job.chunk));
}

// Vertices of the same bytes in a primitive (indices into the same arrays) transform alike.
// Fills first[k] with the first vertex holding vertex k's bytes and unique with the vertices
// that come first; returns how many those are.
std::vector<int>* s_first = nullptr;
std::vector<u32>* s_unique = nullptr;
std::vector<int>* s_place = nullptr;  // per vertex: its first's place in unique
// What the last FindRepeats found: its own lists or a cache entry's (read before the next call).
struct Repeats {
    const int* first;
    const u32* unique;
    const int* place;
};
Repeats s_repeats{};
std::vector<u32>* s_bad = nullptr;
// Slots of the table: the stamp of the call that filled it (high half) and the vertex (low half:
// a primitive has at most 65535).
std::vector<u32>* s_slots = nullptr;
u32 s_slotStamp = 0;

// A hash of n bytes, eight at a time.
inline u64 HashBytes(const u8* p, int n) {
    u64 h = 0x9E3779B97F4A7C15ull;
    int b = 0;
    for (; b + 8 <= n; b += 8) {
        u64 w;
        std::memcpy(&w, p + b, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    }
    u64 w = 0;
    for (int i = 0; b + i < n; ++i) w |= static_cast<u64>(p[b + i]) << (8 * i);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

inline bool SameBytes(const u8* a, const u8* b, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        u64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

u32 FindRepeatsUncached(const u8* data, u32 count, int size);

// The same bytes give the same repeats: large primitives drawn again unchanged (a model's display
// lists, frame after frame) take them from the last calls that found them.
struct RepeatsEntry {
    const u8* data = nullptr;
    int size = 0;
    std::vector<u8> bytes;
    std::vector<int> first;
    std::vector<u32> unique;
    std::vector<int> place;
};
constexpr u32 kRepeatsCachedFrom = 256;  // vertices
constexpr size_t kRepeatsCacheEntries = 64;
std::vector<RepeatsEntry>* s_repeatsCache = nullptr;
size_t s_repeatsNext = 0;

u32 FindRepeats(const u8* data, u32 count, int size) {
    if (count < kRepeatsCachedFrom) return FindRepeatsUncached(data, count, size);
    HostAllocScope host;
    if (!s_repeatsCache) s_repeatsCache = new std::vector<RepeatsEntry>(kRepeatsCacheEntries);
    const size_t bytes = static_cast<size_t>(count) * size;
    for (RepeatsEntry& e : *s_repeatsCache) {
        if (e.data != data || e.size != size || e.bytes.size() != bytes || std::memcmp(e.bytes.data(), data, bytes) != 0)
            continue;
        if (s_bad->size() < count) s_bad->resize(count);
        s_repeats = {e.first.data(), e.unique.data(), e.place.data()};
        return static_cast<u32>(e.unique.size());
    }
    const u32 unique = FindRepeatsUncached(data, count, size);
    RepeatsEntry& e = (*s_repeatsCache)[s_repeatsNext];
    s_repeatsNext = (s_repeatsNext + 1) % kRepeatsCacheEntries;
    e.data = data;
    e.size = size;
    e.bytes.assign(data, data + bytes);
    e.first.assign(s_first->begin(), s_first->begin() + count);
    e.unique.assign(s_unique->begin(), s_unique->end());
    e.place.assign(s_place->begin(), s_place->begin() + count);
    return unique;
}

u32 FindRepeatsUncached(const u8* data, u32 count, int size) {
    if (!s_first) {
        s_first = new std::vector<int>;
        s_unique = new std::vector<u32>;
        s_bad = new std::vector<u32>;
        s_place = new std::vector<int>;
        s_slots = new std::vector<u32>;
    }
    if (s_first->size() < count) s_first->resize(count), s_bad->resize(count), s_place->resize(count);
    // At most four fifths full: small enough to stay in the nearest cache.
    u32 cap = 64;
    while (cap < count + count / 4) cap <<= 1;
    // Slots of earlier calls are stale by their stamp: the table is cleared only when it grows
    // or the stamps wrap.
    if (s_slots->size() < cap || ++s_slotStamp == 0x10000) {
        s_slots->assign(std::max<size_t>(cap, s_slots->size()), 0);
        s_slotStamp = 1;
    }
    const u32 stamp = s_slotStamp << 16;
    s_unique->clear();
    s_repeats = {s_first->data(), nullptr, s_place->data()};
    u32* slots = s_slots->data();
    int* first = s_first->data();
    int* place = s_place->data();
    for (u32 k = 0; k < count; ++k) {
        const u8* p = data + static_cast<size_t>(k) * size;
        u32 slot = static_cast<u32>(HashBytes(p, size)) & (cap - 1);
        for (;;) {
            const u32 e = slots[slot];
            if ((e & 0xFFFF0000u) != stamp) {
                slots[slot] = stamp | k;
                first[k] = static_cast<int>(k);
                place[k] = static_cast<int>(s_unique->size());
                s_unique->push_back(k);
                break;
            }
            const u32 at = e & 0xFFFFu;
            if (SameBytes(data + static_cast<size_t>(at) * size, p, size)) {
                first[k] = static_cast<int>(at);
                place[k] = place[at];
                break;
            }
            slot = (slot + 1) & (cap - 1);
        }
    }
    s_repeats.unique = s_unique->data();
    return static_cast<u32>(s_unique->size());
}

// ---- Queued primitives ------------------------------------------------------------------------------

// Small triangle primitives (immediate strips of a few dozen vertices) are too small for the worker
// pool one by one. Their array elements are gathered at once (the arrays are read when they are
// drawn) and queued with a copy of the registers they were drawn under and the raster state taken
// then; their decoding, transform, lighting, clipping and set-up run later on the pool, for all
// queued primitives together: before anything uses the device (rasterising, copies, peeks, clears),
// before another kind of primitive, and when the queue is full. A large triangle primitive
// settles the queue and itself in one go. So the triangles are those of drawing the primitives
// one by one, binned in the same order with the same raster states. Registers that change start
// a new register set within the queue.
constexpr u32 kQueueMax = 1u << 15;  // vertices
constexpr size_t kQueueMaxSets = 256;

struct QueueSet {
    Regs regs;
    LightingProg lighting;
    u32 firstVert;
    u32 state;  // the raster state its primitives are drawn with
};

// A queued primitive's vertices: gathered (GatherVertex) from bytes[offset] on.
struct QueuedPrim {
    Plan plan;
    size_t offset;
    const QueueSet* set;
};

struct Queue {
    std::vector<u8> bytes;  // gathered vertices; grown only, nbytes in use
    size_t nbytes = 0;
    u32 nverts = 0;
    std::vector<TriangleRun> runs;
    std::vector<QueuedPrim> prims;  // of each run but the large primitive's
    std::vector<u32> states;  // of each run
    std::vector<QueueSet*> sets;  // grown only; nsets in use
    size_t nsets = 0;
    size_t tris = 0;  // triangles queued
    // A large primitive settled with the queue (the last run): its vertices follow the queued ones and
    // are decoded from its stream bytes (under the current registers) as the parts of triangles need them.
    const Plan* tailPlan = nullptr;
    const u8* tailData = nullptr;
};
Queue* s_queue = nullptr;

// ---- Deferred primitives ----------------------------------------------------------------------------

// Without pixel work (headless frames that nobody writes) primitives are kept, not drawn: their
// command bytes and the registers they were drawn under. A clearing display copy or a texture
// copy drops them unseen (DropDeferredPrimitives); anything else that uses the device (a copy
// without clear, a peek, too many kept) draws them first, as they would have been drawn when
// they came. Their arrays and textures are read then, as the console's graphics processor reads
// them when it gets to the commands. While primitives are kept the queue is empty.
constexpr size_t kDeferredMaxBytes = size_t{32} << 20;
constexpr size_t kDeferredMaxRegs = 2048;

struct Deferred {
    struct Prim {
        u32 regs;  // index into regs
        const u8* list;  // the command in a called display list, else null (at in bytes)
        size_t at, size;  // command bytes
    };
    std::vector<u8> bytes;  // grown only; nbytes in use
    size_t nbytes = 0;
    size_t nlisted = 0;  // bytes of the commands kept in display lists
    std::vector<Regs*> regs;  // grown only; nregs in use
    // Of each place in regs: the hash of its drawn registers (KeptPrimitivesKey), while regsHashed
    // holds. Frame after frame the same registers are kept in the same places: a place written
    // with the bytes it holds keeps its hash.
    std::vector<u64> regsHash;
    std::vector<u8> regsHashed;
    size_t nregs = 0;
    std::vector<Prim> prims;
};
Deferred* s_deferred = nullptr;
// The register write count (g_regsWrites) when the last primitive was kept: while it is the same,
// the registers are those kept last.
u64 s_keptWrites = 0;
bool s_replaying = false;  // drawing deferred primitives
// The registers are those of the last kept primitive: set by keeping one, cleared as a command
// stream starts (only streams, which hold primitives alone, come between two).
bool s_regsKept = false;
GXHostArrayReadHook s_arrayReadHook = nullptr;

// The arrays are about to be read.
inline void ReadingArrays() {
    if (s_arrayReadHook) s_arrayReadHook();
}
std::atomic<u32> s_dropped{0};

bool HasDeferred() { return s_deferred && !s_deferred->prims.empty(); }

bool Defers() { return !s_replaying && !s_observer && !g_submitTap && (g_copyReuse || !GXHostGetPixelWork()); }

void SettleQueue();

// The command bytes of a kept primitive.
inline const u8* KeptBytes(const Deferred& d, const Deferred::Prim& p) {
    return p.list ? p.list : d.bytes.data() + p.at;
}

// Keeps a primitive's command (its first three bytes and its vertex bytes) with the registers as
// they are. A command of a called display list (list, the whole command as it lies there) is kept
// by reference: the list is read when the primitive is drawn, as the graphics processor reads it,
// and is not changed before (a list recorded over kept ones copies them first, see
// CopyKeptFromList). Other commands are copied.
void DeferCommand(const u8* head, const u8* verts, size_t n, const u8* list) {
    if (g_verticesQueued && !HasDeferred()) SettleQueue();  // drawn before the kept ones
    HostAllocScope host;
    if (!s_deferred) s_deferred = new Deferred;
    Deferred& d = *s_deferred;
    const bool same = s_regsKept || s_keptWrites == g_regsWrites;
    assert(d.nregs == 0 || !same || std::memcmp(d.regs[d.nregs - 1], &g_regs, sizeof(Regs)) == 0);
    if (d.nregs == 0 || (!same && std::memcmp(d.regs[d.nregs - 1], &g_regs, sizeof(Regs)) != 0)) {
        if (d.nregs == d.regs.size()) {
            d.regs.push_back(new Regs);
            d.regsHash.push_back(0);
            d.regsHashed.push_back(0);
        }
        const size_t at = d.nregs++;
        if (!d.regsHashed[at] || std::memcmp(d.regs[at], &g_regs, sizeof(Regs)) != 0) {
            std::memcpy(d.regs[at], &g_regs, sizeof(Regs));
            d.regsHashed[at] = 0;
        }
    }
    s_regsKept = true;
    s_keptWrites = g_regsWrites;
    const size_t size = 3 + n;
    if (list) {
        d.prims.push_back({static_cast<u32>(d.nregs - 1), list, 0, size});
        d.nlisted += size;
    } else {
        if (d.bytes.size() < d.nbytes + size) d.bytes.resize(std::max(d.nbytes + size, 2 * d.bytes.size()));
        std::memcpy(d.bytes.data() + d.nbytes, head, 3);
        if (n) std::memcpy(d.bytes.data() + d.nbytes + 3, verts, n);
        d.prims.push_back({static_cast<u32>(d.nregs - 1), nullptr, d.nbytes, size});
        d.nbytes += size;
    }
    g_verticesQueued = true;  // every use of the device draws them first
    if (d.nbytes + d.nlisted >= kDeferredMaxBytes || d.nregs >= kDeferredMaxRegs) SettleVertices();
}

// Copies the kept commands that lie in [list, list + size) (about to be written), so that they draw
// what they held when they were kept.
void CopyKeptFromList(const u8* list, size_t size) {
    if (!HasDeferred()) return;
    Deferred& d = *s_deferred;
    const uintptr_t lo = reinterpret_cast<uintptr_t>(list), hi = lo + size;
    HostAllocScope host;
    for (Deferred::Prim& p : d.prims) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p.list);
        if (!p.list || at >= hi || at + p.size <= lo) continue;
        if (d.bytes.size() < d.nbytes + p.size) d.bytes.resize(std::max(d.nbytes + p.size, 2 * d.bytes.size()));
        std::memcpy(d.bytes.data() + d.nbytes, p.list, p.size);
        d.nlisted -= p.size;
        p.list = nullptr;
        p.at = d.nbytes;
        d.nbytes += p.size;
    }
}

bool DecodeAt(const u8* data, size_t size, int depth);

// Draws the kept primitives under their registers, then puts the current registers back.
void DrawDeferred() {
    Deferred& d = *s_deferred;
    // The decoder's buffers are the host's, as when a command stream is decoded.
    HostAllocScope host;
    static Regs* saved = new Regs;
    std::memcpy(saved, &g_regs, sizeof(Regs));
    s_replaying = true;
    size_t current = ~size_t{0};
    for (const Deferred::Prim& p : d.prims) {
        if (p.regs != current) {
            current = p.regs;
            std::memcpy(&RegsW(), d.regs[current], sizeof(Regs));
            MarkRasterDirty();
            MarkLightingDirty();
        }
        DecodeAt(KeptBytes(d, p), p.size, 0);
    }
    s_replaying = false;
    std::memcpy(&RegsW(), saved, sizeof(Regs));
    MarkRasterDirty();
    MarkLightingDirty();
    d.prims.clear();
    d.nbytes = 0;
    d.nlisted = 0;
    d.nregs = 0;
}


u32 PrimitiveTriangles(u8 prim, u32 n) {
    switch (prim) {
        case GX_QUADS: case 0x88: return n / 4 * 2;
        case GX_TRIANGLES: return n / 3;
        case GX_TRIANGLESTRIP: case GX_TRIANGLEFAN: return n > 2 ? n - 2 : 0;
        default: return 0;
    }
}

// Lists and quads repeat the vertices they share; strips and fans seldom do.
bool RepeatsVertices(u8 prim) { return prim == GX_TRIANGLES || prim == GX_QUADS || prim == 0x88; }

// A triangle primitive of at least two set-up parts (512 triangles).
bool ManyTriangles(u8 prim, u32 n) { return PrimitiveTriangles(prim, n) >= 512; }

// The device without settling the queue.
Device& QueuedDev() { return Unsettled([]() -> Device& { return Dev(); }); }

// The queue and tris more triangles settle without reaching the batch limit (so no flush drops
// the raster states they were queued with).
bool RoomInBatch(size_t tris) {
    const size_t queued = g_verticesQueued ? s_queue->tris : 0;
    return QueuedDev().tris.size() + kClippedTris * (queued + tris) < kMaxBatch;
}

bool Queueable(u8 prim, u32 count) {
    if (s_observer || g_submitTap || s_replaying || count >= 2 * kVertexChunk) return false;
    if (prim != GX_TRIANGLES && prim != GX_TRIANGLESTRIP && prim != GX_TRIANGLEFAN && prim != GX_QUADS && prim != 0x88)
        return false;
    return PoolIsParallel() && RoomInBatch(PrimitiveTriangles(prim, count));
}

// Decodes and transforms vertices [begin, end) of the queue (and its large primitive) into out; the
// bad fetches of the large primitive's vertices from owned on are counted (the queued ones were
// counted when they were drawn).
bool TransformQueued(void* ctx, int begin, int end, int owned, ClipVertex* out, int*) {
    const Queue& q = *static_cast<const Queue*>(ctx);
    // The last run starting at or before vertex begin.
    size_t r = static_cast<size_t>(std::upper_bound(q.runs.begin(), q.runs.end(), static_cast<u32>(begin),
                                                    [](u32 k, const TriangleRun& run) { return k < run.first; }) -
                                   q.runs.begin()) - 1;
    Vertex v;
    u32 bad = 0;
    for (int k = begin; k < end; ++k) {
        while (static_cast<u32>(k) >= q.runs[r].first + q.runs[r].n) ++r;
        const u32 i = static_cast<u32>(k) - q.runs[r].first;
        const QueueSet* set;
        if (r < q.prims.size()) {
            const QueuedPrim& p = q.prims[r];
            set = p.set;
            DecodeGathered(p.plan, q.bytes.data() + p.offset + static_cast<size_t>(i) * p.plan.gatheredSize,
                           set->regs.curPosMtx, v);
        } else {
            set = q.sets[q.nsets - 1];
            const u32 b = DecodeVertex(*q.tailPlan, q.tailData + static_cast<size_t>(i) * q.tailPlan->vertexSize, v);
            if (k >= owned) bad += b;
        }
        Transform(set->regs, set->lighting, v, out[k - begin]);
    }
    if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
    return false;
}

// The queue's register set for the next primitive: a new one when a register changed.
QueueSet& CurrentSet(Queue& q) {
    if (q.nsets == 0 || g_rasterDirty || std::memcmp(&q.sets[q.nsets - 1]->regs, &g_regs, sizeof(Regs)) != 0) {
        if (q.nsets == q.sets.size()) q.sets.push_back(new QueueSet);
        QueueSet& set = *q.sets[q.nsets++];
        std::memcpy(&set.regs, &g_regs, sizeof(Regs));
        set.lighting = CurrentLighting();
        set.firstVert = q.nverts;
        // The raster state (and its textures) as it is now.
        set.state = Unsettled([] { return CurrentState(); });
    }
    return *q.sets[q.nsets - 1];
}

void StartQueue() {
    if (!s_queue) s_queue = new Queue;
    Queue& q = *s_queue;
    if (g_verticesQueued && q.nsets >= kQueueMaxSets) SettleVertices();
    if (!g_verticesQueued) {
        q.nbytes = 0;
        q.nverts = 0;
        q.nsets = 0;
        q.tris = 0;
        q.runs.clear();
        q.prims.clear();
        q.states.clear();
    }
}

// Gathers a primitive's vertices onto the queue (their array elements read now).
void QueuePrimitive(const Plan& plan, u8 prim, const u8* data, u32 count) {
    StartQueue();
    Queue& q = *s_queue;
    const QueueSet& set = CurrentSet(q);
    const u32 first = q.nverts;
    const size_t at = q.nbytes, size = static_cast<size_t>(plan.gatheredSize);
    if (q.bytes.size() < at + count * size) q.bytes.resize(std::max(at + count * size, 2 * q.bytes.size()));
    u8* out = q.bytes.data() + at;
    u32 bad = 0;
    for (u32 k = 0; k < count; ++k)
        bad += GatherVertex(plan, data + static_cast<size_t>(k) * plan.vertexSize, out + k * size);
    if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
    q.nbytes = at + count * size;
    q.nverts = first + count;
    q.tris += PrimitiveTriangles(prim, count);
    q.runs.push_back({prim, first, count, &set.regs});
    q.prims.push_back({plan, at, &set});
    q.states.push_back(set.state);
    g_verticesQueued = true;
    if (q.nverts >= kQueueMax) SettleVertices();
}

// A large primitive drawn now with the queued ones: decoded, transformed and set up on the pool
// in one call. False when it does not fit (the queue is settled on its own first).
bool SettleWithQueue(const Plan& plan, u8 prim, const u8* data, u32 count) {
    if (!g_verticesQueued || s_queue->nsets >= kQueueMaxSets || !RoomInBatch(PrimitiveTriangles(prim, count)))
        return false;
    Queue& q = *s_queue;
    const QueueSet& set = CurrentSet(q);
    q.runs.push_back({prim, q.nverts, count, &set.regs});
    q.states.push_back(set.state);
    q.tailPlan = &plan;
    q.tailData = data;
    SettleVertices();
    return true;
}

// The plan GXBegin built for the immediate primitive, and the register write count then.
Plan s_immPlan;
u64 s_immPlanWrites = ~u64{0};

bool DecodeAt(const u8* data, size_t size, int depth) {
    size_t i = 0;
    Plan built;
    while (i < size) {
        const u8 op = data[i++];
        if (op == kOpNop) continue;
        if (op == kOpCallList) {
            if (size - i < sizeof(void*) + 4) return false;
            const u8* list;
            std::memcpy(&list, data + i, sizeof(void*));
            const u32 n = GetBE32(data + i + sizeof(void*));
            i += sizeof(void*) + 4;
            if (depth >= kMaxCallDepth) {
                Warn("display lists nested too deeply");
                return false;
            }
            if (list && !DecodeAt(list, n, depth + 1)) return false;
            continue;
        }
        if (op < 0x80 || op >= 0xC0) {
            Warn("unknown command 0x%02X in the command stream", op);
            return false;
        }
        if (size - i < 2) return false;
        u32 count = GetBE16(data + i);
        i += 2;
        const u8 prim = op & 0xF8;
        // The immediate primitive's plan is GXBegin's while no register was written since.
        const bool immediate = i == 3 && data == s_imm->data() && s_immPlanWrites == g_regsWrites;
        if (!immediate) BuildPlan(op & 7, built);
        const Plan& plan = immediate ? s_immPlan : built;
        if (plan.vertexSize == 0) {
            Warn("primitive without vertex attributes");
            return false;
        }
        const size_t need = static_cast<size_t>(count) * plan.vertexSize;
        size_t avail = need;
        if (size - i < need) {
            Warn("command stream ends inside a primitive");
            count = static_cast<u32>((size - i) / plan.vertexSize);
            avail = size - i;
        }
        if (Defers()) {
            u8 head[3] = {op, 0, 0};
            PutBE16(head + 1, static_cast<u16>(count));
            // A whole command of a display list is kept where it lies.
            const uintptr_t at = reinterpret_cast<uintptr_t>(data), imm = reinterpret_cast<uintptr_t>(s_imm->data());
            const bool inList = avail == need && !(imm <= at && at < imm + s_imm->size());
            DeferCommand(head, data + i, static_cast<size_t>(count) * plan.vertexSize, inList ? data + i - 3 : nullptr);
            i += avail;
            continue;
        }
        ReadingArrays();
        if (HasDeferred() && !s_replaying) SettleVertices();  // the kept ones come first
        if (Queueable(prim, count)) {
            QueuePrimitive(plan, prim, data + i, count);
            i += avail;
            continue;
        }
        const bool many =
            ManyTriangles(prim, count) && !s_observer && !g_submitTap && !s_replaying && PoolIsParallel();
        if (many && SettleWithQueue(plan, prim, data + i, count)) {
            i += avail;
            continue;
        }
        SettleVertices();
        const LightingProg& lighting = CurrentLighting();
        if (many) {
            // Decoded, transformed and set up part by part on the pool: one call. Each part makes
            // its vertices' positions, then lights and textures those of the triangles that draw
            // pixels.
            VertexJob job{&plan, data + i, nullptr, &lighting, nullptr, nullptr, count};
            job.repeats = plan.indexed && RepeatsVertices(prim);  // looked for within each part's range
            job.positions = true;
            const TriangleRun run{prim, 0, count, nullptr};
            SubmitTriangleRuns(&run, 1, nullptr, static_cast<int>(count), &DecodeTransformRange, &job, &ShadeJobVertex);
            i += avail;
            continue;
        }
        // Grown only: every vertex used is written below.
        if (s_verts->size() < count) s_verts->resize(count);
        ClipVertex* out = s_verts->data();
        if (s_observer) {
            if (!s_observed) s_observed = new std::vector<GXHostVertex>;
            s_observed->resize(count);
        }
        VertexJob job{&plan, data + i, out, &lighting, nullptr, nullptr, count};
        // Set up on this thread, triangles light and texture only the vertices of those that
        // draw pixels.
        job.positions = !s_observer && !g_submitTap && !PoolIsParallel() && PrimitiveTriangles(prim, count) > 0;
        if (!s_observer && plan.indexed && RepeatsVertices(prim) && count >= 8) {
            job.count = FindRepeats(data + i, count, plan.vertexSize);
            if (job.count < count) job.list = s_repeats.unique, job.bad = s_bad->data();
            else job.count = count;
            // Positions only: the vertices made go one after the other (fewer cache lines).
            job.dense = job.list && job.positions;
        }
        if (!s_observer && job.count >= 2 * kVertexChunk && PoolIsParallel()) {
            // Each vertex depends on its own bytes and the registers alone: chunks on the workers.
            // At least two chunks a thread, of kMinVertexChunk vertices or more.
            const u32 perThread = (job.count + 2 * PoolThreads() - 1) / (2 * PoolThreads());
            job.chunk = std::max(kMinVertexChunk, std::min(kVertexChunk, perThread));
            RunParallel(static_cast<int>((job.count + job.chunk - 1) / job.chunk), &VertexChunk, &job);
        } else if (!s_observer) {
            // Dense positions are made as set-up reaches them.
            if (!job.dense) TransformRange(job, 0, job.count);
        } else {
            Vertex v;
            for (u32 k = 0; k < count; ++k) {
                const u32 bad = DecodeVertex(plan, data + i + static_cast<size_t>(k) * plan.vertexSize, v);
                if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
                Observe(v, (*s_observed)[k]);
                Transform(g_regs, lighting, v, out[k]);
            }
        }
        if (job.list) {
            // The triangles read a repeat at its first vertex.
            const int* first = s_repeats.first;
            if (job.dense)
                SubmitTriangles(prim, out, static_cast<int>(count), s_repeats.place, &ShadeJobVertex, &job, job.list,
                                static_cast<int>(job.count), &PositionJobRange);
            else
                SubmitTriangles(prim, out, static_cast<int>(count), first, job.positions ? &ShadeJobVertex : nullptr,
                                &job);
            // Every vertex counts its first's bad fetches (its own for a first).
            u32 bad = 0;
            for (u32 k = 0; k < count; ++k) bad += job.bad[first[k]];
            if (bad) s_badFetches.fetch_add(bad, std::memory_order_relaxed);
            i += avail;
            continue;
        }
        if (job.positions) {
            SubmitTriangles(prim, out, static_cast<int>(count), nullptr, &ShadeJobVertex, &job);
            i += avail;
            continue;
        }
        if (s_observer)
            s_observer(s_observerCtx, static_cast<GXPrimitive>(prim), s_observed->data(), static_cast<int>(count));
        Assemble(prim, out, static_cast<int>(count));
        i += avail;
    }
    return true;
}

void CompleteImmediate() {
    const size_t n = static_cast<size_t>(s_wp - s_imm->data());
    s_mode = kIdle;
    s_wp = s_wend = nullptr;
    DecodeCommands(s_imm->data(), n);
}

}  // namespace

bool g_verticesQueued = false;

namespace {

void SettleQueue() {
    g_verticesQueued = false;
    Queue& q = *s_queue;
    HostAllocScope host;
    // Transformed and lit as the parts of triangles need them.
    const u32 nv = q.nverts + (q.tailPlan ? q.runs.back().n : 0);
    SubmitTriangleRunsIn(q.runs.data(), q.states.data(), static_cast<int>(q.runs.size()), static_cast<int>(nv),
                         &TransformQueued, &q);
    q.tailPlan = nullptr;
    q.tailData = nullptr;
    q.nbytes = 0;
    q.nverts = 0;
    q.nsets = 0;
    q.tris = 0;
    q.runs.clear();
    q.prims.clear();
    q.states.clear();
}

}  // namespace

void SettleVertices() {
    if (!g_verticesQueued) return;
    ReadingArrays();
    if (HasDeferred()) {
        g_verticesQueued = false;
        DrawDeferred();
        return;
    }
    SettleQueue();
}

bool g_copyReuse = false;

bool KeptPrimitivesKey(s32 x0, s32 y0, s32 x1, s32 y1, u64& key) {
    if (!HasDeferred()) return false;
    Deferred& d = *s_deferred;
    // Only what a drawn picture depends on: draw-done and draw-sync are not pixels.
    constexpr size_t kDrawnRegs = offsetof(Regs, drawDoneCb);
    struct Span {
        const u8* base;
        u32 size;
        bool operator<(const Span& o) const { return base != o.base ? base < o.base : size < o.size; }
        bool operator==(const Span& o) const { return base == o.base && size == o.size; }
    };
    HostAllocScope host;
    static std::vector<Span>* s_spans = new std::vector<Span>;
    std::vector<Span>& spans = *s_spans;
    spans.clear();
    u64 h = MixHash(d.nregs, d.prims.size());
    u32 lastMaps = 0;
    for (size_t r = 0; r < d.nregs; ++r) {
        const Regs& regs = *d.regs[r];
        s32 sx0, sy0, sx1, sy1;
        if (ScissorBox(regs, sx0, sy0, sx1, sy1) && (sx0 < x0 || sy0 < y0 || sx1 > x1 || sy1 > y1)) return false;
        if (!d.regsHashed[r]) {
            d.regsHash[r] = gx::HashBytes(reinterpret_cast<const u8*>(&regs), kDrawnRegs);
            d.regsHashed[r] = 1;
        }
        h = MixHash(h, d.regsHash[r]);
        for (int a = GX_VA_POS; a < kNumAttrs; ++a) {
            if (regs.vtxDesc[a] != GX_INDEX8 && regs.vtxDesc[a] != GX_INDEX16) continue;
            const Array& arr = regs.arrays[a];
            if (!arr.base || arr.size == 0) return false;
            spans.push_back({arr.base, arr.size});
        }
        const u32 maps = SampledTextureMaps(regs);
        for (int m = 0; m < 8; ++m) {
            if (!(maps >> m & 1u)) continue;
            // Most registers sample what the ones before did.
            const GXTexObj& obj = regs.texMap[m];
            if ((lastMaps >> m & 1u) && std::memcmp(&d.regs[r - 1]->texMap[m], &obj, sizeof obj) == 0) continue;
            h = MixHash(h, TextureContentKey(obj));
        }
        lastMaps = maps;
    }
    // The kept commands lie one after the other, or in their display lists.
    for (const Deferred::Prim& p : d.prims) h = MixHash(h, (static_cast<u64>(p.regs) << 32) ^ p.size);
    if (d.nlisted == 0) {
        h = MixHash(h, gx::HashBytes(d.bytes.data(), d.nbytes));
    } else {
        for (const Deferred::Prim& p : d.prims) h = MixHash(h, gx::HashBytes(KeptBytes(d, p), p.size));
    }
    // Each array once, as it is when the primitives would be drawn.
    ReadingArrays();
    std::sort(spans.begin(), spans.end());
    spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
    for (const Span& sp : spans)
        h = MixHash(MixHash(h, reinterpret_cast<uintptr_t>(sp.base)), gx::HashBytes(sp.base, static_cast<size_t>(sp.size)));
    key = h;
    return true;
}

void AddBadFetches(u32 n) { s_badFetches.fetch_add(n, std::memory_order_relaxed); }

void ForgetKeptPrimitives() {
    if (!HasDeferred()) return;
    Deferred& d = *s_deferred;
    d.prims.clear();
    d.nbytes = 0;
    d.nlisted = 0;
    d.nregs = 0;
    g_verticesQueued = false;  // the queue is empty while primitives are kept
}

void DropDeferredPrimitives() {
    if (!HasDeferred()) return;
    s_dropped.fetch_add(static_cast<u32>(s_deferred->prims.size()), std::memory_order_relaxed);
    ForgetKeptPrimitives();
}

bool DecodeCommands(const u8* data, size_t size) {
    s_regsKept = false;
    EnsureBuffers();
    HostAllocScope host;
    return DecodeAt(data, size, 0);
}

void ResetVertexPipe() {
    DropDeferredPrimitives();
    s_dropped.store(0, std::memory_order_relaxed);
    g_verticesQueued = false;  // the raster is reset with the pipe
    s_wp = s_wend = nullptr;
    s_mode = kIdle;
    s_recording = false;
    s_listStart = s_listEnd = nullptr;
    s_listOverflow = false;
    s_badFetches.store(0, std::memory_order_relaxed);
}

}  // namespace gx

using namespace gx;

u32 GXHostBadFetchCount(void) { return s_badFetches.load(std::memory_order_relaxed); }

u32 GXHostDroppedPrimitiveCount(void) { return s_dropped.load(std::memory_order_relaxed); }

void GXHostSetArrayReadHook(GXHostArrayReadHook hook) { s_arrayReadHook = hook; }

void GXHostSetVertexObserver(GXHostVertexObserver observer, void* ctx) {
    SettleVertices();
    s_observer = observer;
    s_observerCtx = ctx;
}

// ---- Primitives --------------------------------------------------------------------------------------

void GXBegin(GXPrimitive type, GXVtxFmt fmt, u16 nverts) {
    EnsureBuffers();
    if (s_mode == kImmediate) {
        Warn("GXBegin before the previous primitive was complete");
        CompleteImmediate();
    }
    u8 head[3] = {static_cast<u8>((type & 0xF8) | (fmt & 7)), 0, 0};
    PutBE16(head + 1, nverts);
    if (s_recording) {
        Emit(head, 3);  // into the list; vertex data follows
        return;
    }
    if (nverts == 0) return;
    Plan& plan = s_immPlan;
    BuildPlan(fmt & 7, plan);
    s_immPlanWrites = g_regsWrites;
    if (plan.vertexSize == 0) return;
    const size_t total = 3 + static_cast<size_t>(nverts) * plan.vertexSize;
    {
        HostAllocScope host;
        if (s_imm->size() < total) s_imm->resize(total);
    }
    std::memcpy(s_imm->data(), head, 3);
    s_wp = s_imm->data() + 3;
    s_wend = s_imm->data() + total;
    s_mode = kImmediate;
}

// A primitive short of vertices draws the complete ones it has.
void GXEnd(void) {
    if (s_mode == kImmediate) {
        Warn("GXEnd before all vertices of the primitive were given");
        CompleteImmediate();
    }
}

namespace {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// One swapped store a value.
inline void PutBE(u8* p, u8 v) { p[0] = v; }
inline void PutBE(u8* p, u16 v) {
    v = __builtin_bswap16(v);
    std::memcpy(p, &v, 2);
}
inline void PutBE(u8* p, u32 v) {
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
inline void PutBE(u8* p, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    PutBE(p, v);
}
#else
inline void PutBE(u8* p, u8 v) { p[0] = v; }
inline void PutBE(u8* p, u16 v) { PutBE16(p, v); }
inline void PutBE(u8* p, u32 v) { PutBE32(p, v); }
inline void PutBE(u8* p, f32 v) { PutF32(p, v); }
#endif

// Writes the values as T, big-endian: straight to the target while it has room, else through Emit
// (which ends or drops what does not fit).
template <typename T, typename... Vs>
inline void EmitAs(Vs... vs) {
    constexpr size_t n = sizeof(T) * sizeof...(Vs);
    if (static_cast<size_t>(s_wend - s_wp) >= n) {
        u8* p = s_wp;
        size_t o = 0;
        ((PutBE(p + sizeof(T) * o++, static_cast<T>(vs))), ...);
        s_wp = p + n;
        if (s_mode == kImmediate && s_wp == s_wend) CompleteImmediate();
        return;
    }
    u8 b[n];
    size_t o = 0;
    ((PutBE(b + sizeof(T) * o++, static_cast<T>(vs))), ...);
    Emit(b, sizeof b);
}
}  // namespace

void GXPosition3f32(f32 x, f32 y, f32 z) { EmitAs<f32>(x, y, z); }
void GXPosition2f32(f32 x, f32 y) { EmitAs<f32>(x, y); }
void GXPosition3s16(s16 x, s16 y, s16 z) { EmitAs<u16>(x, y, z); }
void GXPosition2s16(s16 x, s16 y) { EmitAs<u16>(x, y); }
void GXPosition3u16(u16 x, u16 y, u16 z) { EmitAs<u16>(x, y, z); }
void GXPosition2u16(u16 x, u16 y) { EmitAs<u16>(x, y); }
void GXPosition3s8(s8 x, s8 y, s8 z) { EmitAs<u8>(x, y, z); }
void GXPosition2s8(s8 x, s8 y) { EmitAs<u8>(x, y); }
void GXPosition3u8(u8 x, u8 y, u8 z) { EmitAs<u8>(x, y, z); }
void GXPosition2u8(u8 x, u8 y) { EmitAs<u8>(x, y); }
void GXPosition1x16(u16 index) { EmitAs<u16>(index); }
void GXPosition1x8(u8 index) { EmitAs<u8>(index); }
void GXNormal3f32(f32 x, f32 y, f32 z) { EmitAs<f32>(x, y, z); }
void GXNormal3s16(s16 x, s16 y, s16 z) { EmitAs<u16>(x, y, z); }
void GXNormal3s8(s8 x, s8 y, s8 z) { EmitAs<u8>(x, y, z); }
void GXNormal1x16(u16 index) { EmitAs<u16>(index); }
void GXNormal1x8(u8 index) { EmitAs<u8>(index); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) { EmitAs<u8>(r, g, b, a); }
void GXColor3u8(u8 r, u8 g, u8 b) { EmitAs<u8>(r, g, b); }
void GXColor1u32(u32 rgba) { EmitAs<u32>(rgba); }
void GXColor1u16(u16 packed) { EmitAs<u16>(packed); }
void GXColor1x16(u16 index) { EmitAs<u16>(index); }
void GXColor1x8(u8 index) { EmitAs<u8>(index); }
void GXTexCoord2f32(f32 s, f32 t) { EmitAs<f32>(s, t); }
void GXTexCoord1f32(f32 s) { EmitAs<f32>(s); }
void GXTexCoord2s16(s16 s, s16 t) { EmitAs<u16>(s, t); }
void GXTexCoord2u16(u16 s, u16 t) { EmitAs<u16>(s, t); }
void GXTexCoord2s8(s8 s, s8 t) { EmitAs<u8>(s, t); }
void GXTexCoord2u8(u8 s, u8 t) { EmitAs<u8>(s, t); }
void GXTexCoord1x16(u16 index) { EmitAs<u16>(index); }
void GXTexCoord1x8(u8 index) { EmitAs<u8>(index); }
void GXMatrixIndex1u8(u8 index) { EmitAs<u8>(index); }

// ---- Display lists -----------------------------------------------------------------------------------

// Lists hold primitives (and calls of other lists). State calls made while a list is recorded
// take effect at once and are not recorded.
void GXBeginDisplayList(void* list, u32 size) {
    EnsureBuffers();
    if (s_mode == kImmediate) {
        Warn("GXBeginDisplayList inside a primitive");
        s_mode = kIdle;
    }
    CopyKeptFromList(static_cast<const u8*>(list), list ? size : 0);  // kept commands read the old bytes
    s_recording = true;
    s_listOverflow = list == nullptr;
    s_listStart = static_cast<u8*>(list);
    s_listEnd = s_listStart ? s_listStart + (size & ~31u) : nullptr;
    s_wp = s_listStart;
    s_wend = s_listEnd;
    s_mode = kList;
}

u32 GXEndDisplayList(void) {
    if (!s_recording) return 0;
    u8* wp = s_wp;
    s_recording = false;
    s_mode = kIdle;
    s_wp = s_wend = nullptr;
    if (s_listOverflow || !s_listStart) return 0;
    // Pad with no-operations to a multiple of 32 bytes; the capacity is one.
    size_t n = static_cast<size_t>(wp - s_listStart);
    const size_t padded = (n + 31) & ~static_cast<size_t>(31);
    std::memset(wp, kOpNop, padded - n);
    return static_cast<u32>(padded);
}

void GXCallDisplayList(const void* list, u32 nbytes) {
    if (!list || nbytes == 0) return;
    if (s_recording) {
        u8 cmd[1 + sizeof(void*) + 4];
        cmd[0] = kOpCallList;
        std::memcpy(cmd + 1, &list, sizeof(void*));
        PutBE32(cmd + 1 + sizeof(void*), nbytes);
        Emit(cmd, sizeof cmd);
        return;
    }
    DecodeCommands(static_cast<const u8*>(list), nbytes);
}
