// Boards: pictures drawn headless at 640 x 480 for a person to look at and for golden-picture
// tests. Each board is a source file of fctool that registers itself with FC_BOARD; `fctool
// board NAME OUT.png` draws one. The board's function draws a single frame through gDC (a fresh
// GX display context over a cleared frame buffer, every setting at its reset value); the frame
// buffer is then read back as the picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class E3D_CDisplayContext;

struct FcBoard {
    const char* name;
    const char* description;  // one line
    // Draws the frame. False with a message when something the board needs cannot be had.
    bool (*draw)(E3D_CDisplayContext* dc, std::string& error);
};

struct FcBoardRegistrar {
    explicit FcBoardRegistrar(const FcBoard& board);
};

#define FC_BOARD(ident, name, description, fn) static FcBoardRegistrar fc_board_##ident({name, description, fn})

constexpr int FC_BOARD_WIDTH = 640;
constexpr int FC_BOARD_HEIGHT = 480;

// The registered boards, sorted by name.
std::vector<FcBoard> FcBoards();
const FcBoard* FcFindBoard(const std::string& name);

// Draws a board: lays out the game memory (once per process), makes the display context, clears
// the frame buffer to the boards' background and runs the board. rgba receives 640 x 480 pixels
// (alpha 255). False with a message when the board fails.
bool FcDrawBoard(const FcBoard& board, std::vector<uint8_t>& rgba, std::string& error);
