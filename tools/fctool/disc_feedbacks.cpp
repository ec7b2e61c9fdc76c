// Demo disc content: the pictures of the error feedback. Each fault picture is a red sign, each
// correction picture a green one and each praise picture a gold one, with its word in large
// letters; the two splash pictures are light frames that leave the middle clear; the body-zone
// arrow is a bright arrow pointing right (+u), edged in red; the ripple is a soft white ring.
// All are ".dmct" textures
// in the game data archive, loaded by name as the workout loads its textures.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_feedbacks {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
constexpr int kSignWidth = 256;
constexpr int kSignHeight = 96;
constexpr int kSplashSide = 64;
constexpr int kRippleSide = 32;

struct Sign {
    const char* path;  // without extension
    const char* text;
};

const Sign kFaultSigns[] = {
    {"data/gamedata/feedbacks/neg/neg_arms", "CHECK ARMS"},
    {"data/gamedata/feedbacks/neg/neg_legs", "CHECK LEGS"},
    {"data/gamedata/feedbacks/neg/neg_follow_me", "FOLLOW ME"},
    {"data/gamedata/feedbacks/neg/neg_keep_moving", "KEEP MOVING"},
};
const Sign kCorrectionSigns[] = {
    {"data/gamedata/feedbacks/pos/pos_arms", "ARMS OK"},
    {"data/gamedata/feedbacks/pos/pos_legs", "LEGS OK"},
    {"data/gamedata/feedbacks/pos/pos_follow_me", "IN STEP"},
    {"data/gamedata/feedbacks/pos/pos_keep_moving", "MOVING WELL"},
};
const Sign kPraiseSigns[] = {
    {"data/gamedata/feedbacks/pos/superpos_wonderful", "WONDERFUL"},
    {"data/gamedata/feedbacks/pos/superpos_perfect", "PERFECT"},
    {"data/gamedata/feedbacks/pos/superpos_nice", "NICE"},
    {"data/gamedata/feedbacks/pos/superpos_great", "GREAT"},
    {"data/gamedata/feedbacks/pos/superpos_fantastic", "FANTASTIC"},
    {"data/gamedata/feedbacks/pos/superpos_good", "GOOD"},
};

struct Colours {
    uint8_t fill[3];
    uint8_t border[3];
    uint8_t text[3];
};
const Colours kRed = {{200, 32, 32}, {255, 255, 255}, {255, 255, 255}};
const Colours kGreen = {{32, 160, 64}, {255, 255, 255}, {255, 255, 255}};
const Colours kGold = {{236, 184, 40}, {255, 244, 200}, {72, 40, 0}};

// Distance outside a rounded rectangle of the picture's size (negative inside).
float OutsideRoundedRect(float x, float y, float w, float h, float radius) {
    const float dx = std::fabs(x - w / 2) - (w / 2 - radius);
    const float dy = std::fabs(y - h / 2) - (h / 2 - radius);
    const float ox = dx > 0 ? dx : 0, oy = dy > 0 ? dy : 0;
    const float inside = dx > dy ? (dx < 0 ? dx : 0) : (dy < 0 ? dy : 0);
    return std::sqrt(ox * ox + oy * oy) + inside - radius;
}

// A rounded sign of the colours with a border, its text in the middle.
bool PaintSign(const char* text, const Colours& c, Picture& p, std::string& error) {
    p.Resize(kSignWidth, kSignHeight);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float d = OutsideRoundedRect(x + 0.5f, y + 0.5f, p.width, p.height, 24.0f);
            uint8_t* px = p.At(x, y);
            const uint8_t* rgb = d > -5.0f ? c.border : c.fill;
            for (int k = 0; k < 3; ++k) px[k] = rgb[k];
            const float a = d < -0.5f ? 1.0f : (d > 0.5f ? 0.0f : 0.5f - d);
            px[3] = static_cast<uint8_t>(255.0f * a);
        }
    PictureTextOptions o;
    o.px = 34;
    o.maxWidth = kSignWidth - 36;
    o.rgba[0] = c.text[0];
    o.rgba[1] = c.text[1];
    o.rgba[2] = c.text[2];
    return DrawPictureText(p, text, p.width / 2, p.height / 2, o, error);
}

// A light frame, its opacity a function of the depth into the picture (0 at the edge, 1 in the
// middle), so that stretched around a message it leaves the message readable.
template <class F>
void PaintFrame(Picture& p, F alphaOf) {
    p.Resize(kSplashSide, kSplashSide);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width, v = (y + 0.5f) / p.height;
            const float depth = 2.0f * std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            const float a = alphaOf(depth);
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = 255;
            px[2] = static_cast<uint8_t>(160.0f + 95.0f * depth);
            px[3] = static_cast<uint8_t>(255.0f * (a < 0 ? 0 : (a > 1 ? 1 : a)));
        }
}

bool AddTexture(DemoDisc& disc, const std::string& path, const Picture& p, std::string& error) {
    std::vector<uint8_t> bytes;
    DmctOptions o;
    o.format = 9;
    if (!BuildDmct(p, o, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    disc.Add(kArchive, path + ".dmct", std::move(bytes));
    return true;
}

// An arrow pointing right: a shaft and a head, white with a red edge, on a clear ground.
void PaintArrow(Picture& p) {
    p.Resize(kSplashSide, kSplashSide);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width, v = (y + 0.5f) / p.height;
            const float dy = std::fabs(v - 0.5f);
            // Distance inside the shape (negative outside), in picture widths.
            const float shaft = std::min(std::min(u - 0.08f, 0.56f - u), 0.13f - dy);
            const float head = std::min(u - 0.5f, (0.94f - u) * 0.7f - dy * 0.7f);
            const float inside = std::max(shaft, head);
            uint8_t* px = p.At(x, y);
            const bool edge = inside < 0.045f;
            px[0] = 255;
            px[1] = px[2] = edge ? 48 : 255;
            const float a = inside * 40.0f + 0.5f;
            px[3] = static_cast<uint8_t>(255.0f * (a < 0 ? 0 : (a > 1 ? 1 : a)));
        }
}

// A soft white ring about 0.8 of the way out, clear in the middle and at the corners.
void PaintRipple(Picture& p) {
    p.Resize(kRippleSide, kRippleSide);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width - 0.5f, v = (y + 0.5f) / p.height - 0.5f;
            const float r = 2.0f * std::sqrt(u * u + v * v);
            const float a = 1.0f - std::fabs(r - 0.8f) * 6.0f;
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(255.0f * (a < 0 ? 0 : a));
        }
}

bool AddSigns(DemoDisc& disc, const Sign* signs, size_t count, const Colours& c, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        Picture p;
        if (!PaintSign(signs[i].text, c, p, error) || !AddTexture(disc, signs[i].path, p, error)) return false;
    }
    return true;
}

bool WriteFeedbacks(DemoDisc& disc, std::string& error) {
    if (!AddSigns(disc, kFaultSigns, std::size(kFaultSigns), kRed, error) ||
        !AddSigns(disc, kCorrectionSigns, std::size(kCorrectionSigns), kGreen, error) ||
        !AddSigns(disc, kPraiseSigns, std::size(kPraiseSigns), kGold, error))
        return false;
    Picture ring, burst;
    // A thin band a little inside the edge; a broad glow fading towards the middle.
    PaintFrame(ring, [](float depth) { return 1.0f - std::fabs(depth - 0.15f) * 8.0f; });
    PaintFrame(burst, [](float depth) { return 1.0f - depth * 3.0f; });
    Picture arrow, ripple;
    PaintArrow(arrow);
    PaintRipple(ripple);
    return AddTexture(disc, "data/gamedata/feedbacks/textures/MsgSplash", ring, error) &&
           AddTexture(disc, "data/gamedata/feedbacks/textures/MsgFullSplash", burst, error) &&
           AddTexture(disc, "data/gamedata/feedbacks/textures/Arrow", arrow, error) &&
           AddTexture(disc, "data/gamedata/feedbacks/textures/ripple0", ripple, error);
}

}  // namespace

DEMO_DISC_WRITER(feedbacks, "error feedback pictures", 40, WriteFeedbacks);

}  // namespace disc_feedbacks
