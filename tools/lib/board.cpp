/*
 * Keeps the list of boards that registrars fill during start-up, and draws one on request.
 * FcFindBoard searches the list itself and returns a pointer into it, while FcBoards sorts a copy.
 * FcDrawBoard fills rgba only after the board's function has succeeded.
 */
#include "tools/lib/board.h"

#include <algorithm>
#include <cstring>

#include "render/display/dc_ngcgx.h"
#include "tools/lib/tool_display.h"

namespace {

std::vector<FcBoard>& Registry() {
    // Made on first use, because registrars in other source files may run before this file's own
    // statics are set up.
    static std::vector<FcBoard> boards;
    return boards;
}

}  // namespace

FcBoardRegistrar::FcBoardRegistrar(const FcBoard& board) { Registry().push_back(board); }

std::vector<FcBoard> FcBoards() {
    std::vector<FcBoard> boards = Registry();
    std::sort(boards.begin(), boards.end(),
              [](const FcBoard& a, const FcBoard& b) { return std::strcmp(a.name, b.name) < 0; });
    return boards;
}

const FcBoard* FcFindBoard(const std::string& name) {
    for (const FcBoard& b : Registry())
        if (name == b.name) return &b;
    return nullptr;
}

bool FcDrawBoard(const FcBoard& board, std::vector<uint8_t>& rgba, std::string& error) {
    ToolDisplay display;
    display.poDC()->Viewport(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    display.poDC()->Scissor(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    // The boards' background: a dark blue-grey that neither black nor white content hides in.
    ToolDisplay::Clear(38, 38, 51);
    if (!board.draw(display.poDC(), error)) return false;
    rgba = ToolDisplay::ReadFrame(FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    return true;
}
