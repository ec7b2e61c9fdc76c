// Demo disc content: the menus' virtual screen, in the menus' archive. The model "VScreen.xac"
// is a root "VScreen" carrying the screen's face (entity 0, 160 x 120), the frame behind it
// (entity 1, 184 x 144) and the centre bone "Dummy_Vscreen01" in front of the face; its four
// motions move the root: in from the right to its place beside the coach, out again, to the
// middle and nearer for the body scan, and from there to its place beside the body model. The ten materials show what the
// screen hands their shaders:
//   "vscreen"            the camera picture ("(Camera2DConcept1)");
//   "vscreenfadein"      the picture times the fade (parameter 2, x);
//   "VScreenPreMorphScan"[_man]  the side scan: the dimmed picture, a figure in profile where the
//                        player is to stand aside (the scanner builds no silhouette while the
//                        empty half of the room is captured) in the gender's colour times blue
//                        (parameter 2, z), brightened where the wave band passes (moved by
//                        parameter 3, y), and the blur glow (parameter 2, x);
//   "VScreenMorphScan"[_man]     the front scan: the same with the player's silhouette
//                        ("(Silhouette)"), and the scan zone following the silhouette position
//                        (parameter 2, x = -2 position) lit by parameter 2, y;
//   "VScreenMorphScanAppear"     the body model's picture ("(3DModel)", where its red is not 0)
//                        moved by the appear rectangle (parameter 3, x and w) over the dimmed
//                        picture, revealed by parameter 2, x, under a flash of parameter 2, y;
//   "vs_frame", "vs_frame_scaling", "vs_frameMorphScan"  the frame lit by parameter 3, x (the
//                        second pulsing, the third in the scan's blue).
// Also "fx_part4" (the particle texture) and the particle table, copied from the workout's
// archive, so that the screen's particle system (type 33) has its effect in the menus; the
// screen's sound "VS_Whoosh" and the body scan's. World units, z up; the menus' camera looks
// along +y.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/anim/props.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/mat_writer.h"
#include "tools/lib/scan_pattern.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_menuscreen {

namespace {

const char kFolder[] = "data/menus/models/VirtualScreen/";
const char kShaderArchive[] = "data/pak0.pak";
const char kParticleFolder[] = "data/others/fx/part/";

constexpr float kFaceWidth = 160.0f, kFaceHeight = 120.0f;
constexpr float kFrameWidth = 184.0f, kFrameHeight = 144.0f;
// The centre bone stands this far in front of the face: the body model appears at the bone's
// depth less 25, in front of the picture it comes out of.
constexpr float kBoneFront = 40.0f;

struct Place {
    float x, y, z;
};
// Where the root stands: beside the coach, out of the picture to the right, in the middle for
// the body scan (left of the body model's place, (121.55, 55.72), so that the model is seen
// arriving there beside the screen), and beside the body model on the body-part pages.
constexpr Place kBesideCoach{150.0f, 0.0f, 140.0f};
constexpr Place kOut{430.0f, 0.0f, 140.0f};
constexpr Place kScan{-60.0f, -110.0f, 118.0f};
constexpr Place kBesideModel{200.0f, 0.0f, 140.0f};

bool AddMotion(DemoDisc& disc, const char* file, Place from, Place to, std::string& error) {
    const float bind[3] = {kBesideCoach.x, kBesideCoach.y, kBesideCoach.z};
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    std::unique_ptr<Kinema::SkeletalMotion> motion(props::BuildSlideMotion(file, "VScreen", bind, a, b, 1.0f, 9));
    if (!motion) {
        error = std::string("the screen's motion ") + file + " cannot be built";
        return false;
    }
    disc.Add(SCAN_PATTERN_ARCHIVE, std::string(kFolder) + file + ".xsm",
             animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, file).bytes);
    return true;
}

bool AddPicture(DemoDisc& disc, const std::string& path, const Picture& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!BuildDmct(picture, DmctOptions(), bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    disc.Add(SCAN_PATTERN_ARCHIVE, path, std::move(bytes));
    return true;
}

// The frame: a bright border 12 units wide, dark inside (hidden by the face).
Picture FramePicture(uint8_t r, uint8_t g, uint8_t b) {
    Picture p;
    p.Resize(64, 64);
    const float border = 12.0f;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width * kFrameWidth, v = (y + 0.5f) / p.height * kFrameHeight;
            const float edge = std::fmin(std::fmin(u, kFrameWidth - u), std::fmin(v, kFrameHeight - v));
            const float light = edge < border ? 0.55f + 0.45f * std::sin(3.14159f * edge / border) : 0.1f;
            uint8_t* px = p.At(x, y);
            px[0] = static_cast<uint8_t>(r * light), px[1] = static_cast<uint8_t>(g * light);
            px[2] = static_cast<uint8_t>(b * light), px[3] = 255;
        }
    return p;
}

// The gender's colour down the face, brightest on the wave band (a quarter of the height, at
// the top before it is moved).
Picture TintPicture(uint8_t r, uint8_t g, uint8_t b) {
    Picture p;
    p.Resize(8, 64);
    for (int y = 0; y < p.height; ++y) {
        const float v = (y + 0.5f) / p.height;
        const float band = v < 0.25f ? std::sin(3.14159f * v / 0.25f) : 0.0f;
        const float light = 0.6f + 0.4f * band;
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = static_cast<uint8_t>(std::fmin(255.0f, r * light + 90.0f * band));
            px[1] = static_cast<uint8_t>(std::fmin(255.0f, g * light + 90.0f * band));
            px[2] = static_cast<uint8_t>(std::fmin(255.0f, b * light + 90.0f * band));
            px[3] = 255;
        }
    }
    return p;
}

// Where the player stands aside for the side scan: a figure in profile, opaque, over the band
// between 0.1 and 0.4 of the width that the screen waits for; the man's shoulders broader.
Picture ProfilePicture(bool man) {
    Picture p;
    p.Resize(128, 96);
    const float shoulder = man ? 0.05f : 0.04f, hip = man ? 0.035f : 0.045f;
    auto inside = [&](float u, float v) {
        auto ellipse = [&](float cu, float cv, float ru, float rv) {
            const float du = (u - cu) / ru, dv = (v - cv) / rv;
            return du * du + dv * dv <= 1.0f;
        };
        if (ellipse(0.25f, 0.2f, 0.034f, 0.05f) || ellipse(0.283f, 0.21f, 0.008f, 0.012f)) return true;  // head, nose
        if (v >= 0.25f && v < 0.29f && std::fabs(u - 0.25f) < 0.014f) return true;                      // neck
        if (v >= 0.28f && v < 0.6f) {                                                                    // chest to hips
            const float t = (v - 0.28f) / 0.32f;
            return std::fabs(u - 0.25f) < shoulder + (hip - shoulder) * t;
        }
        if (v >= 0.6f && v < 0.92f) return u > 0.222f && u < 0.272f;                  // legs
        return v >= 0.92f && v < 0.95f && u > 0.222f && u < 0.305f;                    // feet
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool on = inside((x + 0.5f) / p.width, (y + 0.5f) / p.height);
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = 255, px[3] = on ? 255 : 0;
        }
    return p;
}

// The scan zone: a band a quarter of the width wide from u = 0, its edges brightest.
Picture ZonePicture() {
    Picture p;
    p.Resize(64, 8);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width;
            const float light = u < 0.25f ? 0.35f + 0.65f * std::fabs(u - 0.125f) / 0.125f : 0.0f;
            uint8_t* px = p.At(x, y);
            px[0] = static_cast<uint8_t>(120 * light), px[1] = static_cast<uint8_t>(230 * light);
            px[2] = static_cast<uint8_t>(255 * light), px[3] = 255;
        }
    return p;
}

// Constant colour 1 is shader parameter 2, constant colour 2 parameter 3; alpha stays opaque.
TevWriter& Opaque(TevWriter& w, const char* last, int texgens) {
    return w.Call("SetLastTEV", {last})
        .Call("SetNumTexgens", {std::to_string(texgens)})
        .Call("SetConstantColor1", {"tvk::CUSTOM1_R", "tvk::CUSTOM1_G", "tvk::CUSTOM1_B", "tvk::CUSTOM1_A"})
        .Call("SetConstantColor2", {"tvk::CUSTOM2_R", "tvk::CUSTOM2_G", "tvk::CUSTOM2_B", "tvk::CUSTOM2_A"});
}

TevWriter& Stage(TevWriter& w, int stage, const char* coord, const char* map) {
    const std::string s = "TEV" + std::to_string(stage);
    return w.Call(s, "SetTexCoord", {coord})
        .Call(s, "SetTexture", {map})
        .Call(s, "SetRasterChannel", {"gx::NULL"})
        .Call(s, "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::ONE"});
}

// Stage 0: the camera picture times a quarter.
TevWriter& DimmedCamera(TevWriter& w) {
    return Stage(w.Call("UV0", "SetSource", {"gx::TEXCOORD0"}), 0, "gx::TEXCOORD0", "gx::TEXMAP0")
        .Call("TEV0", "SelectConstantColorRGB", {"gx::2BY8"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::ZERO"});
}

std::string CameraShader() {
    TevWriter w("vs_camera");
    w.Heading("The menus' screen: the camera picture.");
    Opaque(w, "gx::TEV0", 1).Call("UV0", "SetSource", {"gx::TEXCOORD0"});
    Stage(w, 0, "gx::TEXCOORD0", "gx::TEXMAP0").Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::TEX_COLOR"});
    return w.Text();
}

std::string FadeInShader() {
    TevWriter w("vs_fadein");
    w.Heading("The menus' screen fading in: the camera picture times shader parameter 2's x.");
    Opaque(w, "gx::TEV0", 1).Call("UV0", "SetSource", {"gx::TEXCOORD0"});
    Stage(w, 0, "gx::TEXCOORD0", "gx::TEXMAP0")
        .Call("TEV0", "SelectConstantColorRGB", {"gx::RRR1"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::ZERO"});
    return w.Text();
}

// The silhouette scans. Maps: 0 camera, 1 the figure (its alpha: the profile in the side scan, the
// player's silhouette in the front scan), 2 the gender's colour with the wave band, 3 the scan
// zone (front only).
std::string ScanShader(bool front) {
    TevWriter w(front ? "vs_scan_front" : "vs_scan_side");
    w.Heading(front ? "The front scan: the silhouette, the wave and the scan zone following the silhouette position."
                    : "The side scan: the figure in profile in the gender's colour, the wave and the blur glow.");
    Opaque(w, "gx::TEV3", front ? 4 : 3);
    DimmedCamera(w).Call("UV1", "SetSource", {"gx::TEXCOORD0"});
    w.Comment("Stage 1: the silhouette times blue (parameter 2, z), in register 0.");
    Stage(w, 1, "gx::TEXCOORD1", "gx::TEXMAP1")
        .Call("TEV1", "SelectConstantColorRGB", {"gx::BBB1"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::KONST", "gx::TEX_ALPHA", "gx::ZERO"})
        .Call("TEV1", "ColorSetOutput", {"gx::TEV_REG0"});
    w.Comment("Stage 2: the gender's colour there, brightest where the wave (parameter 3, y) is.")
        .Call("UV2", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV2", "SetYScrollAnim", {"tvk::CUSTOM2_Y", "1"});
    Stage(w, 2, "gx::TEXCOORD2", "gx::TEXMAP2")
        .Call("TEV2", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::TEV_REG0_COLOR", "gx::PREV_COLOR"});
    if (!front) {
        w.Comment("Stage 3: the blur glow, parameter 2's x over the silhouette.");
        Stage(w, 3, "gx::TEXCOORD1", "gx::TEXMAP1")
            .Call("TEV3", "SelectConstantColorRGB", {"gx::RRR1"})
            .Call("TEV3", "ColorSetABCD", {"gx::ZERO", "gx::KONST", "gx::TEX_ALPHA", "gx::PREV_COLOR"});
        return w.Text();
    }
    w.Comment("Stage 3: the scan zone from the silhouette position (parameter 2, x = -2 position), lit by y.")
        .Call("UV3", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV3", "SetXScrollAnim", {"tvk::CUSTOM1_X", "0.5"});
    Stage(w, 3, "gx::TEXCOORD3", "gx::TEXMAP3")
        .Call("TEV3", "SelectConstantColorRGB", {"gx::GGG1"})
        .Call("TEV3", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::PREV_COLOR"});
    return w.Text();
}

// Maps: 0 camera, 1 the body model's picture. The picture is 640 x 480, which the hardware only
// clamps: it is moved by the rectangle's left (x) and by its far edge w, which is 1.05 times the
// height left below the model's feet in the picture (y is that less a whole height).
std::string AppearShader() {
    TevWriter w("vs_appear");
    w.Heading("The body model appearing: its picture moved by the appear rectangle (parameter 3, x and w),")
        .Heading("revealed by parameter 2's x over the dimmed camera picture, with parameter 2's y as a flash.");
    Opaque(w, "gx::TEV3", 2);
    DimmedCamera(w)
        .Call("UV1", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV1", "SetXScrollAnim", {"tvk::CUSTOM2_X", "-1"})
        .Call("UV1", "SetYScrollAnim", {"tvk::CUSTOM2_W", "-0.952381"});
    w.Comment("Stage 1: the model where its picture's red is not 0, in register 0.");
    Stage(w, 1, "gx::TEXCOORD1", "gx::TEXMAP1")
        .Call("TEV1", "ColorSetOperation", {"gx::R8GREATER"})
        .Call("TEV1", "ColorSetABCD", {"gx::TEX_COLOR", "gx::ZERO", "gx::TEX_COLOR", "gx::ZERO"})
        .Call("TEV1", "ColorSetOutput", {"gx::TEV_REG0"});
    w.Comment("Stage 2: the model revealed by parameter 2's x.");
    Stage(w, 2, "gx::NULL", "gx::NULL")
        .Call("TEV2", "SelectConstantColorRGB", {"gx::RRR1"})
        .Call("TEV2", "ColorSetABCD", {"gx::ZERO", "gx::TEV_REG0_COLOR", "gx::KONST", "gx::PREV_COLOR"});
    w.Comment("Stage 3: the flash, parameter 2's y at half strength.");
    Stage(w, 3, "gx::NULL", "gx::NULL")
        .Call("TEV3", "SelectConstantColorRGB", {"gx::GGG1"})
        .Call("TEV3", "ColorSetABCD", {"gx::ZERO", "gx::KONST", "gx::HALF", "gx::PREV_COLOR"});
    return w.Text();
}

// The frame: its picture at a fifth, plus the picture times parameter 3's x; pulsing: its
// coordinates scaled with the time's sine.
std::string FrameShader(bool pulsing) {
    TevWriter w(pulsing ? "vs_frame_pulse" : "vs_frame");
    w.Heading("The menus' screen's frame, lit by shader parameter 3's x.");
    Opaque(w, "gx::TEV1", 1).Call("UV0", "SetSource", {"gx::TEXCOORD0"});
    if (pulsing) w.Call("UV0", "SetXScaleAnim", {"uva::SIN_TIME", "0.03"});
    Stage(w, 0, "gx::TEXCOORD0", "gx::TEXMAP0")
        .Call("TEV0", "SelectConstantColorRGB", {"gx::1BY8"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::ZERO"});
    Stage(w, 1, "gx::TEXCOORD0", "gx::TEXMAP0")
        .Call("TEV1", "SelectConstantColorRGB", {"gx::RRR2"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::KONST", "gx::PREV_COLOR"});
    return w.Text();
}

void AddMaterial(DemoDisc& disc, const std::string& name, const std::string& shader, const std::vector<MatUnit>& units) {
    MatFile material;
    material.name = name;
    MatPass& pass = material.Technique().Pass();
    pass.shader = shader;
    pass.lighting = false;
    pass.cull = 3;  // NONE
    pass.units = units;
    material.techniques[0].castsShadows = false;
    material.techniques[0].castsReflections = false;
    disc.AddText(SCAN_PATTERN_ARCHIVE, kFolder + name + ".mat", MatText(material));
}

MatUnit Clamped(const std::string& texture) {
    MatUnit unit = MatUnit::Plain(texture);
    unit.wrapU = unit.wrapV = 0;  // CLAMP
    return unit;
}

bool AddMaterials(DemoDisc& disc, std::string& error) {
    const struct {
        const char* name;
        Picture picture;
    } pictures[] = {{"vs_frame.dmct", FramePicture(230, 235, 255)},   {"vs_frame_scan.dmct", FramePicture(90, 190, 255)},
                    {"vs_tint_woman.dmct", TintPicture(230, 110, 200)}, {"vs_tint_man.dmct", TintPicture(70, 150, 255)},
                    {"vs_zone.dmct", ZonePicture()},  {"vs_profile_woman.dmct", ProfilePicture(false)},
                    {"vs_profile_man.dmct", ProfilePicture(true)}};
    for (const auto& p : pictures)
        if (!AddPicture(disc, std::string(kFolder) + p.name, p.picture, error)) return false;
    const struct {
        const char* name;
        std::string text;
    } shaders[] = {{"vs_camera", CameraShader()},        {"vs_fadein", FadeInShader()},
                   {"vs_scan_side", ScanShader(false)},  {"vs_scan_front", ScanShader(true)},
                   {"vs_appear", AppearShader()},        {"vs_frame", FrameShader(false)},
                   {"vs_frame_pulse", FrameShader(true)}};
    for (const auto& s : shaders) disc.AddText(kShaderArchive, std::string(TEV_SHADER_DIR) + "/" + s.name + ".tev", s.text);

    const MatUnit camera = MatUnit::Plain("(Camera2DConcept1)"), silhouette = Clamped("(Silhouette)");
    AddMaterial(disc, "VScreenMorphScanAppear", "vs_appear", {camera, Clamped("(3DModel)")});
    AddMaterial(disc, "VScreenPreMorphScan_man", "vs_scan_side",
                {camera, Clamped("vs_profile_man.dmct"), MatUnit::Plain("vs_tint_man.dmct")});
    AddMaterial(disc, "VScreenMorphScan_man", "vs_scan_front",
                {camera, silhouette, MatUnit::Plain("vs_tint_man.dmct"), MatUnit::Plain("vs_zone.dmct")});
    AddMaterial(disc, "VScreenPreMorphScan", "vs_scan_side",
                {camera, Clamped("vs_profile_woman.dmct"), MatUnit::Plain("vs_tint_woman.dmct")});
    AddMaterial(disc, "VScreenMorphScan", "vs_scan_front",
                {camera, silhouette, MatUnit::Plain("vs_tint_woman.dmct"), MatUnit::Plain("vs_zone.dmct")});
    AddMaterial(disc, "vscreen", "vs_camera", {camera});
    AddMaterial(disc, "vs_frame", "vs_frame", {MatUnit::Plain("vs_frame.dmct")});
    AddMaterial(disc, "vs_frame_scaling", "vs_frame_pulse", {MatUnit::Plain("vs_frame.dmct")});
    AddMaterial(disc, "vs_frameMorphScan", "vs_frame", {MatUnit::Plain("vs_frame_scan.dmct")});
    AddMaterial(disc, "vscreenfadein", "vs_fadein", {camera});
    return true;
}

// A file the workout's writers added, under another path in the menus' archive.
bool CopyFile(DemoDisc& disc, const std::string& from, const std::string& to, std::string& error) {
    const DemoDisc::File* file = disc.Find(from);
    if (!file) {
        error = from + " is not on the disc";
        return false;
    }
    std::vector<uint8_t> bytes = file->bytes;
    disc.Add(SCAN_PATTERN_ARCHIVE, to, std::move(bytes));
    return true;
}

bool WriteMenuScreen(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation libraries cannot be started";
        return false;
    }
    const Place& p = kBesideCoach;
    std::unique_ptr<Kinema::Actor> actor(props::BuildProp(
        "VScreen", {{"VScreen", -1, p.x, p.y, p.z, 0.0f, 0.0f, ""},
                    {"VScreen_face", 0, 0.0f, 0.0f, 0.0f, kFaceWidth, kFaceHeight, "vscreen"},
                    {"VScreen_frame", 0, 0.0f, 1.0f, 0.0f, kFrameWidth, kFrameHeight, "vs_frame"},
                    {"Dummy_Vscreen01", 0, 0.0f, -kBoneFront, 0.0f, 0.0f, 0.0f, ""}}));
    if (!actor) {
        error = "the screen model cannot be built";
        return false;
    }
    disc.Add(SCAN_PATTERN_ARCHIVE, std::string(kFolder) + "VScreen.xac",
             animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE).bytes);
    if (!AddMotion(disc, "Vscreen_enterBS", kOut, kBesideCoach, error) ||
        !AddMotion(disc, "Vscreen_exit", kBesideCoach, kOut, error) ||
        !AddMotion(disc, "Vscreen_zoomBS", kBesideCoach, kScan, error) ||
        !AddMotion(disc, "Vscreen_BSToSS", kScan, kBesideModel, error) || !AddMaterials(disc, error))
        return false;
    if (!CopyFile(disc, std::string(kParticleFolder) + "FX_PART4.dmct", std::string(kParticleFolder) + "fx_part4.dmct", error) ||
        !CopyFile(disc, std::string(kParticleFolder) + "newparts.dat", std::string(kParticleFolder) + "newparts.dat", error))
        return false;
    // After the body-part picker's sounds, so that the events named before keep their numbers:
    // the screen's and the body scan's.
    const char* archive = SCAN_PATTERN_ARCHIVE;
    disc.AddSoundEvents({DemoDisc::Effect("VS_Whoosh", archive), DemoDisc::Effect("BS_Side_Scan", archive),
                         DemoDisc::Effect("BS_figure_appears", archive), DemoDisc::Effect("BS_failed", archive),
                         DemoDisc::Effect("BS_figure_moving", archive), DemoDisc::Loop("BS_End_Sequence", archive),
                         DemoDisc::Stop("Stop_BS_End_Sequence", "BS_End_Sequence", archive)});
    return true;
}

}  // namespace

DEMO_DISC_WRITER(menu_screen, "menus' virtual screen and body scan sounds", 91, WriteMenuScreen);

}  // namespace disc_menuscreen
