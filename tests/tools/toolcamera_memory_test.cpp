// The tools' camera keeps its own buffers out of the game's memory without taking the calling
// thread off it: game code run after the camera started (a benchmark's coach scene) still
// allocates in the game's blocks, which free it when they are emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_camera.h"

namespace {

TEST(ToolCameraMemory, StartingLeavesTheCallingThreadsRoutingAsItWas) {
    ToolInitGameMemory();
    OSHostSetGameThread(false);
    std::vector<unsigned char> picture(ToolCamera::WIDTH * ToolCamera::HEIGHT * 4, 0);
    std::vector<std::string> warnings;
    std::string error;
    for (const bool gameThread : {true, false}) {
        SCOPED_TRACE(gameThread ? "game thread" : "host thread");
        OSHostSetGameThread(gameThread);
        {
            ToolCamera camera;
            bool usage = false;
            const bool started = camera.bStart("synth:jacks", warnings, error, usage);
            const bool routes = OSHostRoutesGameAllocations();
            OSHostSetGameThread(false);
            ASSERT_TRUE(started) << error;
            EXPECT_EQ(routes, gameThread);
            OSHostSetGameThread(gameThread);
            const bool pictured = camera.bNext(picture.data());
            OSHostSetGameThread(false);
            EXPECT_TRUE(pictured);
            OSHostSetGameThread(gameThread);
        }
        OSHostSetGameThread(false);
    }
}

}  // namespace
