/*
 * Parses the raw input as counted text into room for 16 scan points; the result, line number and
 * error are ignored.
 */
#include "tests/fuzz/fuzz_target.h"
#include "vision/scanpoints.h"

FUZZ_SEEDS(seeds) {
    seeds.AddText("points.txt", "# head and feet\n0 0.5 0.1\n13 0.5 0.95\n3 0.42 0.3\n4 0.58 0.3\n");
    seeds.AddText("bad.txt", "1 0.5\n2 x 0.3\n");
}
FUZZ_TARGET(data, size) {
    MTH_CPoint3 aoPoints[16];
    int iLine = 0;
    std::string oError;
    bParseScanPoints(reinterpret_cast<const char*>(data), size, aoPoints, 16, &iLine, &oError);
}
