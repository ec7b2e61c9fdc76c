/*
 * Draws one board, chosen by name from a shared table, into a PNG file, or lists the table.
 * Drawing fills an RGBA buffer that is then written out, and a failure in either step returns 1. A
 * wrong command line or an unknown name returns 2 and prints the list to stderr, so the valid
 * names are at hand.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/board.h"

namespace cmd_board {

namespace {

void ListBoards(FILE* out) {
    std::fprintf(out, "Boards:\n");
    for (const FcBoard& b : FcBoards()) std::fprintf(out, "  %-14s %s\n", b.name, b.description);
}

int RunBoard(int argc, char** argv) {
    // Comes first so that it covers the whole run, and ends only after the strings and vectors
    // declared below it are freed.
    HostAllocScope host;
    if (argc == 2 && std::string(argv[1]) == "--list") {
        ListBoards(stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: fctool board NAME OUT.png | fctool board --list\n");
        ListBoards(stderr);
        return 2;
    }
    const FcBoard* found = FcFindBoard(argv[1]);
    if (!found) {
        std::fprintf(stderr, "fctool board: no board named '%s'\n", argv[1]);
        ListBoards(stderr);
        return 2;
    }
    std::vector<uint8_t> rgba;
    std::string error;
    if (!FcDrawBoard(*found, rgba, error)) {
        std::fprintf(stderr, "fctool board %s: %s\n", found->name, error.c_str());
        return 1;
    }
    if (!HostWritePng(argv[2], rgba.data(), FC_BOARD_WIDTH, FC_BOARD_HEIGHT, error)) {
        std::fprintf(stderr, "fctool board: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

FCTOOL_COMMAND(board, "board", "NAME OUT.png | --list   draw a named board headless at 640 x 480 into a PNG", RunBoard);

}  // namespace cmd_board
