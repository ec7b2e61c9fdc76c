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
// The pictures of the last frame buffers, newest first.
struct Picture {
    const void* frame = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
};
Picture s_pictures[4];
// Where the picture shown lies in the window's pixels.
SDL_Rect s_dst{0, 0, 640, 480};
// The mouse in the window's coordinates, as last seen.
int s_mouseX = 0, s_mouseY = 0;
bool s_mouseSeen = false;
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

// The largest rectangle of the shape (width over height) in an area, centred.
SDL_Rect Fit(double shape, int areaW, int areaH) {
    SDL_Rect r{0, 0, areaW, areaH};
    if (areaW <= 0 || areaH <= 0 || !(shape > 0.0)) return r;
    if (areaW > areaH * shape) {
        r.w = static_cast<int>(areaH * shape + 0.5);
        r.x = (areaW - r.w) / 2;
    } else {
        r.h = static_cast<int>(areaW / shape + 0.5);
        r.y = (areaH - r.h) / 2;
    }
    return r;
}

// The mouse across the picture where the window shows it.
void UpdatePointer() {
    if (!s_mouseSeen || !s_window || !s_renderer) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(s_window, &ww, &wh);
    if (SDL_GetRendererOutputSize(s_renderer, &ow, &oh) != 0 || ww <= 0 || wh <= 0) ow = ww, oh = wh;
    // Window coordinates to the renderer's pixels (more of them on a high-density screen), at
    // the centre of the pixel the mouse is on.
    const float px = (static_cast<float>(s_mouseX) + 0.5f) * static_cast<float>(ow) / static_cast<float>(ww);
    const float py = (static_cast<float>(s_mouseY) + 0.5f) * static_cast<float>(oh) / static_cast<float>(wh);
    const float x = (px - static_cast<float>(s_dst.x)) / static_cast<float>(s_dst.w > 0 ? s_dst.w : 1);
    const float y = (py - static_cast<float>(s_dst.y)) / static_cast<float>(s_dst.h > 0 ? s_dst.h : 1);
    s_input.pointerX = std::clamp(x, -0.5f, 1.5f);
    s_input.pointerY = std::clamp(y, -0.5f, 1.5f);
}

// The window's place and size before fullscreen, its place as its frame's (a window manager
// places the frame, and gives the borders back only after the window asks for them).
SDL_Rect s_windowed{0, 0, 0, 0};

// Fullscreen is asked of the window manager; without one nobody answers, and the window would
// keep its size while the picture is laid out for the whole screen. So the window first covers
// the screen itself, without borders (granted at once with no manager), then asks; back in a
// window it takes its borders, size and place again.
void ToggleFullscreen() {
    if (!s_window) return;
    if (SDL_GetWindowFlags(s_window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(s_window, 0);
        SDL_SetWindowBordered(s_window, SDL_TRUE);
        if (s_windowed.w > 0 && s_windowed.h > 0) {
            SDL_SetWindowSize(s_window, s_windowed.w, s_windowed.h);
            SDL_SetWindowPosition(s_window, s_windowed.x, s_windowed.y);
        }
        return;
    }
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(s_window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    SDL_GetWindowPosition(s_window, &s_windowed.x, &s_windowed.y);
    s_windowed.x -= left, s_windowed.y -= top;
    SDL_GetWindowSize(s_window, &s_windowed.w, &s_windowed.h);
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(s_window);
    if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0 && screen.w > 0 && screen.h > 0) {
        SDL_SetWindowBordered(s_window, SDL_FALSE);
        SDL_SetWindowPosition(s_window, screen.x, screen.y);
        SDL_SetWindowSize(s_window, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(s_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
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

bool HostDisplayInit(bool headless, std::string& error, bool fullscreen) {
    HostAllocScope host;
    s_headless = headless;
    if (headless) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked && *asked;
    // Without a runtime folder (or an absolute socket path) no Wayland display can answer, and its
    // library would say so on stderr before the one line that tells it: X11 alone is tried, and
    // without an X11 display either there is none.
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    if (!driverAsked && !set("XDG_RUNTIME_DIR") && !(socket && socket[0] == '/')) {
        if (!set("DISPLAY")) {
            error = "no display: neither an X11 nor a Wayland display answers";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = driverAsked ? std::string("cannot open a window: ") + SDL_GetError()
                            : std::string("no display: ") + SDL_GetError();
        return false;
    }
    s_sdlVideo = true;
    // SDL falls back to drivers that show nothing when no display server answers.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver && (!SDL_strcasecmp(driver, "offscreen") || !SDL_strcasecmp(driver, "dummy"))) {
        error = "no display: neither an X11 nor a Wayland display answers";
        HostDisplayShutdown();
        return false;
    }
    // 16:9, 1280 x 720 where the desktop has room for it with a margin.
    int width = 1280, height = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double scale = std::min({1.0, 0.9 * usable.w / width, 0.9 * usable.h / height});
        width = std::max(320, static_cast<int>(width * scale));
        height = std::max(180, static_cast<int>(height * scale));
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    s_window = SDL_CreateWindow("fitcoach", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                    (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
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
    for (Picture& p : s_pictures) p = Picture{};
    s_mouseSeen = false;
    s_input.pointerInside = false;
}

bool HostDisplayIsHeadless() { return s_headless; }

void HostDisplayGetSize(int& width, int& height) {
    width = height = 0;
    if (s_window) SDL_GetWindowSize(s_window, &width, &height);
}

void HostDisplayResize(int width, int height) {
    if (s_window) SDL_SetWindowSize(s_window, width, height);
}

void HostDisplaySetPicture(const void* frameBuffer, int x, int y, int width, int height) {
    int i = 0;
    while (i < 3 && s_pictures[i].frame != frameBuffer) ++i;
    for (; i > 0; --i) s_pictures[i] = s_pictures[i - 1];
    s_pictures[0] = Picture{frameBuffer, x, y, width, height};
}

void HostDisplayPresent(const void* yuyv, int width, int height, bool black, bool keep, float aspect) {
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
    }
    // The frame's picture, at the television's shape, as large as the window holds.
    SDL_Rect src{0, 0, width, height};
    for (const Picture& p : s_pictures)
        if (p.frame == yuyv && p.w > 0 && p.h > 0) {
            SDL_Rect picture{p.x, p.y, p.w, p.h};
            if (!SDL_IntersectRect(&picture, &src, &src)) src = SDL_Rect{0, 0, width, height};
            break;
        }
    const double pixelShape = static_cast<double>(aspect) * height / width;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(s_renderer, &ow, &oh);
    s_dst = Fit(pixelShape * src.w / src.h, ow, oh);
    UpdatePointer();
    SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
    SDL_RenderClear(s_renderer);
    if (s_texture) {
        SDL_UpdateTexture(s_texture, nullptr, yuyv, width * 2);
        SDL_RenderCopy(s_renderer, s_texture, &src, &s_dst);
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
        // F11 is the window's own: fullscreen and back.
        if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && ev.key.keysym.scancode == SDL_SCANCODE_F11) {
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat) ToggleFullscreen();
            continue;
        }
        if (s_eventHook) s_eventHook(&ev);
        switch (ev.type) {
            case SDL_QUIT:
                s_quit = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (ev.key.keysym.scancode < 512) s_input.keys[ev.key.keysym.scancode] = ev.type == SDL_KEYDOWN;
                break;
            case SDL_MOUSEMOTION:
                s_mouseX = ev.motion.x;
                s_mouseY = ev.motion.y;
                s_mouseSeen = true;
                UpdatePointer();
                s_input.pointerInside = true;
                break;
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
