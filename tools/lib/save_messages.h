// The save messages of the demo disc: one word file per message language, in the game's own
// wording. Each file has the lines "N text" (CRLF, Windows-1252) for words 0 to 88: message m
// shows the five words from its base (5, 15, 25, 30, 45, 10, 20, 64, 69, 74, 79, -, 84 for
// messages 0 to 12), choice c the two words from 62, 50, 54, 52, 56, 58, 60 (c = 0 to 6).
// "%d" in a line stands for the screen's number (the blocks the save data needs).
#pragma once
#include <string>

constexpr int SAVE_MESSAGE_WORDS = 89;

// The disc path of a message language's file (0 to 8), with ".txt".
std::string SaveMessageFilePath(int language);
// The file's bytes.
std::string SaveMessageFileText(int language);
