// Data directories: the master directory's rules and the resolution of a data file's name.
#include <string>

#include "tests/sound/sndproject_support.h"
#include "tests/support/game_disc.h"

namespace {

using SndProjectNames = SndProjectTest;

// Covers both outcomes of a lookup: the found file gets the master directory in front, the other
// one comes back as it was given and is reported.
TEST_F(SndProjectNames, AFileIsFoundBelowTheMasterDirectoryAndAMissingOneKeepsItsBareName) {
    TestDisc disc;
    disc.Write("data/sound/10000001.bao", "x");
    Take();  // the first disc of the process reports the memory it lays out
    // The backslash is turned into a slash when the directory is stored, so the getter shows the
    // converted form.
    SND_fn_vSetMasterDirectory("data\\sound/");
    EXPECT_STREQ(SND_fn_szGetMasterDirectory(), "data/sound/");
    char out[255];
    SND_fn_vResolveFileName("10000001.bao", out, sizeof out);
    EXPECT_STREQ(out, "data/sound/10000001.bao");
    EXPECT_EQ(Take(), "");
    SND_fn_vResolveFileName("10000002.bao", out, sizeof out);
    EXPECT_STREQ(out, "10000002.bao");
    EXPECT_EQ(Take(), Report(12, "File 10000002.bao cannot be found in any DataDirectory"));
    // The copy keeps size - 2 characters.
    char small[8];
    // With 8 bytes, 8 - 2 = 6 characters of data/sound/10000001.bao fit, which leaves data/s, and
    // the cut is reported.
    SND_fn_vResolveFileName("10000001.bao", small, sizeof small);
    EXPECT_STREQ(small, "data/s");
    EXPECT_NE(Take().find("Could not copy entirely"), std::string::npos);
}

TEST_F(SndProjectNames, TheMasterDirectoryNeedsAFinalSeparator) {
    SND_fn_vSetMasterDirectory("data/sound/");
    // A path without the final separator is refused whole, and the directory set before stays in
    // force.
    SND_fn_vSetMasterDirectory("data/music");
    EXPECT_EQ(Take(), Report(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."));
    EXPECT_STREQ(SND_fn_szGetMasterDirectory(), "data/sound/") << "unchanged";
    SND_fn_vSetMasterDirectory(nullptr);
    EXPECT_EQ(Take(), Report(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string"));
    // The empty string has no separator either, but it is accepted and clears the directory; the
    // language directory reads empty too.
    SND_fn_vSetMasterDirectory("");
    EXPECT_STREQ(SND_fn_szGetMasterDirectory(), "");
    EXPECT_STREQ(SND_fn_csGetCurrentLangDirectory(), "");
}

}  // namespace
