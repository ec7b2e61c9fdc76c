// fctool menu write, check and dump over the written packages: every demo package loads with no
// unresolved and no invalid link ("linked" after "shared"), each damaged package of the corpus is
// refused with 6 and its reason, and the dump tells a link whose target was never found from an
// empty one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_linked.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu " + arguments; }

TEST(MenuLoadTool, TheWrittenDemoPackagesLoadWithNothingUnresolvedOrInvalid) {
    TempDir disc;
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    // Stops the test here, since without the written packages each later check would fail for a
    // reason that says nothing about loading.
    ASSERT_EQ(written.status, 0) << written.err;
    const CommandResult result = RunCommand(Tool("check --disc " + disc.Path() + " minimal.mgb every.mgb"));
    EXPECT_EQ(result.status, 0) << result.err;
    // Compared whole, so an extra line or a different order fails too: one line for each package,
    // in the order of the arguments.
    EXPECT_EQ(result.out,
              "minimal.mgb: Success (0), unresolved 0, invalid 0\n"
              "every.mgb: Success (0), unresolved 0, invalid 0\n");
}

TEST(MenuLoadTool, SharedThenLinkedLoadCleanAndEveryCorpusPackageIsRefusedWithItsReason) {
    TempDir disc;
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    ASSERT_EQ(written.status, 0) << written.err;
    // The order matters: "linked" has links into "shared", which must be loaded earlier in the
    // same run for them to count as resolved.
    const CommandResult loaded = RunCommand(Tool("check --disc " + disc.Path() + " shared.mgb linked.mgb every.mgb"));
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out,
              "shared.mgb: Success (0), unresolved 0, invalid 0\n"
              "linked.mgb: Success (0), unresolved 0, invalid 0\n"
              "every.mgb: Success (0), unresolved 0, invalid 0\n");

    // Built again in memory for the names and expected reasons; the files checked are those that
    // "write all" put in the corpus folder.
    std::vector<menuwriter::CorpusPackage> corpus;
    std::string error;
    ASSERT_TRUE(menuwriter::BuildCorpus(corpus, error)) << error;
    // The shell lists the corpus in name order, the folder being the disc.
    const CommandResult refused = RunCommand("cd " + disc.Path() + " && " + Tool("check corpus/*.mgb"));
    // The exit status says that something was refused; the code 6 stands in each package's line.
    EXPECT_EQ(refused.status, 1);
    std::vector<std::string> lines;
    // Splits at line ends: "a\nb\n" gives "a" from 0 and "b" from 2, then the search from 4 finds
    // nothing and stops. Text after the last line end would be left out.
    for (size_t at = 0, end; (end = refused.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(refused.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), corpus.size()) << refused.out;
    for (const menuwriter::CorpusPackage& package : corpus) {
        SCOPED_TRACE(package.name);
        const std::string head = "corpus/" + package.name + ".mgb: Invalid binary format (6), unresolved 0, invalid 0, ";
        bool found = false;
        // Searching backwards from position 0 can match there alone, so it tests whether the line
        // starts with head. The ".mgb:" in head keeps a name from matching a longer one that
        // begins with it.
        for (const std::string& line : lines)
            if (line.rfind(head, 0) == 0) {
                found = true;
                EXPECT_NE(line.find(package.reason), std::string::npos) << line;
                EXPECT_NE(line.find(" at offset "), std::string::npos) << line;
            }
        EXPECT_TRUE(found) << refused.out;
    }
}

// The three elements differ in their link alone. "found" names this package and its area, "lost"
// names the same area in a package that is not on the disc, and "empty" has zero ids.
TEST(MenuLoadTool, TheDumpTellsAnUnresolvedLinkFromAnEmptyOne) {
    menuwriter::PackageWriter writer("links");
    menuwriter::Area& target = writer.AddArea("target", "Area");
    menuwriter::Area& holder = writer.AddArea("holder", "Area");
    writer.AddElement(holder, "found", "AreaInstance").link = {true, "NoTimingStrategy", writer.Id("links"), true,
                                                                writer.Id("target"), false};
    writer.AddElement(holder, "lost", "AreaInstance").link = {true, "NoTimingStrategy", writer.Id("elsewhere"), true,
                                                               writer.Id("target"), false};
    writer.AddElement(holder, "empty", "AreaInstance").link = {true, "NoTimingStrategy", 0, false, 0, false};
    (void)target;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    TempDir disc;
    disc.Write("links.mgb", std::string(bytes.begin(), bytes.end()));
    // Links are stored by id; the names go beside the package so that the dump can print "target"
    // and "links".
    disc.Write("links.mgb.names", writer.NameFile());
    const CommandResult result = RunCommand(Tool("dump --disc " + disc.Path() + " links.mgb"));
    ASSERT_EQ(result.status, 0) << result.err;
    // An unresolved link is counted but does not fail the dump, and the empty link counts as
    // neither kind.
    EXPECT_NE(result.out.find("unresolved 1, invalid 0"), std::string::npos) << result.out;
    // The element's line and its link's line are matched as one string, which ties each result to
    // its own element.
    EXPECT_NE(result.out.find("\"found\", visible, 1 keyframes, ScaleState\n    link 0: area \"target\" of \"links\"\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"lost\", visible, 1 keyframes, ScaleState\n    link 0: unresolved\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"empty\", visible, 1 keyframes, ScaleState\n    link 0: none\n"), std::string::npos)
        << result.out;
}

}  // namespace
