// The disc a tool reads the game's data from: a folder given on the command line, or the demo
// disc written into a temporary folder that goes with the object. Opening it lays out the game
// memory, mounts the folder (loose files count as well as archives), adds the game-data archive
// and reads the exercise database.
#pragma once
#include <string>

class ToolGameDisc {
public:
    ToolGameDisc() = default;
    ~ToolGameDisc();
    ToolGameDisc(const ToolGameDisc&) = delete;
    ToolGameDisc& operator=(const ToolGameDisc&) = delete;

    // discDir null: the demo disc. False with a message when the disc cannot be had. From here
    // on the errors the game reports are gathered (Errors()) instead of stopping the program.
    bool Open(const char* discDir, std::string& error);
    // The errors reported since Open, one per line; empty when there were none.
    static const std::string& Errors();
    // From here on the game's errors are gathered into Errors() (as Open does).
    static void GatherErrors();

private:
    std::string m_tempDir;
};
