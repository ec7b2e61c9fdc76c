// The menu engine started for a tool as the menu host starts it: the folder mounted as the disc
// (loose files count), the engine's memory block made and selected, the memory hooks pointed at
// it, the console engine made with its client factory and initialised, the display stack set to
// 640 x 480 and the tools' own menu action "SetProperty" registered. The engine goes with the
// object; its block stays for the rest of the process (a command keeps what it read in it) unless
// ReleaseBlock lets it go.
#pragma once
#include <string>

namespace sorvo {
class EngineCorvane;
}

class ToolMenuEngine {
public:
    // The engine's memory block, as the game gives it.
    static constexpr int kiEngineBlock = 17;

    ToolMenuEngine() = default;
    ~ToolMenuEngine();
    ToolMenuEngine(const ToolMenuEngine&) = delete;
    ToolMenuEngine& operator=(const ToolMenuEngine&) = delete;

    // False with a message when the folder cannot be used as the disc.
    bool Start(const std::string& disc, std::string& error);
    sorvo::EngineCorvane* Engine() const { return m_engine; }
    // Ends the engine's block, after the engine has gone, with what the texture and archive
    // managers keep in it; block 1 is selected if it was, and the engine's memory hooks that led to
// the block lead nowhere. For processes that start the engine
    // again (tests). Nothing without the block.
    static void ReleaseBlock();

private:
    sorvo::EngineCorvane* m_engine = nullptr;
};
