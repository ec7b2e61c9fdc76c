// fctool menu props prints the generic property table, one line per id; the "props" package's
// actions change its shapes' and images' properties as it loads, as fctool menu render shows, and
// one that names a property its element lacks changes nothing and says so on the debug text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/widget.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu_engine_host.h"

namespace {

// Runs the real tool as a separate process and reads its standard output, so the command line and
// the output format are checked along with the table.
TEST(MenuPropsTool, PrintsOneLinePerIdWithItsDefaultParameter) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu props");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> rows;
    // Splitting with getline means that a newline at the end of the output does not add an empty
    // row to the count.
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // Stops here on a wrong count, since the checks below index rows by id up to 115.
    ASSERT_EQ(rows.size(), 116u) << result.out;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), std::to_string(i)) << "ids in order";
        // Five tabs separate six fields. An empty field keeps its tab, as the display name of NONE
        // does, so a column always has the same position.
        EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), '\t'), 5) << rows[i];
    }
    // id, id text, display name, value type, flag, default parameter
    const std::vector<std::string> expected = {
        "0\tNONE\t\tSpecificType<void>\t0\tnone",
        "21\tSTRING\tString\tSpecificType<BasicString<unsigned short>>\t1\tnone",
        "32\tPOSITION\tPosition\tSpecificType<Vector2D<short>>\t1\tnone",
        "58\tPRESSED\tPressed\tSpecificType<bool>\t1\tSpecificType<InputType> 255",
        "105\tOBJECT\tObject\tSpecificType<EngineObject*>\t1\tSpecificType<int> -2147483648",
        "109\tCHECKABLE_FRAME_INDEX\tChecked Frame Index\tSpecificType<int>\t1\tSpecificType<checkableState::Index> 6",
        "110\tDEFAULT_FOCUS_ELEMENT\tDefault Focus Element\tSpecificType<EngineObject*>\t0\t"
        "SpecificType<ControllerDirectionKey> 44",
        "115\tSTRETCH_MODE\tStretch Mode\tSpecificType<StretchMode::Type>\t0\tnone",
    };
    for (const std::string& row : expected) {
        // The first field of an expected line says which output row to compare it with, so the
        // list can hold a sample of ids in place of all 116.
        const size_t id = std::stoul(row.substr(0, row.find('\t')));
        EXPECT_EQ(rows[id], row);
    }
}

// An extra word gives status 2 and the usage text on the error stream, with nothing on standard
// output that a script could take for a table.
TEST(MenuPropsTool, RefusesArguments) {
    const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " menu props extra");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: fctool menu props"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
}

// Pixels equal within a few levels (the texture is filtered).
bool Same(const uint8_t* a, const uint8_t* b) {
    // Compares red, green and blue only. A difference of 6 in a channel still passes, 7 does not.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 6) return false;
    return true;
}

// Writes the packages to a temporary disc, renders one area to a picture and reads single pixels,
// so the actions are judged by what is drawn.
TEST(MenuPropsTool, ThePropsPackagesActionsChangeItsShapesAndImagesAsItLoads) {
    TempDir disc;
    const CommandResult written = RunCommand(std::string(FC_FCTOOL) + " menu write all " + disc.Path());
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string png = disc / "props.png";
    const CommandResult drawn = RunCommand(std::string(FC_FCTOOL) + " menu render --disc " + disc.Path() +
                                           " --load props.mgb --area P_PROPS --background 303030 --png " + png);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const Screenshot shot = ReadScreenshot(png);
    ASSERT_EQ(shot.width, 640);
    // The third colour matches the --background option above and shows where a shape has drawn
    // nothing.
    const uint8_t orange[3] = {0xF0, 0xA0, 0x30}, white[3] = {0xFF, 0xFF, 0xFF}, back[3] = {0x30, 0x30, 0x30};
    // Each of the three shapes is probed twice in row 80: once in its inside and once 58 pixels to
    // the left, where an outline would be.
    struct Probe {
        const char* what;
        int x, y;
        const uint8_t* colour;
    } probes[] = {
        {"as written: filled", 100, 80, orange},       {"as written: no outline", 42, 80, orange},
        {"outlined: still filled", 260, 80, orange},   {"outlined: the outline", 202, 80, white},
        {"outline only: no fill", 420, 80, back},      {"outline only: the outline", 362, 80, white},
    };
    for (const Probe& probe : probes) EXPECT_TRUE(Same(shot.At(probe.x, probe.y), probe.colour)) << probe.what;
    // The pictures tiled 2.5 times across 180 pixels: 72 pixels a repetition. Clamped, the rows
    // go on in their last texel's colour; wrapped, the picture repeats; mirrored, it turns back.
    for (int y : {215, 245, 275}) {
        // The picture's first repetition ends 72 pixels in, so offsets 110 and 170 both lie past
        // it and must show the same stretched texel.
        EXPECT_TRUE(Same(shot.At(40 + 110, y), shot.At(40 + 170, y))) << "clamped, row " << y;
        for (int d : {5, 20, 40}) {
            EXPECT_TRUE(Same(shot.At(240 + d, y), shot.At(240 + 72 + d, y))) << "wrapped, row " << y << " +" << d;
            // The seam is at x = 440 + 72 = 512, and points at equal distance on both sides must
            // match: for d = 5 that is 517 against 506.
            EXPECT_TRUE(Same(shot.At(440 + 72 + d, y), shot.At(440 + 72 - 1 - d, y)))
                << "mirrored, row " << y << " +" << d;
        }
    }
    // Uses the same two offsets as the clamped check, which are 38 and 26 within a repetition.
    // They must differ here, so the picture cannot pass by having rows of a single colour.
    EXPECT_FALSE(Same(shot.At(240 + 110, 245), shot.At(240 + 170, 245))) << "wrapped: not the clamped rows";
}

TEST(MenuPropsTool, AnActionNamingAPropertyItsElementLacksWritesNothingAndSaysSo) {
    // Static, because the sink below is a lambda without captures and can still reach a static.
    // Since it outlives the test body, it is emptied first for the case of a repeated run.
    static std::vector<std::string> s_debug;
    s_debug.clear();
    TempDir disc;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " menu write all " + disc.Path()).status, 0);
    {
        // The inner block ends the host before ReleaseBlock is called and before the messages are
        // compared.
        ToolMenuEngine host;
        std::string error;
        ASSERT_TRUE(host.Start(disc.Path(), error)) << error;
        ERR_SetDebugSink([](const char* text) {
            HostAllocScope host;  // not in the engine's block, which goes first
            s_debug.push_back(text);
        });
        sorvo::FileNameStd file;
        file.SetIdentifier("props.mgb");
        sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
        sorvo::Package* package = host.Engine()->LoadPackage(&file, code);
        // Taken away right after the load, so the list holds only what was said while the
        // package's actions ran.
        ERR_SetDebugSink(nullptr);
        ASSERT_NE(package, nullptr) << code;
        const sorvo::Area* page = package->FindArea(sorvo::Id::Hash("P_PROPS"));
        ASSERT_NE(page, nullptr);
        // Finds a widget by the hash of its element's name. The name must be on the page, as the
        // element found is used directly.
        auto widget = [page](const char* name) { return page->FindElement(sorvo::Id::Hash(name))->GetWidget(); };
        const auto* shape = sorvo::cast<sorvo::RectShape>(widget("as written"));
        ASSERT_NE(shape, nullptr);
        // This is the element whose action named the missing property, and it still has its fill
        // and no outline.
        EXPECT_TRUE(shape->IsFilled());
        EXPECT_FALSE(shape->IsOutlined());
        EXPECT_TRUE(sorvo::cast<sorvo::RectShape>(widget("outlined"))->IsOutlined()) << "the actions after it ran";
        EXPECT_EQ(sorvo::cast<sorvo::Image>(widget("mirrored"))->GetAddressingModeU(), sorvo::ADDRESSING_MIRROR);
    }
    ToolMenuEngine::ReleaseBlock();
    // Rebuilds the complete message, with the element's Id as eight upper-case hex digits. The
    // comparison below is exact, final newline included, and asks for one such message, so a
    // repeated report fails too.
    const std::string line = "SetProperty: element 0x" + [] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", sorvo::Id::Hash("as written").GetValue());
        return std::string(hex);
    }() + " (RectShape): ADDRESSING_MODE_U not written: the element has no such property\n";
    EXPECT_EQ(std::count(s_debug.begin(), s_debug.end(), line), 1) << ::testing::PrintToString(s_debug);
}

}  // namespace
