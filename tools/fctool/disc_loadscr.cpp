// Demo disc content: the loading screen's tips, its animated sprite (eight frames showing their
// numbers) and its backgrounds 00 to 10 in every language folder (each showing its number), and
// the pointer's two sprites.
#include <cstdio>

#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_loadscr {

namespace {

// The heading line that starts with # is part of the string, so it goes into Tips.txt with the
// tips.
const char kTips[] =
    "# Tips shown on the loading screen after a workout, one a line.\n"
    "Drink a glass of water before and after every workout.\n"
    "Breathe out as you push and in as you come back.\n"
    "A short warm-up makes every exercise easier on the joints.\n"
    "Keep your back straight and your shoulders relaxed.\n"
    "Rest days are part of training: muscles grow while they recover.\n"
    "Land softly on the balls of your feet when you jump.\n"
    "Stand where the camera sees all of you, from head to feet.\n"
    "Slow and steady repetitions beat fast and sloppy ones.\n"
    "A good night's sleep helps more than one extra set.\n"
    "Stretch after the workout, while the muscles are warm.\n";

// Encodes the picture in the given format and adds it under the path plus ".dmct", so callers pass
// paths without an extension. If the encoding fails, nothing is added and the error is left for
// the caller.
bool Add(DemoDisc& disc, const std::string& archive, const std::string& path, const Picture& p, unsigned format,
         std::string& error) {
    DmctOptions o;
    o.format = format;
    std::vector<uint8_t> bytes;
    if (!BuildDmct(p, o, bytes, error)) return false;
    disc.Add(archive, path + ".dmct", std::move(bytes));
    return true;
}

// The right and bottom bounds x1 and y1 are exclusive. Nothing is clipped here, so the rectangle
// must lie inside the picture.
void Fill(Picture& p, int x0, int y0, int x1, int y1, const uint8_t rgba[4]) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) p.At(x, y)[c] = rgba[c];
}

// Eight 64 x 64 frames in a row: a ring with the lit segment moving, the frame's number inside.
bool Animation(DemoDisc& disc, std::string& error) {
    Picture p;
    p.Resize(8 * 64, 64);
    const uint8_t clear[4] = {0, 0, 0, 0};
    Fill(p, 0, 0, p.width, p.height, clear);
    for (int f = 0; f < 8; ++f) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Offsets are from the frame's centre (32, 32). Pixels at a distance of 22 to 30
                // form the ring, which therefore stays inside its own 64-pixel frame; the others
                // keep the transparent fill.
                const int dx = x - 32, dy = y - 32, r2 = dx * dx + dy * dy;
                if (r2 < 22 * 22 || r2 > 30 * 30) continue;
                // Octant of the pixel, clockwise from the top.
                int octant = 0;
                // Rows grow downwards, so a negative dy is the upper half. Pixel (40, 5) gives dx
                // 8 and dy -27: right, not down and steep, hence octant 0. Exact diagonals count
                // as not steep.
                const bool right = dx >= 0, down = dy >= 0, steep = dy * dy > dx * dx;
                if (right && !down) octant = steep ? 0 : 1;
                if (right && down) octant = steep ? 3 : 2;
                if (!right && down) octant = steep ? 4 : 5;
                if (!right && !down) octant = steep ? 7 : 6;
                uint8_t* px = p.At(f * 64 + x, y);
                // Frame f lights octant f, so frames 0 to 7 in order take the lit segment once
                // round clockwise.
                const bool lit = octant == f;
                px[0] = lit ? 255 : 90;
                px[1] = lit ? 200 : 110;
                px[2] = lit ? 40 : 150;
                px[3] = 255;
            }
        }
        PictureTextOptions t;
        t.px = 26;
        if (!DrawPictureText(p, std::to_string(f), f * 64 + 32, 32, t, error)) return false;
        // Red tells drawn pixels from the background, which was cleared to 0. Ring pixels already
        // have alpha 255, so the test passes them over.
        for (int y = 0; y < 64; ++y)  // the number's pixels opaque
            for (int x = 0; x < 64; ++x)
                if (p.At(f * 64 + x, y)[0] > 0 && p.At(f * 64 + x, y)[3] == 0) p.At(f * 64 + x, y)[3] = 255;
    }
    return Add(disc, "data/pak0.pak", "data/others/LoadScr/Animation", p, 9, error);
}

// 160 x 120 pictures in 16-bit colour, stretched over the screen: a grey chequer and the number.
bool Backgrounds(DemoDisc& disc, std::string& error) {
    for (int n = 0; n <= 10; ++n) {
        Picture p;
        p.Resize(160, 120);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                // The frame number shifts the chequer by one square, so neighbouring backgrounds
                // have opposite patterns. For n = 1, pixel (25, 47) gives 2 + 4 + 1 = 7, odd, so
                // 60 + 30 + 15 = 105. The largest value is 129, which fits a byte.
                const uint8_t g = static_cast<uint8_t>(60 + ((x / 10 + y / 10 + n) % 2) * 30 + y / 3);
                uint8_t* px = p.At(x, y);
                px[0] = px[1] = px[2] = g;
                px[3] = 255;
            }
        }
        char label[32];
        std::snprintf(label, sizeof label, "%02d", n);
        PictureTextOptions t;
        t.px = 56;
        if (!DrawPictureText(p, label, 80, 60, t, error)) return false;
        char path[64];
        std::snprintf(path, sizeof path, "$LANG$/data/others/LoadScr/background_loading%02d", n);
        if (!Add(disc, "", path, p, 6, error)) return false;
    }
    return true;
}

// An arrow whose tip is the top-left corner, and a round marker for a pointer off the screen.
bool Cursors(DemoDisc& disc, std::string& error) {
    Picture arrow;
    arrow.Resize(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* px = arrow.At(x, y);
            // Row y runs from x = 0 to the smaller of y and 29 - y / 2: row 10 ends at 10, row 24
            // at 17.
            const bool inside = x <= y && x + y / 2 < 30 && y < 30;
            // The slanted right side and the bottom get a black outline two pixels thick, the
            // other sides one pixel.
            const bool edge = inside && (x == 0 || x == y || x + y / 2 >= 28 || y >= 28);
            px[0] = px[1] = px[2] = edge ? 0 : 255;
            px[3] = inside ? 255 : 0;
        }
    }
    Picture out;
    out.Resize(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16, r2 = dx * dx + dy * dy;
            uint8_t* px = out.At(x, y);
            px[0] = 255;
            px[1] = px[2] = 80;
            // Only alpha shapes the marker, as the colour is the same everywhere. Offsets (10, 5)
            // give 125, between 81 and 196, so that pixel is opaque.
            px[3] = r2 < 14 * 14 && r2 > 9 * 9 ? 255 : 0;
        }
    }
    return Add(disc, "data/pak0.pak", "data/others/cursor/default", arrow, 9, error) &&
           Add(disc, "data/pak0.pak", "data/others/cursor/out", out, 9, error);
}

// The first step that fails ends the chain, and what was added before it stays in the disc.
bool WriteLoadingScreen(DemoDisc& disc, std::string& error) {
    disc.AddText("data/pak0.pak", "data/others/LoadScr/Tips.txt", kTips);
    return Animation(disc, error) && Backgrounds(disc, error) && Cursors(disc, error);
}

}  // namespace

DEMO_DISC_WRITER(loading_screen, "loading screen and pointer", 10, WriteLoadingScreen);

}  // namespace disc_loadscr
