// Movies for the video kit: numbered test frames encoded with libavcodec's MPEG-4 part 2 encoder
// in a Matroska file; and single JPEG pictures, as a webcam's MJPEG stream sends them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovieOptions {
    int frames = 60;
    int width = 640;
    int height = 480;
    int fps = 30;
    bool audio = false;       // a sound track: a tone, or `sound`
    int audioRate = 32000;    // samples a second
    int audioChannels = 2;    // the same sound in every channel
    bool audioFloat = false;  // 32-bit float samples instead of 16-bit ones
    double toneHz = 440.0;
    int toneLevel = 6000;     // peak, of 32767
    // Mono samples at audioRate played from the start instead of the tone (silence after them).
    std::vector<int16_t> sound;
    int bitRate = 400000;     // bits a second
    std::string label;        // drawn above the frame number; empty for none
};

// The grey of frame n's top-left 32 x 32 pixels: 8 * (n mod 32).
inline int MovieFrameGrey(int n) { return 8 * (n % 32); }

// Encodes the movie into bytes. False with a message when the sizes are out of range, FFmpeg's
// libraries cannot be loaded or the encoder fails.
bool BuildMovie(const MovieOptions& options, std::vector<uint8_t>& bytes, std::string& error);

struct Picture;
// Frame n of a movie's bytes as the game's video kit decodes and uploads it (its texture read
// back). False with the kit's message when the movie does not open.
bool DecodeMovieFrame(const std::vector<uint8_t>& bytes, int n, Picture& out, std::string& error);

// A picture (alpha ignored) as one JPEG picture of 4:2:2 full-range YUV at `quality` (1 best to
// 31), as a webcam's MJPEG stream carries them. False with a message when the encoder fails (or
// cannot be loaded).
bool BuildJpegPicture(const Picture& picture, int quality, std::vector<uint8_t>& bytes, std::string& error);
