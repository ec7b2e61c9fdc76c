// The particle tools: fctool particles write, dump and render (on the demo disc), and the
// particles board against its golden picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/golden.h"
#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"

namespace {

// The build supplies the path of the tool as a macro, and each command line in these tests starts
// with it.
const std::string kFctool = FC_FCTOOL;

CommandResult Fctool(const std::string& args) { return RunCommand(kFctool + " " + args); }

// Writes a table from text and reads it back with dump, so the expected lines show what loading
// changes. Type 3 names itself as its child and comes back with childcount 0 and childtype 0, its
// texture 40 comes back as 36, and its flags 0x8805 come back as 0x5. Type 10 has life 0 and gets
// no line at all.
TEST(ParticleTool, WriteThenDumpShowsTheTableAfterTheLoadRules) {
    TempDir dir;
    dir.Write("t.txt",
              "# types\n"
              "type 3\n"
              "life = 50\ntexture = 40\nchildcount = 1\nchildtype = 3\nrate = 2.5\nflags = 0x8805\n"
              "type 10   # inert\n"
              "life = 0\nrate = 4\n"
              "type 349\n"
              "life = 1\nchildtype = 7\nchildcount = 2\nrate = 1e-3\nflags = 0x80\nframes = 0x24\n");
    CommandResult w = Fctool("particles write " + dir / "t.dat" + " " + dir / "t.txt");
    ASSERT_EQ(w.status, 0) << w.err;
    // The table has a fixed size, 350 records of 200 bytes, although the text names just three
    // types.
    EXPECT_EQ(ReadFileText(dir / "t.dat").size(), 70000u);
    CommandResult d = Fctool("particles dump " + dir / "t.dat");
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out,
              "type 3 texture 36 life 50 childcount 0 childtype 0 rate 2.5 flags 0x5 procedure partprocaccel_00110\n"
              "type 349 texture 0 life 1 childcount 2 childtype 7 rate 0.001 flags 0x80 procedure partprocnull\n");
}

// Each text breaks one rule of the parser, and the message has to carry the right line number as
// well as the reason.
TEST(ParticleTool, BadTextsAndRefusedTablesSayWhy) {
    TempDir dir;
    const struct {
        const char* text;
        const char* why;
    } cases[] = {{"life = 3\n", "line 1: a field before the first 'type N'"},
                 {"type 350\n", "line 1: a type number from 0 to 349 expected"},
                 {"type 1\ncolour = 3\n", "line 2: unknown field 'colour'"},
                 {"type 1\nlife = x\n", "line 2: a whole number expected for life"},
                 {"type 1\nframes = 256\n", "line 2: frames out of range"},
                 {"type 1\ntype 1\n", "line 2: type 1 given twice"},
                 {"type 1\nlife 3\n", "line 2: 'field = value' or 'type N' expected"}};
    // The runs are independent: side by side, each text in a file of its own.
    std::vector<std::string> commands;
    // The index goes into the file names, bad0.txt to bad6.txt, so that runs going on at the same
    // time never share a file.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "bad" + std::to_string(i);
        dir.Write(name + ".txt", cases[i].text);
        commands.push_back(kFctool + " particles write " + dir / (name + ".dat") + " " + dir / (name + ".txt"));
    }
    // Results are read by the index of their command, so written[i] belongs to cases[i].
    const std::vector<CommandResult> written = RunSideBySide(commands);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(written[i].status, 1) << cases[i].text;
        // The reason is looked for inside the error output, so other words may stand around it.
        EXPECT_NE(written[i].err.find(cases[i].why), std::string::npos) << written[i].err;
    }
    // One byte less than a full table. The refusal goes to the normal output with status 1, while
    // a file that does not exist and an unknown subcommand both give status 2.
    dir.Write("short.dat", std::string(69999, '\0'));
    CommandResult d = Fctool("particles dump " + dir / "short.dat");
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.out, "refused: the file is not 70000 bytes (350 records of 200 bytes)\n");
    EXPECT_EQ(Fctool("particles dump " + dir / "none.dat").status, 2);
    EXPECT_EQ(Fctool("particles frobnicate").status, 2);
}

// Pixels of a picture that are not black.
int Lit(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    // An unreadable picture gives -1, which fails the checks for more than some count and the
    // check for exactly 0 alike.
    if (!HostReadPng(path, rgba, w, h, error)) return -1;
    int n = 0;
    // Alpha is left out: a pixel counts as soon as its red, green or blue is not zero.
    for (size_t i = 0; i < rgba.size(); i += 4) n += (rgba[i] | rgba[i + 1] | rgba[i + 2]) ? 1 : 0;
    return n;
}

TEST(ParticleTool, RenderDrawsATypeOfTheDemoDiscRepeatablyBySeed) {
    TempDir dir;
    const std::string render = kFctool + " particles render ";
    const std::string disc = " --disc " + DemoDiscPath();
    const std::vector<int> types = {26, 27, 28, 29, 30, 31, 32, 33, 37, 38, 39, 40};
    // The runs are independent: side by side.
    std::vector<std::string> commands = {
        render + dir / "praise.png" + disc + " --type 43 --seconds 0.5",
        render + dir / "again.png" + disc + " --type 43 --seconds 0.5",
        render + dir / "other.png" + disc + " --type 43 --seconds 0.5 --seed 9",
        render + dir / "inert.png" + disc + " --type 100",
        render + dir / "bad.png" + disc + " --type 350",
        render + dir / "nodisc.png --type 43",
    };
    // These runs follow the six fixed ones, so the result for types[i] is r[6 + i].
    for (int type : types)
        commands.push_back(render + dir / ("t" + std::to_string(type) + ".png") + disc + " --type " +
                           std::to_string(type) + " --seconds 2");
    const std::vector<CommandResult> r = RunSideBySide(commands);
    ASSERT_EQ(r[0].status, 0) << r[0].err;
    EXPECT_GT(Lit(dir / "praise.png"), 5000) << "the praise burst";
    ASSERT_EQ(r[1].status, 0) << r[1].err;
    // The files are compared byte by byte: two runs without --seed must agree, and seed 9 must
    // give another picture.
    EXPECT_EQ(ReadFileText(dir / "praise.png"), ReadFileText(dir / "again.png"));
    ASSERT_EQ(r[2].status, 0) << r[2].err;
    EXPECT_NE(ReadFileText(dir / "praise.png"), ReadFileText(dir / "other.png"));
    for (size_t i = 0; i < types.size(); ++i) {
        ASSERT_EQ(r[6 + i].status, 0) << "type " << types[i] << r[6 + i].err;
        EXPECT_GT(Lit(dir / ("t" + std::to_string(types[i]) + ".png")), 100) << "type " << types[i];
    }
    // A type that draws nothing is still a success, with an all black picture.
    ASSERT_EQ(r[3].status, 0) << r[3].err;
    EXPECT_EQ(Lit(dir / "inert.png"), 0);
    // Type 350 is one past the last and gives status 1; leaving out the disc gives status 2.
    EXPECT_EQ(r[4].status, 1);
    EXPECT_EQ(r[5].status, 2);
}

TEST(ParticleBoard, MatchesGoldenPicture) {
    EXPECT_TRUE(BoardMatchesGolden("particles", std::string(FC_SOURCE_DIR) + "/tests/render/golden/particles.png"));
}

}  // namespace
