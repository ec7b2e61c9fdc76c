// The menu engine started for a tool as the menu host starts it: the folder mounted as the disc
// (loose files count), the engine's memory block made and selected, the memory hooks pointed at
// it, the console engine made with its client factory and initialised, and the display stack set
// to 640 x 480. Everything goes again, in order, when the object goes.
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

private:
    sorvo::EngineCorvane* m_engine = nullptr;
};
