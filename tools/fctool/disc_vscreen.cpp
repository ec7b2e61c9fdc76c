// Demo disc content: the virtual screen and its streak rewards, in the workout's game-data
// archive. The screen model is one panel with the material "vscreen": the camera picture in its
// face, the glow colour times its intensity on the frame around it and the wide lower part (the
// shader "vscreen", in the shaders' archive); its node "Dummy_Vscreen" anchors the rewards. The
// control points lay seven vines (grown by the shader "vscreen_vine"), fourteen rings and
// emitters of every other kind around the screen, and two third-level stages take turns. The
// screen stands right of the coach. World units, z up; the control points' file raises every
// point by 15 along y, which the centre's own y of 15 takes back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/anim/props.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/mat_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_vscreen {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char kScreenFolder[] = "data/gamedata/models/VirtualScreen/";
const char kSwirls[] = "data/gamedata/feedbacks/swirls/";

// The screen's face (the camera picture): centre and size in the world.
constexpr float kScreenX = 210.0f, kScreenY = 0.0f, kScreenZ = 170.0f;
constexpr float kScreenWidth = 110.0f, kScreenHeight = 90.0f;
// The whole panel: the face with a frame of kFrame around it and the lower part below, down to
// kPanelBottom.
constexpr float kFrame = 15.0f, kFrameTop = 7.0f, kPanelBottom = 46.0f;
constexpr float kPanelWidth = kScreenWidth + 2.0f * kFrame;
constexpr float kPanelTop = kScreenZ + kScreenHeight * 0.5f + kFrameTop;
constexpr float kPanelHeight = kPanelTop - kPanelBottom;
constexpr float kPanelZ = (kPanelTop + kPanelBottom) * 0.5f;
// The face within the panel's texture coordinates (v down from the top).
constexpr float kFaceU0 = kFrame / kPanelWidth, kFaceU1 = (kFrame + kScreenWidth) / kPanelWidth;
constexpr float kFaceV0 = kFrameTop / kPanelHeight, kFaceV1 = (kFrameTop + kScreenHeight) / kPanelHeight;

struct Point {
    const char* name;
    float x, z;  // around the screen's centre, in its plane
};

// Seven vines around the frame, fourteen rings on a circle, and the third-level emitters.
std::vector<Point> ControlPoints() {
    std::vector<Point> points = {{"Vine_01", -60, 40},  {"Vine_02", 0, 52},   {"Vine_03", 60, 40},
                                 {"Vine_04", 62, -20},  {"Vine_05", 20, -50}, {"Vine_06_Leaves", -30, -50},
                                 {"Vine_07", -62, -10}, {"Doves_left_01", -80, 60}, {"Doves_right_01", 80, 60},
                                 {"Butterflies_01", -70, 0}, {"Butterflies_02", 70, 0}, {"Leaves_01", 0, 70},
                                 {"Stars_01", -40, 60}, {"Stars_02", 40, 60}, {"Circles_01", -20, -60},
                                 {"Circles_02", 20, -60}, {"Snowflakes_01", 0, 80}, {"Flowers_01", -55, -55},
                                 {"Flowers_02", 55, -55}, {"Dolphin_left_01", -90, -30},
                                 {"Dolphin_right_01", 90, -30}};
    static const char* const kRingNames[14] = {"Rings_01", "Rings_02", "Rings_03", "Rings_04", "Rings_05",
                                               "Rings_06", "Rings_07", "Rings_08", "Rings_09", "Rings_10",
                                               "Rings_11", "Rings_12", "Rings_13", "Rings_14"};
    for (int i = 0; i < 14; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 14.0f;
        points.push_back({kRingNames[i], 70.0f * std::cos(a), 55.0f * std::sin(a)});
    }
    return points;
}

std::string HelpersIni() {
    const std::vector<Point> points = ControlPoints();
    std::string text = "# Control points of the virtual screen's rewards, around the screen's centre.\n";
    text += "[QVZ2ControlPoints]\nNumControlPoints = " + std::to_string(points.size() + 1) + "\n";
    text += "[ControlPoint0]\nName = CenterReference\nPosX = 0\nPosY = 15\nPosZ = 0\n";
    char line[160];
    for (size_t i = 0; i < points.size(); ++i) {
        std::snprintf(line, sizeof line, "[ControlPoint%zu]\nName = %s\nPosX = %g\nPosY = -8\nPosZ = %g\n", i + 1,
                      points[i].name, points[i].x, points[i].z);
        text += line;
    }
    return text;
}

const char kStagesIni[] =
    "# Third-level stages of the virtual screen: doves, stars and snowflakes, then butterflies,\n"
    "# leaves, circles, flowers and dolphins.\n"
    "[VS_FX_CONFIG]\n"
    "NumStages = 2\n"
    "[Stage 1]\n"
    "Time = 8\n"
    "Doves Left = 1\nDoves Right = 1\nButterflies = 0\nLeaves = 0\nStars = 2\nCircles = 0\n"
    "Snowflakes = 1\nFlowers = 0\nDolphins left = 0\nDolphins right = 0\n"
    "[Stage 2]\n"
    "Time = 8\n"
    "Doves Left = 0\nDoves Right = 0\nButterflies = 2\nLeaves = 1\nStars = 0\nCircles = 2\n"
    "Snowflakes = 0\nFlowers = 2\nDolphins left = 1\nDolphins right = 1\n";

bool AddProp(DemoDisc& disc, const std::string& path, const std::vector<props::PropNode>& nodes, std::string& error) {
    std::unique_ptr<Kinema::Actor> actor(props::BuildProp("prop", nodes));
    if (!actor) {
        error = path + ": the prop cannot be built";
        return false;
    }
    disc.Add(kArchive, path, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE).bytes);
    return true;
}

bool AddPose(DemoDisc& disc, const std::string& path, std::string& error) {
    std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildStillMotion("pose", 1.0f, 1));
    if (!motion) {
        error = path + ": the pose cannot be built";
        return false;
    }
    disc.Add(kArchive, path, animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_BIG, "pose").bytes);
    return true;
}

// The glow spline's picture: a soft pale-blue band, brightest along its middle.
void PaintGlow(Picture& p) {
    p.Resize(64, 16);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float across = (y + 0.5f) / p.height * 2.0f - 1.0f;
            const float along = std::min(x + 0.5f, p.width - x - 0.5f) / 8.0f;
            uint8_t* px = p.At(x, y);
            px[0] = 190, px[1] = 225, px[2] = 255;
            px[3] = static_cast<uint8_t>(255.0f * std::exp(-4.0f * across * across) * std::min(along, 1.0f));
        }
}

// The swirls' picture: a green stem winding up the picture with a leaf to each side in turn.
void PaintSwirl(Picture& p) {
    p.Resize(32, 64);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float stem = 16.0f + 6.0f * std::sin((y + 0.5f) / p.height * 6.2832f);
            float cover = std::max(0.0f, std::min(1.0f, 2.5f - std::fabs(x + 0.5f - stem)));
            for (int leaf = 0; leaf < 4; ++leaf) {
                const float ly = 8.0f + 16.0f * leaf, lx = stem + (leaf % 2 ? -6.0f : 6.0f);
                const float dx = (x + 0.5f - lx) / 5.0f, dy = (y + 0.5f - ly) / 3.0f;
                if (dx * dx + dy * dy < 1.0f) cover = 1.0f;
            }
            uint8_t* px = p.At(x, y);
            px[0] = 70, px[1] = 185, px[2] = 80;
            px[3] = static_cast<uint8_t>(255.0f * cover);
        }
}

// The panel's frame: opaque (alpha 255) outside the face, clear inside, one texel of edge.
void PaintFrame(Picture& p) {
    p.Resize(128, 128);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (x + 0.5f) / p.width * kPanelWidth, v = (y + 0.5f) / p.height * kPanelHeight;
            const float texel = kPanelWidth / p.width;
            // Distance into the face from its nearest edge, in texels.
            const float inside = std::min(std::min(u - kFaceU0 * kPanelWidth, kFaceU1 * kPanelWidth - u),
                                          std::min(v - kFaceV0 * kPanelHeight, kFaceV1 * kPanelHeight - v)) /
                                 texel;
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(255.0f * std::max(0.0f, std::min(1.0f, 0.5f - inside)));
        }
}

std::string Decimal(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(f));
    return text;
}

// The screen's shader: texture map 0 (the camera) on the first coordinates moved and scaled so
// that the face shows it whole; the glow colour times its intensity (shader parameter 3) where
// texture map 1, the frame, is opaque.
std::string ScreenShader() {
    const float su = 1.0f / (kFaceU1 - kFaceU0), sv = 1.0f / (kFaceV1 - kFaceV0);
    TevWriter w("vscreen");
    w.Heading("The virtual screen: the camera picture in the face, the glow on the frame.")
        .Call("SetLastTEV", {"gx::TEV3"})
        .Call("SetNumTexgens", {"2"})
        .Call("SetConstantColor1", {"tvk::CUSTOM2_R", "tvk::CUSTOM2_G", "tvk::CUSTOM2_B", "tvk::CUSTOM2_A"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV0", "SetXScrollAnim", {"uva::CONSTANT", Decimal(-kFaceU0 * su)})
        .Call("UV0", "SetYScrollAnim", {"uva::CONSTANT", Decimal(-kFaceV0 * sv)})
        .Call("UV0", "SetXScaleAnim", {"uva::CONSTANT", Decimal(su)})
        .Call("UV0", "SetYScaleAnim", {"uva::CONSTANT", Decimal(sv)})
        .Call("UV1", "SetSource", {"gx::TEXCOORD0"})
        .Comment("Stages 0 and 1: the glow colour times its intensity, in register 0.")
        .GlowColourStages()
        .Comment("Stage 2: the camera picture.")
        .Call("TEV2", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV2", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV2", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV2", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::TEX_COLOR"})
        .Comment("Stage 3: the glow where the frame is opaque; the panel stays opaque.")
        .Call("TEV3", "SetTexCoord", {"gx::TEXCOORD1"})
        .Call("TEV3", "SetTexture", {"gx::TEXMAP1"})
        .Call("TEV3", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV3", "ColorSetABCD", {"gx::PREV_COLOR", "gx::TEV_REG0_COLOR", "gx::TEX_ALPHA", "gx::ZERO"})
        .Call("TEV3", "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::ONE"});
    return w.Text();
}

// How far up a vine a texel lies, for its growth: alpha 0 at its root (the picture's bottom)
// rising to 0.8 at its tip, the most a vine's shader parameter reaches.
void PaintGrowth(Picture& p) {
    p.Resize(8, 64);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(0.8f * 255.0f * (p.height - y - 0.5f) / p.height);
        }
}

// The vines' shader: the swirl picture times the rasterised colour, kept only where shader
// parameter 2's first value passes the growth of texture map 1 (from -0.2, nothing, to 0.8, all).
std::string VineShader() {
    TevWriter w("vscreen_vine");
    w.Heading("The virtual screen's vines, grown as far as shader parameter 2 says.")
        .Call("SetLastTEV", {"gx::TEV1"})
        .Call("SetNumTexgens", {"1"})
        .Call("SetConstantColor1", {"tvk::CUSTOM1_R", "tvk::CUSTOM1_R", "tvk::CUSTOM1_R", "tvk::CUSTOM1_R"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::COLOR0A0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::RASTER_COLOR", "gx::ZERO"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::TEX_ALPHA", "gx::RASTER_ALPHA", "gx::ZERO"})
        .Comment("Stage 1: the alpha where the growth reached, none elsewhere.")
        .Call("TEV1", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV1", "SetTexture", {"gx::TEXMAP1"})
        .Call("TEV1", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV1", "SelectConstantColorA", {"gx::A1"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::PREV_COLOR"})
        .Call("TEV1", "AlphaSetOperation", {"gx::A8GREATER"})
        .Call("TEV1", "AlphaSetABCD", {"gx::KONST", "gx::TEX_ALPHA", "gx::PREV_ALPHA", "gx::ZERO"});
    return w.Text();
}

bool AddPicture(DemoDisc& disc, const std::string& path, void (*paint)(Picture&), std::string& error) {
    Picture p;
    paint(p);
    std::vector<uint8_t> bytes;
    if (!BuildDmct(p, DmctOptions(), bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    disc.Add(kArchive, path, std::move(bytes));
    return true;
}

bool WriteVirtualScreen(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation libraries cannot be started";
        return false;
    }
    const std::string folder = kScreenFolder;
    // The panel on the face's node; the anchor just before the face's centre.
    if (!AddProp(disc, folder + "VScreen.xac",
                 {{"VScreen", -1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ""},
                  {"VScreen_face", 0, kScreenX, kScreenY, kPanelZ, kPanelWidth, kPanelHeight, "vscreen"},
                  {"Dummy_Vscreen", 1, 0.0f, -2.0f, kScreenZ - kPanelZ, 0.0f, 0.0f, ""}},
                 error))
        return false;
    MatFile material;
    material.name = "vscreen";
    MatPass& pass = material.Technique().Pass();
    pass.shader = "vscreen";
    pass.lighting = false;
    pass.cull = 3;  // NONE
    pass.units.push_back(MatUnit::Plain("(Camera2DConcept1)"));
    pass.units.push_back(MatUnit::Plain("vscreen_frame.dmct"));
    disc.AddText(kArchive, folder + "vscreen.mat", MatText(material));
    disc.AddText("data/pak0.pak", std::string(TEV_SHADER_DIR) + "/vscreen.tev", ScreenShader());
    if (!AddPicture(disc, folder + "vscreen_frame.dmct", PaintFrame, error)) return false;
    for (int i = 1; i <= 3; ++i)
        if (!AddPose(disc, "data/gamedata/models/Virtualscreen/VS_anim_0" + std::to_string(i) + ".xsm", error))
            return false;

    const std::string swirls = kSwirls;
    disc.AddText(kArchive, swirls + "vs_helpers.ini", HelpersIni());
    disc.AddText(kArchive, swirls + "vs_lv3_config.ini", kStagesIni);
    if (!AddPicture(disc, swirls + "vs_spline_glow.dmct", PaintGlow, error) ||
        !AddPicture(disc, swirls + "swirl.dmct", PaintSwirl, error) ||
        !AddPicture(disc, swirls + "swirl_growth.dmct", PaintGrowth, error))
        return false;
    // The swirls' material: lit, blended by the picture's alpha, grown by the vine's parameter.
    MatFile swirl;
    swirl.name = "swirl";
    MatPass& swirlPass = swirl.Technique().Pass();
    swirlPass.shader = "vscreen_vine";
    swirlPass.blend = 11;     // ALPHA
    swirlPass.alphaFunc = 4;  // GREATER
    swirlPass.cull = 3;       // NONE
    swirlPass.ambient[0] = 60, swirlPass.ambient[1] = 50, swirlPass.ambient[2] = 40;
    swirlPass.units.push_back(MatUnit::Plain("swirl.dmct"));
    swirlPass.units.push_back(MatUnit::Plain("swirl_growth.dmct"));
    swirl.techniques[0].castsShadows = false;
    disc.AddText(kArchive, swirls + "swirl.mat", MatText(swirl));
    disc.AddText("data/pak0.pak", std::string(TEV_SHADER_DIR) + "/vscreen_vine.tev", VineShader());
    if (!AddProp(disc, swirls + "vs_spline_glow.xac", {{"spline_glow", -1, 0, 0, 0, 20.0f, 4.0f, "vs_spline_glow"}},
                 error) ||
        !AddPose(disc, swirls + "vs_spline_glow.xsm", error))
        return false;
    for (int k = 1; k <= 17; ++k) {
        char path[96];
        std::snprintf(path, sizeof path, "%sswirls_%02d.xac", kSwirls, k);
        // Swirls of growing length, along the vine node's z.
        if (!AddProp(disc, path, {{"swirl", -1, 0, 0, 0, 6.0f, 10.0f + k, "swirl"}}, error)) return false;
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(virtual_screen, "virtual screen and rewards", 47, WriteVirtualScreen);

}  // namespace disc_vscreen
