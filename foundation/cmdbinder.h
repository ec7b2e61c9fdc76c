// Command bindings: named commands ("ToggleMenuInGame", "ToggleTutorial"...) driven by buttons
// of the input records, so that code asks for a command by name and never names a button.
// Stand-in until command bindings are built: no binding file is read; a command counts as just
// pressed from the moment a host driver presses it (HostPress) until the driver ends that frame
// of input (HostReleaseAll).
#pragma once

class IPT_CommandBinder {
public:
    static constexpr int MAX_PRESSED = 8;
    static constexpr int NAME_SIZE = 32;

    // Whether the command (any case) was just pressed.
    bool bJustPressed(const char* szCommand) const;

    // Presses the command's button for the current frame; names past MAX_PRESSED are dropped.
    void HostPress(const char* szCommand);
    void HostReleaseAll() { m_iPressed = 0; }

private:
    char m_aszPressed[MAX_PRESSED][NAME_SIZE] = {};
    int m_iPressed = 0;
};

// The debugging commands of the whole program.
extern IPT_CommandBinder goCmdBinder;
