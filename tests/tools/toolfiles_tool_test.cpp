// fctool reads every file named on its command line through one helper: a folder or a missing
// file given for a file is refused with one line naming it and exit status 2, whatever the
// command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"

namespace {

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Each command of the group, given a folder and then a missing file where it takes a file.
// @ stands for the file given, OUT for a folder for what the command writes.
void ExpectEachRefusesAFolderOrAMissingFile(const std::vector<std::string>& commands) {
    TempDir dir;
    dir.Write("folder/inside", "x");
    const std::string out = dir.Path();
    std::vector<std::string> runs, files;
    for (const std::string& file : {dir / "folder", dir / "none.bin"}) {
        for (std::string command : commands) {
            for (size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, out);
            command.replace(command.find('@'), 1, file);
            runs.push_back(std::string(FC_FCTOOL) + " " + command);
            files.push_back(file);
        }
    }
    const std::vector<CommandResult> results = RunSideBySide(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        const CommandResult& r = results[i];
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(files[i]), std::string::npos) << r.err;
    }
}

// Every command that takes a file, in four groups.
TEST(ToolFiles, AnimationBodyFontAndIniCommands) {
    ExpectEachRefusesAFolderOrAMissingFile({
        "anim check @",
        "anim dump @",
        "bodymodel --points @",
        "bodyscan --camera synth --pattern @",
        "campath @",
        "crc --file @",
        "font make OUT/font --ttf @",
        "ini @",
        "material dump @",
        "menu font dump @",
    });
}

TEST(ToolFiles, MenuMovieScriptNandAndArchiveCommands) {
    ExpectEachRefusesAFolderOrAMissingFile({
        "menu font make OUT/font.mft --ttf @",
        "menu font measure @ Hello",
        "menu play --load a.mgb --push P --script @",
        "movie frame @ 1 OUT/frame.png",
        "movie info @",
        "mvs check @",
        "mvs run @ --frames 1 --dt 0.1",
        "nand save OUT/nand ANN @",
        "pak cat @ x",
        "pak extract @ OUT/extracted",
    });
}

TEST(ToolFiles, ArchiveParticleProfileShaderAndSoundCommands) {
    ExpectEachRefusesAFolderOrAMissingFile({
        "pak list @",
        "particles dump @",
        "particles write OUT/table.dat @",
        "profile @",
        "shader check @",
        "shader state @",
        "sound bao @",
        "sound decode @ pcm --rate 32000 --channels 1 --wav OUT/decoded.wav",
        "sound encode pcm @ OUT/encoded.raw",
        "sound events --file @",
    });
}

TEST(ToolFiles, SoundSettingsTextureTplAndWorkoutCommands) {
    ExpectEachRefusesAFolderOrAMissingFile({
        "sound host @ --wav OUT/host.wav",
        "sound probe @",
        "sound render @ --wav OUT/render.wav --seconds 1",
        "sysmsg all OUT --settings @",
        "texture info @",
        "texture make OUT/t.tga --from @",
        "texture png @ OUT/t.png",
        "tpl create OUT/t.tpl @",
        "tpl list @",
        "workout --profile @ --length 1 --seed 1",
    });
}

}  // namespace
