// Writer of ".mat" material files (the layout in render/material/matfile.h). A material is
// described with the loader's values (numbers of the blend modes, functions, cull modes, filters,
// wraps and coordinate sets; colours as bytes); the text names them with the file's keywords and
// leaves out every key whose value is the file's default.
//
//   MatFile m{"floor"};
//   MatPass& p = m.Technique().Pass();      // a technique with one pass
//   p.units.push_back(MatUnit::Plain("floor.dmct"));
//   std::string text = MatText(m);
#pragma once
#include <string>
#include <vector>

struct MatUnit {
    bool animated = false;
    std::string texture;              // plain unit
    std::vector<std::string> frames;  // animated unit
    float cycle = 1.0f;
    bool pingPong = false;
    int mag = 1, min = 1, wrapU = 2, wrapV = 2, uvSet = 0;

    static MatUnit Plain(const std::string& texture);
    static MatUnit FlipBook(const std::vector<std::string>& frames, float cycle, bool pingPong);
};

struct MatPass {
    std::string shader = "*BASIC TEXTURE*";
    int blend = 1;
    int alphaFunc = 7;
    float alphaRef = 0.0f;
    bool zWrite = true, zTest = true, colorWrite = true, disableFog = true;
    int cull = 1;
    bool cullLock = false;
    bool lighting = true;
    int diffuse[4] = {255, 255, 255, 255};
    int specular[4] = {255, 255, 255, 255};
    int ambient[4] = {128, 128, 128, 128};
    float shininess = 15.0f;
    bool mask[4] = {true, true, true, true};
    std::vector<MatUnit> units;
};

struct MatTechnique {
    int lodIndex = 0;
    int lodDistance = 0;
    bool castsShadows = true;
    bool castsReflections = true;
    std::vector<MatPass> passes;

    // Appends a pass and gives it.
    MatPass& Pass();
};

struct MatFile {
    std::string name;  // the section the loader reads "NumTechniques" from
    std::vector<MatTechnique> techniques;

    // Appends a technique and gives it.
    MatTechnique& Technique();
};

std::string MatText(const MatFile& material);
