// The scene-graph board: lit boxes on a hierarchy of scene nodes through the engine camera, one
// pair light bound by the light registry, against its golden picture.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/golden.h"

TEST(SceneGraphBoard, MatchesGoldenPicture) {
    EXPECT_TRUE(BoardMatchesGolden("scenegraph", std::string(FC_SOURCE_DIR) + "/tests/render/golden/scenegraph.png"));
}
