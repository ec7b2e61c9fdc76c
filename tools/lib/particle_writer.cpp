/*
 * Produces the two kinds of data the particle effects load: the binary table of emitter types, and
 * the particle textures. BuildParticleTable parses a line-based text and uses the ParticleFields
 * list to find where and how each value is stored. The texture half paints shapes given as small
 * functions of position onto a float Canvas, layer over layer, then converts the result to a
 * Picture that BuildDmct encodes. The halves share no state, and the same input gives the same
 * bytes on each run.
 */
#include "tools/lib/particle_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "render/effects/particles.h"
#include "tools/lib/texture_writer.h"

// ---- Table -------------------------------------------------------------------------------------

const std::vector<ParticleField>& ParticleFields() {
    // Built once, on the first call. The kind letter sets the stored form: 'i' is 4 bytes, 'f' a
    // 4-byte float, 'h' 2 bytes, 'b' an unsigned byte and 'c' a signed one.
    static const std::vector<ParticleField> fields = [] {
        std::vector<ParticleField> f = {{"unused0", 0, 'i'},    {"unused1", 4, 'i'},     {"texture", 8, 'i'},
                                        {"life", 12, 'i'},      {"childcount", 16, 'i'}, {"childtype", 20, 'i'},
                                        {"rate", 24, 'f'},      {"red1", 28, 'i'},       {"green1", 32, 'i'},
                                        {"blue1", 36, 'i'},     {"alpha1", 40, 'i'},     {"red2", 44, 'i'},
                                        {"green2", 48, 'i'},    {"blue2", 52, 'i'},      {"alpha2", 56, 'i'}};
        static const char* const axes[3][6] = {
            {"posx", "posx_range", "velx", "velx_random", "accx", "accx_range"},
            {"posy", "posy_range", "vely", "vely_random", "accy", "accy_range"},
            {"posz", "posz_range", "velz", "velz_random", "accz", "accz_range"}};
        // Each axis takes six floats, 24 bytes: vely has a = 1 and k = 2, so it sits at 60 + 24 +
        // 8 = 92. The third axis ends at 132, where the next group starts.
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 6; ++k) f.push_back({axes[a][k], 60 + 24 * a + 4 * k, 'f'});
        static const char* const rest[] = {"size",  "size_range",  "sizespeed", "sizespeed_range",
                                           "sizeacc", "sizeacc_range", "angle",   "angle_range",
                                           "spin",  "spin_range",  "spinacc",   "spinacc_range"};
        for (int k = 0; k < 12; ++k) f.push_back({rest[k], 132 + 4 * k, 'f'});
        f.push_back({"blend", 180, 'i'});
        f.push_back({"flags", 184, 'h'});
        f.push_back({"frames", 186, 'b'});
        f.push_back({"framerate", 187, 'c'});
        f.push_back({"distance", 188, 'f'});
        return f;
    }();
    return fields;
}

namespace {

// Dropping '\r' as well lets text with Windows line ends parse; a blank string comes back empty.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Base 0 takes decimal, 0x hexadecimal and, after a leading 0, octal, so 010 is 8. The whole
// string must be used up: 12x fails. An empty string needs its own test because strtol would stop
// right at its terminator.
bool ParseLong(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 0);
    return !s.empty() && *end == '\0';
}

bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && *end == '\0';
}

// Writes the low bytes of v first, so 0x1234 in two bytes becomes 34 12 whatever the host's byte
// order.
void Put(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Types and fields the text doesn't mention stay zero. A type may appear only once, but a field
// repeated within it overwrites the earlier value. On failure out holds whatever was stored up to
// the bad line.
bool BuildParticleTable(const std::string& text, std::vector<uint8_t>& out, std::string& error) {
    out.assign(PARTICLE_FILE_SIZE, 0);
    std::vector<bool> seen(PARTICLE_TYPE_COUNT, false);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int type = -1;
    // Returns false so that a caller can report the line and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        // The line is already trimmed, so a bare "type" has lost its space and falls through to
        // the error for a missing '='.
        if (line.compare(0, 5, "type ") == 0) {
            long n;
            if (!ParseLong(Trim(line.substr(5)), n) || n < 0 || n >= PARTICLE_TYPE_COUNT)
                return fail("a type number from 0 to 349 expected");
            if (seen[n]) return fail("type " + std::to_string(n) + " given twice");
            seen[n] = true;
            type = static_cast<int>(n);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("'field = value' or 'type N' expected");
        if (type < 0) return fail("a field before the first 'type N'");
        const std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        const ParticleField* field = nullptr;
        for (const ParticleField& f : ParticleFields())
            if (name == f.name) field = &f;
        if (!field) return fail("unknown field '" + name + "'");
        uint8_t* p = out.data() + PARTICLE_RECORD_SIZE * type + field->offset;
        if (field->kind == 'f') {
            float v;
            if (!ParseFloat(value, v)) return fail("a number expected for " + name);
            uint32_t u;
            // Copies the float's bit pattern, so Put can store it byte by byte like an integer.
            std::memcpy(&u, &v, sizeof u);
            Put(p, u, 4);
            continue;
        }
        long v;
        if (!ParseLong(value, v)) return fail("a whole number expected for " + name);
        const int bytes = field->kind == 'i' ? 4 : field->kind == 'h' ? 2 : 1;
        // The 'h' range spans both signed and unsigned notation: -1 and 0xFFFF are each accepted
        // and store the same two bytes. The single-byte kinds are strict about their sign.
        const long lo = field->kind == 'b' ? 0 : field->kind == 'c' ? -128 : field->kind == 'h' ? -32768 : INT32_MIN;
        const long hi = field->kind == 'b' ? 255 : field->kind == 'c' ? 127 : field->kind == 'h' ? 0xFFFF : UINT32_MAX;
        if (v < lo || v > hi) return fail(name + " out of range");
        Put(p, static_cast<uint32_t>(v), bytes);
    }
    return true;
}

// ---- Textures ----------------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265f;

// A float RGBA canvas over [-1, 1] x [-1, 1] (y up); shapes are laid over what is there.
struct Canvas {
    int w, h;
    // Four floats a pixel, row by row from the top; colour is kept unscaled by alpha, so Over must
    // weight it.
    std::vector<float> px;  // premultiplied-free RGBA, 0..1

    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.0f) {}

    // Lays a colour over the pixels by the shape's coverage (4 x 4 samples a pixel).
    void Fill(const std::function<bool(float, float)>& inside, float r, float g, float b, float a = 1.0f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int n = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at the centres of a 4 x 4 grid in the pixel: with w = 32,
                        // the first is 0.125 / 32 * 2 - 1 = -0.992. Rows run downwards while v
                        // grows upwards, hence the flipped sign below.
                        const float u = ((x + (sx + 0.5f) / 4.0f) / w) * 2.0f - 1.0f;
                        const float v = 1.0f - ((y + (sy + 0.5f) / 4.0f) / h) * 2.0f;
                        n += inside(u, v) ? 1 : 0;
                    }
                // Coverage scales the alpha, which softens edges: a pixel with 8 of 16 samples
                // inside and a = 0.6 is laid over at 0.3.
                Over(x, y, r, g, b, a * n / 16.0f);
            }
    }
    // Lays white (or a colour) over the pixels with an alpha from the position.
    void Glow(const std::function<float(float, float)>& alpha, float r = 1.0f, float g = 1.0f, float b = 1.0f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = ((x + 0.5f) / w) * 2.0f - 1.0f;
                const float v = 1.0f - ((y + 0.5f) / h) * 2.0f;
                // One sample at the pixel centre is enough for a smooth falloff. The clamp lets
                // alpha functions sum past 1.
                Over(x, y, r, g, b, std::clamp(alpha(u, v), 0.0f, 1.0f));
            }
    }
    // Source-over blending for colours not multiplied by alpha. White at 0.5 over black at 0.5
    // gives alpha 0.5 + 0.25 = 0.75 and colour 0.5 / 0.75 = 0.67. The early return also keeps outA
    // from being zero in the division.
    void Over(int x, int y, float r, float g, float b, float a) {
        if (a <= 0.0f) return;
        float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        const float outA = a + p[3] * (1.0f - a);
        const float c[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) p[i] = (c[i] * a + p[i] * p[3] * (1.0f - a)) / outA;
        p[3] = outA;
    }
    // Replaces the target pixels instead of blending with them; the picture must already be large
    // enough. Values are rounded, so 0.5 becomes 128.
    void To(Picture& out, int x0 = 0, int y0 = 0) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int i = 0; i < 4; ++i)
                    out.At(x0 + x, y0 + y)[i] =
                        static_cast<uint8_t>(std::lround(std::clamp(px[(static_cast<size_t>(y) * w + x) * 4 + i], 0.0f, 1.0f) * 255.0f));
    }
};

// A repeatable hash of a few integers to 0..1.
float Hash(int a, int b, int c = 0) {
    // Unsigned arithmetic wraps by definition, so the result is the same on each platform. The low
    // 16 bits are divided by 65535, so both 0 and 1 can occur.
    uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u +
                 static_cast<uint32_t>(c) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Len(float x, float y) { return std::sqrt(x * x + y * y); }
// An S-curve from 0 at e0 to 1 at e1, flat at both ends: Smooth(0, 1, 0.25) is 0.0625 * 2.5 =
// 0.156. The two edges must differ, or the division is by zero.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Six overlapping soft discs. Centres stay within 0.35 of the middle on each axis and radii reach
// at most 0.65, so a puff fades out by the canvas edge. Each adds at most 0.45 alpha, and overlaps
// build up density.
void Smoke(Canvas& c, int seed) {
    for (int i = 0; i < 6; ++i) {
        const float cx = (Hash(seed, i, 1) - 0.5f) * 0.7f, cy = (Hash(seed, i, 2) - 0.5f) * 0.7f;
        const float rad = 0.35f + 0.3f * Hash(seed, i, 3);
        c.Glow([=](float x, float y) { return 0.45f * (1.0f - Smooth(0.0f, rad, Len(x - cx, y - cy))); });
    }
}

// An irregular lump with 5 to 7 corners, its shade and warmth hashed from the seed; seed 4 gives 5
// + 4 % 3 = 6 sides.
void Debris(Canvas& c, int seed) {
    const float shade = 0.35f + 0.35f * Hash(seed, 7);
    const float warm = 0.1f * Hash(seed, 8);
    const float sides = 5.0f + static_cast<float>(seed % 3);
    auto inside = [=](float x, float y) {
        const float a = std::atan2(y, x);
        const float step = 2.0f * kPi / sides;
        const float k = std::floor(a / step);
        // k is the angular sector of the point and is negative below the x axis; & 7 maps it to
        // 0..7, so -1 becomes 7. One sector's r1 uses the same hash input as the next one's r0, so
        // their edges meet at the shared corner.
        const float r0 = 0.55f + 0.35f * Hash(seed, static_cast<int>(k) & 7);
        const float r1 = 0.55f + 0.35f * Hash(seed, static_cast<int>(k + 1) & 7);
        const float t = a / step - k;
        return Len(x, y) < (r0 + (r1 - r0) * t) * 0.95f;
    };
    c.Fill(inside, shade + warm, shade, shade - warm);
    // A lighter facet: scaling the coordinates by 1.4 shrinks the same outline to about 71
    // percent, and the offsets move it up and to the left.
    c.Fill([=](float x, float y) { return inside(x * 1.4f + 0.15f, y * 1.4f - 0.2f); }, shade + warm + 0.2f,
           shade + 0.2f, shade - warm + 0.2f, 0.6f);
}

void Leaf(Canvas& c, float r, float g, float b) {
    // Turned by 40 degrees: an almond shape with a vein and a stalk.
    const float ca = std::cos(0.7f), sa = std::sin(0.7f);
    // Rotates a point into the leaf's own axes, with u along its length and v across it.
    auto turn = [=](float x, float y, float& u, float& v) {
        u = x * ca + y * sa;
        v = -x * sa + y * ca;
    };
    c.Fill([=](float x, float y) {
        float u, v;
        turn(x, y, u, v);
        // The half-width is a parabola: 0.42 in the middle, 0.315 halfway to a tip and 0 at u =
        // 0.85 or -0.85.
        const float half = 0.42f * (1.0f - (u / 0.85f) * (u / 0.85f));
        return std::fabs(u) < 0.85f && std::fabs(v) < half;
    }, r, g, b);
    // The vein stops short of one tip at 0.75 and runs past the other to -0.95, and that overhang
    // is the stalk.
    c.Fill([=](float x, float y) {
        float u, v;
        turn(x, y, u, v);
        return std::fabs(v) < 0.03f && u > -0.95f && u < 0.75f;
    }, r * 0.6f, g * 0.6f, b * 0.6f);
}

// Negative inside the star, positive outside. The limit radius swings between outer and inner:
// with 4 points and no turn it is outer on the axes and inner on the diagonals. Adding 100 steps
// keeps fmod's argument positive, since atan2 can be negative.
float Star(float x, float y, int points, float inner, float outer, float turn = 0.0f) {
    const float a = std::atan2(y, x) + turn;
    const float step = 2.0f * kPi / points;
    const float t = std::fabs(std::fmod(a + 100.0f * step, step) / step - 0.5f) * 2.0f;  // 1 at a point
    return Len(x, y) - (inner + (outer - inner) * t);
}

// face must be 0 to 7, as it indexes the colour table. The coloured disc is laid over a larger
// dark one, which leaves a dark rim 0.1 wide.
void Smiley(Canvas& c, int face) {
    static const float colours[8][3] = {{1.0f, 0.85f, 0.1f}, {1.0f, 0.6f, 0.15f}, {0.4f, 0.85f, 0.3f},
                                         {0.3f, 0.7f, 1.0f},  {1.0f, 0.45f, 0.6f}, {0.75f, 0.5f, 1.0f},
                                         {1.0f, 0.95f, 0.4f}, {0.3f, 0.9f, 0.85f}};
    const float* col = colours[face];
    c.Fill([](float x, float y) { return Len(x, y) < 0.9f; }, 0.15f, 0.1f, 0.05f);
    c.Fill([](float x, float y) { return Len(x, y) < 0.8f; }, col[0], col[1], col[2]);
    const bool wink = face == 2 || face == 6;
    c.Fill([=](float x, float y) {
        const bool left = Len(x + 0.3f, y - 0.25f) < 0.12f;
        const bool right = wink ? (std::fabs(y - 0.25f) < 0.05f && std::fabs(x - 0.3f) < 0.14f)
                                : Len(x - 0.3f, y - 0.25f) < 0.12f;
        return left || right;
    }, 0.1f, 0.05f, 0.0f);
    // The mouth is the lower part of a ring whose inner edge moves inwards as it opens: from 0.40
    // for face 0 to 0.22 for face 3, with the outer edge fixed at 0.5.
    const float open = 0.05f + 0.06f * (face % 4);
    c.Fill([=](float x, float y) {
        const float d = Len(x, y + 0.05f);
        return y < -0.12f && d > 0.45f - open && d < 0.5f;
    }, 0.1f, 0.05f, 0.0f);
}

// Draws one shape by texture index. Later layers cover earlier ones, so dark details follow the
// bodies they sit on. An index with no case leaves the canvas transparent.
void Paint(int index, Canvas& c) {
    auto radial = [](float inner, float outer) {
        // The returned function outlives this call, so inner and outer must be captured by value.
        return [=](float x, float y) { return 1.0f - Smooth(inner, outer, Len(x, y)); };
    };
    switch (index) {
        case 0: case 1: case 2: case 3:
            Smoke(c, index);
            break;
        case 4: case 5: case 6: case 18: case 19: case 20: case 21: case 22:
            Debris(c, index);
            break;
        case 7:  // flash: a glow with eight rays
            c.Glow(radial(0.0f, 0.8f));
            c.Glow([](float x, float y) {
                const float a = std::atan2(y, x);
                // The absolute cosine of 4a peaks eight times a turn. The 12th power thins the
                // peaks to rays: an eighth of a peak-to-peak gap of 45 degrees, 5.6 degrees off,
                // leaves 0.62, and 11.25 degrees leaves 0.016.
                return std::pow(std::fabs(std::cos(4.0f * a)), 12.0f) * (1.0f - Smooth(0.0f, 1.0f, Len(x, y)));
            });
            break;
        case 8:  // hexagon ring
            c.Fill([](float x, float y) {
                // Measures distance towards the nearest of six sides, flat at top and bottom;
                // keeping 0.65 to 0.85 leaves the ring.
                const float d = std::max(std::fabs(x) * 0.866f + std::fabs(y) * 0.5f, std::fabs(y));
                return d < 0.85f && d > 0.65f;
            }, 1, 1, 1);
            break;
        case 9:  // twirl
            c.Glow([](float x, float y) {
                const float r = Len(x, y), a = std::atan2(y, x);
                // Three arms; the -7r term turns their angle with the radius, which curls them.
                return std::pow(0.5f + 0.5f * std::cos(3.0f * a - 7.0f * r), 3.0f) * (1.0f - Smooth(0.2f, 0.95f, r));
            });
            break;
        case 10:  // burst of four points
        case 34:
            c.Glow(radial(0.0f, 0.45f));
            c.Fill([](float x, float y) { return Star(x, y, 4, 0.12f, 0.95f) < 0.0f; }, 1, 1, 1);
            break;
        case 11:  // light streak
            c.Glow([](float x, float y) { return (1.0f - Smooth(0.0f, 0.3f, std::fabs(x))) * (1.0f - Smooth(0.5f, 1.0f, std::fabs(y))); });
            break;
        case 12:  // raindrop
            c.Fill([](float x, float y) {
                const float r = 0.45f;
                // The cone is 0.45 wide to each side at y = -0.3, matching the disc's radius
                // there, and closes to a tip at y = 0.85.
                return Len(x, y + 0.3f) < r || (y >= -0.3f && y < 0.85f && std::fabs(x) < r * (0.85f - y) / 1.15f);
            }, 0.75f, 0.85f, 1.0f, 0.9f);
            break;
        case 13:  // skull
            c.Fill([](float x, float y) { return Len(x, y - 0.15f) < 0.7f || (std::fabs(x) < 0.38f && y > -0.85f && y < -0.3f); },
                   0.95f, 0.93f, 0.88f);
            c.Fill([](float x, float y) {
                return Len(x + 0.27f, y - 0.1f) < 0.18f || Len(x - 0.27f, y - 0.1f) < 0.18f ||
                       (std::fabs(x) < 0.07f && y < -0.12f && y > -0.3f);
            }, 0.1f, 0.1f, 0.1f);
            break;
        case 14:  // blue glow
            c.Glow(radial(0.0f, 1.0f), 0.55f, 0.75f, 1.0f);
            break;
        case 15:  // flare ring
            c.Glow([](float x, float y) { return 1.0f - Smooth(0.0f, 0.12f, std::fabs(Len(x, y) - 0.75f)); });
            c.Glow([](float x, float y) { return 0.35f * (1.0f - Smooth(0.0f, 0.6f, Len(x, y))); });
            break;
        case 16:  // star flare
            c.Glow(radial(0.0f, 0.35f));
            c.Glow([](float x, float y) {
                // Two crossed beams, summed. Both are 1 at the centre, so the sum of 2 relies on
                // Glow's clamp.
                return (1.0f - Smooth(0.0f, 0.07f, std::fabs(x))) * (1.0f - Smooth(0.2f, 1.0f, std::fabs(y))) +
                       (1.0f - Smooth(0.0f, 0.07f, std::fabs(y))) * (1.0f - Smooth(0.2f, 1.0f, std::fabs(x)));
            });
            break;
        case 17:  // soft halo
            c.Glow([](float x, float y) { return 0.8f * (1.0f - Smooth(0.0f, 0.3f, std::fabs(Len(x, y) - 0.55f))); });
            break;
        case 23: Leaf(c, 0.35f, 0.75f, 0.2f); break;
        case 24: Leaf(c, 0.95f, 0.55f, 0.1f); break;
        case 25: Leaf(c, 0.85f, 0.2f, 0.1f); break;
        case 26:  // ring of light
            c.Glow([](float x, float y) { return 1.0f - Smooth(0.0f, 0.2f, std::fabs(Len(x, y) - 0.6f)); });
            break;
        case 27:  // butterfly
            c.Fill([](float x, float y) {
                // Taking the absolute x draws both wings from one description.
                const float ax = std::fabs(x);
                return Len(ax - 0.42f, y - 0.3f) < 0.4f || Len(ax - 0.35f, y + 0.35f) < 0.28f;
            }, 1, 1, 1);
            c.Fill([](float x, float y) { return std::fabs(x) < 0.07f && std::fabs(y) < 0.6f; }, 0.3f, 0.3f, 0.3f);
            break;
        case 28:  // dove
            c.Fill([](float x, float y) {
                const bool body = Len((x + 0.1f) / 0.6f, (y + 0.2f) / 0.25f) < 1.0f;
                const bool head = Len(x - 0.5f, y + 0.02f) < 0.17f;
                const bool wing = y > -0.2f && y < 0.85f && x > -0.35f && x < 0.25f && (y + 0.2f) < (0.25f - x) * 1.8f;
                const bool tail = x < -0.55f && x > -0.95f && std::fabs(y + 0.2f) < (-0.5f - x) * 0.6f;
                return body || head || wing || tail;
            }, 1, 1, 1);
            break;
        case 29:  // five-point star
            c.Fill([](float x, float y) { return Star(x, y, 5, 0.38f, 0.95f, kPi / 2.0f) < 0.0f; }, 1, 1, 1);
            break;
        case 30:  // soft dot
            c.Glow(radial(0.35f, 0.9f));
            break;
        case 31:  // snowflake
            c.Fill([](float x, float y) {
                // Three bars through the centre, 60 degrees apart, make six arms.
                for (int k = 0; k < 3; ++k) {
                    const float a = k * kPi / 3.0f;
                    const float u = x * std::cos(a) + y * std::sin(a), v = -x * std::sin(a) + y * std::cos(a);
                    if (std::fabs(v) < 0.07f && std::fabs(u) < 0.9f) return true;
                    const float au = std::fabs(u);
                    // Side twigs leave each arm at 0.45 and spread by as much as they advance: at
                    // 0.6 along the arm they lie 0.15 to either side.
                    if (au > 0.45f && au < 0.75f && std::fabs(std::fabs(v) - (au - 0.45f)) < 0.06f) return true;
                }
                return false;
            }, 1, 1, 1);
            break;
        case 32:  // flower
            c.Fill([](float x, float y) {
                for (int k = 0; k < 5; ++k) {
                    const float a = k * 2.0f * kPi / 5.0f;
                    if (Len(x - 0.5f * std::cos(a), y - 0.5f * std::sin(a)) < 0.33f) return true;
                }
                return false;
            }, 1, 1, 1);
            c.Fill([](float x, float y) { return Len(x, y) < 0.25f; }, 1.0f, 0.85f, 0.2f);
            break;
        case 33:  // dolphin: an arched body with a fin and a tail
            c.Fill([](float x, float y) {
                // The body is an arc of a ring centred below the canvas middle, so it spans y from
                // 0.05 to 0.35 at x = 0, and the fin starts inside it.
                const float d = Len(x, y + 0.9f);
                const bool body = d > 0.95f && d < 1.25f && x > -0.8f && x < 0.75f;
                const bool fin = y > 0.3f && y < 0.6f && x > -0.1f && x < 0.2f && (y - 0.3f) < (0.2f - x);
                const bool tail = x < -0.7f && x > -0.95f && std::fabs(y + 0.05f + (x + 0.7f) * 1.2f) < 0.25f;
                return body || fin || tail;
            }, 1, 1, 1);
            break;
        case 35:  // heart
            c.Fill([](float x, float y) {
                const float ax = std::fabs(x);
                // Two discs over a wedge. At y = 0.25 the wedge's half-width is 1.1 * 0.68 =
                // 0.748, almost the discs' outer reach of 0.75, so the outline joins up.
                return Len(ax - 0.35f, y - 0.25f) < 0.4f || (y <= 0.25f && y > -0.85f && ax < (y + 0.85f) * 0.68f);
            }, 1, 1, 1);
            break;
        default:
            break;
    }
}

}  // namespace

void PaintParticleTexture(int index, Picture& out) {
    if (index == PARTICLE_TEXTURE_COUNT - 1) {  // the smiley sheet: 4 columns, 2 rows
        out.Resize(128, 64);
        for (int face = 0; face < 8; ++face) {
            Canvas c(32, 32);
            Smiley(c, face);
            // Each face has its own canvas and lands in its own cell: face 5 goes to column 1, row
            // 1, at pixel (32, 32).
            c.To(out, 32 * (face % 4), 32 * (face / 4));
        }
        return;
    }
    Canvas c(32, 32);
    Paint(index, c);
    out.Resize(32, 32);
    c.To(out);
}

// Appends one file per texture in index order. The first failed encoding ends the loop, and
// entries already appended stay in files.
bool BuildParticleTextureFiles(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                               std::string& error) {
    for (int i = 0; i < PARTICLE_TEXTURE_COUNT; ++i) {
        Picture picture;
        PaintParticleTexture(i, picture);
        std::vector<uint8_t> bytes;
        if (!BuildDmct(picture, DmctOptions(), bytes, error)) return false;
        files.emplace_back(std::string("data/others/fx/") + szTexFilenames[i], std::move(bytes));
    }
    return true;
}
