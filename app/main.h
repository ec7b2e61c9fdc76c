// Start-up: the memory layout, the allocation hooks and the console program's main.
#pragma once

// The console program's main: sets everything up, then runs the main loop for ever.
[[noreturn]] void GameMain();
// GameMain's two halves: start-up up to the main loop (steps 1 to 21), and one pass of the loop
// (the application state's frame, the compliance checker, the end of the pass).
void MAIN_Start();
void MAIN_Pass();

// Step 1 of start-up: the console set-up, which lays out memory through MAIN_InitMemory (the
// memory-initialisation callback it sets first).
void MAIN_InitConsole();

// The game's name, which the system messages show for %s.
constexpr const char* MAIN_szGameName = "Kelvrin";

void MAIN_InitMemory(int, int, void*);
// Step 2 of start-up: the game's name and the save banner's title and comment, by the message
// language.
void MAIN_RegisterNames();
void* NewDeleteCallback(int bFree, int iSize, void* pvMem);
void* WPADAllocator(unsigned long ulSize);
unsigned char WPADFreeer(void* pvMem);
void* NandAllocCallback(unsigned int uiSize);
void NandFreeCallback(void* pvMem);

// Step 20 of start-up: reads InitialState of section General of "QVZ2.ini" into
// geFirstAppState, with loose disc files allowed only while the file is read; a state the host
// chose (the program's start option) is kept instead.
void MAIN_ReadFirstAppState();
void MAIN_HostSetFirstAppState(int eState);
