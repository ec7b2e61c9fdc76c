/*
 * Computes nine kinds of small RGBA picture by formula, encodes them as textures and describes the
 * materials that use them. BuildDemoMaterials fills the materials first, then paints and encodes
 * the pictures through AddTexture into the same set. A material and its texture are tied by the
 * name string alone, so both sides build it with Dmct from the same base name. Nothing is random
 * or read from disk. The first texture that fails ends the work with its message.
 */
#include "tools/lib/demo_materials.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/texture_writer.h"

namespace {

// The grout, the plaster's bands, the weave and the stripes repeat every 16, 16, 4 and 32 pixels.
// All of these divide 64, so the patterns still join where the texture repeats; another size has
// to keep that.
constexpr int kSize = 64;
constexpr int kSignSize = 32;

// Rounds before clamping, so a formula may overshoot the byte range without wrapping round. The
// bounds are long because std::clamp needs them to have lround's type.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void Set(uint8_t* c, double r, double g, double b, double a = 255) {
    c[0] = Byte(r), c[1] = Byte(g), c[2] = Byte(b), c[3] = Byte(a);
}

// Four warm tiles across with darker grout, each tile shaded a little differently.
Picture FloorTiles() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Moving one tile across adds 1 and one tile down adds 2 before the remainder by 3, so
            // tiles that touch inside the picture differ in shade. The shades are 1.0, 0.92 and
            // 0.84: tile (2, 0) gets red 215 * 0.84 = 180.6, stored as 181.
            const int tx = x / 16, ty = y / 16;
            // Grout takes the first row and column of a tile and not the last, so it stays one
            // pixel wide where the texture repeats.
            const bool grout = x % 16 == 0 || y % 16 == 0;
            const double shade = 1.0 - 0.08 * ((tx + 2 * ty) % 3);
            if (grout)
                Set(p.At(x, y), 120, 100, 85);
            else
                Set(p.At(x, y), 215 * shade, 180 * shade, 140 * shade);
        }
    return p;
}

// Light plaster with soft vertical bands.
Picture Plaster() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // band runs from 0 to 1 over 16 columns: column 4 is the brightest (230, 230, 235) and
            // column 12 the darkest (200, 205, 215).
            const double band = 0.5 + 0.5 * std::sin(x * 6.2831853 / 16.0);
            Set(p.At(x, y), 200 + 30 * band, 205 + 25 * band, 215 + 20 * band);
        }
    return p;
}

// A soft pool of light near the top, falling off to a dim edge (grey: stored as GRAY8).
Picture LightPool() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Distances are measured from pixel centres, in fractions of the picture. The light
            // reaches 0 at 1 / 1.6 = 0.625 from the middle of the pool, and the base of 70 keeps
            // the wall from going black there.
            const double dx = (x + 0.5) / kSize - 0.5, dy = (y + 0.5) / kSize - 0.3;
            const double light = std::clamp(1.0 - 1.6 * std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const double g = 70 + 185 * light;
            Set(p.At(x, y), g, g, g);
        }
    return p;
}

// Pale blue glass, a third opaque, with a nearly opaque frame.
Picture Glass() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Inside the four-pixel frame x + y runs from 8 to 118, so the alpha rises diagonally
            // from 87 to 114.
            const bool frame = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
            if (frame)
                Set(p.At(x, y), 70, 90, 110, 230);
            else
                Set(p.At(x, y), 170, 215, 240, 85 + (x + y) / 4);
        }
    return p;
}

// Leaves on stems: opaque green where a leaf is, clear elsewhere.
Picture Leaves() {
    Picture p;
    p.Resize(kSize, kSize);
    struct Leaf {
        double x, y, rx, ry, tilt;
    };
    // Centre, radii and tilt in radians. The side leaves are pairs mirrored about x = 32, with
    // opposite tilts.
    static const Leaf kLeaves[] = {{32, 14, 7, 13, 0.0}, {18, 26, 6, 12, -0.7}, {46, 26, 6, 12, 0.7},
                                   {22, 44, 6, 11, -1.0}, {42, 44, 6, 11, 1.0}};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* c = p.At(x, y);
            // Clear pixels are still given a green, because texture filtering mixes their colour
            // into the leaf edges; black would leave a dark rim.
            Set(c, 40, 90, 30, 0);
            if (std::abs(x - 32) <= 1 && y > 20) Set(c, 90, 70, 40);  // the stem
            for (const Leaf& l : kLeaves) {
                const double dx = x + 0.5 - l.x, dy = y + 0.5 - l.y;
                // Turns the offset into the leaf's own axes, so that a plain ellipse test works
                // for a tilted leaf. d is 0 at the centre and 1 on the rim, and also drives the
                // shading from light to dark green. Leaves come after the stem and in list order,
                // so a later one covers what it overlaps.
                const double u = dx * std::cos(l.tilt) + dy * std::sin(l.tilt);
                const double v = -dx * std::sin(l.tilt) + dy * std::cos(l.tilt);
                const double d = (u * u) / (l.rx * l.rx) + (v * v) / (l.ry * l.ry);
                if (d <= 1.0) Set(c, 50 + 60 * (1 - d), 140 + 70 * (1 - d), 40);
            }
        }
    return p;
}

// Frame f of the sign: a dark panel with f + 1 lit bars, their colour turning from amber to red.
Picture SignFrame(int f) {
    Picture p;
    p.Resize(kSignSize, kSignSize);
    for (int y = 0; y < kSignSize; ++y)
        for (int x = 0; x < kSignSize; ++x) {
            // Bars start at x = 4, 10, 16 and 22, four pixels lit and two dark. Column 17 gives
            // bar 2 and offset 1, so it lights from frame 2 on. Division truncates towards zero,
            // so columns 0 to 3 also give bar 0; the x >= 4 test keeps them dark.
            const int bar = (x - 4) / 6;
            const bool lit = x >= 4 && x < 28 && (x - 4) % 6 < 4 && y >= 8 && y < 24 && bar <= f;
            if (lit)
                Set(p.At(x, y), 255, 190 - 45 * f, 40);
            else
                Set(p.At(x, y), 30, 30, 40);
        }
    return p;
}

// A blue-grey fabric with a fine weave.
Picture Fabric() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double weave = ((x / 2 + y / 2) % 2) ? 1.0 : 0.9;
            Set(p.At(x, y), 95 * weave, 125 * weave, 175 * weave);
        }
    return p;
}

// Two white bands across, opaque; clear elsewhere (the alpha test keeps only the bands).
Picture Stripes() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Rows 12 to 17 and 44 to 49. The colour is the same in the clear rows, so filtering
            // at a band's edge changes just the alpha.
            const bool band = (y % 32) >= 12 && (y % 32) < 18;
            Set(p.At(x, y), 235, 235, 240, band ? 255 : 0);
        }
    return p;
}

// Orange rubber with darker speckles.
Picture Rubber() {
    Picture p;
    p.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Marks one pixel in any 23 consecutive ones of a row or column, such as (0, 0) and
            // (1, 14), where 37 + 1274 = 57 * 23. The same pixels are marked on every run.
            const bool speckle = ((x * 37 + y * 91) % 23) == 0;
            const double shade = speckle ? 0.7 : 1.0;
            Set(p.At(x, y), 230 * shade, 120 * shade, 50 * shade);
        }
    return p;
}

std::string Dmct(const std::string& base) { return base + ".dmct"; }

// The texture joins the set after its encoding has succeeded, so a failure adds no half-made
// entry.
bool AddTexture(DemoMaterialSet& set, const std::string& name, const Picture& picture, unsigned format,
                std::string& error) {
    DmctOptions options;
    options.format = format;
    DemoMaterialTexture texture{name, {}};
    if (!BuildDmct(picture, options, texture.bytes, error)) return false;
    set.textures.push_back(std::move(texture));
    return true;
}

}  // namespace

// Drops whatever the set held. After a false return it holds all the materials but just the
// textures made before the failure, so it is not usable as a whole.
bool BuildDemoMaterials(DemoMaterialSet& set, std::string& error) {
    set = DemoMaterialSet();

    MatFile floor{DEMO_MAT_FLOOR, {}};
    MatPass& floorPass = floor.Technique().Pass();
    floorPass.shader = "stdmap";
    floorPass.units.push_back(MatUnit::Plain(Dmct("floor_tiles")));
    // Receivers: neither shadow nor reflection casters, so that they are drawn with the solids,
    // under the shadow overlay.
    floor.techniques[0].castsShadows = false;
    floor.techniques[0].castsReflections = false;
    // push_back stores a copy: a change made to the local material after this would not reach the
    // set. The same holds for the materials below.
    set.materials.push_back(floor);

    MatFile wall{DEMO_MAT_BACK_WALL, {}};
    MatPass& wallPass = wall.Technique().Pass();
    wallPass.shader = "lightmap";
    wallPass.units.push_back(MatUnit::Plain(Dmct("back_wall_plaster")));
    // The second unit, after the plaster. It clamps because its picture covers the wall once:
    // wrapping would let filtering mix in the opposite edge.
    MatUnit light = MatUnit::Plain(Dmct("back_wall_light"));
    light.wrapU = light.wrapV = 0;  // CLAMP
    light.uvSet = 1;
    wallPass.units.push_back(light);
    wall.techniques[0].castsShadows = false;
    wall.techniques[0].castsReflections = false;
    set.materials.push_back(wall);

    MatFile glass{DEMO_MAT_GLASS_PANEL, {}};
    MatPass& glassPass = glass.Technique().Pass();
    glassPass.shader = "stdmap";
    glassPass.blend = 11;  // ALPHA
    // Without a depth write the pane does not hide things behind it that are drawn later. With
    // culling off it shows from both sides.
    glassPass.zWrite = false;
    glassPass.cull = 3;  // NONE
    glassPass.units.push_back(MatUnit::Plain(Dmct("glass_panel")));
    glass.techniques[0].castsShadows = false;
    set.materials.push_back(glass);

    MatFile plant{DEMO_MAT_PLANT, {}};
    MatPass& plantPass = plant.Technique().Pass();
    plantPass.shader = "stdmap";
    plantPass.alphaFunc = 4;  // GREATER
    // Halfway between the picture's two alphas, 0 and 1, so a filtered edge is cut about midway.
    plantPass.alphaRef = 0.5f;
    plantPass.cull = 3;
    plantPass.units.push_back(MatUnit::Plain(Dmct("plant_alpha_leaves")));
    set.materials.push_back(plant);

    MatFile sign{DEMO_MAT_SIGN, {}};
    MatPass& signPass = sign.Technique().Pass();
    signPass.shader = "stdmap";
    std::vector<std::string> frames;
    // These names must match the ones the last loop of the function gives the sign's textures.
    for (int f = 0; f < 4; ++f) frames.push_back(Dmct("sign_" + std::to_string(f)));
    MatUnit flipBook = MatUnit::FlipBook(frames, 2.0f, true);
    flipBook.mag = 0;  // NEAREST: crisp bars
    signPass.units.push_back(flipBook);
    set.materials.push_back(sign);

    MatFile figure{DEMO_MAT_FIGURE, {}};
    MatTechnique& figureTechnique = figure.Technique();
    MatPass& fabricPass = figureTechnique.Pass();
    fabricPass.shader = "stdmap";
    fabricPass.units.push_back(MatUnit::Plain(Dmct("figure_fabric")));
    // Passes are added in drawing order, the stripes over the fabric. The fabric pass is complete
    // by now and its reference is not used again, so this call may move it.
    MatPass& stripePass = figureTechnique.Pass();
    stripePass.shader = "stdmap";
    stripePass.alphaFunc = 4;  // GREATER
    stripePass.alphaRef = 0.5f;
    stripePass.units.push_back(MatUnit::Plain(Dmct("figure_stripes")));
    set.materials.push_back(figure);

    MatFile prop{DEMO_MAT_PROP, {}};
    MatPass& propPass = prop.Technique().Pass();
    propPass.shader = "stdmap";
    propPass.units.push_back(MatUnit::Plain(Dmct("prop_rubber")));
    set.materials.push_back(prop);

    // && stops at the first failure, so error keeps that texture's message; the loop below tests
    // ok for the same reason.
    bool ok = AddTexture(set, Dmct("floor_tiles"), FloorTiles(), 9, error) &&
              AddTexture(set, Dmct("back_wall_plaster"), Plaster(), 9, error) &&
              AddTexture(set, Dmct("back_wall_light"), LightPool(), 1, error) &&
              AddTexture(set, Dmct("glass_panel"), Glass(), 9, error) &&
              AddTexture(set, Dmct("plant_alpha_leaves"), Leaves(), 9, error) &&
              AddTexture(set, Dmct("figure_fabric"), Fabric(), 9, error) &&
              AddTexture(set, Dmct("figure_stripes"), Stripes(), 9, error) &&
              AddTexture(set, Dmct("prop_rubber"), Rubber(), 9, error);
    for (int f = 0; ok && f < 4; ++f) ok = AddTexture(set, Dmct("sign_" + std::to_string(f)), SignFrame(f), 9, error);
    return ok;
}
