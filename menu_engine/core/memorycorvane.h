// The console's memory hooks of the menu engine: every engine allocation comes from one memory
// block of the game, whichever block is selected when the engine asks, and the selected block is
// the same again afterwards.
#pragma once

namespace sorvo {

// The block that receives the engine's allocations.
extern unsigned int guiSorvoMemBlock;

// Stores the block and points the engine's hooks at CallBackSorvoMalloc and CallBackSorvoFree.
void InitializeSorvoMemory(unsigned int uiBlock);
// `size` bytes of the engine's block (null for 0 bytes, or when the block has no room, which the
// block reports).
void* CallBackSorvoMalloc(unsigned int uiSize, const char* szTag);
// Gives the memory back to its block; nothing for null.
void CallBackSorvoFree(void* pv);

}  // namespace sorvo
