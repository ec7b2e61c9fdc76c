#include "tools/lib/tool_display.h"

#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"

ToolDisplay::ToolDisplay() {
    ToolInitDisplayMemory();
    GXHostReset();
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
    m_savedDC = gDC;
    m_savedPDDC = gPDDC;
    m_dc = new DC_NgcGX;
    m_dc->Init(reinterpret_cast<void*>(static_cast<intptr_t>(TOOL_DISPLAY_BLOCK)));
    gDC = m_dc;
    gPDDC = m_dc;
    m_dc->ResetContext();
}

ToolDisplay::~ToolDisplay() {
    delete m_dc;
    gDC = m_savedDC;
    gPDDC = m_savedPDDC;
}

void ToolDisplay::Clear(uint8_t r, uint8_t g, uint8_t b) {
    // In the host's memory: a game block current at the first clear may be emptied since.
    static std::vector<uint8_t>* s_scratch = [] {
        HostAllocScope host;
        return new std::vector<uint8_t>(640 * 528 * 2);
    }();
    GXSetCopyClear(GXColor{r, g, b, 255}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    // The copy clears the depth only while depth writes are on; gDC's depth state goes back after.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXCopyDisp(s_scratch->data(), GX_TRUE);
    if (gDC) {
        gDC->m_bForce = 1;
        const E3D_ESetting settings[2] = {E3D_S_DEPTH_TEST, E3D_S_DEPTH_WRITE};
        for (E3D_ESetting setting : settings) {
            if (gDC->bIsEnabled(setting)) gDC->Enable(setting);
            else gDC->Disable(setting);
        }
        gDC->m_bForce = 0;
    }
}

std::vector<uint8_t> ToolDisplay::ReadFrame(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    GXHostReadEfb(0, 0, w, h, rgba.data(), nullptr);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}
