// Widgets drawn into a renderer that records every quad in display space (the matrix stack's top
// applied to its corners) with its blending and addressing modes, texture coordinates and colours;
// textures named "WxH" have that size in pixels. QuadTest sets up the engine's singletons for it
// (factory, material manager, display stack, a counting console matrix stack, the recorder,
// timing strategies) and frees the widgets, areas and materials its helpers make.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maths.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/matrixstackcorvane.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/material.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_objects.h"

namespace menutest {

class SizedTexture : public sorvo::Texture {
public:
    void Load(const sorvo::FileName* name, unsigned int) override {
        const std::string identifier = name->GetIdentifier().c_str();
        const std::string file = identifier.substr(identifier.find_last_of("/\\") + 1);
        const size_t x = file.find('x');
        if (x == std::string::npos) return;
        width = static_cast<short>(std::atoi(file.c_str()));
        height = static_cast<short>(std::atoi(file.c_str() + x + 1));
    }
    short GetWidth() const override { return width; }
    short GetHeight() const override { return height; }
    bool IsValid() const override { return width > 0; }
    short width = 0, height = 0;
};

class SizedTextureFactory : public sorvo::Factory {
public:
    sorvo::Texture* MakeTexture() override { return new SizedTexture; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override { return nullptr; }
};

struct Quad {
    const sorvo::BaseObject::ObjectTypeInfo* type = nullptr;
    sorvo::Material* material = nullptr;
    int blend = -1, addressingU = -1, addressingV = -1;
    float x[4] = {}, y[4] = {}, u[4] = {}, v[4] = {};
    unsigned int color[4] = {};
    float Left() const { return std::min(std::min(x[0], x[1]), std::min(x[2], x[3])); }
    float Right() const { return std::max(std::max(x[0], x[1]), std::max(x[2], x[3])); }
    float Top() const { return std::min(std::min(y[0], y[1]), std::min(y[2], y[3])); }
    float Bottom() const { return std::max(std::max(y[0], y[1]), std::max(y[2], y[3])); }
};

// Corners in display space: the matrix stack's top when SetTransformMatrix was called.
class QuadRecorder : public sorvo::Render {
public:
    void SetType(const sorvo::Widget::ObjectTypeInfo* type) override { m_type = type; }
    void ApplyBlendingMode(sorvo::BlendingMode mode, bool) override { m_blend = mode; }
    void ApplyAddressingMode(sorvo::AddressingMode u, sorvo::AddressingMode v) override { m_u = u, m_v = v; }
    void SetTransformMatrix() override {
        void* matrix = nullptr;
        sorvo::MatrixStack::S()->GetCurrentMatrix(matrix);
        m_matrix = *static_cast<const MTH_CMat4x4*>(matrix);
        ++transforms;
    }
    void ResetTransformMatrix() override {
        m_matrix.Identity();
        --transforms;
    }
    void BeginQuad(sorvo::Material* material) override {
        quads.emplace_back();
        Quad& q = quads.back();
        q.type = m_type, q.material = material, q.blend = m_blend, q.addressingU = m_u, q.addressingV = m_v;
    }
    void SetVertex(int i, float x, float y, float) override {
        const MTH_CMat4x4& m = m_matrix;
        quads.back().x[i] = Round(m.El(0, 0) * x + m.El(0, 1) * y + m.El(0, 3));
        quads.back().y[i] = Round(m.El(1, 0) * x + m.El(1, 1) * y + m.El(1, 3));
    }
    void SetUV(int i, float u, float v) override { quads.back().u[i] = u, quads.back().v[i] = v; }
    void SetColor(int i, const sorvo::ScreenColor& color) override { quads.back().color[i] = color.GetValue(); }

    std::vector<Quad> quads;
    int transforms = 0;  // sets less resets

private:
    static float Round(float f) { return std::round(f * 1000.0f) / 1000.0f; }
    const sorvo::BaseObject::ObjectTypeInfo* m_type = nullptr;
    int m_blend = -1, m_u = -1, m_v = -1;
    MTH_CMat4x4 m_matrix = [] {
        MTH_CMat4x4 m;
        m.Identity();
        return m;
    }();
};

// The console's matrix stack, counting the pushes and the deepest count.
class CountingMatrixStack : public sorvo::MatrixStackCorvane {
public:
    void Push() override {
        ++pushes;
        sorvo::MatrixStackCorvane::Push();
        deepest = std::max(deepest, GetCount());
    }
    int pushes = 0, deepest = 0;
};

// What a template element sees of the display stack while it draws.
class QuadTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        sorvo::Factory::CreateSingleton(new SizedTextureFactory);
        sorvo::MaterialManager::CreateSingleton(new sorvo::MaterialManager);
        sorvo::DisplayStack::CreateSingleton(new sorvo::DisplayStack);
        sorvo::TimingStrategyManager::CreateSingleton(new sorvo::TimingStrategyManager);
        matrices = new CountingMatrixStack;
        sorvo::MatrixStack::CreateSingleton(matrices);
        recorder = new QuadRecorder;
        sorvo::Render::CreateSingleton(recorder);
        base.SetIdentifier("menus/main.mgb");
    }
    void TearDown() override {
        widgets.clear();
        areas.clear();
        for (sorvo::Material* m : materials) {
            m->SetTexture(nullptr);
            delete m;
        }
        sorvo::Render::DeleteSingleton();
        sorvo::MatrixStack::DeleteSingleton();
        sorvo::TimingStrategyManager::DeleteSingleton();
        sorvo::DisplayStack::DeleteSingleton();
        sorvo::MaterialManager::DeleteSingleton();
        sorvo::Factory::DeleteSingleton();
        ObjectTest::TearDown();
    }
    // A material showing the texture ("WxH", or anything else for one that fails) over the region.
    sorvo::Material* MakeMaterial(const char* texture, sorvo::Region region = {0.0f, 0.0f, 1.0f, 1.0f}) {
        auto* material = new sorvo::Material;
        material->SetTexture(sorvo::Material::LoadTexture(&base, texture, 1));
        material->SetRegion(region);
        materials.push_back(material);
        return material;
    }
    template <class W, class S>
    W* Make(S* state) {
        auto* widget = new W;
        widget->SetCurrentState(state);
        widgets.emplace_back(widget);
        return widget;
    }
    sorvo::Area* MakeArea(unsigned short timePerFrame = 100) {
        auto* area = new sorvo::Area;
        area->SetTimePerFrame(timePerFrame);
        areas.emplace_back(area);
        return area;
    }
    // An element of the area with the widget and one keyframe at frame 0 holding a copy of its state.
    sorvo::Element* AddElement(sorvo::Area& area, sorvo::Widget* widget, sorvo::Id id = sorvo::Id()) {
        auto* element = new sorvo::Element;
        element->SetWidget(widget);
        element->SetId(id);
        sorvo::State* state = sorvo::cast<sorvo::ScaleState>(widget->GetCurrentState()) ? static_cast<sorvo::State*>(new sorvo::ScaleState)
                                                                    : static_cast<sorvo::State*>(new sorvo::RectState);
        if (widget->GetCurrentState()) state->CopyFrom(widget->GetCurrentState());
        auto* keyframe = new sorvo::Keyframe(state);
        element->InsertKeyframe(keyframe);
        area.AppendElement(element);
        return element;
    }
    std::vector<Quad> Take() {
        std::vector<Quad> taken;
        taken.swap(recorder->quads);
        return taken;
    }

    struct WidgetDeleter {
        void operator()(sorvo::Widget* w) const { delete w; }
    };
    struct AreaDeleter {
        void operator()(sorvo::Area* a) const { delete a; }
    };
    sorvo::FileNameStd base;
    QuadRecorder* recorder = nullptr;      // owned by the engine
    CountingMatrixStack* matrices = nullptr;  // owned by the engine
    std::vector<sorvo::Material*> materials;
    std::vector<std::unique_ptr<sorvo::Widget, WidgetDeleter>> widgets;
    std::vector<std::unique_ptr<sorvo::Area, AreaDeleter>> areas;
};

}  // namespace menutest
