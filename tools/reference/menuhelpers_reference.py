#!/usr/bin/env python3
"""Writes tests/menus/menuhelpers_reference.h: reference values for the menu action helpers
computed with Python's own libraries, independently of the game's code.

  - days of every month and weekday of its first day (0 Sunday .. 6 Saturday), 1900-2100, from
    the calendar module;
  - the CRC-32 of the string table "Common" and of every shared text's name, from zlib.

Run once from the repository root when the list of names changes; the output is committed.
"""
import calendar
import os
import sys
import zlib

TABLE = "Common"
NAMES = [
    "M_JANUARY", "M_FEBRUARY", "M_MARCH", "M_APRIL", "M_MAY", "M_JUNE", "M_JULY", "M_AUGUST",
    "M_SEPTEMBER", "M_OCTOBER", "M_NOVEMBER", "M_DECEMBER",
    "M_JAN", "M_FEB", "M_MAR", "M_APR", "M_MAY_SH", "M_JUN", "M_JUL", "M_AUG", "M_SEP", "M_OCT",
    "M_NOV", "M_DEC",
    "DAY_NUMBER_STR",
    "F_CARDIO", "F_CORE", "F_LOWER", "F_UPPER",
    "SSP_BURN", "SSP_STRENGTH", "SSP_TONE", "SSP_WEIGHT",
    "SS_ARMS", "SS_BACK", "SS_BREAST", "SS_GLUTES", "SS_LEGS", "SS_SHOULDER", "SS_STOMACH", "SS_BELT",
    "BS_ANALAZING", "BS_BODYSCAN", "BS_INPROGRESS", "BS_SILHOUETTE", "VSP_ADJUST",
]
FIRST_YEAR, LAST_YEAR = 1900, 2100


def crc(name):
    return zlib.crc32(name.encode("ascii")) & 0xFFFFFFFF


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "tests", "menus", "menuhelpers_reference.h")
    lines = [
        "// Written by tools/reference/menuhelpers_reference.py (Python's calendar and zlib); do not edit.",
        "#pragma once",
        "",
        "namespace menuhelpers_reference {",
        "",
        "struct TMonth {",
        "    int iYear, iMonth, iDays, iFirstWeekday;  // weekday 0 Sunday .. 6 Saturday",
        "};",
        "",
        "inline constexpr TMonth MONTHS[] = {",
    ]
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        row = []
        for month in range(1, 13):
            first, days = calendar.monthrange(year, month)  # first: 0 Monday .. 6 Sunday
            row.append("{%d, %d, %d, %d}," % (year, month, days, (first + 1) % 7))
        lines.append("    " + " ".join(row[:6]))
        lines.append("    " + " ".join(row[6:]))
    lines += [
        "};",
        "",
        "struct TName {",
        "    const char* szName;",
        "    unsigned int uiCRC;",
        "};",
        "",
        "inline constexpr unsigned int COMMON_TABLE_CRC = 0x%08X;  // \"%s\"" % (crc(TABLE), TABLE),
        "",
        "inline constexpr TName COMMON_NAMES[] = {",
    ]
    lines += ['    {"%s", 0x%08X},' % (name, crc(name)) for name in NAMES]
    lines += ["};", "", "}  // namespace menuhelpers_reference", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))
    print("wrote", out)


if __name__ == "__main__":
    sys.exit(main())
