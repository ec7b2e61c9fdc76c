// Scan points as text, for the tools: one point a line, "INDEX X Y" with X and Y fractions of the
// scan picture (0 to 1, y growing downwards). Blank lines and lines starting with '#' are skipped;
// points not listed are (0, 0).
#pragma once

#include <cstddef>
#include <string>

#include "foundation/maths.h"

// Reads the text into the points (iCount of them). On a bad line the points are untouched, the
// result is false and *piLine and *pszError say where (1-based) and what is wrong.
bool bParseScanPoints(const char* pcText, size_t uiSize, MTH_CPoint3* poPoints, int iCount, int* piLine,
                      std::string* pszError);
