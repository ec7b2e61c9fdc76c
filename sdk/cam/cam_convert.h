// Picture conversions of the host camera: pictures encoded into camera frames, frames scaled,
// MJPEG pictures decoded (FFmpeg's libavcodec and libswscale, loaded at the first scale or decode;
// without them these fail as a picture that does not convert).
//
// The game converts a camera frame (YUV 4:2:2: Y0 U Y1 V) into the picture it shows with
// c = 288 (Y - 16) + 128, u = U - 128, v = V - 128:
//   R = (c + 384 v) >> 8,  G = (c - 96 u - 192 v) >> 8,  B = (c + 512 u) >> 8  (clamped)
// and mirrors it left to right. CAMHostEncodePicture inverts that: luma
// Y' = (8 R + 16 G + 3 B) / 27 for each pixel, Y = 16 + 8 Y' / 9; the pair's chroma
// U = 128 + (B - Y') / 2 and V = 128 + (R - Y') / 1.5 from the two pixels' mean. A picture whose
// pixel pairs share a colour comes back within one level a channel.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "sdk/os/types.h"

struct SwsContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// `rgb` (width x height pixels of `channels` bytes, R G B first, rows `stride` bytes apart) is
// the picture as the game shows it; writes the camera frame (width x height x 2 bytes) whose
// conversion gives it back. The width is even.
void CAMHostEncodePicture(const u8* rgb, int channels, int stride, int width, int height, u8* frame);

// Scales pictures with libswscale (area averaging down, bilinear up), keeping its context
// between calls of the same sizes. libswscale reads its input in whole vector words, past the end
// of narrow rows and of the last row: packed pictures are handed over as a copy with room after
// each row.
class CAMHostScaler {
public:
    CAMHostScaler() = default;
    ~CAMHostScaler();
    CAMHostScaler(const CAMHostScaler&) = delete;
    CAMHostScaler& operator=(const CAMHostScaler&) = delete;

    // A YUYV frame of sw x sh (rows `stride` bytes apart) into a packed YUYV frame of dw x dh.
    bool ScaleFrame(const u8* src, int stride, int sw, int sh, u8* dst, int dw, int dh);
    // An RGBA picture of sw x sh into an RGBA picture of dw x dh.
    bool ScaleRgba(const u8* src, int sw, int sh, u8* dst, int dw, int dh);
    // Planes of an FFmpeg pixel format (`format`: an AVPixelFormat; full range for JPEG's) into a
    // packed YUYV frame of dw x dh in video range.
    bool ScalePlanes(const u8* const planes[], const int strides[], int format, bool fullRange, int sw, int sh,
                     u8* dst, int dw, int dh);

private:
    bool Prepare(int srcFormat, bool fullRange, int sw, int sh, int dstFormat, int dw, int dh);
    // `rows` rows of `rowBytes` bytes, `stride` apart, copied with room after each; its stride.
    const u8* Padded(const u8* src, int stride, int rowBytes, int rows, int& paddedStride);
    SwsContext* m_context = nullptr;
    int m_key[7] = {};
    std::vector<u8> m_padded;
};

// Decodes MJPEG pictures (a webcam's, as whole JPEG pictures) into YUYV frames of a fixed size.
class CAMHostJpegDecoder {
public:
    CAMHostJpegDecoder() = default;
    ~CAMHostJpegDecoder();
    CAMHostJpegDecoder(const CAMHostJpegDecoder&) = delete;
    CAMHostJpegDecoder& operator=(const CAMHostJpegDecoder&) = delete;

    // The picture of `bytes` scaled into `frame` (width x height x 2 bytes); false with a
    // message when it does not decode.
    bool Decode(const u8* bytes, size_t size, u8* frame, int width, int height, std::string& error);

private:
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_picture = nullptr;
    AVPacket* m_packet = nullptr;
    std::vector<u8> m_padded;
    CAMHostScaler m_scaler;
};
