#include "tools/lib/board.h"

#include <algorithm>
#include <cstring>

#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "tools/lib/game_memory.h"

namespace {

std::vector<FcBoard>& Registry() {
    static std::vector<FcBoard> boards;
    return boards;
}

// The boards' background: a dark blue-grey that neither black nor white content hides in.
constexpr GXColor kBackground{38, 38, 51, 255};

// Clears the frame buffer's colour and depth through a display copy with clear.
void ClearFrame() {
    static std::vector<uint8_t> s_scratch(640 * 528 * 2);
    GXSetCopyClear(kBackground, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    GXCopyDisp(s_scratch.data(), GX_TRUE);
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
    ToolInitDisplayMemory();
    GXHostReset();
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);  // the picture gives the pixels as drawn
    E3D_CDisplayContext* poSavedDC = gDC;
    DC_NgcGX* poSavedPDDC = gPDDC;
    DC_NgcGX* poDC = new DC_NgcGX;
    poDC->Init(reinterpret_cast<void*>(static_cast<intptr_t>(TOOL_DISPLAY_BLOCK)));
    gDC = poDC;
    gPDDC = poDC;
    poDC->ResetContext();
    poDC->Viewport(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    poDC->Scissor(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    ClearFrame();
    const bool bDrawn = board.draw(poDC, error);
    if (bDrawn) {
        rgba.assign(static_cast<size_t>(FC_BOARD_WIDTH) * FC_BOARD_HEIGHT * 4, 0);
        GXHostReadEfb(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT, rgba.data(), nullptr);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    delete poDC;
    gDC = poSavedDC;
    gPDDC = poSavedPDDC;
    return bDrawn;
}
