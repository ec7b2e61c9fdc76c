// The demo disc's coach content as `fctool demo-disc` writes it: every motion of the animation
// table at exactly its listed length, every file the animation importer reads completely, and the
// table line whose path is too long for an archive name reported and left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string kFctool = FC_FCTOOL;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(DemoCoachDisc, EveryListedMotionHasItsLengthAndATooLongPathIsReportedAndSkipped) {
    const std::string& disc = DemoDiscPath();
    // What `fctool demo-disc` wrote on its error stream when it wrote the disc.
    const std::string messages = ReadFileText(disc + ".log");
    const std::string skipped =
        "the motion data/actors/anims/EXERTRANSITIONS/STEPFORWARD_TURNLEFT_TOIDLE.xsm is skipped: its path is longer "
        "than an archive's names";
    EXPECT_NE(messages.find(skipped), std::string::npos) << messages;

    const CommandResult table =
        RunCommand(kFctool + " pak cat " + disc + "/data/gamedata/gamedata.pak data/gamedata/skelAnims.txt");
    ASSERT_EQ(table.status, 0) << table.err;
    std::map<std::string, float> seconds;  // by the file's name without its extension, lower case
    std::istringstream lines(table.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name, file;
        float s = 0;
        if (words >> kind >> name >> file >> s && kind == "ANIM") seconds[Lower(file.substr(0, file.rfind('.')))] = s;
    }
    ASSERT_GT(seconds.size(), 100u);

    const CommandResult check = RunCommand(kFctool + " anim check --disc " + disc);
    ASSERT_EQ(check.status, 0) << check.err.substr(0, 2000);
    std::istringstream results(check.out);
    std::map<std::string, int> found;
    int lipSyncs = 0, actors = 0;
    for (std::string line; std::getline(results, line);) {
        EXPECT_NE(line.find(" complete"), std::string::npos) << line;
        if (line.find("/lipsync/") != std::string::npos) ++lipSyncs;
        if (line.find(".xac ") != std::string::npos) ++actors;
        const size_t xsm = line.find(".xsm ");
        if (xsm == std::string::npos) continue;
        std::string name = line.substr(line.rfind('/', xsm) + 1, xsm - line.rfind('/', xsm) - 1);
        if (name.size() > 9 && name.compare(name.size() - 9, 9, "_withball") == 0) name.erase(name.size() - 9);
        const auto listed = seconds.find(name);
        if (listed == seconds.end()) continue;
        const float maxtime = std::strtof(line.substr(line.find("maxtime ") + 8).c_str(), nullptr);
        EXPECT_NEAR(maxtime, listed->second, 1e-4f) << line;
        ++found[name];
    }
    // Every listed motion is on the disc but the one too long for an archive name.
    for (const auto& entry : seconds) {
        if (entry.first != "stepforward_turnleft_toidle") {
            EXPECT_GT(found[entry.first], 0) << entry.first;
        }
    }
    EXPECT_EQ(found.count("stepforward_turnleft_toidle"), 0u);
    EXPECT_GT(lipSyncs, 700);
    EXPECT_GE(actors, 10 + 3);  // the outfits and the equipment
}

}  // namespace
