// The scan points' text reader of the tools: points read by index, comments and blank lines
// skipped, and each bad line named with what is wrong, the points untouched.
#include <gtest/gtest.h>

#include <string>

#include "vision/scanpoints.h"

namespace {

// Feeds small texts to the scan point parser and checks the points, the line number and the
// message it gives back. Both tests fill the sixteen points with 9 first, so that a point the
// parser wrote can be told from one it left alone. The text is passed with its length, which lets
// a zero byte reach the parser.
bool Parse(const std::string& text, MTH_CPoint3* points, int* line, std::string* error) {
    return bParseScanPoints(text.data(), text.size(), points, 16, line, error);
}

TEST(BodyModelPoints, ReadsPointsByIndex) {
    MTH_CPoint3 points[16];
    for (auto& p : points) p = MTH_CPoint3(9.0f, 9.0f, 9.0f);
    int line = 0;
    std::string error;
    // The points are out of index order, and the text mixes a carriage return, a tab and spaces at
    // both ends of a line; all of it must parse.
    ASSERT_TRUE(Parse("# a scan\n\n13 0.5 0.95\r\n  0\t0.25 0.125  \n", points, &line, &error)) << error;
    EXPECT_EQ(points[0].x, 0.25f);
    EXPECT_EQ(points[0].y, 0.125f);
    EXPECT_EQ(points[13].y, 0.95f);
    EXPECT_EQ(points[5].x, 0.0f);  // not listed
    EXPECT_EQ(points[5].z, 0.0f);
}

TEST(BodyModelPoints, ABadLineIsNamedAndNothingChanges) {
    struct Case {
        // A std::string, not a C string, because the last case holds a zero byte: its explicit
        // length of 11 counts nine characters, the zero and the newline.
        std::string text;
        int line;
        const char* error;
    } cases[] = {
        {"0 0.5 0.5\n16 0.5 0.5\n", 2, "'16' is not a point index (0 to 15)"},
        {"-1 0.5 0.5\n", 1, "'-1' is not a point index (0 to 15)"},
        {"x 0.5 0.5\n", 1, "'x' is not a point index (0 to 15)"},
        {"\n\n3 0.5\n", 3, "expected 'INDEX X Y'"},
        {"3 0.5 1.5\n", 1, "y '1.5' is not a fraction from 0 to 1"},
        {"3 nan 0.5\n", 1, "x 'nan' is not a fraction from 0 to 1"},
        {"3 0.5 0.5 7\n", 1, "more than 'INDEX X Y' on the line"},
        {"3 0.5 0.5\n3 0.1 0.1\n", 2, "point 3 is given twice"},
        {std::string("3 0.5 0.5\0\n", 11), 1, "a zero byte in the line"},
    };
    for (const Case& c : cases) {
        MTH_CPoint3 points[16];
        for (auto& p : points) p = MTH_CPoint3(9.0f, 9.0f, 9.0f);
        int line = 0;
        std::string error;
        EXPECT_FALSE(Parse(c.text, points, &line, &error)) << c.text;
        // Lines count from 1 and blank ones count too: the text with two empty lines before its
        // short line reports 3.
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(points[0].x, 9.0f) << c.text;
    }
}

}  // namespace
