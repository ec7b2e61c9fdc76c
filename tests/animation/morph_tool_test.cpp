// The morph and skinning tools: fctool anim morph, fctool anim pose --morph and --skin, and the
// picture of the posed coach from fctool anim render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

// The numbers of the JSON array after `"key":[` (nested brackets skipped), in order.
std::vector<double> Numbers(const std::string& json, const std::string& key) {
    // A missing key gives an empty list and no error, so callers have to check the size before
    // they rely on the values.
    std::vector<double> values;
    size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return values;
    // Steps over the key and the four characters around it, two quotes, the colon and the bracket,
    // so the scan starts inside the array at depth 1.
    at += key.size() + 4;
    // Inner brackets only change the depth, so [1,[2,3]] reads as 1, 2, 3, and the scan ends at
    // the bracket that closes the array itself.
    int depth = 1;
    const char* p = json.c_str() + at;
    while (*p && depth > 0) {
        if (*p == '[') {
            ++depth;
            ++p;
        } else if (*p == ']') {
            --depth;
            ++p;
        } else if (*p == ',' || *p == ' ' || *p == '\n') {
            ++p;
        } else {
            char* end = nullptr;
            values.push_back(std::strtod(p, &end));
            // strtod leaves end at p when it finds no number; without leaving here the loop would
            // stand still forever.
            if (end == p) break;
            p = end;
        }
    }
    return values;
}

const std::string kTool = std::string(FC_FCTOOL) + " anim ";

TEST(MorphTool, AManualBlinkMovesTheHeadByItsDecodedRecords) {
    const CommandResult morph = RunCommand(kTool + "morph mesh_morph_blink --json");
    ASSERT_EQ(morph.status, 0) << morph.err;
    const std::vector<double> records = Numbers(morph.out, "records");
    // Reads the number after the first occurrence of the key. A missing key gives NaN, which fails
    // the ASSERT_LT on the range, as comparisons with NaN are false.
    auto number = [&](const char* key) {
        const size_t at = morph.out.find(key);
        return at == std::string::npos ? NAN : std::strtod(morph.out.c_str() + at + std::string(key).size(), nullptr);
    };
    const double range[2] = {number("\"min\":"), number("\"max\":")};
    ASSERT_LT(range[0], range[1]);
    ASSERT_GT(records.size(), 0u);
    // Each record is four numbers: the vertex, then its x, y and z codes.
    ASSERT_EQ(records.size() % 4, 0u);
    EXPECT_NE(morph.out.find("{\"node\":\"mesh_nerya_head\",\"min\":"), std::string::npos);

    const std::string pose = kTool + "pose --skin mesh_nerya_head --json";
    const CommandResult open = RunCommand(pose);
    // Written in capitals, while the target is listed in lower case: names are found regardless of
    // case. The part after @ is the weight.
    const CommandResult shut = RunCommand(pose + " --morph MESH_MORPH_BLINK@1");
    ASSERT_EQ(open.status, 0) << open.err;
    ASSERT_EQ(shut.status, 0) << shut.err;
    const std::vector<double> a = Numbers(open.out, "positions"), b = Numbers(shut.out, "positions");
    ASSERT_EQ(a.size(), b.size());
    // Positions hold three numbers per vertex. The vertices named by a record are marked, so that
    // the rest can be checked as unmoved.
    std::vector<bool> moved(a.size() / 3, false);
    for (size_t r = 0; r < records.size(); r += 4) {
        const size_t v = static_cast<size_t>(records[r]);
        // Must stop the test, since v indexes both position lists next.
        ASSERT_LT(v, moved.size());
        moved[v] = true;
        // Decodes the code by hand, as min + code x (max - min) / 65535: code 0 gives min and
        // 65535 gives max. At weight 1 the whole offset must show up between the two runs.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b[3 * v + c] - a[3 * v + c], range[0] + records[r + 1 + c] * (range[1] - range[0]) / 65535, 1e-4)
                << "vertex " << v;
    }
    for (size_t v = 0; v < moved.size(); ++v)
        if (!moved[v]) { EXPECT_EQ(a[3 * v], b[3 * v]) << "vertex " << v; }
    // The output follows: every head vertex is skinned, so a moved one lands elsewhere too.
    EXPECT_NE(Numbers(open.out, "out_positions"), Numbers(shut.out, "out_positions"));
    EXPECT_EQ(Numbers(shut.out, "original").size(), moved.size());
}

TEST(MorphTool, UnknownNamesAreListed) {
    struct Case {
        const char* args;
        const char* message;
    } const cases[] = {
        {"morph mesh_morph_frown", "no morph target named 'mesh_morph_frown'; the targets are: mesh_morph_blink"},
        {"pose --morph frown@1", "no morph target named 'frown'"},
        {"pose --morph mesh_morph_blink", "--morph takes NAME@WEIGHT"},
        {"pose --skin Long_Head --json", "no mesh on a node named 'Long_Head'"},
        {"pose --play yawn", "no motion named 'yawn'; the motions are: still"},
        {"render --play wave", "usage: fctool anim render"},
    };
    for (const Case& c : cases) {
        const CommandResult result = RunCommand(kTool + c.args);
        EXPECT_EQ(result.status, 2) << c.args;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << ": " << result.err;
    }
}

TEST(MorphTool, TheRenderedCoachStandsGreyOnThePlainBackground) {
    TempDir dir;
    // Two motions play at once, a skeletal wave for the arm and the morph blink; half a second in,
    // the arm is up.
    const CommandResult result = RunCommand(kTool + "render --play wave --time 0.5 --play blink --png " + (dir / "wave.png"));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(dir / "wave.png", rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // The picture is stored by rows with four bytes per pixel: (320, 240) starts at (240 x 640 +
    // 320) x 4 = 615680.
    auto pixel = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
    // The corner is taken as the background colour, so the figure must not reach it.
    const uint8_t* corner = pixel(5, 5);
    int grey = 0, left = 0, right = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixel(x, y);
            if (p[0] == corner[0] && p[1] == corner[1] && p[2] == corner[2]) continue;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;  // grey only
            ++grey;
            // The raised arm: drawn pixels above the head's top (y < 160) left of the middle only.
            if (y < 160) ++(x < 320 ? left : right);
        }
    // A low bar, under 2 percent of the 307200 pixels: it catches an empty picture without tying
    // the test to the exact outline.
    EXPECT_GT(grey, 5000);
    EXPECT_GT(left, 50);
    EXPECT_EQ(right, 0);
    EXPECT_TRUE(pixel(320, 240)[0] != corner[0] || pixel(320, 240)[2] != corner[2]);  // the body in the middle

    // The folder "missing" was never made, so the file cannot be created; the error has to name
    // both the command and the path.
    const CommandResult unwritable = RunCommand(kTool + "render --png " + (dir / "missing/wave.png"));
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("fctool anim render: "), std::string::npos) << unwritable.err;
    EXPECT_NE(unwritable.err.find("missing/wave.png"), std::string::npos) << unwritable.err;
}

}  // namespace
