// The pixel kernels' source (see gx_span.h), included once per instruction set by
// gx_span_sse2.cpp, gx_span_avx2.cpp and gx_span_avx512.cpp inside their own namespace. Vectors
// are GCC vector types of 32 bytes (eight 32-bit lanes; the AVX-512 build's sampler also takes
// sixteen in 64 bytes); the compiler lowers them to the file's instruction set. Floating-point
// steps are single IEEE operations (never fused), integer steps are exact, so every build gives
// the bits of the scalar definitions.
// The including file has included <algorithm>, <cmath>, <cstring>, <immintrin.h> and
// gx_span.h, set the target and defines FC_GX_AVX2 for the AVX2 and AVX-512 builds, FC_GX_AVX512
// for the latter.
namespace {

using namespace gx;

typedef s32 VI __attribute__((vector_size(32)));
typedef u32 VU __attribute__((vector_size(32)));
typedef f32 VF __attribute__((vector_size(32)));
typedef u16 VW __attribute__((vector_size(32)));  // sixteen 16-bit lanes
typedef f64 VD __attribute__((vector_size(32)));  // four doubles
typedef s32 VI4 __attribute__((vector_size(16)));

template <typename V>
inline V Load(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V>
inline void Store(void* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
inline VI Splat(s32 v) { return VI{v, v, v, v, v, v, v, v}; }
inline VU SplatU(u32 v) { return VU{v, v, v, v, v, v, v, v}; }
inline VF SplatF(f32 v) { return VF{v, v, v, v, v, v, v, v}; }
inline VW SplatW(u16 v) { return VW{v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v}; }
inline VI Min(VI a, VI b) { return a < b ? a : b; }
inline VI Max(VI a, VI b) { return a > b ? a : b; }
inline VW MinW(VW a, VW b) { return a < b ? a : b; }

// Whether any lane of v is not zero (one vector test, not a lane-by-lane reduction).
inline bool AnyLane(VU v) {
#if FC_GX_AVX2
    const __m256i x = (__m256i)v;
    return !_mm256_testz_si256(x, x);
#else
    __m128i h[2];
    std::memcpy(h, &v, sizeof h);
    const __m128i x = _mm_or_si128(h[0], h[1]);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) != 0xFFFF;
#endif
}

// Texels at the given indices of a level: one load when the indices are consecutive (a row of
// texels drawn at its size), else eight (faster than a gather instruction on many processors).
inline VU Gather(const u32* base, VI idx) {
    const VI iota = {0, 1, 2, 3, 4, 5, 6, 7};
    const VI run = idx - (Splat(idx[0]) + iota);
    if (!AnyLane((VU)run)) return Load<VU>(base + idx[0]);
    return VU{base[idx[0]], base[idx[1]], base[idx[2]], base[idx[3]],
              base[idx[4]], base[idx[5]], base[idx[6]], base[idx[7]]};
}

// The texels at idx and idx + 1 of each lane (neighbours on a row, in memory next to each other).
inline void GatherPairs(const u32* base, VI idx, VU& first, VU& second) {
    const VI iota = {0, 1, 2, 3, 4, 5, 6, 7};
    const VI run = idx - (Splat(idx[0]) + iota);
    if (!AnyLane((VU)run)) {
        first = Load<VU>(base + idx[0]);
        second = Load<VU>(base + idx[0] + 1);
        return;
    }
    typedef u64 VL __attribute__((vector_size(32)));
    auto pair = [&](int j) {
        u64 p;
        std::memcpy(&p, base + idx[j], 8);
        return p;
    };
    const VU a = (VU)(VL{pair(0), pair(1), pair(2), pair(3)}), b = (VU)(VL{pair(4), pair(5), pair(6), pair(7)});
#if defined(__clang__)
    first = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    second = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
#else
    first = __builtin_shuffle(a, b, VU{0, 2, 4, 6, 8, 10, 12, 14});
    second = __builtin_shuffle(a, b, VU{1, 3, 5, 7, 9, 11, 13, 15});
#endif
}

// ---- Depth ------------------------------------------------------------------------------------------------

// The scalar loop adds dz to a double for each pixel and rounds. Here the value of pixel k is
// z + k dz (two roundings); both lie within (k / 2 + 2) units in the last place of the largest
// magnitude from the exact value, so they round alike unless the value is that near a
// rounding boundary: then the caller steps the loop itself.
bool KGenDepth(f64 z, f64 dz, int n, u32* out) {
    const int nr = RoundLanes(n);
    if (dz == 0.0) {  // every step leaves z as it is
        const u32 v = z <= 0.0 ? 0u : (z >= kZMax ? kZMax : static_cast<u32>(z + 0.5));
        for (int i = 0; i < nr; i += kLanes) Store(out + i, SplatU(v));
        return true;
    }
    const f64 zEnd = z + dz * (nr - 1);
    const f64 mag = std::max(std::max(std::fabs(z), std::fabs(zEnd)), std::fabs(dz * nr)) + 1.0;
    if (!(mag < 1e300)) return false;  // not finite
    const f64 eps = (nr / 2 + 4) * mag * 2.3e-16;  // (n / 2 + 4) units of 2^-52 relative
    if (!(eps < 0.01)) return false;
    const VD lane = {0.0, 1.0, 2.0, 3.0};
    const VD zmax = {kZMax, kZMax, kZMax, kZMax};
    const VD zero = {0.0, 0.0, 0.0, 0.0};
    const VD half = {0.5, 0.5, 0.5, 0.5};
    const VD lo = {eps, eps, eps, eps}, hi = 1.0 - lo;
    const VD vz = {z, z, z, z}, vdz = {dz, dz, dz, dz};
    typedef s64 VL __attribute__((vector_size(32)));
    VL bad = {0, 0, 0, 0};
    for (int i = 0; i < nr; i += 4) {
        const VD k = lane + static_cast<f64>(i);
        VD v = vz + k * vdz;
        v = v > zero ? v : zero;
        v = v < zmax ? v : zmax;
        const VD r = v + half;
        const VI4 iv = __builtin_convertvector(r, VI4);
        const VD frac = r - __builtin_convertvector(iv, VD);
        bad |= (frac < lo) | (frac > hi);
        Store(out + i, iv);
    }
    return !(bad[0] | bad[1] | bad[2] | bad[3]);
}

// ---- Channel colours --------------------------------------------------------------------------------------

inline u32 FixedByte(s64 v) {
    v = (v + 0x8000) >> 16;
    return static_cast<u32>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void KGenColor(const s64* c, const s64* dc, int n, u32* out) {
    const int nr = RoundLanes(n);
    if ((dc[0] | dc[1] | dc[2] | dc[3]) == 0) {  // one colour over the primitive
        const VU px = SplatU(FixedByte(c[0]) | FixedByte(c[1]) << 8 | FixedByte(c[2]) << 16 | FixedByte(c[3]) << 24);
        for (int i = 0; i < nr; i += kLanes) Store(out + i, px);
        return;
    }
    bool fits = true;
    for (int k = 0; k < 4; ++k) {
        const s64 end = c[k] + dc[k] * (nr - 1);
        fits &= c[k] > -(1ll << 30) && c[k] < (1ll << 30) && end > -(1ll << 30) && end < (1ll << 30);
    }
    if (!fits) {
        for (int i = 0; i < nr; ++i) {
            u32 v = 0;
            for (int k = 0; k < 4; ++k) v |= FixedByte(c[k] + dc[k] * i) << (8 * k);
            out[i] = v;
        }
        return;
    }
    const VU iota = {0, 1, 2, 3, 4, 5, 6, 7};
    // Lanes and steps wrap harmlessly past the last vector of a short span. The rounding is
    // folded into the start values; the channels are spelt out so that they stay in registers.
    auto start = [&](int k) {
        return (VU)(SplatU(static_cast<u32>(c[k]) + 0x8000u) + iota * static_cast<u32>(dc[k]));
    };
    auto stride = [&](int k) { return SplatU(static_cast<u32>(dc[k]) * 8u); };
    VU r = start(0), g = start(1), b = start(2), a = start(3);
    const VU dr = stride(0), dg = stride(1), db = stride(2), da = stride(3);
    const VI lo = Splat(0), hi = Splat(255);
    auto byte = [&](VU v) { return (VU)Min(Max((VI)v >> 16, lo), hi); };
    for (int i = 0; i < nr; i += kLanes) {
        Store(out + i, byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24);
        r += dr, g += dg, b += db, a += da;
    }
}

// ---- Depth and alpha tests --------------------------------------------------------------------------------

template <int kFunc>
inline VU CompareU(VU a, VU b) {
    switch (kFunc) {
        case GX_NEVER: return SplatU(0);
        case GX_LESS: return (VU)(a < b);
        case GX_EQUAL: return (VU)(a == b);
        case GX_LEQUAL: return (VU)(a <= b);
        case GX_GREATER: return (VU)(a > b);
        case GX_NEQUAL: return (VU)(a != b);
        case GX_GEQUAL: return (VU)(a >= b);
        default: return SplatU(~0u);
    }
}

// Lanes of the vector at i that lie before n.
inline VU LanesBefore(int n, int i) {
    const VI iota = {0, 1, 2, 3, 4, 5, 6, 7};
    return (VU)(iota < Splat(n - i));
}

template <int kFunc>
bool DepthTestT(bool update, const u32* z, u32* rows, u32* live, const SpanRun* runs, int nruns) {
    VU any = SplatU(0);
    for (int r = 0; r < nruns; ++r) {
        const int n = runs[r].len;
        const u32* zr = z + runs[r].off;
        u32* lr = live + runs[r].off;
        u32* row = rows + runs[r].at;
        for (int i = 0; i < n; i += kLanes) {
            const VU in = LanesBefore(n, i);
            const VU vz = Load<VU>(zr + i), vb = Load<VU>(row + i), old = Load<VU>(lr + i);
            const VU l = old & CompareU<kFunc>(vz, vb) & in;
            Store(lr + i, l | (old & ~in));
            if (update) Store(row + i, (vz & l) | (vb & ~l));
            any |= l;
        }
    }
    return AnyLane(any);
}

bool KDepthTest(u8 func, bool update, const u32* z, u32* rows, u32* live, const SpanRun* runs, int nruns) {
    switch (func) {
        case GX_NEVER: return DepthTestT<GX_NEVER>(update, z, rows, live, runs, nruns);
        case GX_LESS: return DepthTestT<GX_LESS>(update, z, rows, live, runs, nruns);
        case GX_EQUAL: return DepthTestT<GX_EQUAL>(update, z, rows, live, runs, nruns);
        case GX_LEQUAL: return DepthTestT<GX_LEQUAL>(update, z, rows, live, runs, nruns);
        case GX_GREATER: return DepthTestT<GX_GREATER>(update, z, rows, live, runs, nruns);
        case GX_NEQUAL: return DepthTestT<GX_NEQUAL>(update, z, rows, live, runs, nruns);
        case GX_GEQUAL: return DepthTestT<GX_GEQUAL>(update, z, rows, live, runs, nruns);
        default: return DepthTestT<GX_ALWAYS>(update, z, rows, live, runs, nruns);
    }
}

inline VU CompareFn(u8 func, VU a, VU b) {
    switch (func) {
        case GX_NEVER: return CompareU<GX_NEVER>(a, b);
        case GX_LESS: return CompareU<GX_LESS>(a, b);
        case GX_EQUAL: return CompareU<GX_EQUAL>(a, b);
        case GX_LEQUAL: return CompareU<GX_LEQUAL>(a, b);
        case GX_GREATER: return CompareU<GX_GREATER>(a, b);
        case GX_NEQUAL: return CompareU<GX_NEQUAL>(a, b);
        case GX_GEQUAL: return CompareU<GX_GEQUAL>(a, b);
        default: return CompareU<GX_ALWAYS>(a, b);
    }
}

bool KAlphaTest(const RasterState& s, const u32* src, u32* live, int n) {
    n = RoundLanes(n);
    const VU r0 = SplatU(s.alphaRef0), r1 = SplatU(s.alphaRef1);
    VU any = SplatU(0);
    for (int i = 0; i < n; i += kLanes) {
        const VU a = Load<VU>(src + i) >> 24;
        const VU p0 = CompareFn(s.alphaComp0, a, r0), p1 = CompareFn(s.alphaComp1, a, r1);
        VU pass;
        switch (s.alphaOp) {
            case GX_AOP_AND: pass = p0 & p1; break;
            case GX_AOP_OR: pass = p0 | p1; break;
            case GX_AOP_XOR: pass = p0 ^ p1; break;
            default: pass = ~(p0 ^ p1); break;
        }
        const VU l = Load<VU>(live + i) & pass;
        Store(live + i, l);
        any |= l;
    }
    return AnyLane(any);
}

// ---- Texture coordinates and sampling ---------------------------------------------------------------------

void KProject(f32* s, f32* t, const f32* q, int n) {
    n = RoundLanes(n);
    const VF one = SplatF(1.0f);
    for (int i = 0; i < n; i += kLanes) {
        const VF iq = one / Load<VF>(q + i);
        Store(s + i, Load<VF>(s + i) * iq);
        Store(t + i, Load<VF>(t + i) * iq);
    }
}

// detail::ToFixed8 of eight coordinates.
inline VI ToFixed8(VF u) {
    VF v = u * 256.0f;
    const VF lo = SplatF(-1073741824.0f), hi = SplatF(1073741824.0f);
    v = v > lo ? v : lo;  // also NaN
    v = v < hi ? v : hi;
#if FC_GX_AVX2
    // Rounded down by the processor, then converted (exact: the value is already whole).
    __m256 f;
    std::memcpy(&f, &v, sizeof f);
    f = _mm256_floor_ps(f);
    std::memcpy(&v, &f, sizeof v);
    return __builtin_convertvector(v, VI);
#else
    const VI i = __builtin_convertvector(v, VI);
    return i + (__builtin_convertvector(i, VF) > v);
#endif
}

// detail::WrapT for the sampler's kind of an axis, for a vector of eight or sixteen lanes; lanes
// of the kinds without a vector form are wrapped one by one.
template <typename V>
inline V WrapV(V i, s32 n, int kind) {
    switch (kind) {
        case detail::kRepeatPow2: return i & (n - 1);
        case detail::kMirror:
            if ((n & (n - 1)) == 0) {
                const V m = i & (2 * n - 1);
                return m >= n ? (2 * n - 1) - m : m;
            }
            for (size_t j = 0; j < sizeof(V) / 4; ++j) i[j] = detail::WrapT<detail::kMirror>(i[j], n);
            return i;
        case detail::kRepeat:
            for (size_t j = 0; j < sizeof(V) / 4; ++j) i[j] = detail::WrapT<detail::kRepeat>(i[j], n);
            return i;
        default: {
            const V low = i > 0 ? i : V{};
            return low < n - 1 ? low : V{} + (n - 1);
        }
    }
}

// detail::LerpTexel: each channel (a (256 - f) + b f + 128) / 256, in 16-bit lanes (W: the
// 16-bit vector of U's size).
template <typename W, typename U>
inline U LerpLanes(U a, U b, U f) {
    const U m = U{} + 0x00FF00FFu;
    const U g = (U{} + 256u) - f;
    const W f16 = (W)(f | (f << 16)), g16 = (W)(g | (g << 16));
    const W half = W{} + static_cast<u16>(0x80);
    const W rb = ((W)(a & m) * g16 + (W)(b & m) * f16 + half) >> 8;
    const W ag = ((W)((a >> 8) & m) * g16 + (W)((b >> 8) & m) * f16 + half) & static_cast<u16>(0xFF00);
    return (U)(rb | ag);
}
inline VU Lerp(VU a, VU b, VU f) { return LerpLanes<VW>(a, b, f); }

#if FC_GX_AVX512
// Sixteen lanes in one register: the sampler's vectors where the processor has AVX-512.
typedef s32 VI16 __attribute__((vector_size(64)));
typedef u32 VU16 __attribute__((vector_size(64)));
typedef f32 VF16 __attribute__((vector_size(64)));
typedef u16 VW32 __attribute__((vector_size(64)));

inline bool AnyLane(VU16 v) {
    __m512i x;
    std::memcpy(&x, &v, sizeof x);
    return _mm512_test_epi32_mask(x, x) != 0;
}

inline VI16 ToFixed8(VF16 u) {
    VF16 v = u * 256.0f;
    const VF16 lo = VF16{} - 1073741824.0f, hi = VF16{} + 1073741824.0f;
    v = v > lo ? v : lo;  // also NaN
    v = v < hi ? v : hi;
    __m512 f;
    std::memcpy(&f, &v, sizeof f);
    // Rounded down by the processor (the masked form: the plain one reads an undefined source).
    f = _mm512_mask_roundscale_ps(f, static_cast<__mmask16>(0xFFFF), f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    std::memcpy(&v, &f, sizeof v);
    return __builtin_convertvector(v, VI16);
}

inline VI16 Iota16() { return VI16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; }

inline VU16 Gather(const u32* base, VI16 idx) {
    if (!AnyLane((VU16)(idx - (idx[0] + Iota16())))) return Load<VU16>(base + idx[0]);
    VU16 out;
    for (int j = 0; j < 16; ++j) out[j] = base[idx[j]];
    return out;
}

inline void GatherPairs(const u32* base, VI16 idx, VU16& first, VU16& second) {
    if (!AnyLane((VU16)(idx - (idx[0] + Iota16())))) {
        first = Load<VU16>(base + idx[0]);
        second = Load<VU16>(base + idx[0] + 1);
        return;
    }
    typedef u64 VL __attribute__((vector_size(64)));
    auto pair = [&](int j) {
        u64 p;
        std::memcpy(&p, base + idx[j], 8);
        return p;
    };
    const VU16 a = (VU16)(VL{pair(0), pair(1), pair(2), pair(3), pair(4), pair(5), pair(6), pair(7)});
    const VU16 b = (VU16)(VL{pair(8), pair(9), pair(10), pair(11), pair(12), pair(13), pair(14), pair(15)});
#if defined(__clang__)
    first = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    second = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
#else
    first = __builtin_shuffle(a, b, VU16{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30});
    second = __builtin_shuffle(a, b, VU16{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31});
#endif
}

inline VU16 Lerp(VU16 a, VU16 b, VU16 f) { return LerpLanes<VW32>(a, b, f); }
#endif

// The texels of one vector of pixels (F, I, U: its float, signed and unsigned lanes) at s, t
// into out; ks and kt are the axes' wrap kinds.
template <bool kLinear, typename F, typename I, typename U>
inline void SampleLanes(const Sampler& sm, const TexLevel& l, int ks, int kt, const f32* s, const f32* t, u32* out) {
    const F u = Load<F>(s) * sm.scaleS, v = Load<F>(t) * sm.scaleT;
    const I w = I{} + l.width;
    if (!kLinear) {
        const I x = WrapV(ToFixed8(u) >> 8, l.width, ks);
        const I y = WrapV(ToFixed8(v) >> 8, l.height, kt);
        Store(out, Gather(l.texels, y * w + x));
        return;
    }
    const I fu = ToFixed8(u - 0.5f), fv = ToFixed8(v - 0.5f);
    const I x0 = WrapV(fu >> 8, l.width, ks), x1 = WrapV((fu >> 8) + 1, l.width, ks);
    const I y0 = WrapV(fv >> 8, l.height, kt), y1 = WrapV((fv >> 8) + 1, l.height, kt);
    const I r0 = y0 * w, r1 = y1 * w;
    const U fx = (U)(fu & 255), fy = (U)(fv & 255);
    // A weight of 0 gives the first texel exactly: lanes all on a texel column or row (a
    // picture drawn at its size) need one texel or two.
    const bool anyX = AnyLane(fx), anyY = AnyLane(fy), apart = AnyLane((U)(x1 - x0 - 1));
    // Lanes whose second column is the next texel (no wrap between them) read both at once.
    auto row = [&](I r) {
        if (!anyX) return Gather(l.texels, r + x0);
        if (apart) return Lerp(Gather(l.texels, r + x0), Gather(l.texels, r + x1), fx);
        U a, b;
        GatherPairs(l.texels, r + x0, a, b);
        return Lerp(a, b, fx);
    };
    const U top = row(r0);
    Store(out, anyY ? Lerp(top, row(r1), fy) : top);
}

// kWrap: the wrap kind of both axes, or -1 for the sampler's own kinds.
template <bool kLinear, int kWrap = -1>
void SampleT(const Sampler& sm, const f32* s, const f32* t, int n, u32* out) {
    const TexLevel& l = sm.tex->levels[0];
    const int ks = kWrap >= 0 ? kWrap : sm.wrapKindS, kt = kWrap >= 0 ? kWrap : sm.wrapKindT;
    n = RoundLanes(n);
    int i = 0;
#if FC_GX_AVX512
    for (; i + 16 <= n; i += 16) SampleLanes<kLinear, VF16, VI16, VU16>(sm, l, ks, kt, s + i, t + i, out + i);
#endif
    for (; i < n; i += kLanes) SampleLanes<kLinear, VF, VI, VU>(sm, l, ks, kt, s + i, t + i, out + i);
}

template <bool kLinear>
void SampleWrapped(const Sampler& sm, const f32* s, const f32* t, int n, u32* out) {
    // The same kind on both axes (the common case) is chosen once, not for every vector.
    if (sm.wrapKindS == sm.wrapKindT) {
        switch (sm.wrapKindS) {
            case detail::kClamp: return SampleT<kLinear, detail::kClamp>(sm, s, t, n, out);
            case detail::kRepeatPow2: return SampleT<kLinear, detail::kRepeatPow2>(sm, s, t, n, out);
            default: break;
        }
    }
    SampleT<kLinear>(sm, s, t, n, out);
}

void KSample(const Sampler& sm, const f32* s, const f32* t, int n, u32* out) {
    if (sm.magLinear) SampleWrapped<true>(sm, s, t, n, out);
    else SampleWrapped<false>(sm, s, t, n, out);
}

// ---- The texture environment ------------------------------------------------------------------------------

// texel x colour per channel: (t (c + c / 128) + 128) / 256, in 16-bit lanes.
void KModulate(const u32* texel, const u32* color, int n, u32* out) {
    n = RoundLanes(n);
    const VU m = SplatU(0x00FF00FFu);
    const VW half = SplatW(0x80);
    for (int i = 0; i < n; i += kLanes) {
        const VU tx = Load<VU>(texel + i), c = Load<VU>(color + i);
        VW crb = (VW)(c & m), cag = (VW)((c >> 8) & m);
        crb += crb >> 7;
        cag += cag >> 7;
        const VW rb = ((VW)(tx & m) * crb + half) >> 8;
        const VW ag = ((VW)((tx >> 8) & m) * cag + half) & SplatW(0xFF00);
        Store(out + i, (VU)(rb | ag));
    }
}

void KUnpack(const u32* rgba, int n, s32* const* ch) {
    n = RoundLanes(n);
    const VU m = SplatU(255);
    for (int i = 0; i < n; i += kLanes) {
        const VU v = Load<VU>(rgba + i);
        Store(ch[0] + i, v & m);
        Store(ch[1] + i, (v >> 8) & m);
        Store(ch[2] + i, (v >> 16) & m);
        Store(ch[3] + i, v >> 24);
    }
}

void KPack(s32* const* ch, int n, u32* out) {
    n = RoundLanes(n);
    const VI lo = Splat(0), hi = Splat(255);
    auto byte = [&](int k, int i) { return (VU)Min(Max(Load<VI>(ch[k] + i), lo), hi); };
    for (int i = 0; i < n; i += kLanes)  // the channels spelt out: the shifts are constants
        Store(out + i, byte(0, i) | byte(1, i) << 8 | byte(2, i) << 16 | byte(3, i) << 24);
}

// tev::Combine over eight pixels of one channel.
inline VI CombineV(const TevOpProg& k, VI a, VI b, VI c, VI d) {
    const VI m = Splat(255);
    a &= m;
    b &= m;
    c &= m;
    c += c >> 7;
    // a (256 - c) + b c is at most 255 x 256: computed in 16-bit lanes (the upper halves zero).
    const VW lerp16 = (VW)(a) * (SplatW(256) - (VW)(c)) +
                      (VW)(b) * (VW)(c);
    VI lerp = (VI)((VU)(lerp16) & SplatU(0xFFFF));
    if (k.sign < 0) lerp = -lerp;
    VI t = (VI)((VU)(d) << 8) + lerp + k.bias;
    const int up = k.mul == 4 ? 2 : (k.mul == 2 ? 1 : 0);
    t = (VI)((VU)(t) << up) + k.round;
    t >>= k.shift;
    return Min(Max(t, Splat(k.lo)), Splat(k.hi));
}

// A compare operation's lanes [l0, l1) for pixel i (tev::CompareLanes on the arrays).
inline void CompareLanesAt(const TevStageExec& st, const TevOpProg& k, int l0, int l1, int i, s32* r) {
    const bool perLane = (k.op & ~1) == GX_TEV_COMP_RGB8_GT;
    auto packed = [&](int which) {
        const u32 cr = static_cast<u32>(st.in[which][0][i]) & 255, cg = static_cast<u32>(st.in[which][1][i]) & 255,
                  cb = static_cast<u32>(st.in[which][2][i]) & 255;
        switch (k.op & ~1) {
            case GX_TEV_COMP_R8_GT: return cr;
            case GX_TEV_COMP_GR16_GT: return (cg << 8) | cr;
            default: return (cb << 16) | (cg << 8) | cr;
        }
    };
    bool pass = false;
    if (!perLane) pass = tev::CompareOp(k.op, packed(0), packed(1));
    for (int c = l0; c < l1; ++c) {
        if (perLane)
            pass = tev::CompareOp(k.op, static_cast<u32>(st.in[0][c][i]) & 255, static_cast<u32>(st.in[1][c][i]) & 255);
        const s32 v = st.in[3][c][i] + (pass ? (st.in[2][c][i] & 255) : 0);
        r[c] = v < k.lo ? k.lo : (v > k.hi ? k.hi : v);
    }
}

void KTevStage(const TevStageExec& st, int n) {
    n = RoundLanes(n);
    // The channels are made one after the other, a vector at a time: the results go straight
    // out unless a channel reads what an earlier one writes (then they wait in tmp). A compare
    // makes a pixel's channels together, so it may write them out at once.
    alignas(32) s32 tmp[4][kBatchPad];
    bool direct = true;
    for (int c = 1; c < 4 && !st.compare; ++c)
        for (int e = 0; e < c; ++e)
            for (int j = 0; j < 4; ++j) direct &= st.in[j][c] != st.out[e];
    s32* const dst[4] = {direct ? st.out[0] : tmp[0], direct ? st.out[1] : tmp[1], direct ? st.out[2] : tmp[2],
                         direct ? st.out[3] : tmp[3]};
    if (st.compare) {
        for (int i = 0; i < n; ++i) {
            s32 r[4];
            if (st.color.compare) {
                CompareLanesAt(st, st.color, 0, 3, i, r);
            } else {
                for (int c = 0; c < 3; ++c)
                    r[c] = tev::Combine(st.color, st.in[0][c][i], st.in[1][c][i], st.in[2][c][i], st.in[3][c][i]);
            }
            if (st.alpha.compare) CompareLanesAt(st, st.alpha, 3, 4, i, r);
            else r[3] = tev::Combine(st.alpha, st.in[0][3][i], st.in[1][3][i], st.in[2][3][i], st.in[3][3][i]);
            for (int c = 0; c < 4; ++c) dst[c][i] = r[c];
        }
    } else {
        for (int c = 0; c < 4; ++c) {
            // Held in locals: a store may alias the stage's record as far as the compiler knows.
            const TevOpProg k = c < 3 ? st.color : st.alpha;
            const s32 *a = st.in[0][c], *b = st.in[1][c], *cc = st.in[2][c], *d = st.in[3][c];
            s32* out = dst[c];
            for (int i = 0; i < n; i += kLanes)
                Store(out + i, CombineV(k, Load<VI>(a + i), Load<VI>(b + i), Load<VI>(cc + i), Load<VI>(d + i)));
        }
    }
    if (!direct)
        for (int c = 0; c < 4; ++c) std::memcpy(st.out[c], tmp[c], sizeof(s32) * static_cast<size_t>(n));
}

// ---- Blending and the store -------------------------------------------------------------------------------

// Blend factors of a pixel pair as 16-bit lanes (r, g, b, a of each pixel): f is the factor,
// s and d the source and destination channels, sa and da their alphas.
inline VW Factor(u8 f, bool isSrc, VW s, VW d, VW sa, VW da) {
    switch (f) {
        case GX_BL_ZERO: return SplatW(0);
        case GX_BL_ONE: return SplatW(255);
        case GX_BL_SRCCLR: return isSrc ? d : s;
        case GX_BL_INVSRCCLR: return SplatW(255) - (isSrc ? d : s);
        case GX_BL_SRCALPHA: return sa;
        case GX_BL_INVSRCALPHA: return SplatW(255) - sa;
        case GX_BL_DSTALPHA: return da;
        default: return SplatW(255) - da;
    }
}

typedef u8 V16B __attribute__((vector_size(16)));

inline VW AlphaOf(VW v) {
#if defined(__clang__)
    return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
#else
    return __builtin_shuffle(v, VW{3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15});
#endif
}

// Saturating add and the high half of a product, 16-bit lanes.
inline VW AddSatW(VW a, VW b) {
#if FC_GX_AVX2
    __m256i x, y;
    std::memcpy(&x, &a, 32);
    std::memcpy(&y, &b, 32);
    x = _mm256_adds_epu16(x, y);
    std::memcpy(&a, &x, 32);
#else
    for (int h = 0; h < 2; ++h) {
        __m128i x, y;
        std::memcpy(&x, reinterpret_cast<const char*>(&a) + 16 * h, 16);
        std::memcpy(&y, reinterpret_cast<const char*>(&b) + 16 * h, 16);
        x = _mm_adds_epu16(x, y);
        std::memcpy(reinterpret_cast<char*>(&a) + 16 * h, &x, 16);
    }
#endif
    return a;
}
inline VW MulHiW(VW a, VW b) {
#if FC_GX_AVX2
    __m256i x, y;
    std::memcpy(&x, &a, 32);
    std::memcpy(&y, &b, 32);
    x = _mm256_mulhi_epu16(x, y);
    std::memcpy(&a, &x, 32);
#else
    for (int h = 0; h < 2; ++h) {
        __m128i x, y;
        std::memcpy(&x, reinterpret_cast<const char*>(&a) + 16 * h, 16);
        std::memcpy(&y, reinterpret_cast<const char*>(&b) + 16 * h, 16);
        x = _mm_mulhi_epu16(x, y);
        std::memcpy(reinterpret_cast<char*>(&a) + 16 * h, &x, 16);
    }
#endif
    return a;
}

inline u32 LogicOp(u8 op, u32 s, u32 d) {
    switch (op) {
        case GX_LO_CLEAR: return 0;
        case GX_LO_AND: return s & d;
        case GX_LO_REVAND: return s & ~d;
        case GX_LO_COPY: return s;
        case GX_LO_INVAND: return ~s & d;
        case GX_LO_NOOP: return d;
        case GX_LO_XOR: return s ^ d;
        case GX_LO_OR: return s | d;
        case GX_LO_NOR: return ~(s | d);
        case GX_LO_EQUIV: return ~(s ^ d);
        case GX_LO_INV: return ~d;
        case GX_LO_REVOR: return s | ~d;
        case GX_LO_INVCOPY: return ~s;
        case GX_LO_INVOR: return ~s | d;
        case GX_LO_NAND: return ~(s & d);
        default: return ~0u;
    }
}

// Quantise(v, bits) of each stored channel and the stored alpha, as masks over RGBA bytes.
struct StoreMasks {
    u32 top = 0, low5 = 0, low6 = 0, alphaSet = 0, replace = 0;
    bool alphaFromSrc = false;
    explicit StoreMasks(const StoreProg& p) {
        u32 keep = 0;
        for (int c = 0; c < 3; ++c) {
            const u32 bits = p.bits[c];
            if (!bits) continue;
            keep |= 0xFFu << (8 * c);
            top |= ((0xFFu << (8 - bits)) & 0xFF) << (8 * c);
            if (bits == 5) low5 |= 0x07u << (8 * c);
            if (bits == 6) low6 |= 0x03u << (8 * c);
        }
        alphaFromSrc = p.alphaMode == 1;
        if (p.alphaMode == 2 || p.alphaMode == 3) alphaSet = p.alphaMode == 3 ? 0xFF000000u : static_cast<u32>(p.alphaConst) << 24;
        replace = keep | (p.alphaMode != 0 ? 0xFF000000u : 0u);
    }
    // Every stored colour channel keeps all 8 bits.
    bool Whole() const { return (low5 | low6) == 0; }
    // The stored form of o in the bytes `replace` selects (kWhole: Whole() holds).
    template <bool kWhole = false>
    VU Apply(VU o) const {
        // Quantise(v, bits) = (v & top bits) | (v >> bits) for each stored channel.
        VU v = kWhole ? o & top : (o & top) | ((o >> 5) & low5) | ((o >> 6) & low6);
        if (alphaFromSrc) {
            const VU a = o & 0xFC000000u;
            v |= a | ((a >> 6) & 0x03000000u);
        }
        return v | alphaSet;
    }
};

typedef u8 V32B __attribute__((vector_size(32)));

// min(255, (s fs + d fd + 127) / 255) for each channel of eight pixels, factors kSrc and kDst
// (b's when 0xFF); the sum saturates at 65535, which still gives 255, and x / 255 =
// (x 0x8081) >> 23 for 16-bit x.
template <u8 kSrc, u8 kDst>
inline VU BlendPixels(const BlendProg& b, VU sv, VU dv) {
    const V32B s8 = (V32B)sv, d8 = (V32B)dv;
    const u8 fs = kSrc == 0xFF ? b.src : kSrc, fd = kDst == 0xFF ? b.dst : kDst;
    auto half = [&](V16B sh, V16B dh) {
        const VW s = __builtin_convertvector(sh, VW), d = __builtin_convertvector(dh, VW);
        const VW sa = AlphaOf(s), da = AlphaOf(d);
        const VW x = s * Factor(fs, true, s, d, sa, da);
        const VW y = d * Factor(fd, false, s, d, sa, da);
        const VW sum = AddSatW(AddSatW(x, y), SplatW(127));
        return __builtin_convertvector(MinW(MulHiW(sum, SplatW(0x8081)) >> 7, SplatW(255)), V16B);
    };
    const V16B lo = half(__builtin_shufflevector(s8, s8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         __builtin_shufflevector(d8, d8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const V16B hi = half(__builtin_shufflevector(s8, s8, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
                         __builtin_shufflevector(d8, d8, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31));
    return (VU)__builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}

// kKind: 0 none, 1 blend (factors as BlendPixels), 2 subtract, 3 logic, 4 blend by the factors
// one and one: min(255, (255 s + 255 d + 127) / 255) is min(255, s + d), a saturating byte add.
template <int kKind, u8 kSrc = 0xFF, u8 kDst = 0xFF, bool kWhole = false>
void BlendStoreT(const BlendProg& b, const StoreProg& p, const u32* src, const u32* live, u32* rows,
                 const SpanRun* runs, int nruns) {
    const StoreMasks m(p);
    for (int r = 0; r < nruns; ++r) {
        const int n = runs[r].len;
        const u32* sr = src + runs[r].off;
        const u32* lr = live + runs[r].off;
        u32* row = rows + runs[r].at;
        for (int i = 0; i < n; i += kLanes) {
            const VU d = Load<VU>(row + i), sv = Load<VU>(sr + i);
            VU o;
            if (kKind == 1) {
                o = BlendPixels<kSrc, kDst>(b, sv, d);
            } else if (kKind == 2) {  // subtract: dst - src, clamped at 0
                const V32B s8 = (V32B)sv, d8 = (V32B)d;
                o = (VU)(d8 > s8 ? d8 - s8 : V32B{});
            } else if (kKind == 3) {
                for (int j = 0; j < kLanes; ++j) o[j] = LogicOp(b.logicOp, sv[j], d[j]);
            } else if (kKind == 4) {
                const V32B sum = (V32B)sv + (V32B)d;
                o = (VU)(sum | (V32B)(sum < (V32B)sv));
            } else {
                o = sv;
            }
            const VU v = m.template Apply<kWhole>(o);
            const VU l = Load<VU>(lr + i) & LanesBefore(n, i) & m.replace;
            Store(row + i, (v & l) | (d & ~l));
        }
    }
}

void KBlendStore(const BlendProg& b, const StoreProg& p, const u32* src, const u32* live, u32* rows,
                 const SpanRun* runs, int nruns) {
    // The 8-bit formats store the colour bytes as they are: the common cases skip the quantising.
    const bool whole = StoreMasks(p).Whole();
    // The factors the content uses most have their own loops: one and zero stores the source as
    // it is ((255 s + 127) / 255 is s), and the others know their factors when compiled.
    int kind = b.kind;
    if (kind == 1 && b.src == GX_BL_ONE) kind = b.dst == GX_BL_ZERO ? 0 : (b.dst == GX_BL_ONE ? 4 : 1);
    switch (kind) {
        case 1:
            if (b.src == GX_BL_SRCALPHA && b.dst == GX_BL_INVSRCALPHA) {
                if (whole)
                    return BlendStoreT<1, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, true>(b, p, src, live, rows, runs, nruns);
                return BlendStoreT<1, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA>(b, p, src, live, rows, runs, nruns);
            }
            if (b.src == GX_BL_DSTCLR && b.dst == GX_BL_ZERO && whole)
                return BlendStoreT<1, GX_BL_DSTCLR, GX_BL_ZERO, true>(b, p, src, live, rows, runs, nruns);
            return BlendStoreT<1>(b, p, src, live, rows, runs, nruns);
        case 2: return BlendStoreT<2>(b, p, src, live, rows, runs, nruns);
        case 3: return BlendStoreT<3>(b, p, src, live, rows, runs, nruns);
        case 4:
            if (whole) return BlendStoreT<4, 0xFF, 0xFF, true>(b, p, src, live, rows, runs, nruns);
            return BlendStoreT<4>(b, p, src, live, rows, runs, nruns);
        default:
            if (whole) return BlendStoreT<0, 0xFF, 0xFF, true>(b, p, src, live, rows, runs, nruns);
            return BlendStoreT<0>(b, p, src, live, rows, runs, nruns);
    }
}

}  // namespace
