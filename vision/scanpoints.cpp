/*
 * Reads scan points from text, line by line, into a scratch list that is copied to the caller once
 * the whole text has passed. Word cuts a line into fields and bFraction converts the coordinates;
 * the first bad line ends the reading through Fail.
 */
#include "vision/scanpoints.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The next blank-separated word of the line from *pi; empty at its end.
std::string Word(const std::string& roLine, size_t* pi) {
    while (*pi < roLine.size() && (roLine[*pi] == ' ' || roLine[*pi] == '\t' || roLine[*pi] == '\r')) ++*pi;
    const size_t uiStart = *pi;
    while (*pi < roLine.size() && roLine[*pi] != ' ' && roLine[*pi] != '\t' && roLine[*pi] != '\r') ++*pi;
    return roLine.substr(uiStart, *pi - uiStart);
}

// The whole word must be a number: "0.5x" leaves a rest at pcEnd and fails.
bool bFraction(const std::string& roWord, float* pfOut) {
    if (roWord.empty()) return false;
    char* pcEnd = nullptr;
    errno = 0;
    const float f = std::strtof(roWord.c_str(), &pcEnd);
    // The finite test is needed for NaN, which would slip through both range comparisons.
    if (errno || *pcEnd || !std::isfinite(f) || f < 0.0f || f > 1.0f) return false;
    *pfOut = f;
    return true;
}

}  // namespace

bool bParseScanPoints(const char* pcText, size_t uiSize, MTH_CPoint3* poPoints, int iCount, int* piLine,
                      std::string* pszError) {
    // A negative count gives an empty list, so that any index is then refused.
    std::vector<MTH_CPoint3> aoPoints(static_cast<size_t>(iCount > 0 ? iCount : 0), MTH_CPoint3(0.0f, 0.0f, 0.0f));
    std::vector<bool> abSeen(aoPoints.size(), false);
    int iLine = 0;
    size_t i = 0;
    auto Fail = [&](const std::string& roWhat) {
        if (piLine) *piLine = iLine;
        if (pszError) *pszError = roWhat;
        return false;
    };
    while (i < uiSize) {
        size_t uiEnd = i;
        while (uiEnd < uiSize && pcText[uiEnd] != '\n') ++uiEnd;
        const std::string oLine(pcText + i, uiEnd - i);
        // May step one past uiSize when the last line has no newline; the loop's test allows for
        // that.
        i = uiEnd + 1;
        ++iLine;
        // The number conversions stop at a zero byte and would overlook whatever follows it.
        if (oLine.find('\0') != std::string::npos) return Fail("a zero byte in the line");
        size_t uiPos = 0;
        const std::string oIndex = Word(oLine, &uiPos);
        // A skipped line still counts, so the reported line number matches the text.
        if (oIndex.empty() || oIndex[0] == '#') continue;
        char* pcEnd = nullptr;
        errno = 0;
        const long lIndex = std::strtol(oIndex.c_str(), &pcEnd, 10);
        if (errno || *pcEnd || lIndex < 0 || lIndex >= iCount)
            return Fail("'" + oIndex + "' is not a point index (0 to " + std::to_string(iCount - 1) + ")");
        if (abSeen[static_cast<size_t>(lIndex)]) return Fail("point " + oIndex + " is given twice");
        float fX = 0.0f, fY = 0.0f;
        const std::string oX = Word(oLine, &uiPos), oY = Word(oLine, &uiPos);
        if (oX.empty() || oY.empty()) return Fail("expected 'INDEX X Y'");
        if (!bFraction(oX, &fX)) return Fail("x '" + oX + "' is not a fraction from 0 to 1");
        if (!bFraction(oY, &fY)) return Fail("y '" + oY + "' is not a fraction from 0 to 1");
        if (!Word(oLine, &uiPos).empty()) return Fail("more than 'INDEX X Y' on the line");
        aoPoints[static_cast<size_t>(lIndex)] = MTH_CPoint3(fX, fY, 0.0f);
        abSeen[static_cast<size_t>(lIndex)] = true;
    }
    // Reached when no line failed; points not listed are overwritten with (0, 0).
    for (size_t k = 0; k < aoPoints.size(); ++k) poPoints[k] = aoPoints[k];
    return true;
}
