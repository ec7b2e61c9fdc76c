// The console renderer on a recording display context: one texture binding per material, the
// blending programmed again for another widget type, the mask and blending tables, masks
// programmed once while clean, the second alpha pass, and textures that do not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/core/matrixstackcorvane.h"
#include "menu_engine/core/memorycorvane.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/rendercorvane.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/widgets/widget.h"
#include "render/texture/manager/texmgr.h"
#include "tests/support/menu_heap.h"
#include "tests/support/null_display.h"

namespace {

using sorvo::BlendingMode;
using sorvo::MaskMode;
using sorvo::RenderCorvane;
using Lines = std::vector<std::string>;

// Records the calls the menu renderer makes that change what is drawn.
class RecordingContext : public NullDisplayContext {
public:
    // Recorded by the setting's enum number, as in "on 19". Calls that arrive while the base
    // BlendMode runs are left out, so a blend mode shows up in the list as one line and not as the
    // steps it is made of. The base is called either way, so its own handling still runs.
    void Enable(E3D_ESetting s) override {
        if (!m_inBlendMode) Add("on " + std::to_string(s));
        E3D_CDisplayContext::Enable(s);
    }
    // Unlike Enable this has no filter: a setting switched off inside BlendMode would be listed as
    // well.
    void Disable(E3D_ESetting s) override {
        Add("off " + std::to_string(s));
        E3D_CDisplayContext::Disable(s);
    }
    // The line is added before the base runs, while m_bForce still holds what the caller set; a
    // forced mode 3 reads "blend mode 3 forced". The flag must be down again afterwards, or the
    // factors and equations the menu table sets directly would go unrecorded.
    void BlendMode(E3D_EBlendMode m) override {
        Add("blend mode " + std::to_string(m) + (m_bForce ? " forced" : ""));
        m_inBlendMode = true;
        E3D_CDisplayContext::BlendMode(m);
        m_inBlendMode = false;
    }
    void BlendFactors(E3D_EBlendFactor a, E3D_EBlendFactor b) override {
        if (!m_inBlendMode) Add("factors " + std::to_string(a) + " " + std::to_string(b));
        E3D_CDisplayContext::BlendFactors(a, b);
    }
    void BlendEquation(E3D_EBlendEquation e) override {
        if (!m_inBlendMode) Add("equation " + std::to_string(e));
        E3D_CDisplayContext::BlendEquation(e);
    }
    void AlphaFunc(E3D_EAlphaFunc f) override { Add("alpha func " + std::to_string(f)); }
    // The cast drops the fraction, so a reference of 0.5 would be listed as "alpha ref 0".
    void AlphaRef(float r) override { Add("alpha ref " + std::to_string(static_cast<int>(r))); }
    void DepthFunc(E3D_EDepthFunc f) override { Add("depth func " + std::to_string(f)); }
    // The wrap modes are copied at the moment of binding, so a later change to the image does not
    // alter what the tests compare. The descriptor is read here and must not be null.
    void CurrentTexture(E3D_TextureDesc* desc, int) override {
        Add("bind");
        wraps.push_back({desc->eSWrapMode(), desc->eTWrapMode()});
    }
    void BeginQuad() override { Add("quad"); }
    // Depths go to a list of their own, which keeps the expected lines free of one entry per
    // corner.
    void Vertex(float, float, float z) override { depths.push_back(z); }
    void Ortho(float l, float r, float b, float t, float n, float f) override {
        Add("ortho " + std::to_string(static_cast<int>(l)) + " " + std::to_string(static_cast<int>(r)) + " " +
            std::to_string(static_cast<int>(b)) + " " + std::to_string(static_cast<int>(t)) + " " +
            std::to_string(static_cast<int>(n)) + " " + std::to_string(static_cast<int>(f)));
    }
    // Hands over the lines and leaves the list empty, so each expectation covers just the calls
    // since the last Take. The depths and wraps are not touched: they grow until a test clears
    // them.
    Lines Take() {
        Lines taken;
        taken.swap(lines);
        return taken;
    }
    // Only the factors the menu table sets directly (BlendMode's own are its business).
    bool m_inBlendMode = false;
    Lines lines;
    std::vector<float> depths;
    std::vector<std::pair<E3D_EWrapMode, E3D_EWrapMode>> wraps;  // the image's at each binding

private:
    void Add(const std::string& line) { lines.push_back(line); }
};

class Image : public E3D_TextureDesc {
public:
    // Binding needs no hardware here; the tests see a bind through CurrentTexture of the recording
    // context.
    void BindTextureTo(int) override {}
};

class ConsoleRenderer : public ::testing::Test {
protected:
    // The order matters: heaps before the blocks cut from them, the block selected before anything
    // is allocated by the engine, and the display size set before BeginRendering, whose projection
    // the first test compares with 640 by 480.
    void SetUp() override {
        MemBlockHostUseHeaps(0x200000, 0x200000);
        ASSERT_NE(MemBlockInit(kBlock, 0x40000, "menu", MEM_POLICY_LIST_FF, nullptr), 0);
        ASSERT_NE(MemBlockInit(1, 0x40000, "textures", MEM_POLICY_LIST_FF, nullptr), 0);  // the table's
        MemBlockSet(kBlock);
        sorvo::guiSorvoMemBlock = kBlock;
        // Kept so that TearDown can put back the context that was current before the test.
        previous = gDC;
        gDC = &context;
        sorvo::objecttypemanager::Initialize();
        sorvo::DisplayStack::CreateSingleton(new sorvo::DisplayStack);
        sorvo::MatrixStack::CreateSingleton(new sorvo::MatrixStackCorvane);
        sorvo::DisplayStack::S()->SetDisplaySize(640, 480);
        render = new RenderCorvane;
        render->BeginRendering(true);
        MemBlockSet(kBlock);  // the engine's block, selected around drawing as the host does
        // Drops what BeginRendering recorded, so every test starts from an empty list.
        context.Take();
    }
    // Undoes SetUp roughly backwards. The second pass switch is static and outlives the renderer,
    // so it is turned off here even if the test that set it stopped early.
    void TearDown() override {
        render->EndRendering();
        RenderCorvane::SetSecondPassAlphaEnable(false);
        delete render;
        sorvo::MatrixStack::DeleteSingleton();
        sorvo::DisplayStack::DeleteSingleton();
        // Each material lets go of its texture while that still exists; after the materials go the
        // texture wrappers, and last the CTex objects that the wrappers looked up by name.
        for (sorvo::Material* m : materials) {
            m->SetTexture(nullptr);
            delete m;
        }
        for (sorvo::TextureCorvane* t : owned) delete t;
        for (CTex* t : textures) delete t;
        sorvo::objecttypemanager::UnInitialize();
        gDC = previous;
        // The texture manager's table lived in this test's block.
        CTexMgr::m_aLoadedTextures.Reset();
        // Comes last, because the objects deleted above and the texture table live in the blocks
        // that this call takes away.
        MemBlockHostReset();
    }
    // Draws a 10 by 10 square in opaque white. Bit 0 of the corner number picks x and bit 1 picks
    // y: corner 1 is (10, 0), corner 2 is (0, 10) and corner 3 is (10, 10). The depth passed is
    // 0.5, which lets a test tell it from the depth the renderer really uses.
    void Quad(sorvo::Material* material) {
        render->BeginQuad(material);
        for (int i = 0; i < 4; ++i) {
            render->SetVertex(i, i & 1 ? 10.0f : 0.0f, i & 2 ? 10.0f : 0.0f, 0.5f);
            render->SetColor(i, sorvo::ScreenColor(0xFFFFFFFFu));
        }
        render->EndQuad();
    }
    // A material whose texture comes from the texture manager under the name (no image: null).
    sorvo::Material* Textured(const char* name, E3D_TextureDesc* image) {
        // The CTex has to be in the manager's table before Load asks for the name. All three
        // objects go into the fixture's lists and are freed by TearDown, so a test must not delete
        // them. The lists keep call order, which lets a test reach a CTex by index.
        auto* tex = new CTex;
        tex->m_poImage = image;
        textures.push_back(tex);
        CTexMgr::AddTexture(tex, name);
        sorvo::FileNameStd file;
        file.SetIdentifier(name);
        auto* texture = new sorvo::TextureCorvane;
        texture->Load(&file, 0);
        owned.push_back(texture);
        auto* material = new sorvo::Material;
        material->SetTexture(texture);
        materials.push_back(material);
        return material;
    }

    static constexpr int kBlock = 5;
    MenuTestHeap heap;
    RecordingContext context;
    E3D_CDisplayContext* previous = nullptr;
    RenderCorvane* render = nullptr;
    std::vector<CTex*> textures;
    std::vector<sorvo::TextureCorvane*> owned;
    std::vector<sorvo::Material*> materials;
    Image imageA, imageB;

};

// SetUp has already thrown away the lines of the first beginning, so the rendering is ended and
// begun again. The bottom is 480 and the top 0, so y grows downwards. The line is searched for
// because a beginning may record other calls too.
TEST_F(ConsoleRenderer, ABeginningSetsTheOrthographicDisplayView) {
    render->EndRendering();
    render->BeginRendering(true);
    const Lines lines = context.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ortho 0 640 480 0 -10 10"), lines.end());
}

// The second quad with the same material adds just "quad". A change to a textured material gives
// "on 0" and "bind"; a change to none, or to one whose texture has no image, gives "off 0" and no
// bind. Going back to the first material binds it again, so only the current material is
// remembered.
TEST_F(ConsoleRenderer, OneBindingPerMaterialChangeAndQuadsAtDepthOne) {
    sorvo::Material* a = Textured("menus\\a.tga", &imageA);
    sorvo::Material* b = Textured("menus\\b.tga", &imageB);
    sorvo::Material* empty = Textured("menus\\empty.tga", nullptr);
    Quad(a);
    Quad(a);
    EXPECT_EQ(context.Take(), (Lines{"on 0", "bind", "quad", "quad"}));
    Quad(b);
    Quad(nullptr);
    Quad(empty);
    EXPECT_EQ(context.Take(), (Lines{"on 0", "bind", "quad", "off 0", "quad", "off 0", "quad"}))
        << "a texture without an image draws untextured";
    Quad(a);
    EXPECT_EQ(context.Take(), (Lines{"on 0", "bind", "quad"}));
    // Nothing clears the depths, so this covers all six quads above: the 0.5 given by Quad is
    // replaced with 1.
    for (float z : context.depths) EXPECT_EQ(z, 1.0f);
}

TEST_F(ConsoleRenderer, TheAddressingModesWrapTheTextureAsItIsBound) {
    using W = std::pair<E3D_EWrapMode, E3D_EWrapMode>;
    sorvo::Material* a = Textured("menus\\a.tga", &imageA);
    sorvo::Material* b = Textured("menus\\b.tga", &imageB);
    struct Row {
        sorvo::AddressingMode u, v;
        W wrap;
    } rows[] = {
        {sorvo::ADDRESSING_WRAP, sorvo::ADDRESSING_MIRROR, {E3D_WM_REPEAT, E3D_WM_MIRROR}},
        {sorvo::ADDRESSING_CLAMP, sorvo::ADDRESSING_WRAP, {E3D_WM_CLAMP, E3D_WM_REPEAT}},
        {sorvo::ADDRESSING_BORDER, sorvo::ADDRESSING_MIRROR, {E3D_WM_CLAMP, E3D_WM_MIRROR}},  // no border colour
    };
    // Binds the material before the loop. Each bind counted in a row then comes from the new
    // addressing modes and not from a change of material.
    Quad(a);
    for (const Row& row : rows) {
        context.wraps.clear();
        render->ApplyAddressingMode(row.u, row.v);
        Quad(a);
        ASSERT_EQ(context.wraps.size(), 1u) << row.u << " " << row.v << ": the texture bound again";
        EXPECT_EQ(context.wraps.back(), row.wrap) << row.u << " " << row.v;
    }
    context.wraps.clear();
    render->ApplyAddressingMode(sorvo::ADDRESSING_MIRROR, sorvo::ADDRESSING_WRAP);
    Quad(b);
    // The same modes applied a second time must not cause another bind, so the list below holds
    // one pair for two quads.
    render->ApplyAddressingMode(sorvo::ADDRESSING_MIRROR, sorvo::ADDRESSING_WRAP);
    Quad(b);
    EXPECT_EQ(context.wraps, (std::vector<W>{{E3D_WM_MIRROR, E3D_WM_REPEAT}})) << "another material, bound once";
    // Index 1 is the second material's CTex, since Textured appends in call order. The image was
    // bound mirrored, yet the mode kept in the CTex is still clamp.
    EXPECT_EQ(textures[1]->m_eSWrapMode, E3D_WM_CLAMP) << "the texture's own mode for its other users";
}

// The mode is applied twice after the dirty flag is set, and the row lists its calls once; a
// second programming would double them. The inverted row differs from the plain ones just in its
// depth function, 1 in place of 3. The count value is not a mode and programs nothing.
TEST_F(ConsoleRenderer, EachMaskModeProgramsItsRowOnceWhileClean) {
    struct Row {
        MaskMode mode;
        Lines lines;
    };
    const Row rows[] = {
        {sorvo::MASKMODE_NOMASK, {"on 24", "alpha func 7", "alpha ref 0", "on 19", "on 23", "on 16", "depth func 3", "off 18"}},
        {sorvo::MASKMODE_USEMASK, {"on 24", "alpha func 7", "alpha ref 0", "on 19", "on 23", "on 16", "depth func 3", "off 18"}},
        {sorvo::MASKMODE_USEMASK_INVERTED,
         {"on 24", "alpha func 7", "alpha ref 0", "on 19", "on 23", "on 16", "depth func 1", "off 18"}},
        {sorvo::MASKMODE_SETMASK, {"on 24", "alpha func 1", "alpha ref 1", "off 19", "off 23", "on 16", "depth func 7", "on 18"}},
        {sorvo::MASKMODE_COUNT, {}},
    };
    for (const Row& row : rows) {
        sorvo::DisplayStack::S()->SetMaskModeDirty(true);
        render->ApplyMaskMode(row.mode);
        render->ApplyMaskMode(row.mode);
        EXPECT_EQ(context.Take(), row.lines) << row.mode;
    }
}

TEST_F(ConsoleRenderer, EachBlendingModeProgramsItsRow) {
    struct Row {
        BlendingMode mode;
        Lines lines;
    };
    const Lines alpha = {"blend mode 11 forced"};
    const Row rows[] = {
        {sorvo::BLENDING_NORMAL, alpha},
        {sorvo::BLENDING_ONLY_ALPHA, alpha},
        {sorvo::BLENDING_CUSTOM1, alpha},
        {sorvo::BLENDING_CUSTOM4, alpha},
        {sorvo::BLENDING_NEGATIVE, {"equation 2", "factors 6 7"}},
        {sorvo::BLENDING_PLAIN_COLOR, {"equation 0", "factors 1 0"}},
        {sorvo::BLENDING_PLAIN_ALPHA, {"factors 1 7"}},
        {sorvo::BLENDING_SILHOUETTE, {"factors 0 7"}},
        {sorvo::BLENDING_MULTIPLY, {"blend mode 3 forced"}},
        {sorvo::BLENDING_BURN, {}},
        {sorvo::BLENDING_MODULATE, {}},
    };
    for (const Row& row : rows) {
        // Forgets the last mode, so that neighbouring rows with the same result, such as the first
        // four, are each programmed afresh.
        sorvo::DisplayStack::S()->ClearLastBlendingMode();
        render->ApplyBlendingMode(row.mode, true);
        Lines lines = context.Take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "on 2") << "blending switched on";
        // The leading "on 2" has been checked, and further ones are dropped, so a row lists only
        // what sets its mode apart. The empty rows are modes that switch blending on and program
        // nothing else.
        lines.erase(lines.begin());
        lines.erase(std::remove(lines.begin(), lines.end(), "on 2"), lines.end());
        EXPECT_EQ(lines, row.lines) << row.mode;
    }
}

// Setting 2 is switched on at each call, but the mode itself is programmed again only when the
// widget type has changed, even though multiply is asked for every time.
TEST_F(ConsoleRenderer, AnotherWidgetTypeProgramsTheBlendingAgain) {
    render->SetType(sorvo::Widget::Type);
    render->ApplyBlendingMode(sorvo::BLENDING_MULTIPLY, false);
    context.Take();
    render->ApplyBlendingMode(sorvo::BLENDING_MULTIPLY, false);
    EXPECT_EQ(context.Take(), (Lines{"on 2"})) << "unchanged: not programmed";
    render->SetType(sorvo::Widget::Type);
    render->ApplyBlendingMode(sorvo::BLENDING_MULTIPLY, false);
    EXPECT_EQ(context.Take(), (Lines{"on 2"})) << "the same type";
    render->SetType(sorvo::ListBox::Type);
    render->ApplyBlendingMode(sorvo::BLENDING_MULTIPLY, false);
    EXPECT_EQ(context.Take(), (Lines{"on 2", "blend mode 3 forced"}));
}

TEST_F(ConsoleRenderer, TheSecondPassDrawsTheAlphaOfNormalQuadsAgain) {
    RenderCorvane::SetSecondPassAlphaEnable(true);
    render->ApplyBlendingMode(sorvo::BLENDING_NORMAL, false);
    context.Take();
    Quad(nullptr);
    // The first quad is drawn with setting 19 on and 23 off, the second with the two swapped and
    // blend mode 9. Mode 11, the one for normal blending, is then put back so that later quads
    // blend as before. The "off 0" belongs to the first untextured quad.
    EXPECT_EQ(context.Take(), (Lines{"off 0", "on 19", "off 23", "quad", "off 19", "on 23", "blend mode 9 forced",
                                     "quad", "blend mode 11 forced"}));
    render->ApplyBlendingMode(sorvo::BLENDING_PLAIN_COLOR, false);
    context.Take();
    Quad(nullptr);
    // The material is still none, so "off 0" does not come again.
    EXPECT_EQ(context.Take(), (Lines{"on 19", "off 23", "quad"})) << "plain colour: once";
}

// No CTex was added under this name, so Load finds nothing. The object must stay usable: it
// reports itself invalid with a size of 0 by 0, and its type queries still answer.
TEST_F(ConsoleRenderer, ATextureThatDoesNotLoadIsInvalid) {
    sorvo::FileNameStd file;
    file.SetIdentifier("menus\\nothing.tga");
    sorvo::TextureCorvane texture;
    texture.Load(&file, 0);
    EXPECT_FALSE(texture.IsValid());
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_EQ(texture.GetHeight(), 0);
    EXPECT_TRUE(texture.Cast(sorvo::Texture::Type));
    EXPECT_STREQ(sorvo::TextureCorvane::Type->GetName(), "TextureCorvane");
}

}  // namespace
