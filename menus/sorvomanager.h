// The menu host inside the game: the menu engine with the game's pages, and the named values the
// game passes to the menu actions (user data).
// Stand-in until the game menus are built: only the user data is kept, in a fixed table (no
// allocation, so values set during a phase outlive the phase's memory blocks), and the body-part
// picker is embedded (no page drives it yet).
#pragma once
#include "menu_engine/core/variant.h"
#include "vision/shapeselectormat.h"

namespace SorvoCorvane {

// The 3-D panels of the menu pages. Stand-in until the game menus are built: no page makes one.
struct Sorvo3DPanels {
    int iCount = 0;
};

// Draws the panels in the current view. Stand-in: nothing to draw.
class Sorvo3DController {
public:
    static void Render(const Sorvo3DPanels& roPanels) { (void)roPanels; }
};

class SorvoManager {
public:
    static SorvoManager& GetSingleton();

    static constexpr int MAX_USER_DATA = 32;
    static constexpr int NAME_SIZE = 64;

    // Stores the value under the name, replacing one of the same name. A name too long for the
    // table, or a new name with the table full, is reported and not stored.
    void SetUserData(const sorvo::BasicString<char>& name, sorvo::Variant value);
    // The value stored under the name, or null.
    const sorvo::Variant* poGetUserData(const sorvo::BasicString<char>& name) const;
    // Forgets every value.
    void ClearUserData() { m_iUserDataCount = 0; }
    const Sorvo3DPanels& roGet3DPanels() const { return m_o3DPanels; }
    // The body-part picker the body-part pages drive.
    CShapeSelectorMat& GetShapeSelector() { return m_oShapeSelectorMat; }

private:
    struct TItem {
        char szName[NAME_SIZE];
        sorvo::Variant oValue;
    };
    // The item of the name, or -1.
    int iFind(const sorvo::BasicString<char>& name) const;

    TItem m_aoUserData[MAX_USER_DATA];
    int m_iUserDataCount = 0;
    Sorvo3DPanels m_o3DPanels;
    CShapeSelectorMat m_oShapeSelectorMat;
};

// The calories chart of the results page reads this record, published as "CaloriesChartData".
struct ActionDrawCaloriesChart {
    struct ChartData {
        int iMaxValue;        // the highest reading
        unsigned int uiCount;  // readings
        int* piValues;         // the readings, whole kilocalories
    };
};

}  // namespace SorvoCorvane
