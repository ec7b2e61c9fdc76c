// A headless display for tools: a fresh GX display context as gDC over a freshly reset graphics
// library (copies give the pixels as drawn), the memory laid out first. The previous gDC comes
// back when the object goes.
#pragma once
#include <cstdint>
#include <vector>

class DC_NgcGX;

class ToolDisplay {
public:
    ToolDisplay();
    ~ToolDisplay();
    ToolDisplay(const ToolDisplay&) = delete;
    ToolDisplay& operator=(const ToolDisplay&) = delete;

    DC_NgcGX* poDC() const { return m_dc; }
    // Clears the frame buffer's colour to (r, g, b) and its depth to the far value.
    static void Clear(uint8_t r, uint8_t g, uint8_t b);
    // The frame buffer's w x h pixels from (0, 0) as RGBA (alpha 255).
    static std::vector<uint8_t> ReadFrame(int w, int h);

private:
    DC_NgcGX* m_dc = nullptr;
    class E3D_CDisplayContext* m_savedDC = nullptr;
    DC_NgcGX* m_savedPDDC = nullptr;
};
