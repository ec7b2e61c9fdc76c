// Tools and tests that run game code (the archive manager, the streams) without the game's
// start-up: lays out the console's memory the way start-up does, once per process.
#pragma once

// The memory block that the tools' archives and loose files go into (the archive manager's).
constexpr int TOOL_ARCHIVE_BLOCK = 3;

// Lays out the memory through the console set-up (which calls MAIN_InitMemory), creates the
// persistent block 1 as start-up does and a large archive block in MEM2, starts the archive
// manager on it and marks the calling thread as the game thread. Later calls do nothing.
void ToolInitGameMemory();
