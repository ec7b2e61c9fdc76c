// Demo disc content: the heads-up display's pictures, eleven round badges with a sign or a word
// ("%" for the percent icon, the only one the display draws), ".dmct" textures loaded by their
// ".tga" names; and its three background panels "hud_bg01..03.xac" with their "_in" and "_out"
// motions and materials, all in the game data archive; the first panel's shader, which lays the
// display over a translucent backing and tints it with the virtual screen's message colour, in
// the shaders' archive.
//
// The panels are laid out for the workout camera (eye (0, -400, 100) looking along +Y at height
// 100, a vertical field of view of 60 degrees): on a 16:9 setting the first panel covers x 35-225
// and rows 166-344 of the 640 x 480 picture, left of the coach, so that with its sway of a few
// units it stays within x 30-230, rows 158-352: below the timeline's song panel (rows 90-154) and
// above its tutorial button (from row 358). It shows the window of the render target "(HUD)" that
// the display draws into (the time at its left edge, the percent below it) with a margin on every
// side. The second panel is a light frame just behind it; the third (which the display keeps
// hidden) stands right of the coach. The in motions slide the panels in from the left in half a
// second; the out motions take them 350 units further left, out of the picture.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/hud_panels.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/mat_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_hud {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char kFolder[] = "data/gamedata/HUD/";
constexpr int kBadgeSide = 64;

struct Badge {
    const char* name;
    const char* text;
    uint8_t rgb[3];
};

const Badge kBadges[] = {
    {"Goal_Cardio", "C", {220, 70, 70}}, {"Goal_Upper", "U", {70, 130, 220}}, {"Goal_Core", "CO", {230, 160, 40}},
    {"Goal_Lower", "L", {80, 180, 90}},  {"Goal_Warmup", "W", {240, 120, 60}}, {"Time", "T", {90, 90, 200}},
    {"Calories", "CAL", {220, 90, 40}},  {"Length", "LEN", {90, 160, 200}},   {"Weight", "KG", {120, 120, 120}},
    {"Percent", "%", {60, 170, 230}},    {"Tick", "OK", {60, 180, 80}},
};

// A disc of the colour with a white rim and the text in white.
bool PaintBadge(const Badge& b, Picture& p, std::string& error) {
    p.Resize(kBadgeSide, kBadgeSide);
    const float c = kBadgeSide / 2.0f;
    for (int y = 0; y < kBadgeSide; ++y)
        for (int x = 0; x < kBadgeSide; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            const bool rim = d > c - 5.0f;
            uint8_t* px = p.At(x, y);
            for (int k = 0; k < 3; ++k) px[k] = rim ? 255 : b.rgb[k];
            px[3] = static_cast<uint8_t>(255.0f * std::clamp(c - 0.5f - d, 0.0f, 1.0f));
        }
    PictureTextOptions o;
    o.px = b.text[1] ? 20 : 34;
    o.maxWidth = kBadgeSide - 16;
    return DrawPictureText(p, b.text, kBadgeSide / 2, kBadgeSide / 2, o, error);
}

// The first panel's window of the render target: the display's texts and icon lie within x 0-190,
// y 33-237 of it; the target repeats, and its right edge, left of u 0, is empty.
const panel::Layout kPanels[] = {
    {"hud_bg01", -152.4f, -150.0f, 89.5f, 152.3f, 107.0f, -350.0f, 0.0f, 0.0f, 0.5f, -0.11f, 0.04f, 0.405f, 0.523f},
    {"hud_bg02", -152.4f, -140.0f, 89.5f, 172.0f, 112.0f, -350.0f, 0.0f, 0.0f, 0.5f},
    {"hud_bg03", 150.0f, -100.0f, 150.0f, 80.0f, 60.0f, 350.0f, 0.0f, 0.0f, 0.5f},
};

// A light frame with a faint fill, for the second and third panels.
void PaintFrame(Picture& p) {
    p.Resize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::min(std::min(x + 0.5f, 64.0f - x - 0.5f), std::min(y + 0.5f, 64.0f - y - 0.5f));
            uint8_t* px = p.At(x, y);
            px[0] = 200, px[1] = 225, px[2] = 255;
            px[3] = d < 4.0f ? 230 : 60;
        }
}

// The first panel's shader: the render target (texture map 0, white texts on black) laid over a
// translucent deep blue, its brightness mixing the backing towards white, with the virtual screen's
// message colour times its intensity (shader parameter 3) added, so that a fault tints the panel
// and a correction makes it glow.
std::string PanelShader() {
    TevWriter w("hud_panel");
    w.Heading("The HUD's first panel: the baked display, tinted by the message colour.")
        .Call("SetLastTEV", {"gx::TEV2"})
        .Call("SetNumTexgens", {"1"})
        .Call("SetConstantColor1", {"tvk::CUSTOM2_R", "tvk::CUSTOM2_G", "tvk::CUSTOM2_B", "tvk::CUSTOM2_A"})
        .Call("SetConstantColor2", {"0.07", "0.13", "0.3", "0.8"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Comment("Stages 0 and 1: the message colour times its intensity, in register 0.")
        .GlowColourStages()
        .Comment("Stage 2: the backing (constant colour 2) mixed towards white by the baked display, plus the colour.")
        .Call("TEV2", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV2", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV2", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV2", "SelectConstantColorRGB", {"gx::RGB2"})
        .Call("TEV2", "SelectConstantColorA", {"gx::A2"})
        .Call("TEV2", "ColorSetABCD", {"gx::KONST", "gx::ONE", "gx::TEX_COLOR", "gx::TEV_REG0_COLOR"})
        .Call("TEV2", "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::KONST"});
    return w.Text();
}

// The panels' actors, motions, materials and frame picture.
bool WritePanels(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation library cannot be started for the HUD panels";
        return false;
    }
    for (const panel::Layout& layout : kPanels) {
        std::unique_ptr<Kinema::Actor> actor(panel::BuildPanel(layout));
        std::unique_ptr<Kinema::SkeletalMotion> in(panel::BuildPanelMotion(layout, true));
        std::unique_ptr<Kinema::SkeletalMotion> out(panel::BuildPanelMotion(layout, false));
        if (!actor || !in || !out) {
            error = layout.name + ": the panel cannot be built";
            return false;
        }
        const std::string base = std::string(kFolder) + layout.name;
        disc.Add(kArchive, base + ".xac", animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE).bytes);
        disc.Add(kArchive, base + "_in.xsm",
                 animfile::WriteSkeletalMotionFile(*in, KCore::Endian::ENDIAN_BIG, layout.name + "_in").bytes);
        disc.Add(kArchive, base + "_out.xsm",
                 animfile::WriteSkeletalMotionFile(*out, KCore::Endian::ENDIAN_BIG, layout.name + "_out").bytes);

        // The first panel shows the render target over its backing, the others their frame; all blended.
        MatFile material{layout.name, {}};
        MatPass& pass = material.Technique().Pass();
        pass.lighting = false;
        pass.cull = 3;  // NONE
        const bool target = &layout == &kPanels[0];
        pass.units.push_back(MatUnit::Plain(target ? "(HUD)" : layout.name + ".dmct"));
        if (target) pass.shader = "hud_panel";
        pass.blend = 11;  // ALPHA
        // The first panel hides the frame behind it wherever it is drawn first.
        pass.zWrite = target;
        material.techniques[0].castsShadows = false;
        material.techniques[0].castsReflections = false;
        disc.AddText(kArchive, base + ".mat", MatText(material));
    }
    disc.AddText("data/pak0.pak", std::string(TEV_SHADER_DIR) + "/hud_panel.tev", PanelShader());
    Picture frame;
    PaintFrame(frame);
    std::vector<uint8_t> bytes;
    if (!BuildDmct(frame, DmctOptions(), bytes, error)) return false;
    for (const char* name : {"hud_bg02", "hud_bg03"}) disc.Add(kArchive, std::string(kFolder) + name + ".dmct", bytes);
    return true;
}

bool WriteHud(DemoDisc& disc, std::string& error) {
    if (!WritePanels(disc, error)) return false;
    for (const Badge& b : kBadges) {
        Picture p;
        std::vector<uint8_t> bytes;
        if (!PaintBadge(b, p, error) || !BuildDmct(p, DmctOptions(), bytes, error)) {
            error = std::string(kFolder) + b.name + ": " + error;
            return false;
        }
        disc.Add(kArchive, std::string(kFolder) + b.name + ".dmct", std::move(bytes));
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(hud, "heads-up display", 46, WriteHud);

}  // namespace disc_hud
