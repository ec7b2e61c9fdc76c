// The progress charts: the calendar's chart page (the last five body weights or area
// performances) and the results page's calories chart (a reading every five minutes).
//
// "SetCalendarChartValues" computes the calendar chart's points (the last five records that have a
// value, no more than there are: a player with two weighings sees two points, none padded) into
// one record that lives as long as the program and publishes a pointer to it as
// "CalendarChartData"; its element "No_Data" shows while there is no point. The workout statistics
// publish the calories record as "CaloriesChartData". The two drawing actions draw their record
// over the "Target" element's box after the page is drawn: a background, a band from point to
// point, a square on each point and the labels, through gDC and the raster text. Both share the
// point geometry and the drawing of bands and squares; what differs is in a style table.
//
// A chart without a point draws nothing; a lone point stands in the middle. With a top value of 0
// or less every point lies on the bottom edge. Lines and quads go to the
// display context in batches of at most 1024 and the calories' labels in text runs of at most 256,
// so that the largest charts fit its memory.
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/document/action.h"
#include "workout/dates.h"

class CRasterFont;

namespace SorvoCorvane {

struct CalendarChartData {
    int iMax;           // the value at the top edge
    int iNbValues;      // points; 0 to 5 from SetCalendarChartValues
    int* piValues;      // oldest first
    int iNbDateLabels;  // the first point's date is labelled too when this equals iNbValues
    TDatetime* poDates;
};

constexpr int CALENDAR_CHART_POINTS = 5;
constexpr int CHART_MAX_RECORDS = 900;  // history and fitness evaluations counted at most

// Point i of n over the chart rectangle: x = s * i + left with s = (right - left) / (n - 1) in
// integers (n of 2 or more; a lone point in the middle); y from the value's share of iMax,
// clamped to the rectangle, the bottom edge when iMax is 0 or less.
float fChartPointX(const sorvo::Rect2D<short>& roChart, int iCount, int i);
float fChartPointY(const sorvo::Rect2D<short>& roChart, int iMax, int iValue);

// The raster text call every chart label goes through (tests record it).
extern void (*gpfChartTextXY)(float fX, float fY, const char* szText, bool bBeginEnd, bool bInPixels);

// "Type" 0 weight, 1 cardio, 2 upper body, 3 lower body, 4 core, and the five buttons.
class ActionSetCalendarChartValues : public sorvo::Action {
    SORVO_OBJECT(ActionSetCalendarChartValues, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    bool OnEnter() override { return false; }

    static int m_iValues[CALENDAR_CHART_POINTS];
    static TDatetime m_oDates[CALENDAR_CHART_POINTS];
    static CalendarChartData m_oChartData;
};

// Selects "weight_button" and deselects the other four.
class ActionSetInitialCalendarChart : public sorvo::Action {
    SORVO_OBJECT(ActionSetInitialCalendarChart, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// "Target": draws "CalendarChartData" in the font ms_poFont (the game's global font, handed down
// at start-up; null: the default font).
class ActionDrawCalendarChart : public sorvo::Action {
    SORVO_OBJECT(ActionDrawCalendarChart, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool OnPreDraw() override { return false; }
    bool OnPostDraw() override;

    static CRasterFont* ms_poFont;
};

// "Target": draws "CaloriesChartData" (ActionDrawCaloriesChart::ChartData, menus/) in the font
// current when the page is drawn; nothing with fewer than two readings.
class ActionDrawCaloriesChartPage : public sorvo::Action {
    SORVO_OBJECT(ActionDrawCaloriesChartPage, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool OnPreDraw() override { return false; }
    bool OnPostDraw() override;
};

// Gives the charts' rows of the game's action table their factories (at start-up).
void InstallChartActions();

}  // namespace SorvoCorvane
