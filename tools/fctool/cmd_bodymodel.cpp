// fctool bodymodel: the body model set up as the menu phase does, shaped by scan points from a
// file or by the default shape. Prints each morph's weight, the scale and its correction, the
// arm ratios and the body centre; --png draws the current model into a 640 x 480 picture.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fctool/body_scene.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_files.h"
#include "vision/bodymodel.h"
#include "vision/scanner.h"
#include "vision/scanpoints.h"

namespace cmd_bodymodel {

namespace {

constexpr const char* kUsage =
    "usage: fctool bodymodel [--disc DIR] (--points FILE | --default) [--male] [--png FILE]\n"
    "FILE holds one scan point a line, 'INDEX X Y' with X and Y fractions of the scan picture.\n"
    "Prints 'NAME WEIGHT' for the eleven morphs, 'scale S', 'c C', 'arms R1 R2' and 'centre X'.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "fctool bodymodel: %s\n", text.c_str());
    return 1;
}

struct Args {
    std::string disc = ".", points, png;
    bool byDefault = false, male = false;
};

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--male") a.male = true;
        else if (o == "--default") a.byDefault = true;
        else if (i + 1 >= argc) return false;
        else if (o == "--disc") a.disc = argv[++i];
        else if (o == "--points") a.points = argv[++i];
        else if (o == "--png") a.png = argv[++i];
        else return false;
    }
    return a.byDefault != !a.points.empty();
}

// The scan points of the file into the scanner; 2 with "FILE:LINE: what" on a bad line.
int ReadPoints(const std::string& path) {
    std::string text;
    if (!ReadToolFileOrSay("bodymodel", path, text)) return kToolFileRefused;
    int line = 0;
    std::string error;
    if (!bParseScanPoints(text.data(), text.size(), CScanner::m_aoScanPoints, CScanner::NUM_SCAN_POINTS, &line, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, error.c_str());
        return 2;
    }
    return 0;
}

int Run(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) return Usage();
    if (!a.points.empty())
        if (const int result = ReadPoints(a.points)) return result;
    std::string error;
    BodyScene body;
    if (!body.Start(a.disc, a.male, error)) return Fail(error);
    cMeshShapeSelector& model = body.model;
    if (a.byDefault) model.SetDefaultMorph();
    else model.SetMorphs();
    for (int k = 0; k < cMeshShapeSelector::NUM_MORPHS; ++k)
        std::printf("%s %.6g\n", cMeshShapeSelector::MORPH_NAMES[k], model.m_afWeights[k]);
    std::printf("scale %.6g\nc %.6g\narms %.6g %.6g\ncentre %d\n", model.m_fScale, model.m_fScaleCorrection,
                model.m_afArmRatios[0], model.m_afArmRatios[1], model.m_iBodyCentreX);

    if (!a.png.empty() && !body.WritePng(a.png, error)) return Fail(error);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(bodymodel, "bodymodel", "(--points FILE | --default): the body model's morphs from scan points", Run);

}  // namespace cmd_bodymodel
