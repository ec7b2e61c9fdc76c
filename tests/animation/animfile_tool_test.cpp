// fctool anim write, dump and check: the coach's skeleton written in both byte orders and dumped
// through the game's importer, motions with their keys, damaged files named with their reason,
// the corpus, and the demo disc's animation files (loose and inside archives) all complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace animfile_tool_test {

namespace {

// A std::string rather than a bare literal, so that kFctool + " anim ..." joins into a command
// line. The tests run the tool as a command and judge it by its exit status, its output and its
// error text.
const std::string kFctool = FC_FCTOOL;

// Splits at newlines, and a newline at the very end adds no empty line: "a\nb\n" gives {"a", "b"}.
// So back() is the last line printed, which the tests rely on to find the "result" line. Empty
// text gives an empty vector, on which back() and [0] are not allowed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Keeps the lines that begin with the prefix, in their order. rfind with position 0 can match at
// the start of the line and nowhere else, so the word inside a quoted name doesn't count. Callers
// put a space after the keyword, so that "morph " doesn't also collect the "morphsub" lines.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

TEST(AnimFileTool, TheCoachWrittenBigEndianDumpsItsNodeTree) {
    TempDir dir;
    ASSERT_EQ(RunCommand(kFctool + " anim write coach " + (dir / "c.xac") + " --big-endian").status, 0);
    ASSERT_EQ(RunCommand(kFctool + " anim write coach " + (dir / "l.xac")).status, 0);
    const CommandResult big = RunCommand(kFctool + " anim dump " + (dir / "c.xac"));
    const CommandResult little = RunCommand(kFctool + " anim dump " + (dir / "l.xac"));
    ASSERT_EQ(big.status, 0) << big.err;
    const std::vector<std::string> lines = Lines(big.out);
    // Guards the fixed indices and back() below; an ASSERT, because going on with fewer lines
    // would read past the end of the vector.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "header actor 3.0 big mul 1");
    EXPECT_EQ(lines[1].rfind("chunk 11 1 ", 0), 0u) << lines[1];
    EXPECT_EQ(Starting(lines, "actor "), std::vector<std::string>{"actor \"Nerya\" nodes 64 roots 3 lods 2"});
    const std::vector<std::string> nodes = Starting(lines, "node ");
    ASSERT_EQ(nodes.size(), 64u);
    // Parent -1 marks a root; the next line's parent 0 is the index of this node. The height of 96
    // stands in Z here because the dump converts the axes by default; the identity dump at the end
    // of the test shows the same 96 in Y.
    EXPECT_EQ(nodes[0], "node 0 \"Long_Hips\" parent -1 pos 0 0 96 rot 0 0 0 1");
    EXPECT_EQ(nodes[1], "node 1 \"Long_Waist\" parent 0 pos 0 0.5 6 rot 0 0 0 1");
    // The materials with their layers, the finger group, the head's limit, the motion sources and
    // the coarse level.
    EXPECT_EQ(Starting(lines, "material ").size(), 6u);
    EXPECT_EQ(Starting(lines, "matlayer 0 \"nerya_").size(), 6u);
    EXPECT_EQ(Starting(lines, "group \"fingers\" enabled 1 nodes ").size(), 1u);
    EXPECT_EQ(Starting(lines, "limit ").size(), 1u);
    EXPECT_NE(Starting(lines, "limit ")[0].find(" flags 56"), std::string::npos);
    EXPECT_EQ(Starting(lines, "motionsources 0 1 2 ").size(), 1u);
    EXPECT_EQ(Starting(lines, "lod 1 nodes 64 meshes "), std::vector<std::string>{"lod 1 nodes 64 meshes 3"});
    // The dump's last line is its verdict: "complete" here, "partial" or "refused" for the damaged
    // files further down.
    EXPECT_EQ(lines.back(), "result complete");
    // The other byte order gives the same tree.
    std::vector<std::string> other = Lines(little.out);
    ASSERT_EQ(other.size(), lines.size());
    EXPECT_EQ(other[0], "header actor 3.0 little mul 1");
    // The header line names the byte order and so must differ between the two dumps; it was
    // checked on its own above. The equal sizes asserted before the loop keep other[i] in range.
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(other[i], lines[i]);
    // Without the axis conversion Y and Z of the file show.
    const std::vector<std::string> identity = Lines(RunCommand(kFctool + " anim dump --identity " + (dir / "c.xac")).out);
    // Same file as the big-endian dump above, read without conversion: 0 96 0 in place of 0 0 96.
    // A mistake that swapped the axes in both the writer and the default dump would show here.
    EXPECT_EQ(Starting(identity, "node ")[0], "node 0 \"Long_Hips\" parent -1 pos 0 96 0 rot 0 0 0 1");
}

// The coach's meshes, skins and morph targets, the same in both byte orders, with --full their
// indices, vertices, influences and deltas.
TEST(AnimFileTool, TheCoachDumpsItsMeshesSkinsAndMorphTargetsInBothOrders) {
    TempDir dir;
    ASSERT_EQ(RunCommand(kFctool + " anim write coach " + (dir / "c.xac") + " --big-endian").status, 0);
    ASSERT_EQ(RunCommand(kFctool + " anim write coach " + (dir / "l.xac")).status, 0);
    const CommandResult big = RunCommand(kFctool + " anim dump --full " + (dir / "c.xac"));
    const CommandResult little = RunCommand(kFctool + " anim dump --full " + (dir / "l.xac"));
    ASSERT_EQ(big.status, 0) << big.err;
    const std::vector<std::string> lines = Lines(big.out), other = Lines(little.out);
    ASSERT_EQ(other.size(), lines.size());
    // Starts after the header line, the one that names the byte order. An ASSERT stops at the
    // first difference; with --full a shifted line would otherwise report a failure for nearly
    // every vertex after it.
    for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(other[i], lines[i]) << i;

    const std::vector<std::string> meshes = Starting(lines, "mesh ");
    ASSERT_EQ(meshes.size(), 3u);  // body, head, hair
    EXPECT_EQ(meshes[0].rfind("mesh 59 verts ", 0), 0u) << meshes[0];
    EXPECT_NE(meshes[0].find(" submeshes 2 collision 0"), std::string::npos) << meshes[0];
    EXPECT_EQ(Starting(lines, "layer 2 \"Tangents\" 16").size(), 3u);
    // Five UV layers over three meshes, so at least one mesh carries more than one set, while the
    // tangents above come once for each mesh.
    EXPECT_EQ(Starting(lines, "layer 3 \"UV Coordinates\" 8").size(), 5u);
    EXPECT_EQ(Starting(lines, "submesh 0 material 0 verts ").size(), 1u);
    EXPECT_EQ(Starting(lines, "submesh 0 material 4 verts ").size(), 1u);  // the hair
    const std::vector<std::string> skins = Starting(lines, "skin ");
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_NE(skins[0].find(" maxper 4"), std::string::npos) << skins[0];
    EXPECT_EQ(Starting(lines, "morph \"mesh_morph_").size(), 22u);  // eleven at each level
    // The two morph targets picked here cover both ways of morphing: this one deforms a mesh and
    // moves no node, the jaw below has one transform and no deform. They also come from different
    // detail levels.
    EXPECT_EQ(Starting(lines, "morph \"mesh_morph_mbp\" lod 0 range 0 1 phonemes 2 deforms 1 transforms 0").size(), 1u);
    EXPECT_EQ(Starting(lines, "morph \"mesh_morph_jaw\" lod 1 range 0 1 phonemes 0 deforms 0 transforms 1").size(),
              1u);
    // --full: one indices line and a vertex line per vertex of each mesh, an influence line per
    // influence, a delta line per moved vertex.
    EXPECT_EQ(Starting(lines, "indices ").size(), 3u);
    // The expected totals are added up from the summary lines of the same dump, so no vertex count
    // of the coach is fixed in the test and its meshes may change freely.
    unsigned long vertices = 0, influences = 0, deltas = 0;
    // " verts " has 7 characters, so adding 7 to its position lands on the first digit, and stoul
    // stops at the space behind the number. With "mesh 59 verts 120 submeshes 2" the find gives 7,
    // the substring starts at 14 and the result is 120.
    for (const std::string& m : meshes) vertices += std::stoul(m.substr(m.find(" verts ") + 7));
    for (const std::string& s : skins) influences += std::stoul(s.substr(s.find(" influences ") + 12));
    for (const std::string& d : Starting(lines, "deform ")) deltas += std::stoul(d.substr(d.find(" verts ") + 7));
    EXPECT_EQ(Starting(lines, "vertex ").size(), vertices);
    EXPECT_EQ(Starting(lines, "influence ").size(), influences);
    EXPECT_EQ(Starting(lines, "delta ").size(), deltas);
    EXPECT_EQ(lines.back(), "result complete");
}

TEST(AnimFileTool, AMotionDumpsItsSubMotionsAndWithFullItsKeys) {
    TempDir dir;
    ASSERT_EQ(RunCommand(kFctool + " anim write motion:still " + (dir / "s.xsm")).status, 0);
    const CommandResult r = RunCommand(kFctool + " anim dump --full " + (dir / "s.xsm"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // This 61 counts submotions; the 61 in the next line counts keys. Two seconds at 30 frames a
    // second give 60 steps, and the key at time 0 makes 61.
    EXPECT_EQ(Starting(lines, "motion ")[0], "motion \"<Unknown>\" fps 30 maxtime 2 submotions 61");
    EXPECT_EQ(Starting(lines, "submotion ")[0], "submotion \"Long_Hips\" poskeys 61 rotkeys 61");
    EXPECT_EQ(Starting(lines, "submotion ")[1], "submotion \"Long_Waist\" poskeys 0 rotkeys 61");
    // The dump holds 61 position keys in total, as many as Long_Hips alone has, so no other
    // submotion has position keys. That is why index 60 below is the last key of the hips, at 60 /
    // 30 = 2 seconds.
    const std::vector<std::string> poskeys = Starting(lines, "poskey ");
    ASSERT_EQ(poskeys.size(), 61u);
    EXPECT_EQ(poskeys[0], "poskey 0 0 0 96");
    EXPECT_EQ(poskeys[60], "poskey 2 0 0 96");
    EXPECT_EQ(Starting(lines, "rotkey ")[0], "rotkey 0 0 0 0 32767");

    const CommandResult unknown = RunCommand(kFctool + " anim write motion:nothing " + (dir / "x.xsm"));
    // A wrong name on the command line exits with 2, unlike a damaged file, which exits with 1 in
    // the next test.
    EXPECT_EQ(unknown.status, 2);
    // A substring match, so the list in the message may go on after "wave"; blink and speak, which
    // a later test writes, are not demanded here.
    EXPECT_NE(unknown.err.find("no motion named 'nothing'; the motions are: still wave"), std::string::npos)
        << unknown.err;
}

TEST(AnimFileTool, DamagedFilesSayWhyAndFail) {
    TempDir dir;
    ASSERT_EQ(RunCommand(kFctool + " anim write motion:still " + (dir / "s.xsm")).status, 0);
    const std::string whole = ReadFileText(dir / "s.xsm");
    // Seven bytes off the end leave the header intact and make the last chunk too short. The
    // expected message below follows from it: the chunk claims 84437 bytes and 84437 - 7 = 84430
    // are left. A change to the motion's size changes both numbers.
    dir.Write("cut.xsm", whole.substr(0, whole.size() - 7));
    // The length 8 is needed because the text holds zero bytes; without it the string would end
    // after \x02. The four letters are followed by version bytes 2 and 0, which the refusal below
    // reports as v2.0.
    dir.Write("bad.xac", std::string("XAC \x02\x00\x00\x01", 8));
    const CommandResult cut = RunCommand(kFctool + " anim dump " + (dir / "cut.xsm"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(Lines(cut.out).back(),
              "result partial \"chunk 202 version 1 at offset 76: its size 84437 runs past the end of the file (84430 "
              "bytes left)\"")
        << cut.out;
    // The reason appears twice in different words: the tool's own on the output, and the
    // importer's message on the error stream, with the same chunk, version and offset.
    EXPECT_NE(cut.err.find("Importer::ProcessChunk() - Damaged chunk (ID=202  Version=1) at offset 76"),
              std::string::npos)
        << cut.err;
    const CommandResult bad = RunCommand(kFctool + " anim dump " + (dir / "bad.xac"));
    EXPECT_EQ(bad.status, 1);
    // "refused" rather than "partial": the version in the header already rules the file out.
    EXPECT_EQ(Lines(bad.out).back(),
              "result refused \"Actor file version is unsupported! Only v3.0 can be read, while the file contains "
              "v2.0\"");

    // One good and one bad file in a single run: check still prints a line for each, in the order
    // given, and the exit status is 1 although the first file was complete.
    const CommandResult check = RunCommand(kFctool + " anim check " + (dir / "s.xsm") + " " + (dir / "bad.xac"));
    EXPECT_EQ(check.status, 1);
    const std::vector<std::string> lines = Lines(check.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (dir / "s.xsm") + " motion complete maxtime 2");
    EXPECT_EQ(lines[1].rfind((dir / "bad.xac") + " actor refused \"Actor file version", 0), 0u) << lines[1];
    // check keeps the importer's messages to itself unless --trace is given, while dump prints
    // them without being asked.
    EXPECT_TRUE(check.err.empty()) << check.err;
    EXPECT_FALSE(RunCommand(kFctool + " anim check --trace " + (dir / "bad.xac")).err.empty());
}

TEST(AnimFileTool, TheCorpusHoldsEveryChunkKindInBothOrdersAndItsMutations) {
    TempDir dir;
    const CommandResult r = RunCommand(kFctool + " anim write corpus " + (dir / "corpus"));
    ASSERT_EQ(r.status, 0) << r.err;
    size_t files = 0;
    // Adds the bool as 0 or 1, so directories are not counted. The iterator doesn't descend into
    // subdirectories.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "corpus")) files += entry.is_regular_file();
    EXPECT_GT(files, 400u);
    const char* const bases[] = {"node1.xac",      "node2.xac",      "node3.xac",       "nodes.xac",
                                 "info1.xsm",      "info2.xsm",      "submotion.xsm",   "submotions.xsm",
                                 "actorinfo1.xac", "actorinfo2.xac", "groups.xac",      "limit.xac",
                                 "sources.xac",    "attachments.xac", "lod.xac",        "material1.xac",
                                 "material2.xac",  "layer1.xac",     "layer2.xac",      "fx1.xac",
                                 "fx2.xac",        "morphinfo.xpm",  "morphsub.xpm",    "morphsubs.xpm",
                                 "events1.xsm",    "events2.xsm"};
    // One run dumps them all, each after its "file" line and complete.
    std::string command = kFctool + " anim dump";
    // Kept in the order of the command line, so that names[i] belongs to the i-th "file" line of
    // the output. 26 base names in two byte orders make 52 files.
    std::vector<std::string> names;
    for (const std::string base : bases)
        for (const char* order : {"-little", "-big"}) {
            // Puts the byte order in front of the extension, which must be four characters with
            // its dot: "node1.xac" becomes "node1-little.xac" and "node1-big.xac".
            names.push_back(base.substr(0, base.size() - 4) + order + base.substr(base.size() - 4));
            command += " " + (dir / "corpus") + "/" + names.back();
        }
    const CommandResult dump = RunCommand(command);
    EXPECT_EQ(dump.status, 0) << dump.err;
    const std::vector<std::string> lines = Lines(dump.out);
    const std::vector<std::string> heads = Starting(lines, "file ");
    ASSERT_EQ(heads.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(heads[i], "file " + (dir / "corpus") + "/" + names[i]);
        // The file's own lines end with its result, before the next file's line.
        const auto at = std::find(lines.begin(), lines.end(), heads[i]);
        // For the last file this is the end of the output. If a file printed nothing after its
        // "file" line, next - 1 would be that line itself, and the comparison below would fail as
        // it should.
        const auto next = std::find_if(at + 1, lines.end(), [](const std::string& l) { return l.rfind("file ", 0) == 0; });
        EXPECT_EQ(*(next - 1), "result complete") << names[i];
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "corpus/empty-big.xpm"));
}

TEST(AnimFileTool, AMorphMotionDumpsItsTracksAndEvents) {
    TempDir dir;
    ASSERT_EQ(RunCommand(kFctool + " anim write corpus " + (dir / "corpus")).status, 0);
    const CommandResult r = RunCommand(kFctool + " anim dump --full " + (dir / "corpus/morphsubs-big.xpm"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // The key counts match the lines that follow them: 4 weight keys for mbp, 3 for aa, with both
    // tracks ending at the maxtime of 2.5. The events come after all the tracks.
    const std::vector<std::string> expected = {
        "morphmotion fps 25 maxtime 2.5 submotions 2",
        "morphsub \"mesh_morph_mbp\" keys 4 pose 0 phonemes 2",
        "weightkey 0 0",
        "weightkey 0.5 32767",
        "weightkey 1 0",
        "weightkey 2.5 0",
        "morphsub \"mesh_morph_aa\" keys 3 pose 0 phonemes 2",
        "weightkey 0 0",
        "weightkey 1.25 32767",
        "weightkey 2.5 0",
        "event 0.5 0.5 1 \"SOUND\" \"SND_WAVE\"",
        "event 1 1.2 2 \"SND_FOL\" \"SND_STEP\"",
        "event 1.5 1.5 1 \"SOUND\" \"SND_WAVE\"",
        "event 1.75 2 65 \"CORPUS_TYPE\" \"SND_STEP\"",
        "result complete",
    };
    ASSERT_GE(lines.size(), expected.size());
    // Compares the tail alone, since a dump opens with lines not listed here, such as the header.
    // With 20 lines and the 15 expected ones, indices 5 to 19 are compared. The size check above
    // keeps the start from falling before begin().
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
}

TEST(AnimFileTool, TheBuildersMorphMotionsAreWrittenAsMorphFiles) {
    TempDir dir;
    for (const char* name : {"blink", "speak"}) {
        const std::string path = dir / (std::string(name) + ".xpm");
        ASSERT_EQ(RunCommand(kFctool + " anim write motion:" + name + " " + path + " --big-endian").status, 0) << name;
        const CommandResult r = RunCommand(kFctool + " anim dump " + path);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        EXPECT_EQ(lines[0], "header morph 3.0 big mul 1");
        // Stops before the value of maxtime, because the loop covers two motions; the exact line
        // is checked for blink below.
        EXPECT_EQ(Starting(lines, "morphmotion fps 30 maxtime ").size(), 1u) << r.out;
    }
    // Reads the file the loop left in the same temporary directory.
    const std::vector<std::string> blink = Lines(RunCommand(kFctool + " anim dump " + (dir / "blink.xpm")).out);
    EXPECT_EQ(Starting(blink, "morphmotion "), std::vector<std::string>{"morphmotion fps 30 maxtime 2 submotions 1"});
    EXPECT_EQ(Starting(blink, "morphsub "), std::vector<std::string>{"morphsub \"mesh_morph_blink\" keys 4 pose 0 phonemes 0"});
}

TEST(AnimFileTool, EveryAnimationFileOfTheDemoDiscLoadsComplete) {
    const CommandResult r = RunCommand(kFctool + " anim check --disc " + DemoDiscPath());
    // Shows just the first 2000 characters on failure, since the output runs to over a thousand
    // lines.
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
    const std::vector<std::string> lines = Lines(r.out);
    // Without a lower bound, a run that found no files would pass the loop below without checking
    // anything.
    EXPECT_GT(lines.size(), 1000u);
    // The space before the word matters: "incomplete" would not match.
    for (const std::string& line : lines) EXPECT_NE(line.find(" complete"), std::string::npos) << line;
    // A file inside an archive is named as archive, colon, path. The newline at the end pins the
    // whole number, so that 1.52 would not pass as 1.5.
    EXPECT_NE(r.out.find("data/pak0.pak:data/actors/anims/lipsync/demohello.xpm morph complete maxtime 1.5\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("data/pak0.pak:data/actors/anims/demo/wave.xsm motion complete maxtime 2\n"),
              std::string::npos);
}

}  // namespace

}  // namespace animfile_tool_test
