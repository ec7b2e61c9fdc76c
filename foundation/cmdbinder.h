// Command bindings: named commands ("ToggleMenuInGame", "Forward"...) driven by the buttons and
// amounts of an input record, so that code asks for a command by name and never names a button.
//
// A binding file has one statement a line, "bind BUTTON COMMAND [FACTOR]"; blanks before a line
// are skipped and lines starting with "#", ";" or "//" are comments. Button names are those of
// the button-name table (any case); command names are compared without regard to case.
#pragma once
#include "foundation/dynarray.h"

struct TCommandProps {
    static constexpr int NAME_SIZE = 32;
    int m_iInput;               // byte of the input record's sections; -1 for an unknown button
    float m_fFactor;            // 1.0 unless the line gives one
    char m_szName[NAME_SIZE];   // as written, at most 31 characters
    unsigned int m_uiCRC;       // CRC of the whole name in lower case
};

class IPT_CommandBinder {
public:
    IPT_CommandBinder();
    ~IPT_CommandBinder();

    // Stores the port (the record of gaInput the queries read) and reads the bindings; a file
    // that cannot be found leaves the binder empty.
    void Init(const char* szFile, int iPort);

    // Held: the command's input byte in the down section is not 0.
    bool bCommand(const char* szCommand) const;
    // The command's input byte in the down section / 255 (the factor is not applied).
    float fCommand(const char* szCommand) const;
    // The binding's factor; 0.0 when the command is not bound.
    float fFact(const char* szCommand) const;
    // The command's input byte in the just-pressed section is not 0.
    bool bJustPressed(const char* szCommand) const;

    // The first binding of the command; null when it has none.
    const TCommandProps* poFind(const char* szCommand) const;
    // The input number of a button name; -1 when no row of the table has it.
    static int iInputOfButton(const char* szButton);

    MEM_DynamicArray<TCommandProps> m_aoBindings;
    int m_iPort = 0;

private:
    // The command's byte in a section of the port's record; -1 when not bound or unknown.
    int iByte(const char* szCommand, int iSection) const;
};

// The debugging commands of the whole program ("data/others/debug/debugcmds.bnd").
extern IPT_CommandBinder goCmdBinder;
// The commands the program asks goCmdBinder for.
constexpr int DEBUG_COMMAND_COUNT = 4;
extern const char* const gaszDebugCommands[DEBUG_COMMAND_COUNT];
