// fctool menu ease TYPE FROM TO --at T... [--as float|short|char|uchar]
//   the menu interpolator's blend of FROM and TO at each ratio T along the curve TYPE ("None",
//   "Linear", "Square", "Root", "Sin", "Circle", "CircleDecel", any case), one value a line, so a
//   curve can be looked at; values as the type given (float by default).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <string>
#include <vector>

#include "menu_engine/core/util.h"
#include "menu_engine/states/interpolator.h"
#include "tools/fctool/menu_command.h"

namespace cmd_menu_ease {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool menu ease TYPE FROM TO --at T... [--as float|short|char|uchar]\n");
    return 2;
}

// The number, or false with a message naming the argument.
bool Number(const char* szText, const char* szWhat, double& rdValue) {
    char* pcEnd = nullptr;
    errno = 0;
    rdValue = std::strtod(szText, &pcEnd);
    if (pcEnd == szText || *pcEnd || errno == ERANGE) {
        std::fprintf(stderr, "fctool menu ease: %s \"%s\" is not a number\n", szWhat, szText);
        return false;
    }
    return true;
}

// FROM or TO as a T: integers are kept inside the type's range.
template <class T>
T ToValue(double d) {
    if (std::is_same<T, float>::value) return static_cast<T>(d);
    const double dLow = std::numeric_limits<T>::min(), dHigh = std::numeric_limits<T>::max();
    return static_cast<T>(d < dLow ? dLow : d > dHigh ? dHigh : d);
}

template <class T>
void PrintBlends(const sorvo::Interpolator& roInterpolator, double dFrom, double dTo, sorvo::Interpolation::TType eType,
                 const std::vector<float>& roRatios) {
    for (float fRatio : roRatios) {
        const T value = roInterpolator.GetInterpolatedValue(ToValue<T>(dFrom), ToValue<T>(dTo),
                                                            sorvo::Interpolator::TInterpolationInstruction{fRatio, eType});
        if (std::is_same<T, float>::value)
            std::printf("%.9g\n", static_cast<double>(value));
        else
            std::printf("%d\n", static_cast<int>(value));
    }
}

int RunEase(int argc, char** argv) {
    if (argc < 4) return Usage();
    const int iType = sorvo::Util::GetType(sorvo::Util::INTERPOLATOR_TAGS, argv[1]);
    if (iType < 0) {
        std::fprintf(stderr,
                     "fctool menu ease: unknown type \"%s\" (None, Linear, Square, Root, Sin, Circle, CircleDecel)\n",
                     argv[1]);
        return 2;
    }
    double dFrom = 0, dTo = 0;
    if (!Number(argv[2], "FROM", dFrom) || !Number(argv[3], "TO", dTo)) return 2;
    std::vector<float> ratios;
    std::string as = "float";
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--as") == 0 && i + 1 < argc) {
            as = argv[++i];
        } else if (std::strcmp(argv[i], "--at") == 0) {
            bool bAny = false;
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                double dRatio = 0;
                if (!Number(argv[++i], "T", dRatio)) return 2;
                ratios.push_back(static_cast<float>(dRatio));
                bAny = true;
            }
            if (!bAny) return Usage();
        } else {
            std::fprintf(stderr, "fctool menu ease: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (ratios.empty()) return Usage();
    const auto eType = static_cast<sorvo::Interpolation::TType>(iType);
    sorvo::Interpolator oInterpolator;
    UseCHeapForMenuEngine();
    oInterpolator.Initialize();
    if (as == "float") PrintBlends<float>(oInterpolator, dFrom, dTo, eType, ratios);
    else if (as == "short") PrintBlends<short>(oInterpolator, dFrom, dTo, eType, ratios);
    else if (as == "char") PrintBlends<signed char>(oInterpolator, dFrom, dTo, eType, ratios);
    else if (as == "uchar") PrintBlends<unsigned char>(oInterpolator, dFrom, dTo, eType, ratios);
    else {
        std::fprintf(stderr, "fctool menu ease: --as takes float, short, char or uchar, not %s\n", as.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(ease, "ease", "TYPE FROM TO --at T... [--as float|short|char|uchar]   the interpolator's blends", RunEase);

}  // namespace cmd_menu_ease
