// The host's picture: an SDL2 window showing the console's displayed frame buffer, or, when
// headless, nothing but the last frame for screenshots.
#pragma once
#include <cstdint>
#include <string>

// The window starts 16:9 (the game's picture; 1280 x 720, or less to fit the desktop), or
// fullscreen; F11 switches between the two. Without a display (no X11 or Wayland server: SDL would
// fall back to a driver that shows nothing) it fails with "no display: ...", unless the video
// driver was chosen through SDL_VIDEODRIVER.
bool HostDisplayInit(bool headless, std::string& error, bool fullscreen = false);
void HostDisplayShutdown();
bool HostDisplayIsHeadless();
// The window's size in its coordinates, and a new one (nothing headless).
void HostDisplayGetSize(int& width, int& height);
void HostDisplayResize(int width, int height);

// The picture in a frame buffer: the rectangle of its pixels that the game's picture fills (the
// display copy's scissor box: the letterbox band while the game letterboxes a 16:9 picture on a
// 4:3 television, the whole frame otherwise). Kept for the last few frame buffers; a buffer
// without one is all picture.
void HostDisplaySetPicture(const void* frameBuffer, int x, int y, int width, int height);

// Shows a frame buffer of YUYV 4:2:2 pixels (Y0 U Y1 V, two bytes a pixel), or black. With keep,
// its pixels are copied for the screenshots; without, a screenshot reads the buffer where it lies.
// `aspect` is the frame's width over its height as the television shows it (4:3 or 16:9): the
// window shows the frame's picture as large as fits, at that shape, never stretched, centred on
// black.
void HostDisplayPresent(const void* yuyv, int width, int height, bool black, bool keep,
                        float aspect = 4.0f / 3.0f);

// Writes the last presented frame to a PNG file.
bool HostWriteScreenshot(const std::string& path, std::string& error);

// Pumps the window's events (once per video retrace). A closed window asks the program to stop.
void HostPollEvents();
// Hooks of the remote library: called with each window event (an SDL_Event), and once per
// HostPollEvents after the events, also when headless.
typedef void (*HostEventHook)(const void* sdlEvent);
void HostSetEventHook(HostEventHook hook);
typedef void (*HostPollHook)();
void HostSetPollHook(HostPollHook hook);
// Hook of the audio output: called with each event of a sound device coming or going.
void HostSetAudioEventHook(HostEventHook hook);
bool HostQuitRequested();
void HostRequestQuit();

// Pointer and keys as the window last saw them; the remote controllers read these.
struct HostInputState {
    bool pointerInside = false;
    float pointerX = 0.0f;  // 0..1 across the picture where the window shows it (-0.5..1.5 beyond)
    float pointerY = 0.0f;
    uint32_t mouseButtons = 0;  // bit 0 left, 1 middle, 2 right
    bool keys[512] = {};        // by SDL scancode
};
const HostInputState& HostGetInputState();

// Colour conversions used by the video copy and the display.
void HostYuyvToRgba(const uint8_t* yuyv, int width, int height, uint8_t* rgba);
// Inline: the display copy converts every pixel of a frame.
inline void HostRgbToYuv(int r, int g, int b, int& y, int& u, int& v) {
    auto clamp8 = [](int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); };
    y = clamp8(((16829 * r + 33039 * g + 6416 * b + 32768) >> 16) + 16);
    u = clamp8(((-9714 * r - 19071 * g + 28784 * b + 32768) >> 16) + 128);
    v = clamp8(((28784 * r - 24103 * g - 4681 * b + 32768) >> 16) + 128);
}
