// A damaged disc costs the player nothing but what the damaged file held: each file the game reads,
// missing, cut short or with its first bytes overwritten, is named in a line by its path on the
// disc (never by a path of the build machine's sources), and the game goes on, or stops with the
// fatal error's status (3) where the file cannot be done without. The discs are small: the demo
// disc's files a run reads, linked into a folder of their own, one of them damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"

namespace {

namespace fs = std::filesystem;

// What every run reads: the start-up files, the console's and the coach.
std::vector<std::string> Files(std::vector<std::string> files) {
    for (const char* file : {"QVZ2.ini", "data/pak0.pak", "data/system/HomeButton2/HomeButtonSe.arc",
                             "data/system/HomeButton2/SpeakerSe.arc", "data/system/HomeButton2/config.txt",
                             "data/system/HomeButton2/home.csv", "data/system/HomeButton2/homeBtnIcon.tpl",
                             "data/system/HomeButton2/homeBtn_ENG.arc", "data/system/nanddata/us/1.txt",
                             "data/actors/models/Nerya_Purple/Nerya.pak"})
        files.push_back(file);
    return files;
}

// What the menus' start reads besides (the loading screen, the menu scene, its music, the
// welcome movie of the run's date and time).
const std::vector<std::string> kMenuFiles = Files({
    "data/system/nanddata/nand_7.tpl",
    "data/scenes/sceneMenu/sceneMenu.pak",
    "en/data/intro/welcome_afternoon2.VID",
    "en/data/menus/menus.pak",
    "en/data/sound/music/umbrella.pak",
});

// What a workout of squats reads besides.
const std::vector<std::string> kWorkoutFiles = Files({
    "data/gamedata/gamedata.pak",
    "data/scenes/scene0/scene0.pak",
    "en/data/actors/anims/exercises/Squats.pak",
    "en/data/gamedata/gamedata1.pak",
    "en/data/menus/ingame.pak",
    "en/data/sound/music/iron_bridge.pak",
});

// OVERSIZED: a picture larger than the game's buffer for loading it (1024 x 768, 32-bit).
enum Kind { NONE, MISSING, CUT, OVERWRITTEN, OVERSIZED };

struct Damage {
    const char* file;    // on the disc
    const char* member;  // within that archive, or null for the file itself
    Kind kind;
    int status;  // of the run
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Cut to its first half, or its first 64 bytes inverted.
std::string Damaged(const std::string& bytes, Kind kind) {
    if (kind == CUT) return bytes.substr(0, bytes.size() / 2);
    std::string out = bytes;
    for (size_t i = 0; i < out.size() && i < 64; ++i) out[i] = static_cast<char>(~out[i]);
    return out;
}

// Links the files into the folder (a copy where a link cannot be made), the damaged one aside.
void MakeDisc(const std::string& disc, const std::vector<std::string>& files, const Damage& d, const TempDir& work) {
    for (const std::string& file : files) {
        const fs::path to = fs::path(disc) / file;
        fs::create_directories(to.parent_path());
        if (d.kind != NONE && file == d.file) continue;
        std::error_code ec;
        fs::create_hard_link(fs::path(DemoDiscPath()) / file, to, ec);
        if (ec) fs::copy_file(fs::path(DemoDiscPath()) / file, to, ec);
        ASSERT_FALSE(ec) << file << ": " << ec.message();
    }
    if (d.kind == NONE) return;
    const std::string original = DemoDiscPath() + "/" + d.file;
    if (d.kind == OVERSIZED) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " texture make " + (work / "big.tga") +
                                           " --pattern checker --size 1024 768");
        ASSERT_EQ(r.status, 0) << r.err;
        fs::rename(work / "big.tga", fs::path(disc) / d.file);
        return;
    }
    if (!d.member) {
        if (d.kind != MISSING) work.Write("damaged", Damaged(ReadFileText(original), d.kind));
        if (d.kind != MISSING) fs::rename(work / "damaged", fs::path(disc) / d.file);
        return;
    }
    // The archive made again from its files, one of them damaged.
    const std::string extracted = work / "archive";
    const std::string tool = std::string(FC_FCTOOL) + " pak ";
    ASSERT_EQ(RunCommand(tool + "extract " + original + " " + extracted).status, 0);
    const std::string member = extracted + "/" + d.member;
    ASSERT_TRUE(fs::exists(member)) << member;
    const std::string bytes = ReadFileText(member);
    fs::remove(member);
    if (d.kind != MISSING) work.Write(std::string("archive/") + d.member, Damaged(bytes, d.kind));
    const CommandResult r = RunCommand(tool + "create " + disc + "/" + d.file + " " + extracted);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Runs the game on the disc from the start state and checks what it told.
void Play(const std::vector<std::string>& files, const std::string& options, const Damage& d) {
    TempDir work;
    const std::string disc = work / "disc";
    MakeDisc(disc, files, d, work);
    if (::testing::Test::HasFatalFailure()) return;
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + disc + " --nand " + (work / "nand") +
                                       " --headless --fixed-step --seed 1 --date 2026-05-20 " + options);
    const std::string named = Lower(d.member ? d.member : d.file);
    SCOPED_TRACE(std::string(d.file) + (d.member ? std::string(":") + d.member : "") + "\n" + r.err.substr(0, 3000));
    EXPECT_EQ(r.status, d.status);
    if (d.kind == NONE) {
        EXPECT_EQ(r.err, "");
        return;
    }
    int told = 0;
    for (size_t at = 0; at < r.err.size();) {
        const size_t end = std::min(r.err.find('\n', at), r.err.size());
        const std::string line = r.err.substr(at, end - at);
        told += Lower(line).find(named) != std::string::npos;
        // The run's own folders may lie below the sources; no other path of them may show.
        std::string outside = line;
        for (size_t at = outside.find(work.Path()); at != std::string::npos; at = outside.find(work.Path()))
            outside.erase(at, work.Path().size());
        EXPECT_EQ(outside.find(FC_SOURCE_DIR), std::string::npos) << line;
        at = end + 1;
    }
    EXPECT_GT(told, 0) << "no line names " << named;
    if (d.kind == OVERSIZED) { EXPECT_EQ(told, 1) << "one line names " << named; }
}

std::string MenuRun() { return "--start APP_STATE_MENULOADSCR_INIT0 --frames 600"; }

// The intro's strap screen for two seconds.
std::string IntroRun() { return "--start APP_STATE_INTROINIT --frames r120"; }

std::string WorkoutRun(const TempDir& files) {
    files.Write("squats.ini", WorkoutFileText({{"Squats", 20}}));
    return "--start APP_STATE_GAMELOADSCR_INIT --frames 700 --workout " + (files / "squats.ini");
}

// ---- The menus ---------------------------------------------------------------------------------

TEST(DamagedDisc, TheMenusSmallDiscStartsWithoutANotice) {
    Play(kMenuFiles, MenuRun(), {"data/pak0.pak", nullptr, NONE, 0});
}

// Without the main archive the folder is no game disc (refused before the game starts); without
// the message file the game cannot start: the fatal error names it.
TEST(DamagedDisc, FilesTheGameCannotDoWithoutStopItWithTheirNames) {
    for (const Damage& d : {Damage{"data/pak0.pak", nullptr, MISSING, 2}, Damage{"data/system/nanddata/us/1.txt", nullptr, MISSING, 3}})
        Play(kMenuFiles, MenuRun(), d);
}

// A sound project the engine refuses leaves the game silent.
TEST(DamagedDisc, ADamagedSoundProjectIsNamedAndTheMenusGoOnSilent) {
    Play(kMenuFiles, MenuRun(), {"data/pak0.pak", "data/sound/40000000.bao", OVERWRITTEN, 0});
}

// A damaged event list lacks the coach's lines the menus say, which stops the game.
TEST(DamagedDisc, ACutEventListStopsTheGameWithItsName) {
    Play(kMenuFiles, MenuRun(), {"data/pak0.pak", "data/sound/velmora.bdel", CUT, 3});
}

TEST(DamagedDisc, AMissingShaderIsNamedAndTheMenusGoOn) {
    Play(kMenuFiles, MenuRun(), {"data/pak0.pak", "data/others/shaders/sorvo_panel.tev", MISSING, 0});
}

TEST(DamagedDisc, AMissingMusicArchiveIsNamedAndTheMenusGoOn) {
    Play(kMenuFiles, MenuRun(), {"en/data/sound/music/umbrella.pak", nullptr, MISSING, 0});
}

TEST(DamagedDisc, HomeMenuFilesAndTheSceneArchiveAreNamed) {
    for (const Damage& d : {Damage{"data/system/HomeButton2/home.csv", nullptr, MISSING, 0},
                            Damage{"data/scenes/sceneMenu/sceneMenu.pak", nullptr, CUT, 3}})
        Play(kMenuFiles, MenuRun(), d);
}

// A picture too large to load is left out with its name, the strap screen shown without it.
TEST(DamagedDisc, APictureLargerThanItsLoadingBufferIsNamedAndTheIntroGoesOn) {
    Play(Files({"en/data/intro/strap_1.tga"}), IntroRun(), {"en/data/intro/strap_1.tga", nullptr, OVERSIZED, 0});
}

// ---- A workout ---------------------------------------------------------------------------------

TEST(DamagedDisc, TheWorkoutSmallDiscPlaysWithoutANotice) {
    TempDir files;
    Play(kWorkoutFiles, WorkoutRun(files), {"data/pak0.pak", nullptr, NONE, 0});
}

// The workout's configuration missing leaves no workout to play: the phase returns to the menus.
TEST(DamagedDisc, AMissingWorkoutConfigurationIsNamed) {
    TempDir files;
    Play(kWorkoutFiles, WorkoutRun(files), {"data/gamedata/gamedata.pak", "data/gamedata/game.ini", MISSING, 0});
}

TEST(DamagedDisc, ACutTextureIsNamedAndTheWorkoutGoesOn) {
    TempDir files;
    Play(kWorkoutFiles, WorkoutRun(files),
         {"data/gamedata/gamedata.pak", "data/gamedata/feedbacks/textures/msgsplash.dmct", CUT, 0});
}

TEST(DamagedDisc, AnOverwrittenSettingsFileIsNamedAndTheWorkoutGoesOn) {
    TempDir files;
    Play(kWorkoutFiles, WorkoutRun(files),
         {"data/gamedata/gamedata.pak", "data/gamedata/feedbacks/swirls/vs_helpers.ini", OVERWRITTEN, 0});
}

TEST(DamagedDisc, MissingArchivesOfTheWorkoutAreNamed) {
    TempDir files;
    for (const Damage& d : {Damage{"en/data/actors/anims/exercises/Squats.pak", nullptr, MISSING, 0},
                            Damage{"data/scenes/scene0/scene0.pak", nullptr, MISSING, 0}})
        Play(kWorkoutFiles, WorkoutRun(files), d);
}

// A camera path the workout cannot do without stops it with the path's name.
TEST(DamagedDisc, ADamagedWorkoutCameraStopsTheGameWithItsName) {
    TempDir files;
    Play(kWorkoutFiles, WorkoutRun(files), {"data/pak0.pak", "data/common/cameras/workout.cam", CUT, 3});
}

}  // namespace
