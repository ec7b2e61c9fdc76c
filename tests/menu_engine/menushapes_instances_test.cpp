// Area instances: labels and materials handed to the template's elements, what the state pushes,
// the template's box, own time beside shared time, and nesting deeper than the matrix stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/document/material.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_quads.h"

namespace menutest {
namespace {

using namespace sorvo;

// Draws no quads; each Draw appends one line saying what the display and matrix stacks hold at
// that moment, so tests can see what an instance passed down to its template. The log is kept by
// reference and has to be alive whenever the probe is drawn.
class ProbeWidget : public Widget {
public:
    explicit ProbeWidget(std::vector<std::string>& log) : m_log(log) {}
    void Draw() override {
        const DisplayStack* display = DisplayStack::S();
        const BasicString<unsigned short>* label = display->GetLabel();
        // A null label means that nothing has been pushed for this element. Each 16-bit unit is
        // narrowed to a char, which is enough for the plain ASCII labels used here.
        std::string text = label ? std::string(label->begin(), label->end()) : "(own)";
        // The time is read from the area that holds the probe's element, that is, from the shared
        // template and not from the instance. A probe without an element logs time 0.
        const Area* area = GetElement() ? static_cast<const Area*>(GetElement()->GetParent()) : nullptr;
        char line[160];
        // The tests search this line for " colour", "level", "pushes" and "time", so its wording
        // and field order must change together with them. The cast requires the current matrix
        // stack to be the counting one. snprintf cuts an overlong label short instead of
        // overrunning the buffer.
        std::snprintf(line, sizeof line, "%s material %s colour %08X level %d pushes %d time %u", text.c_str(),
                      display->GetMaterial() ? "override" : "own", display->GetColor().GetValue(),
                      display->GetColorLevel(), static_cast<CountingMatrixStack*>(MatrixStack::S())->pushes,
                      area ? area->GetTime() : 0u);
        m_log.push_back(line);
    }

private:
    std::vector<std::string>& m_log;
};

// ---- area instances ----

class MenuShapesInstance : public QuadTest {
protected:
    // A template of one probe element (id 0x11) over a static box.
    Area* MakeTemplate() {
        Area* area = MakeArea();
        area->SetStaticBox(Rect2D<short>(0, 50, 0, 50));
        auto* probe = new ProbeWidget(log);
        probe->SetCurrentState(new RectState);
        AddElement(*area, probe, Id(0x11));
        return area;
    }
    // Several instances may link to the same area, which is how the tests show one template under
    // different states. A null area is allowed and gives an instance without a template.
    template <class I>
    I* MakeInstance(Area* area) {
        I* instance = Make<I>(new ScaleState);
        instance->GetLink().SetArea(nullptr, area);
        return instance;
    }
    // Shared by the probes of a test, so tests that check row by row clear it before each one.
    std::vector<std::string> log;
};

// Widens one byte to one unit without decoding UTF-8, so it suits ASCII text only.
BasicString<unsigned short> U(const char* text) {
    BasicString<unsigned short> units;
    for (const char* c = text; *c; ++c) units.push_back(static_cast<unsigned short>(*c));
    return units;
}

TEST_F(MenuShapesInstance, LabelsAndMaterialsReachTheTemplateElementsInOrderOfPrecedence) {
    Area* area = MakeTemplate();
    auto* instance = MakeInstance<AreaInstance>(area);
    Material* material = MakeMaterial("8x8");
    // Each Draw adds one log line, so the four lines checked below follow the four draws in order.
    instance->Draw();
    instance->SetLabel(U("instance"));
    instance->Draw();
    // The instance's own label stays set, so this draw shows that a label given for the element's
    // id wins over it.
    instance->SetLabel(Id(0x11), U("element"));
    instance->SetMaterial(material);
    instance->Draw();
    // Taking the element's label away must bring the instance's label back. The instance's
    // material is cleared as well, so the override in the fourth line can only come from the one
    // set for the element's id.
    instance->RemoveLabel(Id(0x11));
    instance->SetMaterial(nullptr);
    instance->SetMaterial(Id(0x11), material);
    instance->Draw();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].substr(0, log[0].find(" colour")), "(own) material own");
    EXPECT_EQ(log[1].substr(0, log[1].find(" colour")), "instance material own");
    EXPECT_EQ(log[2].substr(0, log[2].find(" colour")), "element material override");
    EXPECT_EQ(log[3].substr(0, log[3].find(" colour")), "instance material override");
    // Whatever an instance pushed must be popped by the time Draw returns, or its label and
    // material would leak into the next widget.
    EXPECT_EQ(DisplayStack::S()->GetLabelLevel(), 0);
    EXPECT_EQ(DisplayStack::S()->GetMaterialLevel(), 0);
    EXPECT_EQ(DisplayStack::S()->GetLabel(), nullptr);
}

TEST_F(MenuShapesInstance, AnIdentityStatePushesNeitherMatrixNorColour) {
    struct Row {
        const char* name;
        short x;
        float rotation, scale;
        unsigned int colour;
        int pushes, level;
    };
    // Moving, turning and scaling each cost one matrix push and no colour level; a tint costs one
    // colour level and no matrix.
    const Row rows[] = {
        {"identity", 0, 0.0f, 1.0f, 0xFFFFFFFFu, 0, 0},
        {"moved", 5, 0.0f, 1.0f, 0xFFFFFFFFu, 1, 0},
        {"turned", 0, 30.0f, 1.0f, 0xFFFFFFFFu, 1, 0},
        {"scaled", 0, 0.0f, 2.0f, 0xFFFFFFFFu, 1, 0},
        {"tinted", 0, 0.0f, 1.0f, 0xFF8080FFu, 0, 1},
    };
    Area* area = MakeTemplate();
    for (const Row& row : rows) {
        log.clear();
        auto* instance = MakeInstance<AreaInstance>(area);
        auto* state = static_cast<ScaleState*>(instance->GetCurrentState());
        state->SetPosition(Vector2D<short>(row.x, 0));
        state->SetRotation(row.rotation);
        state->SetScaleX(row.scale);
        state->SetScaleY(row.scale);
        state->SetColor(ScreenColor(row.colour));
        // The counter keeps running across draws, so it is reset just before the one being
        // measured.
        matrices->pushes = 0;
        instance->Draw();
        ASSERT_EQ(log.size(), 1u) << row.name;
        // The template's static box adds one push of its own.
        EXPECT_NE(log[0].find("level " + std::to_string(row.level) + " pushes " + std::to_string(row.pushes + 1)),
                  std::string::npos)
            << row.name << ": " << log[0];
        EXPECT_EQ(matrices->GetCount(), 1) << row.name;
    }
    auto* hidden = MakeInstance<AreaInstance>(area);
    // White with alpha 0. The probe logs whenever it is drawn, so an empty log proves that the
    // template was not visited at all.
    hidden->GetCurrentState()->SetColor(ScreenColor(0x00FFFFFFu));
    log.clear();
    hidden->Draw();
    EXPECT_TRUE(log.empty()) << "a transparent instance skips its template";
}

TEST_F(MenuShapesInstance, TheTemplateBoxStartsAtTheOrigin) {
    Area* fixed = MakeArea();
    fixed->SetStaticBox(Rect2D<short>(20, 120, 10, 60));
    // Starts with values unlike any expected result, so a call that writes nothing would show.
    Rect2D<short> box(1, 2, 3, 4);
    MakeInstance<AreaInstance>(fixed)->GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Rect2D<short>(0, 100, 0, 50));

    Area* dynamic = MakeArea();
    dynamic->SetStaticBox(Rect2D<short>());  // sized by its content
    auto* placeholder = new Placeholder;
    auto* state = new RectState;
    // The width is 50 - (-30) = 80, but the height is 25 and not 25 - 5 = 20: the measured extent
    // always takes in the origin, which lies inside the content across and above it down.
    state->SetRect(Rect2D<short>(-30, 50, 5, 25));
    placeholder->SetCurrentState(state);
    AddElement(*dynamic, placeholder);
    MakeInstance<AreaInstance>(dynamic)->GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Rect2D<short>(0, 80, 0, 25));

    // Set again because the two calls above have overwritten it.
    box = Rect2D<short>(1, 2, 3, 4);
    MakeInstance<AreaInstance>(nullptr)->GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Rect2D<short>(1, 2, 3, 4)) << "without a template the box is left alone";
}

TEST_F(MenuShapesInstance, AnAutonomousInstanceKeepsItsOwnPaceBesideAPlainOne) {
    Area* area = MakeTemplate();
    auto* plain = MakeInstance<AreaInstance>(area);
    plain->GetLink().SetTimingStrategy(SyncTimingStrategy::Type);
    auto* ahead = MakeInstance<AutonomousAreaInstance>(area);
    // The offset is added to the instance's own running time: 100 elapsed with +500 draws the
    // template at 600.
    ahead->SetTimeOffset(500);
    auto* behind = MakeInstance<AutonomousAreaInstance>(area);
    behind->SetTimeOffset(-500);
    struct Row {
        unsigned int page, elapsed;
        unsigned int plain, ahead, behind;  // the template's time as each draws
    };
    // Each page time equals the sum of the elapsed times so far. Behind is that sum less 500, held
    // at 0 until it is passed: 400 gives 0, 700 gives 200, 800 gives 300. An unsigned time allowed
    // below 0 would wrap to a huge value.
    const Row rows[] = {{100, 100, 100, 600, 0}, {400, 300, 400, 900, 0}, {700, 300, 700, 1200, 200},
                        {800, 100, 800, 1300, 300}};
    for (const Row& row : rows) {
        log.clear();
        for (AreaInstance* instance : std::vector<AreaInstance*>{plain, ahead, behind}) {
            // All three share one template, whose time is overwritten by each of them, so every
            // instance has to be drawn straight after its own time is propagated.
            instance->PropagateTime(row.page, row.elapsed, false);
            instance->Draw();
        }
        ASSERT_EQ(log.size(), 3u);
        const unsigned int expected[3] = {row.plain, row.ahead, row.behind};
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(log[i].find("time " + std::to_string(expected[i])), std::string::npos)
                << "page " << row.page << ": " << log[i];
    }
    // GetTime leaves the offset out: both have gathered 100 + 300 + 300 + 100 = 800, and only the
    // template sees the shift.
    EXPECT_EQ(ahead->GetTime(), 800u);
    EXPECT_EQ(behind->GetTime(), 800u);
}

TEST_F(MenuShapesInstance, NestedInstancesNeverWritePastTheMatrixStackNorLoseItsOuterLevels) {
    // Forty templates, each showing the next one moved by a pixel; the last holds the probe.
    Area* inner = MakeTemplate();
    AreaInstance* outer = nullptr;
    // Builds from the inside out: each round wraps the current area in an instance and puts that
    // into a new holder, so the last instance made is the outermost.
    for (int depth = 0; depth < 40; ++depth) {
        AreaInstance* instance = MakeInstance<AreaInstance>(inner);
        // Make has just registered the instance at the back of widgets. Giving it up there leaves
        // the holder's element as its only owner; otherwise it would be deleted twice.
        widgets.back().release();
        // A move of one pixel keeps the state from being the identity, which would push no matrix
        // and never fill the stack.
        static_cast<ScaleState*>(instance->GetCurrentState())->SetPosition(Vector2D<short>(1, 1));
        Area* holder = MakeArea();
        AddElement(*holder, instance);
        inner = holder;
        outer = instance;
    }
    const int before = matrices->GetCount();
    outer->Draw();
    // The probe at the very bottom is still drawn, and once only, even though it lies deeper than
    // the stack can hold.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_LE(matrices->deepest, MatrixStackCorvane::kiCapacity);
    // Shows that the test really goes past the limit; with fewer pushes the check on the deepest
    // level would prove nothing.
    EXPECT_GT(matrices->pushes, MatrixStackCorvane::kiCapacity);
    EXPECT_EQ(matrices->GetCount(), before) << "every level's pop answers its own push";
    // Pushes refused at the limit have to be matched by their own pops. If such a pop removed a
    // real level instead, the outer instances would lose their matrices.
    EXPECT_EQ(matrices->GetRefusedCount(), 0);
}

}  // namespace
}  // namespace menutest
