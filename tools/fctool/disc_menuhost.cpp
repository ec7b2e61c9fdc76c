// Demo disc content: what the menu hosts load, in the front end's archive
// "$LANG$/data/menus/menus.pak" and the workout's "$LANG$/data/menus/ingame.pak": the background
// the pages are baked over ("data/menus/textures/bkg_menu", a blue gradient with a lighter band
// where the page sits) and, in the front end's archive, the packages of its base path
// "data/menus/common/": "Common.mgb" with the start page, "Profile.mgb" and "NewClient.mgb" with
// the profile, password and calendar pages (mgb_profile.h) and their day materials' flat textures in
// "data/menus/textures/", and "Credits.mgb" with the outside-activity and special-challenge pages
// (mgb_credits.h); in the workout's archive, the same folder's "InGame.mgb"
// with the in-workout pages. The pages' texts use the fonts of "data/menus/fonts"; the one the
// front end's pages name, "sansbold32.mft" with its page, is in the front end's archive, and the
// workout's smaller "sansbold20.mft" with its one page of 256 pixels in the workout's.
// Both archives hold the panel the baked pages are shown on, "data/menus/models/menus3d/
// sorvoMenu00.xac": a root "sorvoMenu00" carrying the 4:3 face "sorvoMenu00_face" (1308.7 x
// 981.5, facing -Y) where, placed as the panels place it (40 left of, 850 ahead of and 85 below
// the camera), it fills columns 80 to 560 and every row of a 640 x 480 16:9 frame with a vertical
// field of view of 60; its material "sorvoMenu00" shows the colour target "(RTT_SORVOCOLOR)" with
// the alpha target "(RTT_SORVOALPHA)" times shader parameter 2's y as its alpha. Its one-second
// motions "sorvoMenu00_enter" (rising from below to its place) and "sorvoMenu00_exit" (from its
// place upwards) move the root. The buttons of both packages play the effect "MENU_click", whose
// sound both archives hold.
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
#include "tools/lib/mft_writer.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_credits.h"
#include "tools/lib/menu/mgb_profile.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/texture_writer.h"

namespace disc_menuhost {

namespace {

const char kFrontEndArchive[] = "$LANG$/data/menus/menus.pak";
const char kWorkoutArchive[] = "$LANG$/data/menus/ingame.pak";
const char kPackageFolder[] = "data/menus/common/";
const char kFontFolder[] = "data/menus/fonts";
const char kFrontEndFont[] = "sansbold32";  // "SansBold32", the start page's font

const char kPanelFolder[] = "data/menus/models/menus3d/";
const char kShaderArchive[] = "data/pak0.pak";
constexpr float kFaceWidth = 1308.7f, kFaceHeight = 981.5f;
// The face's place in the root: the panels' node stands 40 left of and 85 below the camera.
constexpr float kFaceX = 40.0f, kFaceZ = 85.0f;
constexpr float kTravel = 1100.0f;  // how far below or above its place a motion starts or ends

constexpr int kBackgroundWidth = 128, kBackgroundHeight = 128;

// Dark blue at the top to a lighter blue at the bottom; the middle three quarters of the width
// (the 4:3 page on the 16:9 screen) a little lighter.
Picture Background() {
    Picture picture;
    picture.Resize(kBackgroundWidth, kBackgroundHeight);
    for (int y = 0; y < kBackgroundHeight; ++y)
        for (int x = 0; x < kBackgroundWidth; ++x) {
            const bool page = x >= kBackgroundWidth / 8 && x < kBackgroundWidth * 7 / 8;
            uint8_t* p = picture.At(x, y);
            p[0] = static_cast<uint8_t>(16 + y / 4 + (page ? 16 : 0));
            p[1] = static_cast<uint8_t>(40 + y / 2 + (page ? 16 : 0));
            p[2] = static_cast<uint8_t>(96 + y * 2 / 3 + (page ? 16 : 0));
            p[3] = 255;
        }
    return picture;
}

// The picture of a TGA the font writer made: true colour, 32 bits, first row at the top.
bool PictureOfTga(const std::vector<uint8_t>& tga, Picture& picture, std::string& error) {
    if (tga.size() < 18 || tga[0] != 0 || tga[1] != 0 || tga[2] != 2 || tga[16] != 32 || (tga[17] & 0x30) != 0x20) {
        error = "not a top-down 32-bit true-colour TGA";
        return false;
    }
    const int width = tga[12] | tga[13] << 8, height = tga[14] | tga[15] << 8;
    if (tga.size() < 18 + static_cast<size_t>(width) * height * 4) {
        error = "the TGA is cut short";
        return false;
    }
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = &tga[18 + (static_cast<size_t>(y) * width + x) * 4];
            uint8_t* p = picture.At(x, y);
            p[0] = bgra[2], p[1] = bgra[1], p[2] = bgra[0], p[3] = bgra[3];
        }
    return true;
}

// Font files (path, bytes) into the archive; the menus load textures as ".dmct" only, so the
// TGA pages go in that form.
bool AddFontFiles(DemoDisc& disc, const char* archive, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                  std::string& error) {
    for (auto& f : files) {
        const size_t dot = f.first.rfind(".tga");
        if (dot == std::string::npos || dot + 4 != f.first.size()) {
            disc.Add(archive, f.first, std::move(f.second));
            continue;
        }
        Picture page;
        std::vector<uint8_t> dmct;
        if (!PictureOfTga(f.second, page, error) || !BuildDmct(page, DmctOptions(), dmct, error)) {
            error = f.first + ": " + error;
            return false;
        }
        disc.Add(archive, f.first.substr(0, dot) + ".dmct", std::move(dmct));
    }
    return true;
}

bool AddPackage(DemoDisc& disc, menuwriter::PackageWriter& writer, const std::string& name, std::string& error,
                const char* archive = kFrontEndArchive) {
    std::vector<uint8_t> bytes;
    if (!writer.Write(bytes, error)) {
        error = name + ".mgb: " + error;
        return false;
    }
    disc.Add(archive, kPackageFolder + name + ".mgb", std::move(bytes));
    return true;
}

// Colour from the colour target; alpha the alpha target's level times parameter 2's y.
std::string PanelShader() {
    TevWriter w("sorvo_panel");
    w.Heading("The menu panel: the baked page's colour, its alpha times shader parameter 2's y.");
    w.Call("SetLastTEV", {"gx::TEV1"})
        .Call("SetNumTexgens", {"1"})
        .Call("SetConstantColor1", {"tvk::CUSTOM1_R", "tvk::CUSTOM1_G", "tvk::CUSTOM1_B", "tvk::CUSTOM1_A"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"});
    w.Comment("Stage 0: the colour target.");
    w.Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::TEX_COLOR"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::ZERO"});
    w.Comment("Stage 1: the alpha target times parameter 2's y.");
    w.Call("TEV1", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV1", "SetTexture", {"gx::TEXMAP1"})
        .Call("TEV1", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV1", "SelectConstantColorA", {"gx::G1"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::PREV_COLOR"})
        .Call("TEV1", "AlphaSetABCD", {"gx::ZERO", "gx::TEX_ALPHA", "gx::KONST", "gx::ZERO"});
    return w.Text();
}

bool AddPanel(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation libraries cannot be started";
        return false;
    }
    std::unique_ptr<Kinema::Actor> actor(props::BuildProp(
        "sorvoMenu00", {{"sorvoMenu00", -1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ""},
                        {"sorvoMenu00_face", 0, kFaceX, 0.0f, kFaceZ, kFaceWidth, kFaceHeight, "sorvoMenu00"}}));
    if (!actor) {
        error = "the menu panel cannot be built";
        return false;
    }
    const std::vector<uint8_t> model = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE).bytes;
    const float bind[3] = {0.0f, 0.0f, 0.0f}, below[3] = {0.0f, 0.0f, -kTravel}, above[3] = {0.0f, 0.0f, kTravel};
    std::unique_ptr<Kinema::SkeletalMotion> enter(
        props::BuildSlideMotion("sorvoMenu00_enter", "sorvoMenu00", bind, below, bind, 1.0f, 9));
    std::unique_ptr<Kinema::SkeletalMotion> exit(
        props::BuildSlideMotion("sorvoMenu00_exit", "sorvoMenu00", bind, bind, above, 1.0f, 9));
    if (!enter || !exit) {
        error = "the menu panel's motions cannot be built";
        return false;
    }
    MatFile material;
    material.name = "sorvoMenu00";
    MatPass& pass = material.Technique().Pass();
    pass.shader = "sorvo_panel";
    pass.blend = 11;  // alpha
    pass.lighting = false;
    pass.cull = 3;  // none
    for (const char* target : {"(RTT_SORVOCOLOR)", "(RTT_SORVOALPHA)"}) {
        MatUnit unit = MatUnit::Plain(target);
        unit.wrapU = unit.wrapV = 0;  // clamp
        pass.units.push_back(unit);
    }
    material.techniques[0].castsShadows = false;
    material.techniques[0].castsReflections = false;
    for (const char* archive : {kFrontEndArchive, kWorkoutArchive}) {
        const std::string folder = kPanelFolder;
        disc.Add(archive, folder + "sorvoMenu00.xac", model);
        disc.Add(archive, folder + "sorvoMenu00_enter.xsm",
                 animfile::WriteSkeletalMotionFile(*enter, KCore::Endian::ENDIAN_LITTLE, "sorvoMenu00_enter").bytes);
        disc.Add(archive, folder + "sorvoMenu00_exit.xsm",
                 animfile::WriteSkeletalMotionFile(*exit, KCore::Endian::ENDIAN_LITTLE, "sorvoMenu00_exit").bytes);
        disc.AddText(archive, folder + "sorvoMenu00.mat", MatText(material));
    }
    disc.AddText(kShaderArchive, std::string(TEV_SHADER_DIR) + "/sorvo_panel.tev", PanelShader());
    return true;
}

// The calendar's day materials: flat colours.
bool AddCalendarTextures(DemoDisc& disc, std::string& error) {
    for (const menuwriter::CalendarMaterial& m : menuwriter::kCalendarMaterialColours) {
        std::vector<uint8_t> dmct;
        if (!BuildFlatDmct(m.red, m.green, m.blue, dmct, error)) return false;
        disc.Add(kFrontEndArchive, std::string(menuwriter::kCalendarTextureFolder) + m.name + ".dmct", std::move(dmct));
    }
    return true;
}

bool WriteMenuHost(DemoDisc& disc, std::string& error) {
    if (!AddPanel(disc, error)) return false;
    std::vector<uint8_t> background;
    if (!BuildDmct(Background(), DmctOptions(), background, error)) return false;
    disc.Add(kFrontEndArchive, "data/menus/textures/bkg_menu.dmct", background);
    disc.Add(kWorkoutArchive, "data/menus/textures/bkg_menu.dmct", std::move(background));
    if (!AddCalendarTextures(disc, error)) return false;

    // The game's packages as the tools build them: the front end's four, then the workout's.
    for (const char* name : {"Common", "Profile", "NewClient", "Credits", "InGame"}) {
        menuwriter::PackageWriter package(name);
        menuwriter::BuildGamePackage(name, package);
        const char* archive = std::string(name) == "InGame" ? kWorkoutArchive : kFrontEndArchive;
        if (!AddPackage(disc, package, name, error, archive)) return false;
    }
    // The menu phases read no loose files: the font the pages name goes in each archive.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fonts;
    if (!mftwriter::BuildDemoMenuFonts(kFontFolder, fonts, error, kFrontEndFont) ||
        !AddFontFiles(disc, kFrontEndArchive, fonts, error))
        return false;
    // The workout's menu block has room for one page of 256 pixels only.
    mftwriter::Options options;
    options.ttf = FONT_DEFAULT_BOLD_TTF;
    options.px = menuwriter::INGAME_FONT_PX;
    options.page = menuwriter::INGAME_FONT_PAGE;
    options.name = menuwriter::INGAME_FONT;
    mftwriter::Font font;
    if (!mftwriter::BuildMenuFont(options, menuwriter::INGAME_FONT_FILE, font, error)) {
        error = std::string(menuwriter::INGAME_FONT_FILE) + ".mft: " + error;
        return false;
    }
    if (font.pages.size() != 1) {
        error = std::string(menuwriter::INGAME_FONT_FILE) + ".mft takes more than one page";
        return false;
    }
    const std::string folder = std::string(kFontFolder) + "/";
    fonts.clear();
    fonts.emplace_back(folder + menuwriter::INGAME_FONT_FILE + ".mft", mftwriter::Write(font.file));
    for (auto& page : font.pages) fonts.emplace_back(folder + page.first, std::move(page.second));
    return AddFontFiles(disc, kWorkoutArchive, fonts, error);
}

// The effect the pages' buttons play, loaded with both archives; declared after every other
// writer's sounds, so that the events named before keep their numbers.
bool WriteButtonClick(DemoDisc& disc, std::string&) {
    disc.AddSoundEvents({DemoDisc::Effect(menuwriter::BUTTON_CLICK_EVENT, kFrontEndArchive)});
    disc.LoadSoundEventIn(menuwriter::BUTTON_CLICK_EVENT, kWorkoutArchive);
    return true;
}

}  // namespace

DEMO_DISC_WRITER(menu_host, "menu host pages", 12, WriteMenuHost);
DEMO_DISC_WRITER(button_click, "menu buttons' click", 99, WriteButtonClick);

}  // namespace disc_menuhost
