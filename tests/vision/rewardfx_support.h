// Shared by the reward-effect tests: control-point and stage files written on the test disc, the
// glow spline and vine models, and the effects set up around an anchor.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tests/vision/vscreen_support.h"

namespace rewardfxtest {

struct Point {
    std::string name;
    float x, y, z;
};

// One stage: seconds, then the counts by key ("Doves Left" ...); keys left out take the default.
struct Stage {
    std::string time;
    std::vector<std::pair<std::string, std::string>> counts;
};

class RewardFxTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        WriteProp(CVirtualScreenFX::SPLINE_MODEL_PATH, {{"spline", -1, 0, 0, 0}});
        WriteStillMotion(CVirtualScreenFX::SPLINE_ANIM_PATH, 2.0f);
        for (int k = 1; k <= CVirtualScreenFX::NUM_VINE_MODELS; ++k) {
            char path[128];
            std::snprintf(path, sizeof path, CVirtualScreenFX::VINE_MODEL_PATH, k);
            WriteProp(path, {{"swirl", -1, 0, 0, 0}});
        }
    }
    void TearDown() override {
        CVirtualScreenFX::Finish();
        vscreentest::VScreenTest::TearDown();
    }
    void WritePoints(const std::vector<Point>& points) {
        std::string text = "[QVZ2ControlPoints]\nNumControlPoints = " + std::to_string(points.size()) + "\n";
        for (size_t i = 0; i < points.size(); ++i)
            text += "[ControlPoint" + std::to_string(i) + "]\nName = " + points[i].name + "\nPosX = " +
                    std::to_string(points[i].x) + "\nPosY = " + std::to_string(points[i].y) +
                    "\nPosZ = " + std::to_string(points[i].z) + "\n";
        WriteText(CVirtualScreenFX::HELPERS_PATH, text);
    }
    // A centre and n points of the name with a number.
    void WriteCentreAnd(const std::string& name, int n) {
        std::vector<Point> points{{"CenterReference", 0, 0, 0}};
        for (int i = 0; i < n; ++i) points.push_back({name + std::to_string(i), float(i), 0, 1});
        WritePoints(points);
    }
    void WriteStages(const std::string& count, const std::vector<Stage>& stages) {
        std::string text = "[VS_FX_CONFIG]\nNumStages = " + count + "\n";
        for (size_t s = 0; s < stages.size(); ++s) {
            text += "[Stage " + std::to_string(s + 1) + "]\nTime = " + stages[s].time + "\n";
            for (const auto& kv : stages[s].counts) text += kv.first + " = " + kv.second + "\n";
        }
        WriteText(CVirtualScreenFX::STAGES_PATH, text);
    }
    void WriteText(const std::string& path, const std::string& text) {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The effects around an anchor placed by its extra transform at (x, y, z).
    void InitAt(float x, float y, float z) {
        anchor = Root()->poCreateChildSceneNode("anchor", MTH_CPoint3(0, 0, 0), MTH_Quaternion::Unitary);
        MTH_CMat4x4 m;
        m.Translate(MTH_CPoint3(x, y, z));
        anchor->TransformByMatrix(m);
        CVirtualScreenFX::Init(&graph, anchor);
    }
    void Init() { InitAt(0, 0, 0); }
    // Steps the effects with the level held.
    static void Run(float level, float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            CVirtualScreenFX::SetCurrentStreakLevel(level);
            CVirtualScreenFX::Update(dt);
        }
    }
    static int Lit(const MEM_DynamicArray<CVirtualScreenFX::TParticleElement>& elements, int kind = -1) {
        int n = 0;
        for (int i = 0; i < elements.iGetNbElem(); ++i) {
            const CVirtualScreenFX::TParticleElement& e = *elements.poGetAt(i);
            if (e.bActive && (kind < 0 || e.iKind == kind)) {
                ++n;
                EXPECT_TRUE(CPSysMgr::oPSInsts[e.iHandle].bEnabled);
            }
        }
        return n;
    }
    static int LitVines() {
        int n = 0;
        for (int i = 0; i < CVirtualScreenFX::m_apoVineElements.iGetNbElem(); ++i)
            n += CVirtualScreenFX::m_apoVineElements.poGetAt(i)->bSelected;
        return n;
    }

    SceneNode* anchor = nullptr;
};

}  // namespace rewardfxtest
