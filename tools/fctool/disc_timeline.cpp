// Demo disc content: the timeline's pictures. The three strip layers are light, softly patterned
// greys that the segment colours tint; the name box is a deep blue panel under the white names,
// nearly opaque so that the strip passing under it does not show through them; the arrows are white triangles, the
// splashes light glows; the five equipment icons are discs with their letters, the tutorial
// button and the song panel light panels with a word or a note. All are ".dmct" textures in the
// game data archive, loaded by their ".tga" names.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_timeline {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char kFolder[] = "data/gamedata/timeline/";

uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f)); }

void Set(Picture& p, int x, int y, float r, float g, float b, float a) {
    uint8_t* px = p.At(x, y);
    px[0] = Byte(r), px[1] = Byte(g), px[2] = Byte(b), px[3] = Byte(a);
}

// Coverage of a rounded rectangle filling the picture, 1 inside, 0 outside; depth is how far
// inside (0 at the edge).
float RoundedCoverage(int x, int y, int w, int h, float radius, float* depth = nullptr) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float dx = std::fabs(px - w / 2.0f) - (w / 2.0f - radius);
    const float dy = std::fabs(py - h / 2.0f) - (h / 2.0f - radius);
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - radius;
    if (depth) *depth = -d;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A strip layer: light grey with a gentle pattern of its own, opaque.
void StripLayer(int kind, Picture& p) {
    p.Resize(128, 32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float v = 235.0f;
            if (kind == 0) v += 20.0f * std::sin(y * 0.2f);                    // soft horizontal bands
            if (kind == 1) v += ((x + y) / 8) % 2 ? 14.0f : -14.0f;            // diagonal stripes
            if (kind == 2) v += 18.0f * std::sin(x * 0.098f) * std::cos(y * 0.3f);  // waves
            Set(p, x, y, v, v, v, 255.0f);
        }
}

void NameBox(Picture& p) {
    p.Resize(256, 80);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float depth = 0.0f;
            const float c = RoundedCoverage(x, y, p.width, p.height, 18.0f, &depth);
            const bool border = depth < 3.0f;
            Set(p, x, y, border ? 255 : 44, border ? 255 : 76, border ? 255 : 140, 255.0f * c * (border ? 1.0f : 0.95f));
        }
}

// A white triangle pointing down.
void Arrow(Picture& p) {
    p.Resize(16, 16);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float half = 7.5f * (1.0f - (y + 0.5f) / 14.0f);
            const bool in = y < 14 && std::fabs(x + 0.5f - 8.0f) <= half;
            Set(p, x, y, 255, 255, 255, in ? 255 : 0);
        }
}

// A glow strongest in a band a little inside the edge.
void Glow(int side, Picture& p) {
    p.Resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float u = (x + 0.5f) / side, v = (y + 0.5f) / side;
            const float depth = 2.0f * std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            const float a = 1.0f - std::fabs(depth - 0.3f) * 2.5f;
            Set(p, x, y, 255, 250, 200, 255.0f * std::clamp(a, 0.0f, 1.0f));
        }
}

bool Icon(const char* letters, const uint8_t rgb[3], Picture& p, std::string& error) {
    p.Resize(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f);
            const float a = std::clamp(15.5f - d, 0.0f, 1.0f);
            const bool ring = d > 13.5f;
            Set(p, x, y, ring ? 255 : rgb[0], ring ? 255 : rgb[1], ring ? 255 : rgb[2], 255.0f * a);
        }
    PictureTextOptions o;
    o.px = letters[1] ? 12 : 18;
    o.maxWidth = 26;
    return DrawPictureText(p, letters, 16, 16, o, error);
}

void PanelShape(int w, int h, const uint8_t rgb[3], Picture& p) {
    p.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float depth = 0.0f;
            const float c = RoundedCoverage(x, y, w, h, h / 3.0f, &depth);
            const bool border = depth < 3.0f;
            Set(p, x, y, border ? 255 : rgb[0], border ? 255 : rgb[1], border ? 255 : rgb[2], 255.0f * c);
        }
}

bool Panel(int w, int h, const char* text, const uint8_t rgb[3], Picture& p, std::string& error) {
    PanelShape(w, h, rgb, p);
    PictureTextOptions o;
    o.px = h / 2;
    o.maxWidth = w - 16;
    o.rgba[0] = 20, o.rgba[1] = 40, o.rgba[2] = 80;
    return DrawPictureText(p, text, w / 2, h / 2, o, error);
}

// The song panel: a note left of where the song's name goes (x 87 on).
void MusicPanel(const uint8_t rgb[3], Picture& p) {
    PanelShape(288, 64, rgb, p);
    for (int y = 12; y < 52; ++y)
        for (int x = 24; x < 70; ++x) {
            const bool head = std::hypot((x + 0.5f - 40.0f) / 1.3f, y + 0.5f - 42.0f) < 7.0f;
            const bool stem = x >= 46 && x < 49 && y >= 14 && y < 42;
            const bool flag = y >= 14 && y < 20 && x >= 46 && x < 46 + (20 - y) * 3;
            if (head || stem || flag) Set(p, x, y, 20, 40, 80, 255);
        }
}

bool Add(DemoDisc& disc, const char* name, const Picture& p, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!BuildDmct(p, DmctOptions(), bytes, error)) {
        error = std::string(kFolder) + name + ": " + error;
        return false;
    }
    disc.Add(kArchive, std::string(kFolder) + name + ".dmct", std::move(bytes));
    return true;
}

bool WriteTimeline(DemoDisc& disc, std::string& error) {
    const char* const layers[3] = {"2", "3", "1"};
    for (int i = 0; i < 3; ++i) {
        Picture p;
        StripLayer(i, p);
        if (!Add(disc, layers[i], p, error)) return false;
    }
    Picture box, arrow, arrowSplash, boxSplash;
    NameBox(box);
    Arrow(arrow);
    Glow(32, arrowSplash);
    Glow(64, boxSplash);
    if (!Add(disc, "namebox", box, error) || !Add(disc, "arrow", arrow, error) ||
        !Add(disc, "arrow_splash", arrowSplash, error) || !Add(disc, "namebox_splash", boxSplash, error))
        return false;

    struct IconDef {
        const char* name;
        const char* letters;
        uint8_t rgb[3];
    };
    const IconDef icons[] = {{"Equip_weights", "W", {200, 60, 60}},
                             {"Equip_step", "S", {60, 140, 200}},
                             {"Equip_ball", "B", {60, 170, 90}},
                             {"Equip_step_weights", "SW", {140, 80, 180}},
                             {"Equip_ball_weights", "BW", {200, 140, 40}}};
    for (const IconDef& d : icons) {
        Picture p;
        if (!Icon(d.letters, d.rgb, p, error) || !Add(disc, d.name, p, error)) return false;
    }

    const uint8_t light[3] = {214, 228, 246};
    Picture tutorial, music;
    MusicPanel(light, music);
    return Panel(128, 40, "TUTORIAL", light, tutorial, error) && Add(disc, "tutorial", tutorial, error) &&
           Add(disc, "music_hud", music, error);
}

}  // namespace

DEMO_DISC_WRITER(timeline, "timeline pictures", 40, WriteTimeline);

}  // namespace disc_timeline
