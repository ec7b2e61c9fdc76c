// `fctool bodymodel`: a points file with a bad line is named with its line and refused; on a disc
// without the models everything is reported, nothing crashes, and the weights are printed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(BodyModelTool, ABadLineIsNamedAndAnEmptyDiscStillGivesTheWeights) {
    TempDir dir;
    const std::string bad = dir.Path() + "/bad.txt", good = dir.Path() + "/wide.txt";
    std::ofstream(bad) << "0 0.5 0.1\n13 0.5 2\n";
    std::ofstream(good) << "0 0.5 0.1\n13 0.5 0.9\n7 0.3 0.55\n8 0.7 0.55\n";
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " bodymodel --points " + bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(bad + ":2: y '2' is not a fraction from 0 to 1"), std::string::npos) << r.err;

    const CommandResult w = RunCommand(std::string(FC_FCTOOL) + " bodymodel --disc " + dir.Path() + " --points " + good);
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("Couldn't load the body model data/menus/models/MorphScan/MeshShapeSelector.xac"),
              std::string::npos) << w.err;
    EXPECT_NE(w.out.find("BODY_caderas 1\n"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("BODY_tall 0.256098\n"), std::string::npos) << w.out;
    EXPECT_NE(w.out.find("centre "), std::string::npos) << w.out;

    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " bodymodel --default --points " + good).status, 2);
}

}  // namespace
