#include "sdk/cam/cam_convert.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/av/av_host.h"
#include "sdk/cam/cam_simd.h"

namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Rounds n / d to the nearest whole number (d > 0, n of any sign).
inline int RoundDiv(int n, int d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }

// The pair encoding's quotients, looked up: u and v from their numerators (27 (B0 + B1) - L0 - L1
// and 27 (R0 + R1) - L0 - L1, L = 8 R + 16 G + 3 B), Y from 8 (R + G + B) - 6 v - 13 u.
constexpr int kChromaSpan = 2 * 27 * 255;  // numerators within -span to span
constexpr int kLumaLow = -(6 + 13) * 128, kLumaHigh = 8 * 765 + (6 + 13) * 128;

struct PairTables {
    signed char u[2 * kChromaSpan + 1];
    signed char v[2 * kChromaSpan + 1];
    u8 luma[kLumaHigh - kLumaLow + 1];
    PairTables() {
        for (int n = -kChromaSpan; n <= kChromaSpan; ++n) {
            u[n + kChromaSpan] = static_cast<signed char>(std::clamp(RoundDiv(n, 108), -128, 127));
            v[n + kChromaSpan] = static_cast<signed char>(std::clamp(RoundDiv(n, 81), -128, 127));
        }
        for (int n = kLumaLow; n <= kLumaHigh; ++n) luma[n - kLumaLow] = static_cast<u8>(Clamp255(16 + RoundDiv(n, 27)));
    }
};

const PairTables& Tables() {
    static const PairTables* tables = new PairTables;
    return *tables;
}

// One pixel pair (p0 left of p1 in the camera's view) into Y0 U Y1 V. Chroma first, from the
// pair's mean; then each luma as the one that best fits the three channels with that chroma.
inline void EncodePair(const PairTables& t, const u8* p0, const u8* p1, u8* out) {
    const int l0 = 8 * p0[0] + 16 * p0[1] + 3 * p0[2];  // 27 Y'
    const int l1 = 8 * p1[0] + 16 * p1[1] + 3 * p1[2];
    // u = (B - Y') / 2 and v = (R - Y') / 1.5 over both pixels: in 108ths and 81sts.
    const int u = t.u[27 * (p0[2] + p1[2]) - l0 - l1 + kChromaSpan];
    const int v = t.v[27 * (p0[0] + p1[0]) - l0 - l1 + kChromaSpan];
    // Y' that best fits R - 1.5 v, G + 0.375 u + 0.75 v and B - 2 u: three times it, in eighths,
    // is 8 (R + G + B) - 6 v - 13 u; Y = 16 + Y' / 1.125.
    const int c = -6 * v - 13 * u - kLumaLow;
    out[0] = t.luma[8 * (p0[0] + p0[1] + p0[2]) + c];
    out[1] = static_cast<u8>(u + 128);
    out[2] = t.luma[8 * (p1[0] + p1[1] + p1[2]) + c];
    out[3] = static_cast<u8>(v + 128);
}

#if defined(__SSE2__)
// n / d rounded to the nearest, halves away from zero, in 16-bit lanes: (|n| + d / 2) * m >> (16 +
// shift), m = 2^(16 + shift) / d rounded up, exact for the numerators of the pair encoding.
inline __m128i DivRound(__m128i n, short half, unsigned short m, int shift) {
    const __m128i sign = _mm_srai_epi16(n, 15);
    const __m128i a = _mm_add_epi16(_mm_sub_epi16(_mm_xor_si128(n, sign), sign), _mm_set1_epi16(half));
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(a, _mm_set1_epi16(static_cast<short>(m))), shift);
    return _mm_sub_epi16(_mm_xor_si128(q, sign), sign);
}

// 27 Y' of each pixel: 8 R + 16 G + 3 B.
inline __m128i Luma27(__m128i r, __m128i g, __m128i b) {
    return _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(r, 3), _mm_slli_epi16(g, 4)), _mm_add_epi16(_mm_slli_epi16(b, 1), b));
}

// Eight pairs as EncodePair codes them into 32 bytes of `out`: sixteen 3-byte pixels whose last
// byte, that of the first pair's p0, is `end`, right to left. The two bytes before them are read too.
inline void EncodeEightPairs(const u8* end, u8* out) {
    // Pair k's eight bytes end with its pixels: two before, then R1 G1 B1 R0 G0 B0. In words, a
    // pair a vector, transposed to a word of every pair a vector.
    const __m128i zero = _mm_setzero_si128();
    __m128i p[8];
    for (int k = 0; k < 8; ++k)
        p[k] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 6 * k - 7)), zero);
    const __m128i a0 = _mm_unpacklo_epi16(p[0], p[1]), a1 = _mm_unpackhi_epi16(p[0], p[1]);
    const __m128i a2 = _mm_unpacklo_epi16(p[2], p[3]), a3 = _mm_unpackhi_epi16(p[2], p[3]);
    const __m128i a4 = _mm_unpacklo_epi16(p[4], p[5]), a5 = _mm_unpackhi_epi16(p[4], p[5]);
    const __m128i a6 = _mm_unpacklo_epi16(p[6], p[7]), a7 = _mm_unpackhi_epi16(p[6], p[7]);
    const __m128i c1 = _mm_unpackhi_epi32(a0, a2), c5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i c2 = _mm_unpacklo_epi32(a1, a3), c6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i c3 = _mm_unpackhi_epi32(a1, a3), c7 = _mm_unpackhi_epi32(a5, a7);
    const __m128i r1 = _mm_unpacklo_epi64(c1, c5), g1 = _mm_unpackhi_epi64(c1, c5);
    const __m128i b1 = _mm_unpacklo_epi64(c2, c6), r0 = _mm_unpackhi_epi64(c2, c6);
    const __m128i g0 = _mm_unpacklo_epi64(c3, c7), b0 = _mm_unpackhi_epi64(c3, c7);
    const __m128i l = _mm_add_epi16(Luma27(r0, g0, b0), Luma27(r1, g1, b1));
    const __m128i k27 = _mm_set1_epi16(27), low = _mm_set1_epi16(-128), high = _mm_set1_epi16(127);
    auto chroma = [&](__m128i c0, __m128i c1, short half, unsigned short m) {
        const __m128i n = _mm_sub_epi16(_mm_mullo_epi16(_mm_add_epi16(c0, c1), k27), l);
        return _mm_min_epi16(_mm_max_epi16(DivRound(n, half, m, 6), low), high);
    };
    const __m128i u = chroma(b0, b1, 54, 38837);  // / 108
    const __m128i v = chroma(r0, r1, 40, 51782);  // / 81
    const __m128i c = _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(-6)), _mm_mullo_epi16(u, _mm_set1_epi16(-13)));
    auto luma = [&](__m128i r, __m128i g, __m128i b) {  // 16 + (8 (R + G + B) + c) / 27, clamped
        const __m128i n = _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(_mm_add_epi16(r, g), b), 3), c);
        return _mm_packus_epi16(_mm_add_epi16(DivRound(n, 13, 38837, 4), _mm_set1_epi16(16)), zero);
    };
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i yu = _mm_unpacklo_epi8(luma(r0, g0, b0), _mm_packus_epi16(_mm_add_epi16(u, k128), zero));
    const __m128i yv = _mm_unpacklo_epi8(luma(r1, g1, b1), _mm_packus_epi16(_mm_add_epi16(v, k128), zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(yu, yv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(yu, yv));
}
#endif

AVPixelFormat NonJpegFormat(AVPixelFormat f, bool& full) {
    switch (f) {
        case AV_PIX_FMT_YUVJ420P: full = true; return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P: full = true; return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P: full = true; return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P: full = true; return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P: full = true; return AV_PIX_FMT_YUV411P;
        default: return f;
    }
}

}  // namespace

void CAMHostEncodePicture(const u8* rgb, int channels, int stride, int width, int height, u8* frame) {
    // The frame is the camera's view: its pixel x is the picture's pixel width - 1 - x.
    const PairTables& t = Tables();
    for (int y = 0; y < height; ++y) {
        const u8* row = rgb + static_cast<size_t>(y) * stride;
        u8* out = frame + static_cast<size_t>(y) * width * 2;
        int x = 0;
#if defined(__SSE2__)
        // Eight pairs at a time read two bytes before their pixels: not before the picture's first.
        if (channels == 3)
            for (; x + 16 <= width - (y == 0 ? 1 : 0); x += 16, out += 32) EncodeEightPairs(row + (width - x) * 3 - 1, out);
#endif
        for (; x + 1 < width; x += 2, out += 4)
            EncodePair(t, row + (width - 1 - x) * channels, row + (width - 2 - x) * channels, out);
    }
}

void CamEncodeNoisyPicture(const u8* rgb, const u8* noise, int width, int height, u8* frame) {
    const PairTables& t = Tables();
    auto noisy = [](const u8* px, int n, u8* out) {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<u8>(std::clamp(px[c] + n - 2, 0, 255));
    };
    for (int y = 0; y < height; ++y) {
        const u8* row = rgb + static_cast<size_t>(y) * width * 3;
        const u8* n = noise + static_cast<size_t>(y) * width;
        u8* out = frame + static_cast<size_t>(y) * width * 2;
        int x = CamEncodeNoisyRowAvx2(row, n, width, out);
        for (out += 2 * x; x + 1 < width; x += 2, out += 4) {
            u8 p0[3], p1[3];
            noisy(row + (width - 1 - x) * 3, n[width - 1 - x], p0);
            noisy(row + (width - 2 - x) * 3, n[width - 2 - x], p1);
            EncodePair(t, p0, p1, out);
        }
    }
}

// ---- Scaling ------------------------------------------------------------------------------------

CAMHostScaler::~CAMHostScaler() {
    if (m_context) AVHost().sws_freeContext(m_context);
}

bool CAMHostScaler::Prepare(int srcFormat, bool fullRange, int sw, int sh, int dstFormat, int dw, int dh) {
    const int key[7] = {srcFormat, fullRange ? 1 : 0, sw, sh, dstFormat, dw, dh};
    if (m_context && std::equal(key, key + 7, m_key)) return true;
    std::string error;
    if (!AVHostLoad(error)) return false;
    AVHost().sws_freeContext(m_context);
    // The ranges are set before the context starts, so that a picture of the same size is converted
    // between them too.
    m_context = AVHost().sws_alloc_context();
    if (!m_context) return false;
    const bool rgb = dstFormat == AV_PIX_FMT_RGBA;
    const struct {
        const char* name;
        int64_t value;
    } options[] = {{"srcw", sw},
                   {"srch", sh},
                   {"src_format", srcFormat},
                   {"dstw", dw},
                   {"dsth", dh},
                   {"dst_format", dstFormat},
                   {"sws_flags", (dw < sw || dh < sh) ? SWS_AREA : SWS_BILINEAR},
                   {"src_range", fullRange || rgb ? 1 : 0},
                   {"dst_range", rgb ? 1 : 0}};
    bool ok = true;
    for (const auto& o : options) ok = ok && AVHost().av_opt_set_int(m_context, o.name, o.value, 0) >= 0;
    if (!ok || AVHost().sws_init_context(m_context, nullptr, nullptr) < 0) {
        AVHost().sws_freeContext(m_context);
        m_context = nullptr;
        return false;
    }
    std::copy(key, key + 7, m_key);
    return true;
}

const u8* CAMHostScaler::Padded(const u8* src, int stride, int rowBytes, int rows, int& paddedStride) {
    // Room for the widest vector word read at the last pixel, rows kept aligned.
    constexpr int kRoom = 64;
    paddedStride = (rowBytes + kRoom + kRoom - 1) / kRoom * kRoom;
    m_padded.assign(static_cast<size_t>(paddedStride) * (rows + 1), 0);
    for (int y = 0; y < rows; ++y)
        std::memcpy(&m_padded[static_cast<size_t>(y) * paddedStride], src + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(rowBytes));
    return m_padded.data();
}

bool CAMHostScaler::ScaleFrame(const u8* src, int stride, int sw, int sh, u8* dst, int dw, int dh) {
    if (sw <= 0 || sh <= 0) return false;
    int padded = 0;
    const u8* planes[4] = {Padded(src, stride, sw * 2, sh, padded), nullptr, nullptr, nullptr};
    const int strides[4] = {padded, 0, 0, 0};
    return ScalePlanes(planes, strides, AV_PIX_FMT_YUYV422, false, sw, sh, dst, dw, dh);
}

bool CAMHostScaler::ScaleRgba(const u8* src, int sw, int sh, u8* dst, int dw, int dh) {
    if (sw <= 0 || sh <= 0 || !Prepare(AV_PIX_FMT_RGBA, false, sw, sh, AV_PIX_FMT_RGBA, dw, dh)) return false;
    int padded = 0;
    const u8* planes[4] = {Padded(src, sw * 4, sw * 4, sh, padded), nullptr, nullptr, nullptr};
    const int strides[4] = {padded, 0, 0, 0};
    u8* out[4] = {dst, nullptr, nullptr, nullptr};
    const int outStrides[4] = {dw * 4, 0, 0, 0};
    return AVHost().sws_scale(m_context, planes, strides, 0, sh, out, outStrides) == dh;
}

bool CAMHostScaler::ScalePlanes(const u8* const planes[], const int strides[], int format, bool fullRange, int sw,
                                int sh, u8* dst, int dw, int dh) {
    bool full = fullRange;
    const AVPixelFormat f = NonJpegFormat(static_cast<AVPixelFormat>(format), full);
    if (!Prepare(f, full, sw, sh, AV_PIX_FMT_YUYV422, dw, dh)) return false;
    u8* out[4] = {dst, nullptr, nullptr, nullptr};
    const int outStrides[4] = {dw * 2, 0, 0, 0};
    return AVHost().sws_scale(m_context, planes, strides, 0, sh, out, outStrides) == dh;
}

// ---- MJPEG ---------------------------------------------------------------------------------------

CAMHostJpegDecoder::~CAMHostJpegDecoder() {
    if (!m_codec) return;  // nothing of FFmpeg's was made
    AVHost().av_packet_free(&m_packet);
    AVHost().av_frame_free(&m_picture);
    AVHost().avcodec_free_context(&m_codec);
}

bool CAMHostJpegDecoder::Decode(const u8* bytes, size_t size, u8* frame, int width, int height, std::string& error) {
    if (!m_codec) {
        if (!AVHostLoad(error)) return false;
        const AVCodec* codec = AVHost().avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        m_codec = codec ? AVHost().avcodec_alloc_context3(codec) : nullptr;
        if (!m_codec || AVHost().avcodec_open2(m_codec, codec, nullptr) < 0) {
            AVHost().avcodec_free_context(&m_codec);
            error = "no MJPEG decoder in this FFmpeg";
            return false;
        }
        m_picture = AVHost().av_frame_alloc();
        m_packet = AVHost().av_packet_alloc();
        if (!m_picture || !m_packet) {
            error = "out of memory";
            return false;
        }
    }
    if (size == 0 || size > (64u << 20)) {
        error = "no picture";
        return false;
    }
    m_padded.assign(bytes, bytes + size);
    m_padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    m_packet->data = m_padded.data();
    m_packet->size = static_cast<int>(size);
    int rc = AVHost().avcodec_send_packet(m_codec, m_packet);
    if (rc >= 0) rc = AVHost().avcodec_receive_frame(m_codec, m_picture);
    if (rc < 0) {
        char text[128];
        if (AVHost().av_strerror(rc, text, sizeof text) < 0) std::snprintf(text, sizeof text, "error %d", rc);
        error = std::string("the picture does not decode: ") + text;
        AVHost().avcodec_flush_buffers(m_codec);
        return false;
    }
    const bool full = m_picture->color_range == AVCOL_RANGE_JPEG;
    const bool ok = m_picture->width > 0 && m_picture->height > 0 &&
                    m_scaler.ScalePlanes(m_picture->data, m_picture->linesize, m_picture->format, full,
                                         m_picture->width, m_picture->height, frame, width, height);
    AVHost().av_frame_unref(m_picture);
    if (!ok) error = "the picture cannot be scaled";
    return ok;
}
