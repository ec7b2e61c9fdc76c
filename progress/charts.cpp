#include "progress/charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "menu_engine/core/variant.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "render/display/displaycontext.h"
#include "render/text/rasterfont.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionSetCalendarChartValues, sorvo::Action);
SORVO_DEFINE_TYPE(ActionSetInitialCalendarChart, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDrawCalendarChart, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDrawCaloriesChartPage, sorvo::Action);

int ActionSetCalendarChartValues::m_iValues[CALENDAR_CHART_POINTS] = {};
TDatetime ActionSetCalendarChartValues::m_oDates[CALENDAR_CHART_POINTS] = {};
CalendarChartData ActionSetCalendarChartValues::m_oChartData = {0, CALENDAR_CHART_POINTS, m_iValues, 0, m_oDates};
CRasterFont* ActionDrawCalendarChart::ms_poFont = nullptr;
void (*gpfChartTextXY)(float, float, const char*, bool, bool) = RASTER_TextXY;

namespace {

using H = KelvrinActionHelper;

constexpr const char* kCalendarChartKey = "CalendarChartData";
constexpr const char* kCaloriesChartKey = "CaloriesChartData";
constexpr int FIRST_CHART_CONTROLLER = 0;
constexpr const char* const kButtons[CALENDAR_CHART_POINTS] = {"weight_button", "cardio_button", "upper_button",
                                                               "lower_button", "core_button"};
// The history's area of each performance chart, by "Type" 1 to 4.
constexpr int kAreaOfType[4] = {0, 1, 3, 2};
constexpr float LABEL_SCALE = 1.3f;
constexpr float CALENDAR_TEXT_SCALE = 0.65f;
constexpr float DATE_LINE_STEP = 1.7f;

int iClampedChartCount(int iCount) {
    return iCount < 0 ? 0 : (iCount > CHART_MAX_RECORDS ? CHART_MAX_RECORDS : iCount);
}

// 100 times a performance of 0.0 or more, truncated; saturated far beyond any real value.
int iPercent(float fPerformance) {
    const float f = 100.0f * fPerformance;
    return f >= 2147483520.0f ? 2147483520 : static_cast<int>(f);
}

void SelectButtons(sorvo::Element* const (&apoButtons)[CALENDAR_CHART_POINTS], int iSelected) {
    for (int i = 0; i < CALENDAR_CHART_POINTS; ++i) {
        sorvo::Focusable* poButton = apoButtons[i] ? sorvo::cast<sorvo::Focusable>(apoButtons[i]) : nullptr;
        if (poButton) poButton->SetSelected(FIRST_CHART_CONTROLLER, i == iSelected);
    }
}

void ReadButtons(const sorvo::UserData& roData, sorvo::Element* (&apoButtons)[CALENDAR_CHART_POINTS]) {
    for (int i = 0; i < CALENDAR_CHART_POINTS; ++i) apoButtons[i] = H::GetParamElement(roData, kButtons[i]);
}

// The published record of the key, or null.
void* pvPublished(const char* szKey) {
    sorvo::Variant oValue;
    if (!H::GetUserData(szKey, oValue, false) || oValue.GetType() != sorvo::Variant::TYPE_POINTER) return nullptr;
    return oValue.GetPointer();
}

// The axis-aligned box around the target's widget; false without target or widget.
bool bTargetRect(const sorvo::UserData& roData, sorvo::Rect2D<short>& roOuter) {
    sorvo::Element* poTarget = H::GetParamElement(roData, "Target");
    const sorvo::Widget* poWidget = poTarget ? poTarget->GetWidget() : nullptr;
    if (!poWidget) return false;
    sorvo::BoundingBox oBox;
    poWidget->GetBoundingBox(oBox);
    oBox.GetRect(roOuter);
    return true;
}

// What differs between the two charts.
struct TChartStyle {
    int iFewestPoints;         // the background and the points are drawn from this many points on
    bool bBackgroundLighting;  // lighting and fog switched off with texturing and depth test
    bool bGridAtPoints;        // else five lines at the quarters of the width
    E3D_Color oFill, oGrid, oBand, oPoint;
};

const TChartStyle kCalendarStyle = {1, true, false, E3D_Color(0.67f, 0.49f, 0.79f, 0.95f),
                                    E3D_Color(0.81f, 0.75f, 0.89f, 1.0f), E3D_Color(0.42f, 0.32f, 0.65f, 1.0f),
                                    E3D_Color(1.0f, 0.25f, 0.54f, 1.0f)};
const TChartStyle kCaloriesStyle = {2, false, true, E3D_Color(0.71f, 0.61f, 0.77f, 0.95f),
                                    E3D_Color(0.81f, 0.71f, 0.87f, 1.0f), E3D_Color(0.87f, 0.79f, 0.96f, 1.0f),
                                    E3D_Color(1.0f, 0.0f, 0.0f, 1.0f)};

struct TChart {
    sorvo::Rect2D<short> oRect;
    int iMax;
    int iCount;
    const int* piValues;
    float fX(int i) const { return fChartPointX(oRect, iCount, i); }
    float fY(int i) const { return fChartPointY(oRect, iMax, piValues[i]); }
};

void Vertex(float fX, float fY) { gDC->Vertex2f(fX, fY); }

// Quads or lines drawn in batches of at most BATCH_SIZE: the display context holds a batch's
// vertices in its own memory, which the largest charts (86,400 readings) would overflow at once.
class Batch {
public:
    static constexpr int BATCH_SIZE = 1024;
    explicit Batch(bool bQuads) : m_bQuads(bQuads) { Begin(); }
    ~Batch() { End(); }
    // Before each quad or line.
    void Next() {
        if (m_iCount++ == 0 || (m_iCount - 1) % BATCH_SIZE != 0) return;
        End();
        Begin();
    }

private:
    void Begin() { m_bQuads ? gDC->BeginQuad() : gDC->BeginLine(); }
    void End() { m_bQuads ? gDC->EndQuad() : gDC->EndLine(); }
    bool m_bQuads;
    int m_iCount = 0;
};

void Quad(float fLeft, float fTop, float fRight, float fBottom) {
    Vertex(fLeft, fTop), Vertex(fRight, fTop), Vertex(fRight, fBottom), Vertex(fLeft, fBottom);
}

// Texturing, depth test, lighting, fog and alpha test off even where the context has them off.
void ForceFlatState() {
    gDC->m_bForce = 1;
    for (E3D_ESetting e : {E3D_S_TEXTURE, E3D_S_DEPTH_TEST, E3D_S_LIGHTING, E3D_S_FOG, E3D_S_ALPHA_TEST}) gDC->Disable(e);
    gDC->m_bForce = 0;
}

void DrawBackground(const TChart& c, const TChartStyle& s) {
    if (c.iCount < s.iFewestPoints) return;
    const sorvo::Rect2D<short>& r = c.oRect;
    gDC->Disable(E3D_S_TEXTURE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    if (s.bBackgroundLighting) {
        gDC->Disable(E3D_S_LIGHTING);
        gDC->Disable(E3D_S_FOG);
    }
    gDC->Color(s.oFill);
    gDC->BeginQuad();
    Quad(r.left, r.top, r.right, r.bottom);
    gDC->EndQuad();
    gDC->Color(s.oGrid);
    gDC->SetLineWidth(2.0f);
    Batch oLines(false);
    if (s.bGridAtPoints) {
        // Points closer than a pixel share an x (the step is whole pixels); their lines are one.
        for (int i = 0; i < c.iCount; ++i)
            if (i == 0 || c.fX(i) != c.fX(i - 1)) oLines.Next(), Vertex(c.fX(i), r.top), Vertex(c.fX(i), r.bottom);
    } else {
        const int iQuarter = (r.right - r.left) / 4;
        for (int k = 0; k <= 4; ++k) {
            const float fX = static_cast<float>(r.left + k * iQuarter);
            oLines.Next(), Vertex(fX, r.top), Vertex(fX, r.bottom);
        }
    }
}

void DrawLines(const TChart& c, const TChartStyle& s) {
    if (c.iCount < 2) return;
    constexpr float HALF_HEIGHT = 1.5f;
    gDC->Color(s.oBand);
    ForceFlatState();
    gDC->SetLineWidth(4.0f);
    Batch oQuads(true);
    for (int i = 1; i < c.iCount; ++i) {
        const float fX0 = c.fX(i - 1), fY0 = c.fY(i - 1), fX1 = c.fX(i), fY1 = c.fY(i);
        if (fX0 == fX1) continue;  // a band of no width covers no pixel
        oQuads.Next();
        Vertex(fX0, fY0 + HALF_HEIGHT), Vertex(fX0, fY0 - HALF_HEIGHT);
        Vertex(fX1, fY1 - HALF_HEIGHT), Vertex(fX1, fY1 + HALF_HEIGHT);
    }
}

void DrawPoints(const TChart& c, const TChartStyle& s) {
    if (c.iCount < s.iFewestPoints) return;
    constexpr float HALF_SIZE = 3.0f;
    gDC->Color(s.oPoint);
    ForceFlatState();
    gDC->SetPointSize(6.0f);
    Batch oQuads(true);
    auto square = [&](float fX, float fTop, float fBottom) {
        oQuads.Next();
        Vertex(fX - HALF_SIZE, fTop), Vertex(fX - HALF_SIZE, fBottom);
        Vertex(fX + HALF_SIZE, fBottom), Vertex(fX + HALF_SIZE, fTop);
    };
    // Points closer than a pixel share an x. The squares of such a column, all of one colour, are
    // drawn as the union they cover: squares whose tops lie in one pixel row overlap, so each row
    // keeps the span of its squares, and the rows' spans are joined from the top down.
    constexpr int MAX_ROWS = 1024;
    struct TSpan {
        float fTop, fBottom;
    };
    TSpan aoRows[MAX_ROWS];
    const int iTop = c.oRect.top, iRows = c.oRect.bottom - c.oRect.top + 1;
    for (int i = 0; i < c.iCount;) {
        const float fX = c.fX(i);
        int iEnd = i + 1;
        while (iEnd < c.iCount && c.fX(iEnd) == fX) ++iEnd;
        if (iEnd - i == 1 || iRows <= 0 || iRows > MAX_ROWS) {
            for (; i < iEnd; ++i) square(fX, c.fY(i) - HALF_SIZE, c.fY(i) + HALF_SIZE);
            continue;
        }
        for (int r = 0; r < iRows; ++r) aoRows[r] = {1e30f, -1e30f};
        for (; i < iEnd; ++i) {
            const float fY = c.fY(i);
            const int r = std::max(0, std::min(iRows - 1, static_cast<int>(std::floor(fY)) - iTop));
            aoRows[r].fTop = std::min(aoRows[r].fTop, fY - HALF_SIZE);
            aoRows[r].fBottom = std::max(aoRows[r].fBottom, fY + HALF_SIZE);
        }
        TSpan oOpen = {0.0f, -1e30f};
        for (int r = 0; r < iRows; ++r) {
            const TSpan& roRow = aoRows[r];
            if (roRow.fTop > roRow.fBottom) continue;
            if (roRow.fTop <= oOpen.fBottom) {
                oOpen.fBottom = std::max(oOpen.fBottom, roRow.fBottom);
                continue;
            }
            if (oOpen.fBottom > -1e30f) square(fX, oOpen.fTop, oOpen.fBottom);
            oOpen = roRow;
        }
        if (oOpen.fBottom > -1e30f) square(fX, oOpen.fTop, oOpen.fBottom);
    }
}

std::string Number(const char* szFormat, int i) {
    char acText[16];
    std::snprintf(acText, sizeof acText, szFormat, i);
    return acText;
}

void ChartText(float fX, float fY, const std::string& roText) { gpfChartTextXY(fX, fY, roText.c_str(), false, true); }

int iWidth(const std::string& roText) { return RASTER_iGetTextLen(roText.c_str(), -1); }

// Point i's value label fX left of the point, clamped between the outer rectangle's top and bottom.
void ValueLabel(const TChart& c, const sorvo::Rect2D<short>& roOuter, int iFontHeight, int i, float fLeft) {
    const std::string oLabel = Number("%d", c.piValues[i]);
    float fY = c.fY(i) - (static_cast<float>(iFontHeight) * LABEL_SCALE + 4.0f);
    if (fY < roOuter.top) fY = roOuter.top;
    if (fY > roOuter.bottom) fY = roOuter.bottom;
    ChartText(c.fX(i) - fLeft, fY, oLabel);
}

// The points with a value label: the middle one, and the last when there are more than two (-1:
// none).
std::array<int, 2> ValueLabelPoints(int iCount) { return {iCount / 2, iCount > 2 ? iCount - 1 : -1}; }

std::string ShortMonth(int iMonth) {
    static const sorvo::StringResourceExternalId kaMonths[12] = {
        sorvo::M_JAN, sorvo::M_FEB, sorvo::M_MAR, sorvo::M_APR, sorvo::M_MAY_SH, sorvo::M_JUN,
        sorvo::M_JUL, sorvo::M_AUG, sorvo::M_SEP, sorvo::M_OCT, sorvo::M_NOV,    sorvo::M_DEC};
    if (iMonth < 1 || iMonth > 12) return {};
    const sorvo::BasicString<unsigned short>* poText = H::FindText(kaMonths[iMonth - 1]);
    std::string oText;
    if (poText)
        for (size_t i = 0; i < poText->size(); ++i) oText += static_cast<char>((*poText)[i] & 0xFF);
    return oText;
}

// Day, short month and year centred under the point.
void DateLabel(const TChart& c, const TDatetime& roDate, int iFontHeight, int i) {
    const float fX = c.fX(i), fBottom = c.oRect.bottom, fStep = static_cast<float>(iFontHeight) / DATE_LINE_STEP;
    const std::string aoLines[3] = {Number("%d", roDate.m_usDay), ShortMonth(roDate.m_usMonth),
                                    Number("%02d", roDate.m_usYear)};
    for (int k = 0; k < 3; ++k)
        ChartText(fX - static_cast<float>(iWidth(aoLines[k]) / 2), fBottom + static_cast<float>(k) * fStep, aoLines[k]);
}

void DrawCalendarText(const TChart& c, const sorvo::Rect2D<short>& roOuter, int iFontHeight,
                      const CalendarChartData& roData) {
    if (c.iCount < 1) return;
    gDC->Disable(E3D_S_TEXTURE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    RASTER_SetScaling(CALENDAR_TEXT_SCALE);
    RASTER_Begin();
    const float fHeight = static_cast<float>(RASTER_iGetCurFontHeight());
    const std::string oMax = Number("%d", c.iMax);
    ChartText(static_cast<float>(c.oRect.left - iWidth(oMax) - 7), c.oRect.top - 0.5f * fHeight, oMax);
    if (roData.poDates) {
        if (roData.iNbDateLabels == c.iCount) DateLabel(c, roData.poDates[0], iFontHeight, 0);
        DateLabel(c, roData.poDates[c.iCount - 1], iFontHeight, c.iCount - 1);
    }
    for (int i : ValueLabelPoints(c.iCount))
        if (i >= 0) ValueLabel(c, roOuter, iFontHeight, i, 0.5f * LABEL_SCALE * static_cast<float>(iWidth(Number("%d", c.piValues[i]))));
    RASTER_SetScaling(1.0f);
    RASTER_End();
}

void DrawCaloriesText(const TChart& c, const sorvo::Rect2D<short>& roOuter, int iFontHeight) {
    if (c.iCount < 2) return;
    // The glyphs of a text run go to the display context as one batch: the time labels of the
    // largest charts (28,800) are drawn TEXT_BATCH to a run so that a batch fits its memory.
    constexpr int TEXT_BATCH = 256;
    gDC->Disable(E3D_S_TEXTURE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    RASTER_Begin();
    ChartText(roOuter.left + 4.0f, roOuter.top + 4.0f, Number("%d", c.iMax));
    for (int i = 0; i < c.iCount; i += 3) {
        if (i > 0 && i / 3 % TEXT_BATCH == 0) RASTER_End(), RASTER_Begin();
        // Points closer than a pixel share an x: the labels of a column would all lie on its
        // first one, a blot of figures nobody can read; only that first one is drawn.
        if (i > 0 && c.fX(i) == c.fX(i - 3)) continue;
        const std::string oMinutes = Number("%d", 5 * i);
        ChartText(c.fX(i) - static_cast<float>(iWidth(oMinutes) / 2), c.oRect.bottom, oMinutes);
    }
    RASTER_SetScaling(LABEL_SCALE);
    for (int i : ValueLabelPoints(c.iCount))
        if (i >= 0) ValueLabel(c, roOuter, iFontHeight, i, static_cast<float>(iWidth(Number("%d", c.piValues[i])) / 2));
    RASTER_SetScaling(1.0f);
    RASTER_End();
}

// The chart rectangle inside the outer one: in by the width of "0000" left and right and by the
// font height top and bottom.
TChart Chart(const sorvo::Rect2D<short>& roOuter, int iTextWidth, int iFontHeight, int iMax, int iCount,
             const int* piValues) {
    TChart c;
    c.oRect = sorvo::Rect2D<short>(static_cast<short>(roOuter.left + iTextWidth),
                                   static_cast<short>(roOuter.right - iTextWidth),
                                   static_cast<short>(roOuter.top + iFontHeight),
                                   static_cast<short>(roOuter.bottom - iFontHeight));
    c.iMax = iMax, c.iCount = iCount, c.piValues = piValues;
    return c;
}

}  // namespace

float fChartPointX(const sorvo::Rect2D<short>& roChart, int iCount, int i) {
    if (iCount < 2) return static_cast<float>((roChart.left + roChart.right) / 2);
    const int iStep = static_cast<short>(roChart.right - roChart.left) / (iCount - 1);
    return static_cast<float>(iStep) * static_cast<float>(i) + static_cast<float>(roChart.left);
}

float fChartPointY(const sorvo::Rect2D<short>& roChart, int iMax, int iValue) {
    const float fTop = roChart.top, fBottom = roChart.bottom;
    if (iMax <= 0) return fBottom;
    float fY = (1.0f - static_cast<float>(iValue) / static_cast<float>(iMax)) * (fBottom - fTop) + fTop;
    if (fY < fTop) fY = fTop;
    if (fY > fBottom) fY = fBottom;
    return fY;
}

bool ActionSetCalendarChartValues::Execute(sorvo::ActionIOState*, bool&) {
    const int iType = H::GetParamInteger(*this, "Type", -1);
    sorvo::Element* apoButtons[CALENDAR_CHART_POINTS];
    ReadButtons(*this, apoButtons);
    if (iType >= 0 && iType < CALENDAR_CHART_POINTS) SelectButtons(apoButtons, iType);

    // Taken newest first: positions 4, 3, ... so they stand oldest first at the end.
    const CProfile* poProfile = H::GetCurrentProfile();
    int iTaken = 0, iMax = 0;
    auto Take = [&](int iValue, const TDatetime& roDate) {
        m_iValues[CALENDAR_CHART_POINTS - 1 - iTaken] = iValue;
        m_oDates[CALENDAR_CHART_POINTS - 1 - iTaken] = roDate;
        ++iTaken;
    };
    if (iType == 0) {
        const bool bMetric = poProfile->m_iMetricalSystem == 0;
        for (int i = iClampedChartCount(poProfile->m_iNumPhysChal) - 1; i >= 0 && iTaken < CALENDAR_CHART_POINTS; --i) {
            const TOnePhysChal& roRecord = poProfile->m_aoPhysChal[i];
            const int iValue = bMetric ? H::iKilogramsFromPounds(static_cast<float>(roRecord.m_iWeight)) : roRecord.m_iWeight;
            if (iTaken == 0 || iValue > iMax) iMax = iValue;
            Take(iValue, roRecord.m_oDate);
        }
    } else if (iType >= 1 && iType < CALENDAR_CHART_POINTS) {
        const int iArea = kAreaOfType[iType - 1];
        iMax = 100;
        for (int i = iClampedChartCount(poProfile->m_iNumWorkouts) - 1; i >= 0 && iTaken < CALENDAR_CHART_POINTS; --i) {
            const TOneWorkout& roRecord = poProfile->m_aoHistory[i];
            const float fPerformance = roRecord.m_afAreaPerformance[iArea];
            if (roRecord.m_bOutsideActivity != 0 || !(fPerformance >= 0.0f)) continue;
            Take(iPercent(fPerformance), roRecord.m_oDate);
        }
    }
    // The points taken stand at the end, oldest first: moved to the front, no point padded in.
    const int iFirst = CALENDAR_CHART_POINTS - iTaken;
    for (int i = 0; i < iTaken; ++i) m_iValues[i] = m_iValues[iFirst + i], m_oDates[i] = m_oDates[iFirst + i];
    if (sorvo::Element* poNoData = H::GetParamElement(*this, "No_Data")) poNoData->SetVisible(iTaken == 0);

    m_oChartData.iMax = iMax;
    m_oChartData.iNbValues = iTaken;
    m_oChartData.piValues = m_iValues;
    m_oChartData.poDates = m_oDates;
    sorvo::Variant oValue;
    oValue.SetPointer(&m_oChartData);
    H::SetUserData(kCalendarChartKey, oValue);
    return false;
}

bool ActionSetInitialCalendarChart::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* apoButtons[CALENDAR_CHART_POINTS];
    ReadButtons(*this, apoButtons);
    SelectButtons(apoButtons, 0);
    return false;
}

bool ActionDrawCalendarChart::OnPostDraw() {
    sorvo::Rect2D<short> oOuter;
    const auto* poData = static_cast<const CalendarChartData*>(pvPublished(kCalendarChartKey));
    if (!gDC || !poData || !bTargetRect(*this, oOuter)) return false;
    CRasterFont* poSaved = RASTER_poGetCurrentRasterFont();
    RASTER_SetFont(ms_poFont);
    const int iTextWidth = RASTER_iGetTextLen("0000", -1), iFontHeight = RASTER_iGetCurFontHeight();
    const int iCount = poData->piValues ? poData->iNbValues : 0;
    const TChart c = Chart(oOuter, iTextWidth, iFontHeight, poData->iMax, iCount, poData->piValues);
    DrawBackground(c, kCalendarStyle);
    DrawLines(c, kCalendarStyle);
    DrawPoints(c, kCalendarStyle);
    DrawCalendarText(c, oOuter, iFontHeight, *poData);
    RASTER_SetFont(poSaved);
    return false;
}

bool ActionDrawCaloriesChartPage::OnPostDraw() {
    sorvo::Rect2D<short> oOuter;
    const auto* poData = static_cast<const ActionDrawCaloriesChart::ChartData*>(pvPublished(kCaloriesChartKey));
    if (!gDC || !poData || !bTargetRect(*this, oOuter)) return false;
    const int iTextWidth = RASTER_iGetTextLen("0000", -1), iFontHeight = RASTER_iGetCurFontHeight();
    const unsigned int uiLimit = 86400u;  // the workout statistics' readings at most
    const int iCount = poData->piValues ? static_cast<int>(poData->uiCount < uiLimit ? poData->uiCount : uiLimit) : 0;
    const TChart c = Chart(oOuter, iTextWidth, iFontHeight, poData->iMaxValue, iCount, poData->piValues);
    DrawBackground(c, kCaloriesStyle);
    DrawLines(c, kCaloriesStyle);
    DrawPoints(c, kCaloriesStyle);
    DrawCaloriesText(c, oOuter, iFontHeight);
    return false;
}

sorvo::Action* ActionSetCalendarChartValues::CreateObject() { return new ActionSetCalendarChartValues; }
sorvo::Action* ActionSetInitialCalendarChart::CreateObject() { return new ActionSetInitialCalendarChart; }
sorvo::Action* ActionDrawCalendarChart::CreateObject() { return new ActionDrawCalendarChart; }
sorvo::Action* ActionDrawCaloriesChartPage::CreateObject() { return new ActionDrawCaloriesChartPage; }

void InstallChartActions() {
    ActionRegister::SetFactory("SetCalendarChartValues", ActionSetCalendarChartValues::CreateObject);
    ActionRegister::SetFactory("SetInitialCalendarChart", ActionSetInitialCalendarChart::CreateObject);
    ActionRegister::SetFactory("DrawCalendarChart", ActionDrawCalendarChart::CreateObject);
    ActionRegister::SetFactory("DrawCaloriesChart", ActionDrawCaloriesChartPage::CreateObject);
}

}  // namespace SorvoCorvane
