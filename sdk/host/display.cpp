#include "sdk/host/display.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"

namespace {

bool s_headless = true;
bool s_sdlVideo = false;
SDL_Window* s_window = nullptr;
SDL_Renderer* s_renderer = nullptr;
SDL_Texture* s_texture = nullptr;
int s_texW = 0, s_texH = 0;
// The last frame presented, and its pixels when it was kept.
const uint8_t* s_lastFrame = nullptr;
bool s_lastKept = false;
std::vector<uint8_t> s_lastYuyv;
int s_lastW = 0, s_lastH = 0;
bool s_lastBlack = true;
std::atomic<bool> s_quit{false};
HostInputState s_input;
HostEventHook s_eventHook = nullptr;
HostPollHook s_pollHook = nullptr;
HostEventHook s_audioEventHook = nullptr;

inline uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void YuvToRgb(int y, int u, int v, uint8_t* out) {
    // Studio-swing BT.601, in 16.16 fixed point.
    int c = (y - 16) * 76309;
    int d = u - 128, e = v - 128;
    out[0] = Clamp8((c + 104597 * e + 32768) >> 16);
    out[1] = Clamp8((c - 25675 * d - 53279 * e + 32768) >> 16);
    out[2] = Clamp8((c + 132201 * d + 32768) >> 16);
    out[3] = 255;
}

}  // namespace

void HostYuyvToRgba(const uint8_t* yuyv, int width, int height, uint8_t* rgba) {
    for (int yy = 0; yy < height; ++yy) {
        const uint8_t* src = yuyv + static_cast<size_t>(yy) * width * 2;
        uint8_t* dst = rgba + static_cast<size_t>(yy) * width * 4;
        for (int x = 0; x + 1 < width; x += 2) {
            int y0 = src[x * 2 + 0], u = src[x * 2 + 1], y1 = src[x * 2 + 2], v = src[x * 2 + 3];
            YuvToRgb(y0, u, v, dst + x * 4);
            YuvToRgb(y1, u, v, dst + x * 4 + 4);
        }
    }
}

bool HostDisplayInit(bool headless, std::string& error) {
    HostAllocScope host;
    s_headless = headless;
    if (headless) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    s_sdlVideo = true;
    s_window = SDL_CreateWindow("fitcoach", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        HostDisplayShutdown();
        return false;
    }
    s_renderer = SDL_CreateRenderer(s_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!s_renderer) s_renderer = SDL_CreateRenderer(s_window, -1, SDL_RENDERER_SOFTWARE);
    if (!s_renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        HostDisplayShutdown();
        return false;
    }
    SDL_RenderSetLogicalSize(s_renderer, 640, 480);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void HostDisplayShutdown() {
    HostAllocScope host;
    if (s_texture) SDL_DestroyTexture(s_texture);
    if (s_renderer) SDL_DestroyRenderer(s_renderer);
    if (s_window) SDL_DestroyWindow(s_window);
    s_texture = nullptr;
    s_renderer = nullptr;
    s_window = nullptr;
    if (s_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    s_sdlVideo = false;
}

bool HostDisplayIsHeadless() { return s_headless; }

void HostDisplayPresent(const void* yuyv, int width, int height, bool black, bool keep) {
    HostAllocScope host;
    s_lastBlack = black || !yuyv || width <= 0 || height <= 0;
    if (!s_lastBlack) {
        s_lastFrame = static_cast<const uint8_t*>(yuyv);
        s_lastKept = keep;
        if (keep) {
            const size_t n = static_cast<size_t>(width) * height * 2;
            s_lastYuyv.resize(n);
            std::memcpy(s_lastYuyv.data(), yuyv, n);
        }
        s_lastW = width;
        s_lastH = height;
    }
    if (!s_renderer) return;
    if (s_lastBlack) {
        SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
        SDL_RenderClear(s_renderer);
        SDL_RenderPresent(s_renderer);
        return;
    }
    if (!s_texture || s_texW != width || s_texH != height) {
        if (s_texture) SDL_DestroyTexture(s_texture);
        s_texture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_YUY2, SDL_TEXTUREACCESS_STREAMING, width, height);
        s_texW = width;
        s_texH = height;
        SDL_RenderSetLogicalSize(s_renderer, width, height);
    }
    if (s_texture) {
        SDL_UpdateTexture(s_texture, nullptr, yuyv, width * 2);
        SDL_RenderClear(s_renderer);
        SDL_RenderCopy(s_renderer, s_texture, nullptr, nullptr);
    }
    SDL_RenderPresent(s_renderer);
}

bool HostWriteScreenshot(const std::string& path, std::string& error) {
    HostAllocScope host;
    int w = s_lastW > 0 ? s_lastW : 640;
    int h = s_lastH > 0 ? s_lastH : 480;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    if (s_lastBlack || !s_lastFrame) {
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    } else {
        HostYuyvToRgba(s_lastKept ? s_lastYuyv.data() : s_lastFrame, w, h, rgba.data());
    }
    return HostWritePng(path, rgba.data(), w, h, error);
}

static void PumpEvents();

void HostPollEvents() {
    if (s_sdlVideo) PumpEvents();
    if (s_pollHook) s_pollHook();
}

void HostSetEventHook(HostEventHook hook) { s_eventHook = hook; }
void HostSetPollHook(HostPollHook hook) { s_pollHook = hook; }
void HostSetAudioEventHook(HostEventHook hook) { s_audioEventHook = hook; }

static void PumpEvents() {
    HostAllocScope host;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (s_eventHook) s_eventHook(&ev);
        switch (ev.type) {
            case SDL_QUIT:
                s_quit = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (ev.key.keysym.scancode < 512) s_input.keys[ev.key.keysym.scancode] = ev.type == SDL_KEYDOWN;
                break;
            case SDL_MOUSEMOTION: {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(s_window, &ww, &wh);
                float lx = 0, ly = 0;
                int lw = 640, lh = 480;
                SDL_RenderGetLogicalSize(s_renderer, &lw, &lh);
                (void)ww;
                (void)wh;
                lx = static_cast<float>(ev.motion.x);
                ly = static_cast<float>(ev.motion.y);
                s_input.pointerX = std::clamp(lx / static_cast<float>(lw ? lw : 640), -0.5f, 1.5f);
                s_input.pointerY = std::clamp(ly / static_cast<float>(lh ? lh : 480), -0.5f, 1.5f);
                s_input.pointerInside = true;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                uint32_t bit = ev.button.button == SDL_BUTTON_LEFT ? 1u : ev.button.button == SDL_BUTTON_MIDDLE ? 2u : 4u;
                if (ev.type == SDL_MOUSEBUTTONDOWN) s_input.mouseButtons |= bit; else s_input.mouseButtons &= ~bit;
                break;
            }
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_LEAVE) s_input.pointerInside = false;
                break;
            case SDL_AUDIODEVICEADDED:
            case SDL_AUDIODEVICEREMOVED:
                if (s_audioEventHook) s_audioEventHook(&ev);
                break;
            default:
                break;
        }
    }
}

bool HostQuitRequested() { return s_quit.load(); }
void HostRequestQuit() { s_quit = true; }
const HostInputState& HostGetInputState() { return s_input; }
