// Tools and tests that run game code (the archive manager, the streams) without the game's
// start-up: lays out the console's memory the way start-up does, once per process.
#pragma once

// The memory block that the tools' archives and loose files go into (the archive manager's).
constexpr int TOOL_ARCHIVE_BLOCK = 3;

// Lays out the memory through the console set-up (which calls MAIN_InitMemory), creates the
// persistent block 1 as start-up does and a large archive block in MEM2, starts the archive
// manager on it and marks the calling thread as the game thread. Later calls do nothing.
void ToolInitGameMemory();

// The display context's memory block (as start-up makes it, but larger, so that immediate-mode
// buffers can grow) and the work block 2 the display context and texture conversions use.
constexpr int TOOL_DISPLAY_BLOCK = 28;
constexpr int TOOL_DISPLAY_BLOCK_SIZE = 0x800000;

// ToolInitGameMemory, then blocks 2 and TOOL_DISPLAY_BLOCK in MEM2 with block 1 current. Later
// calls do nothing.
void ToolInitDisplayMemory();
