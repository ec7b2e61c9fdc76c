// The lighting stage: a lit sphere probed against a closed-form evaluation of the channel
// equation, the normal matrix, and the light slots that do not exist.
//
// The sphere's vertices sit on pixel centres of an orthographic picture, so a probe at a vertex
// reads that vertex's lit colour. The reference evaluates, in double precision,
//   material x clamp(ambient + sum of colour x diffuse x attenuation, 0, 1)
// with the attenuation functions in their documented forms (shininess, spot cosine, distance)
// rather than through the coefficients the library derives from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_light.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"

using namespace gxtest;

namespace {

using GxLight = GxFixture;

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of being divided by its zero length.
Vec Unit(Vec a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0 / l) : a;
}

// ---- The sphere --------------------------------------------------------------------------------------

// Radius 100 pixels about (320.5, 240.5, -200) in eye space, which is pixel space (y down) of an
// orthographic projection from z = 0 to z = -400. Vertex (i, j) lies on the centre of pixel
// (320 + 8i, 240 + 8j).
constexpr double kCx = 320.5, kCy = 240.5, kCz = -200, kRadius = 100;
// Twelve steps of 8 reach 96 pixels from the centre, the last grid line inside the radius of 100;
// a thirteenth would be at 104. Loops over -kCells..kCells therefore see every vertex on the
// sphere.
constexpr int kStep = 8, kCells = 12;

// With these numbers the test holds when i * i + j * j is at most 156: (12, 3) gives 153 and is
// in, (12, 4) gives 160 and is out. The strict comparison keeps the square root in SpherePoint
// above zero.
bool OnSphere(int i, int j) { return (i * i + j * j) * kStep * kStep < kRadius * kRadius; }

// Requires OnSphere(i, j), otherwise the root is taken of a negative number. The positive root
// picks the half facing the viewer: vertex (0, 0) has z = -100, and z falls towards -200 at the
// rim.
Vec SpherePoint(int i, int j) {
    const double dx = i * kStep, dy = j * kStep;
    return {kCx + dx, kCy + dy, kCz + std::sqrt(kRadius * kRadius - dx * dx - dy * dy)};
}

Vec SphereNormal(int i, int j) { return Unit(SpherePoint(i, j) - Vec{kCx, kCy, kCz}); }

// Vertex colours 0 and 1 of vertex (i, j).
GXColor VertexColor(int i, int j, int c) {
    // With i and j in -12..12, red and green stay in 20..236 and alpha in 90..210, so these casts
    // lose nothing.
    if (c == 0)
        return GXColor{static_cast<u8>(128 + 9 * i), static_cast<u8>(128 + 9 * j), 90, static_cast<u8>(150 + 5 * i)};
    // Red wraps in the cast for the lowest rows: j = -11 gives 60 - 66 = -6, stored as 250. The
    // vertex stream and the reference both take the colour from here, so they see the same byte.
    return GXColor{static_cast<u8>(60 + 6 * j), 180, static_cast<u8>(120 + 7 * i), static_cast<u8>(200 - 4 * j)};
}

// A cell is named by its lowest corner and counts only when all four corners lie on the sphere, so
// the mesh ends in a stepped rim just inside the circle.
bool CellDrawn(int i, int j) { return OnSphere(i, j) && OnSphere(i + 1, j) && OnSphere(i, j + 1) && OnSphere(i + 1, j + 1); }

// A vertex whose four cells are drawn (its pixel is inside the mesh).
bool Probed(int i, int j) { return CellDrawn(i, j) && CellDrawn(i - 1, j) && CellDrawn(i, j - 1) && CellDrawn(i - 1, j - 1); }

// Sends geometry only and leaves lights, channels and matrices alone, so a test can change one of
// those and call it again for a comparable picture.
void DrawSphere() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR1, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR1, GX_CLR_RGBA, GX_RGBA8, 0);
    // Holds i, j pairs one after the other. The cells are gathered first because GXBegin must be
    // told the number of vertices before the first one is sent.
    std::vector<int> cells;
    for (int j = -kCells; j < kCells; ++j)
        for (int i = -kCells; i < kCells; ++i)
            if (CellDrawn(i, j)) cells.push_back(i), cells.push_back(j);
    // Each cell takes two entries in the list and four vertices in the quad, hence size times two.
    // The grid has at most 24 x 24 cells, or 2304 vertices, which fits the u16.
    GXBegin(GX_QUADS, GX_VTXFMT4, static_cast<u16>(cells.size() * 2));
    for (size_t c = 0; c < cells.size(); c += 2) {
        // The corners run round the cell, clockwise on a picture with y down. Swapping two of them
        // would cross the quad over itself or turn its facing.
        const int ci[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& o : ci) {
            const int i = cells[c] + o[0], j = cells[c + 1] + o[1];
            const Vec p = SpherePoint(i, j), n = SphereNormal(i, j);
            // Within a vertex the calls must follow the attribute order of the descriptor:
            // position, normal, colour 0, colour 1.
            GXPosition3f32(static_cast<f32>(p.x), static_cast<f32>(p.y), static_cast<f32>(p.z));
            GXNormal3f32(static_cast<f32>(n.x), static_cast<f32>(n.y), static_cast<f32>(n.z));
            const GXColor c0 = VertexColor(i, j, 0), c1 = VertexColor(i, j, 1);
            GXColor4u8(c0.r, c0.g, c0.b, c0.a);
            GXColor4u8(c1.r, c1.g, c1.b, c1.a);
        }
    }
    GXEnd();
}

// ---- Lights and the reference --------------------------------------------------------------------------

// A light as the test describes it.
struct TestLight {
    GXColor color;
    Vec pos;
    double shininess = 0;  // > 0: the shininess form of the attenuation
    bool specular = false;
    Vec specDir{0, 0, 0};  // direction the specular light travels
    bool spot = false;
    Vec spotDir{0, 0, 0};
    // The cutoff is in degrees. At distance refDist the light has fallen to the fraction refBright
    // of its full brightness.
    double cutoff = 0, refDist = 0, refBright = 0;  // GX_SP_COS, GX_DA_MEDIUM
};

// Slot 0: the primary light of a pair (a point light, shininess form, no direction); slot 1:
// its black secondary with a specular direction; slot 2: a spot light with distance
// attenuation.
std::vector<TestLight> Lights() {
    TestLight primary;
    primary.color = GXColor{230, 190, 120, 204};
    primary.pos = {470, 110, 60};
    primary.shininess = 16;
    // The copy also carries over the position and the shininess; LightTerm needs the shininess for
    // the specular attenuation of this light.
    TestLight secondary = primary;
    // Black adds nothing to red, green and blue, but the alpha of 255 still counts, so this light
    // shows up only in an alpha channel.
    secondary.color = GXColor{0, 0, 0, 255};
    secondary.specular = true;
    secondary.specDir = Unit({-0.45, 0.55, -0.7});
    TestLight spot;
    spot.color = GXColor{255, 200, 120, 255};
    spot.pos = {240, 330, -40};
    spot.spot = true;
    // Aims the cone at a point just behind the front of the sphere, whose nearest vertex is at z =
    // -100, so that the lit patch and its edge fall on probed vertices.
    spot.spotDir = Unit(Vec{320, 240, -120} - spot.pos);
    spot.cutoff = 35;
    spot.refDist = 120;
    spot.refBright = 0.6;
    return {primary, secondary, spot};
}

void LoadLights() {
    const std::vector<TestLight> lights = Lights();
    for (size_t i = 0; i < lights.size(); ++i) {
        const TestLight& t = lights[i];
        GXLightObj o;
        // Fields that no initialiser below sets stay zero. The primary light relies on this: it
        // gets no direction, which the reference mirrors with a zero half-angle vector.
        std::memset(&o, 0, sizeof o);
        GXInitLightPos(&o, static_cast<f32>(t.pos.x), static_cast<f32>(t.pos.y), static_cast<f32>(t.pos.z));
        GXInitLightColor(&o, t.color);
        if (t.shininess > 0) {
            const f32 s = static_cast<f32>(t.shininess);
            // Numerator x * x over s/2 + (1 - s/2) * x * x. For s = 16 that is x * x / (8 - 7 * x
            // * x): 1 at x = 1 and about 0.35 at x = 0.9.
            GXInitLightAttn(&o, 0, 0, 1, s / 2, 0, 1 - s / 2);
        }
        // Has to follow GXInitLightPos, because a specular light is placed very far away against
        // its direction of travel and so replaces the position given above.
        if (t.specular)
            GXInitSpecularDir(&o, static_cast<f32>(t.specDir.x), static_cast<f32>(t.specDir.y),
                              static_cast<f32>(t.specDir.z));
        // The spot and distance calls set the same attenuation coefficients as GXInitLightAttn
        // above, so a light should have either a shininess or a spot, as those in Lights() do.
        if (t.spot) {
            GXInitLightDir(&o, static_cast<f32>(t.spotDir.x), static_cast<f32>(t.spotDir.y),
                           static_cast<f32>(t.spotDir.z));
            GXInitLightSpot(&o, static_cast<f32>(t.cutoff), GX_SP_COS);
            GXInitLightDistAttn(&o, static_cast<f32>(t.refDist), static_cast<f32>(t.refBright), GX_DA_MEDIUM);
        }
        // A light ID is a single bit, the same bit that selects the light in a channel mask: index
        // 2 loads GX_LIGHT2, value 4.
        GXLoadLightObjImm(&o, static_cast<GXLightID>(1u << i));
    }
}

// Colour times diffuse times attenuation of a light at point p with unit normal n.
double LightTerm(const TestLight& t, Vec p, Vec n, GXDiffuseFn diffFn, GXAttnFn attnFn) {
    // A specular light has one direction for the whole sphere, the reverse of the way it travels;
    // the others are point lights whose direction changes with p.
    const Vec toLight = t.specular ? t.specDir * -1.0 : t.pos - p;
    const Vec l = Unit(toLight);
    const double nl = Dot(n, l);
    // The signed form keeps the negative cosine of a surface turned away, so such a light takes
    // brightness off the sum; the clamped form stops at zero.
    double diff = diffFn == GX_DF_NONE ? 1.0 : (diffFn == GX_DF_SIGN ? nl : std::max(0.0, nl));
    double attn = 1.0;
    if (attnFn == GX_AF_SPEC) {
        // The half-angle vector between the light and the viewer (0, 0, 1); a light without a
        // specular direction has none.
        const Vec h = t.specular ? Unit(t.specDir * -1.0 + Vec{0, 0, 1}) : Vec{0, 0, 0};
        // A surface facing away from the light gets no highlight even if its normal is close to
        // the half-angle vector. With h zero, x and the attenuation are zero too, so the primary
        // light adds nothing under GX_AF_SPEC.
        const double x = nl > 0 ? std::max(0.0, Dot(n, h)) : 0.0;
        const double s = t.shininess;
        attn = x * x / (s / 2 + (1 - s / 2) * x * x);
    } else if (attnFn == GX_AF_SPOT) {
        const double pi = 3.14159265358979;
        const double cr = std::cos(t.cutoff * pi / 180), c = std::max(0.0, Dot(Unit(p - t.pos), t.spotDir));
        // Falls linearly in the cosine from 1 on the axis to 0 at the cutoff. For 35 degrees cr is
        // about 0.819, so a cosine of 0.91 gives about one half; outside the cone the result is
        // held at zero.
        const double angle = std::max(0.0, (c - cr) / (1 - cr));
        // For a brightness of 0.6, k is 0.667. At d = refDist the divisor below is 1 + 0.333 +
        // 0.333 = 1.667, and its inverse is the 0.6 asked for.
        const double d = std::sqrt(Dot(t.pos - p, t.pos - p)), k = (1 - t.refBright) / t.refBright;
        attn = angle / (1 + 0.5 * k / t.refDist * d + 0.5 * k / (t.refDist * t.refDist) * d * d);
    }
    return diff * attn;
}

struct ChanCase {
    const char* name;
    GXChannelID chan;  // GX_COLOR0, GX_ALPHA0, GX_COLOR1 or GX_ALPHA1
    GXColorSrc ambSrc, matSrc;
    u32 mask;
    GXDiffuseFn diffFn;
    GXAttnFn attnFn;
};

// Index 0 is for COLOR0A0 and 1 for COLOR1A1. The components all differ between the two, so taking
// a register from the wrong channel changes the result.
const GXColor kAmb[2] = {{30, 20, 40, 10}, {25, 35, 45, 55}};
const GXColor kMat[2] = {{250, 220, 200, 240}, {210, 230, 250, 190}};

// The expected value of component c (0..3) of the case's channel at vertex (i, j).
int Expected(const ChanCase& k, int i, int j, int c) {
    const int ch = (k.chan == GX_COLOR1 || k.chan == GX_ALPHA1) ? 1 : 0;
    auto comp = [c](GXColor col) { const u8 v[4] = {col.r, col.g, col.b, col.a}; return v[c] / 255.0; };
    const GXColor vc = VertexColor(i, j, ch);
    const double mat = k.matSrc == GX_SRC_VTX ? comp(vc) : comp(kMat[ch]);
    double acc = k.ambSrc == GX_SRC_VTX ? comp(vc) : comp(kAmb[ch]);
    const std::vector<TestLight> lights = Lights();
    // The sum is left unclamped until every light is in, since a negative signed term may cancel
    // ambient or another light. Clamping after each light would give a different answer.
    for (size_t l = 0; l < lights.size(); ++l)
        if (k.mask & (1u << l))
            acc += comp(lights[l].color) * LightTerm(lights[l], SpherePoint(i, j), SphereNormal(i, j), k.diffFn, k.attnFn);
    // The sum is limited to 0..1 before it scales the material, so a lit component cannot exceed
    // its material value. Adding 0.5 before the floor rounds to nearest.
    return static_cast<int>(std::floor(255.0 * mat * std::min(1.0, std::max(0.0, acc)) + 0.5));
}

// Draws the sphere lit with one channel component set as the case says (the others unlit) and
// a stage showing that component: colour as it is, alpha as grey.
void DrawCase(const ChanCase& k) {
    BaseState();
    Clear(GXColor{0, 0, 0, 255});
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 400);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetNumChans(2);
    // Sets colour and alpha of both channels to the unlit vertex colour, so nothing from an
    // earlier case stays active in the components this case does not name.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    for (int c = 0; c < 2; ++c) {
        GXSetChanAmbColor(c ? GX_COLOR1A1 : GX_COLOR0A0, kAmb[c]);
        GXSetChanMatColor(c ? GX_COLOR1A1 : GX_COLOR0A0, kMat[c]);
    }
    // Must come after the combined settings above, which write both the colour and the alpha half
    // and would undo it.
    GXSetChanCtrl(k.chan, GX_TRUE, k.ambSrc, k.matSrc, k.mask, k.diffFn, k.attnFn);
    const bool one = k.chan == GX_COLOR1 || k.chan == GX_ALPHA1;
    const bool alpha = k.chan == GX_ALPHA0 || k.chan == GX_ALPHA1;
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, one ? GX_COLOR1A1 : GX_COLOR0A0);
    // With the first three inputs zero the stage passes on the last one. GX_CC_RASA puts the alpha
    // in red, green and blue, which lets an alpha channel be read back from the colour of a pixel.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, alpha ? GX_CC_RASA : GX_CC_RASC);
    LoadLights();
    DrawSphere();
}

TEST_F(GxLight, LitSphereMatchesTheChannelEquation) {
    const ChanCase cases[] = {
        {"colour of the lit display state: clamped diffuse, primary and black secondary", GX_COLOR0, GX_SRC_REG,
         GX_SRC_REG, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_NONE},
        {"alpha of the lit display state: signed diffuse, specular attenuation", GX_ALPHA0, GX_SRC_REG, GX_SRC_REG,
         GX_LIGHT0 | GX_LIGHT1, GX_DF_SIGN, GX_AF_SPEC},
        {"spot light with distance attenuation", GX_COLOR0, GX_SRC_REG, GX_SRC_REG, GX_LIGHT2, GX_DF_CLAMP,
         GX_AF_SPOT},
        {"channel 1: ambient and material from the vertex, signed diffuse", GX_COLOR1, GX_SRC_VTX, GX_SRC_VTX,
         GX_LIGHT0, GX_DF_SIGN, GX_AF_NONE},
        {"channel 1 alpha: no diffuse function, two lights", GX_ALPHA1, GX_SRC_REG, GX_SRC_VTX,
         GX_LIGHT0 | GX_LIGHT2, GX_DF_NONE, GX_AF_NONE},
    };
    for (const ChanCase& k : cases) {
        SCOPED_TRACE(k.name);
        DrawCase(k);
        const bool alpha = k.chan == GX_ALPHA0 || k.chan == GX_ALPHA1;
        // lo and hi follow the expected red, not the drawn one, so they measure how much the case
        // itself varies over the sphere.
        int probes = 0, bad = 0, lo = 255, hi = 0;
        std::ostringstream first;
        for (int j = -kCells; j <= kCells; ++j)
            for (int i = -kCells; i <= kCells; ++i) {
                if (!Probed(i, j)) continue;
                ++probes;
                // An alpha case expects component 3 in all three colours, because DrawCase shows
                // alpha as grey.
                Rgba want{Expected(k, i, j, alpha ? 3 : 0), Expected(k, i, j, alpha ? 3 : 1),
                          Expected(k, i, j, alpha ? 3 : 2), 255};
                lo = std::min(lo, want.r), hi = std::max(hi, want.r);
                // Vertex (i, j) sits on the centre of this pixel, so the colour read is the
                // vertex's own and no interpolation enters the comparison.
                const Rgba got = PixelRgba(320 + kStep * i, 240 + kStep * j);
                if (!Within(got, want, 2)) {
                    // Every mismatch is counted, but only the first three are described, to keep a
                    // failure message readable.
                    if (bad++ < 3) first << " (" << i << "," << j << "): " << Within(got, want, 2).message();
                }
            }
        // The grid has 393 probed vertices. The bound fails the test if the probe selection
        // shrinks, which would otherwise let it pass on few or no comparisons.
        EXPECT_GT(probes, 350);
        EXPECT_EQ(bad, 0) << first.str();
        EXPECT_GT(hi - lo, 60) << "the probes see too little of the lighting";
    }
}

TEST_F(GxLight, LightSlotsFromEightOnAreIgnored) {
    const ChanCase lit{"", GX_COLOR0, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_NONE};
    DrawCase(lit);
    // Taken before any stray load, with only slots 0 and 1 lit; the frames below are compared with
    // it byte for byte.
    const std::vector<uint8_t> reference = ReadFrame();

    // A bright light at slot "8" and at a mask of two slots, and a channel mask with bits from 8
    // on: nothing changes.
    GXLightObj bright;
    std::memset(&bright, 0, sizeof bright);
    // In front of the sphere and shining straight at it, so it would visibly brighten the picture
    // if a load below reached a slot in use.
    GXInitLightPos(&bright, 320, 240, 500);
    GXInitLightColor(&bright, GXColor{255, 255, 255, 255});
    DrawCase(lit);
    // 0x100 is 1 << 8, the first bit past slots 0 to 7.
    GXLoadLightObjImm(&bright, static_cast<GXLightID>(0x100));
    // Not a single slot either. GX_LIGHT0 is in the channel mask, so storing the light there would
    // replace the primary and change the frame.
    GXLoadLightObjImm(&bright, static_cast<GXLightID>(GX_LIGHT0 | GX_LIGHT3));
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, 0xFFFFFF00u | GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP,
                  GX_AF_NONE);
    // Clears and redraws by hand, because DrawCase would load the lights and the channel again and
    // wipe out what is being tested.
    Clear(GXColor{0, 0, 0, 255});
    DrawSphere();
    EXPECT_TRUE(ReadFrame() == reference);

    // The same light at slot 3, in the mask, does light the sphere.
    GXLoadLightObjImm(&bright, GX_LIGHT3);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0 | GX_LIGHT1 | GX_LIGHT3, GX_DF_CLAMP,
                  GX_AF_NONE);
    Clear(GXColor{0, 0, 0, 255});
    DrawSphere();
    // Shows that the bright light can change the frame, without which the equality above would
    // prove nothing.
    EXPECT_FALSE(ReadFrame() == reference);
}

// ---- The normal matrix --------------------------------------------------------------------------------

TEST_F(GxLight, NormalsGoThroughTheNormalMatrixOfTheirPositionMatrix) {
    // A quad facing the viewer (normal (0, 0, 1)) lit from far along +x: N.L is the sine of the
    // angle the normal matrix turns the normal about y.
    auto turn = [](Mtx m, double degrees, double scale) {
        // Rotation about y times a uniform scale. The third column takes the normal (0, 0, 1) to
        // (sin, 0, cos) times the scale: for 30 degrees and scale 1, (0.5, 0, 0.866).
        const double a = degrees * 3.14159265358979 / 180;
        const f32 c = static_cast<f32>(std::cos(a) * scale), s = static_cast<f32>(std::sin(a) * scale);
        const Mtx r = {{c, 0, s, 0}, {0, static_cast<f32>(scale), 0, 0}, {-s, 0, c, 0}};
        std::memcpy(m, r, sizeof r);
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; turn is
        // handed to them as an argument instead.
        void (*setUp)(void (*turn)(Mtx, double, double));
        // N.L expected after the normal has been transformed and brought back to unit length.
        double sine;
    };
    const Case cases[] = {
        {"identity", [](void (*)(Mtx, double, double)) {}, 0.0},
        {"turned 30 degrees", [](void (*t)(Mtx, double, double)) {
             Mtx m;
             t(m, 30, 1);
             GXLoadNrmMtxImm(m, GX_PNMTX0);
         }, 0.5},
        {"turned and scaled by 3: renormalised", [](void (*t)(Mtx, double, double)) {
             Mtx m;
             // The normal comes out with length 3. Used as it is, N.L would be 1.5 and the channel
             // would saturate; renormalised it is 0.5 again.
             t(m, 30, 3);
             GXLoadNrmMtxImm(m, GX_PNMTX0);
         }, 0.5},
        {"kept through a later position matrix load", [](void (*t)(Mtx, double, double)) {
             Mtx m;
             t(m, 30, 1);
             GXLoadNrmMtxImm(m, GX_PNMTX0);
             Mtx id;
             PSMTXIdentity(id);
             // Position and normal matrices of one slot are separate. If this identity replaced
             // the normal matrix too, N.L would drop to 0 and red from 94 to 31.
             GXLoadPosMtxImm(id, GX_PNMTX0);
         }, 0.5},
        {"3 x 3 load of 90 degrees", [](void (*t)(Mtx, double, double)) {
             Mtx m;
             t(m, 90, 1);
             // Takes the rotation part and drops the translation column, since the 3 x 3 load
             // expects nine packed values.
             const f32 m3[3][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
             GXLoadNrmMtxImm3x3(m3, GX_PNMTX0);
         }, 1.0},
        {"current matrix 1 takes normal matrix 1", [](void (*t)(Mtx, double, double)) {
             Mtx m, id;
             t(m, 90, 1);
             GXLoadNrmMtxImm(m, GX_PNMTX1);
             PSMTXIdentity(id);
             // The current matrix selects position and normal matrix together, so slot 1 needs a
             // position matrix as well or the quad would not land where it is probed.
             GXLoadPosMtxImm(id, GX_PNMTX1);
             GXSetCurrentMtx(GX_PNMTX1);
         }, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The identity case loads no normal matrix, so it depends on the state that this reset and
        // BaseState leave behind.
        GXHostReset();
        BaseState();
        Clear(GXColor{0, 0, 0, 255});
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{40, 40, 40, 255});
        GXSetChanMatColor(GX_COLOR0A0, GXColor{200, 255, 100, 255});
        GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
        GXLightObj o;
        std::memset(&o, 0, sizeof o);
        // So far along x that the direction to the light is +x for the whole quad; y and z match
        // the quad's centre.
        GXInitLightPos(&o, 1.0e7f, 150, -50);
        GXInitLightColor(&o, GXColor{160, 160, 160, 255});
        GXLoadLightObjImm(&o, GX_LIGHT0);
        // Runs after BaseState and before the vertices, so the case's matrices are the ones in
        // force for the draw.
        k.setUp(turn);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        GXBegin(GX_QUADS, GX_VTXFMT5, 4);
        const f32 corners[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        for (const auto& c : corners) {
            GXPosition3f32(c[0], c[1], -50);
            GXNormal3f32(0, 0, 1);
        }
        GXEnd();
        auto want = [&](double mat) {
            // Ambient 40 plus light 160 times the sine, applied to the material. A sine of 0.5
            // gives 120 / 255, hence 94, 120 and 47 for materials 200, 255 and 100.
            return static_cast<int>(std::floor(mat * std::min(1.0, (40 + 160 * k.sine) / 255.0) + 0.5));
        };
        EXPECT_TRUE(Within(PixelRgba(150, 150), Rgba{want(200), want(255), want(100), 255}, 1));
    }
}

}  // namespace

// ---- Every path of the lighting stage against the plain channel equation --------------------------------

namespace {

// The channel equation in single precision, step by step, without shortcuts: the lighting
// stage's specialised paths must give these very bits.
struct PlainLight {
    // A light object unpacked: colour scaled to 0..1, a the coefficients of the numerator and k
    // those of the denominator of the attenuation.
    float color[4], pos[3], dir[3], a[3], k[3];
};

struct PlainChan {
    bool enable;
    GXColorSrc ambSrc, matSrc;
    u32 mask;
    GXDiffuseFn diff;
    GXAttnFn attn;
};

// Writes eight floats, RGBA of channel 0 and then of channel 1, on a 0..255 scale. It works on one
// component at a time and recomputes each light for it. The order of the float operations is part
// of the contract, because the result is compared bit for bit.
void PlainShade(const GXLightObj* objs, const PlainChan* chans, const GXColor* amb, const GXColor* mat, const float* eye,
                const float* nrm, const float (*nm)[3], const u8 (*clr)[4], const u8* hasClr, float* out) {
    PlainLight lights[8];
    for (int i = 0; i < 8; ++i) {
        const GXLightObj& o = objs[i];
        const u8 c[4] = {o.color.r, o.color.g, o.color.b, o.color.a};
        for (int k = 0; k < 4; ++k) lights[i].color[k] = c[k] / 255.0f;
        const float pos[3] = {o.px, o.py, o.pz}, dir[3] = {o.nx, o.ny, o.nz};
        const float a[3] = {o.a0, o.a1, o.a2}, kk[3] = {o.k0, o.k1, o.k2};
        std::memcpy(lights[i].pos, pos, sizeof pos);
        std::memcpy(lights[i].dir, dir, sizeof dir);
        std::memcpy(lights[i].a, a, sizeof a);
        std::memcpy(lights[i].k, kk, sizeof kk);
    }
    auto dot = [](const float* p, const float* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    float n[3];
    for (int r = 0; r < 3; ++r) n[r] = nm[r][0] * nrm[0] + nm[r][1] * nrm[1] + nm[r][2] * nrm[2];
    const float len = std::sqrt(dot(n, n));
    // A normal of zero length stays zero, so every N.L below is 0 rather than a NaN.
    if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
    static const u8 kWhite[4] = {255, 255, 255, 255};
    for (int c = 0; c < 4; ++c) {  // COLOR0, COLOR1, ALPHA0, ALPHA1
        const PlainChan& ch = chans[c];
        const int ci = c & 1;
        // A vertex without this colour counts as opaque white.
        const u8* vc = hasClr[ci] ? clr[ci] : kWhite;
        const u8 ambReg[4] = {amb[ci].r, amb[ci].g, amb[ci].b, amb[ci].a};
        const u8 matReg[4] = {mat[ci].r, mat[ci].g, mat[ci].b, mat[ci].a};
        // Colour entries cover components 0 to 2 and alpha entries only component 3; together with
        // ci the four entries fill all eight outputs once.
        for (int k = c < 2 ? 0 : 3; k < (c < 2 ? 3 : 4); ++k) {
            const float m = ch.matSrc == GX_SRC_VTX ? static_cast<float>(vc[k]) : static_cast<float>(matReg[k]);
            // An unlit component is the material value itself, with no ambient, clamp or rounding.
            if (!ch.enable) {
                out[4 * ci + k] = m;
                continue;
            }
            float acc = ch.ambSrc == GX_SRC_VTX ? vc[k] / 255.0f : ambReg[k] / 255.0f;
            for (int i = 0; i < 8; ++i) {
                if (!(ch.mask & (1u << i))) continue;
                const PlainLight& l = lights[i];
                float v[3] = {l.pos[0] - eye[0], l.pos[1] - eye[1], l.pos[2] - eye[2]};
                float d2 = dot(v, v), scale = 1.0f, nl = 0, dist = 0, spot = 0, specular = 0;
                bool far = false;
                // The squared distance may overflow a float, so very long vectors are first
                // divided by their largest component. For (3e19, 0, 0) the square becomes
                // infinite; after the division v is (1, 0, 0), d2 is 1 and scale holds the 3e19.
                // The negated comparison also catches a NaN.
                if (!(d2 < 1.0e37f)) {
                    const float big = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
                    far = !std::isfinite(big);
                    if (!far) {
                        scale = big;
                        v[0] /= big, v[1] /= big, v[2] /= big;
                        d2 = dot(v, v);
                    }
                }
                // With the point exactly on the light, or the light infinitely far, there is no
                // direction: cosines and distance stay 0, though a channel without a diffuse
                // function still starts from 1.
                if (!far && d2 > 0.0f) {
                    const float il = 1.0f / std::sqrt(d2);
                    // d2 * il is the length of the possibly reduced vector, and scale turns it
                    // back into the real distance.
                    dist = d2 * il * scale;
                    v[0] *= il, v[1] *= il, v[2] *= il;
                    nl = dot(n, v);
                    // v points from the surface to the light, so the stored direction is the
                    // reverse of the one the light shines in. For a specular light the same field
                    // holds the half-angle vector, used on the next line.
                    spot = std::max(0.0f, dot(v, l.dir));
                    specular = nl > 0.0f ? std::max(0.0f, dot(n, l.dir)) : 0.0f;
                }
                float f = ch.diff == GX_DF_SIGN ? nl : ch.diff == GX_DF_CLAMP ? std::max(0.0f, nl) : 1.0f;
                if (ch.attn != GX_AF_NONE) {
                    const float cs = ch.attn == GX_AF_SPOT ? spot : specular;
                    // The spot form divides by a polynomial in the distance, the specular form by
                    // one in the same cosine as its numerator.
                    const float x = ch.attn == GX_AF_SPOT ? dist : specular;
                    const float num = std::max(0.0f, l.a[0] + l.a[1] * cs + l.a[2] * cs * cs);
                    const float den = l.k[0] + l.k[1] * x + l.k[2] * x * x;
                    // A zero or negative denominator switches the light off instead of dividing by
                    // it; the random k0 below goes down to -0.5 and can get here.
                    f = den > 0.0f ? f * (num / den) : 0.0f;
                }
                acc += l.color[k] * f;
            }
            // The comparisons are arranged so that a NaN sum fails the first one and becomes 0.
            const float a = acc >= 0.0f ? (acc <= 1.0f ? acc : 1.0f) : 0.0f;
            out[4 * ci + k] = std::floor(m * a + 0.5f);
        }
    }
}

}  // namespace

TEST_F(GxLight, EveryChannelSetUpGivesTheBitsOfThePlainEquation) {
    // The fixed seed repeats the same sequence on every run, so a reported round and vertex can be
    // found again.
    std::mt19937 rng(58);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const GXDiffuseFn diffs[] = {GX_DF_NONE, GX_DF_SIGN, GX_DF_CLAMP};
    const GXAttnFn attns[] = {GX_AF_NONE, GX_AF_SPOT, GX_AF_SPEC};
    int lit = 0;
    for (int round = 0; round < 300; ++round) {
        GXLightObj objs[8];
        for (int i = 0; i < 8; ++i) {
            GXLightObj& o = objs[i];
            std::memset(&o, 0, sizeof o);
            GXInitLightColor(&o, GXColor{static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()),
                                         static_cast<u8>(rng())});
            GXInitLightPos(&o, uni(-300, 300), uni(-300, 300), uni(-300, 300));
            GXInitLightDir(&o, uni(-1, 1), uni(-1, 1), uni(-1, 1));
            // The ranges reach below zero so that negative numerators and non-positive
            // denominators both occur.
            GXInitLightAttn(&o, uni(-1, 2), uni(-1, 2), uni(-1, 1), uni(-0.5f, 2), uni(0, 0.02f), uni(0, 0.001f));
            if (pick(4) == 0) GXInitSpecularDir(&o, uni(-1, 1), uni(-1, 1), uni(-1, 1));  // 10^18 away
            GXLoadLightObjImm(&o, static_cast<GXLightID>(1u << i));
        }
        // Four components, often the alpha as the colour (COLOR0A0 / COLOR1A1).
        PlainChan chans[4];
        for (int c = 0; c < 4; ++c) {
            PlainChan& ch = chans[c];
            ch = PlainChan{pick(5) != 0, pick(2) ? GX_SRC_VTX : GX_SRC_REG, pick(2) ? GX_SRC_VTX : GX_SRC_REG,
                           static_cast<u32>(rng() & 0xFF), diffs[pick(3)], attns[pick(3)]};
            // Copies the whole setting of the colour entry. The mask changes that follow still
            // apply, so some pairs end up differing in the mask alone.
            if (c >= 2 && pick(2)) ch = chans[c - 2];
            if (pick(6) == 0) ch.mask = 1u << pick(8);  // one light
            if (pick(8) == 0) ch.mask = 0;              // ambient only
            // Relies on the channel IDs running COLOR0, COLOR1, ALPHA0, ALPHA1, the order
            // PlainShade expects in chans.
            GXSetChanCtrl(static_cast<GXChannelID>(GX_COLOR0 + c), ch.enable ? GX_TRUE : GX_FALSE, ch.ambSrc, ch.matSrc,
                          ch.mask, ch.diff, ch.attn);
            lit += ch.enable;
        }
        GXColor amb[2], mat[2];
        for (int ci = 0; ci < 2; ++ci) {
            amb[ci] = GXColor{static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng())};
            mat[ci] = GXColor{static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng())};
            GXSetChanAmbColor(static_cast<GXChannelID>(GX_COLOR0A0 + ci), amb[ci]);
            GXSetChanMatColor(static_cast<GXChannelID>(GX_COLOR0A0 + ci), mat[ci]);
        }
        // Fetched once the round's lights, channels and registers are all set, so that it reflects
        // them. The vertices below are shaded directly, without drawing.
        const gx::LightingProg& prog = gx::CurrentLighting();
        for (int vtx = 0; vtx < 20; ++vtx) {
            float eye[3] = {uni(-300, 300), uni(-300, 300), uni(-300, 300)};
            // Copies three floats starting at px, so px, py and pz must be adjacent in the light
            // object. It exercises the case of zero distance.
            if (vtx == 0) std::memcpy(eye, &objs[0].px, sizeof eye);  // on the light
            const float nrm[3] = {uni(-1, 1), uni(-1, 1), vtx == 1 ? 0.0f : uni(-1, 1)};
            float nm[3][3];
            for (auto& row : nm)
                for (float& e : row) e = vtx == 1 ? 0.0f : uni(-2, 2);  // a zero normal on vertex 1
            u8 clr[2][4];
            for (auto& c : clr)
                for (u8& b : c) b = static_cast<u8>(rng());
            const u8 hasClr[2] = {static_cast<u8>(pick(2)), static_cast<u8>(pick(2))};
            float got[8], want[8];
            gx::ShadeChannels(prog, eye, nrm, nm, clr, hasClr, got);
            PlainShade(objs, chans, amb, mat, eye, nrm, nm, clr, hasClr, want);
            // Compares bits, not values, so even 0 against -0 counts as a difference.
            ASSERT_EQ(0, std::memcmp(got, want, sizeof got))
                << "round " << round << " vertex " << vtx << ": " << got[0] << " " << got[1] << " " << got[2] << " "
                << got[3] << " " << got[4] << " " << got[5] << " " << got[6] << " " << got[7] << " want " << want[0]
                << " " << want[1] << " " << want[2] << " " << want[3] << " " << want[4] << " " << want[5] << " "
                << want[6] << " " << want[7];
        }
    }
    // 300 rounds of four entries make 1200, of which about four in five, or 960, should be
    // enabled; the bound catches a run that hardly lights anything.
    EXPECT_GT(lit, 600);
}
