// The materials board: blend modes, alpha tests, culling, the demo scene materials drawn by render
// groups, a flip-book and baked render targets, against its golden picture.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/golden.h"

TEST(MaterialBoard, MatchesGoldenPicture) {
    EXPECT_TRUE(BoardMatchesGolden("materials", std::string(FC_SOURCE_DIR) + "/tests/render/golden/materials.png"));
}
