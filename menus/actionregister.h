// The game's menu actions by name: the 102 rows that every menu host registers with its engine's
// action server, in order. The table lives here, below the classes: the layer that holds an
// action's class installs its factory at start-up (SetFactory), and a row still without one when
// an engine registers the table is reported once by name and makes the engine's do-nothing action.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

class ActionRegister {
public:
    static constexpr int NB_ACTIONS = 102;
    struct TRow {
        const char* szName;
        sorvo::ActionServer::CreateFunction pfCreate;
    };

    // Registers every row with the server, in order (nothing for a null server).
    static void RegisterCustomActions(sorvo::ActionServer* poServer);
    // Installs the factory of the named row; false (and nothing changes) for a name not in the
    // table.
    static bool SetFactory(const char* szName, sorvo::ActionServer::CreateFunction pfCreate);
    // Row i (0 to NB_ACTIONS - 1), or null.
    static const TRow* poGetRow(int i);
    // The row of the name, or -1.
    static int iFindRow(const char* szName);
    // Rows without factory are reported again at the next registration (tests and tools).
    static void ForgetReports();

private:
    static TRow ms_aoRows[NB_ACTIONS];
    static bool ms_abReported[NB_ACTIONS];
};

}  // namespace SorvoCorvane
