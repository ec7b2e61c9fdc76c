// The class factory: the type-directed operations build the nearest engine class of a type, with
// the element, widget and state a widget type needs; pooled classes come from their pool while it
// is enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/page.h"
#include "tests/support/menu_heap.h"

namespace {

// Game classes the engine does not know, derived from engine classes or from none it builds.
class GamePage : public sorvo::Page {
    // Page is a class the factory builds itself, so a request for this type is expected to come
    // back as a plain Page.
    SORVO_OBJECT(GamePage, Page)
};
class GameCursor : public sorvo::Cursor {
    SORVO_OBJECT(GameCursor, Cursor)
};
class GameListBox : public sorvo::ListBox {
    SORVO_OBJECT(GameListBox, ListBox)
};
// Its parent is Widget itself, for which the factory makes nothing. The other three game classes
// each have a parent that can be built, so this is the one whose search has to fail.
class GameWidget : public sorvo::Widget {
    SORVO_OBJECT(GameWidget, Widget)
public:
    void Draw() override {}
};
SORVO_DEFINE_TYPE(GamePage, sorvo::Page);
SORVO_DEFINE_TYPE(GameCursor, sorvo::Cursor);
SORVO_DEFINE_TYPE(GameListBox, sorvo::ListBox);
SORVO_DEFINE_TYPE(GameWidget, sorvo::Widget);

// Both overrides return null, so no texture and no file reader implementation comes from here. The
// operations under test are the ones inherited from Factory.
class TestFactory : public sorvo::Factory {
public:
    sorvo::Texture* MakeTexture() override { return nullptr; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override { return nullptr; }
};

// Every test gets its own type registry holding the game classes as well as the engine's. Heap use
// is measured from the end of the setup, so a test that finishes with Made() at 0 has freed
// everything it made.
class MenuFactory : public ::testing::Test {
protected:
    MenuFactory() {
        // The registry has to exist before the game types can be registered in it, and the
        // destructor takes it down again for the next test.
        sorvo::objecttypemanager::Initialize();
        const sorvo::BaseObject::ObjectTypeInfo* const games[] = {GamePage::Type, GameCursor::Type,
                                                                  GameListBox::Type, GameWidget::Type};
        for (const sorvo::BaseObject::ObjectTypeInfo* t : games)
            sorvo::objecttypemanager::Register(t);
        // Taken last, so that the memory the registrations needed belongs to the baseline and is
        // not charged to the test.
        baseline = heap.LiveBlocks();
    }
    ~MenuFactory() override { sorvo::objecttypemanager::UnInitialize(); }
    // Blocks the engine holds besides what a test makes (the registry's name map).
    size_t Made() const { return heap.LiveBlocks() - baseline; }
    // Declared first: it is constructed before the constructor's body fills the registry and
    // destroyed after the destructor's body has emptied it, so both run on the test heap.
    MenuTestHeap heap;
    size_t baseline = 0;
    TestFactory factory;
};

template <class T>
const char* NameOf(const T* o) {
    // GetType reports the class of the object and not that of the pointer, so a State pointer to a
    // TextState gives "TextState". A null object gives the text "null", which shows up as a plain
    // mismatch in the comparison.
    return o ? o->GetType()->GetName() : "null";
}
// A missing widget and a widget with no current state both read as "null", the second by way of
// NameOf.
const char* StateName(const sorvo::Widget* w) { return w ? NameOf(w->GetCurrentState()) : "null"; }

// One call has to yield three objects that fit together. For GameListBox::Type, which the factory
// does not know, the search moves on to the parent ListBox, so the widget is a ListBox and not a
// GameListBox, inside a Focusable and with a ScaleState.
TEST_F(MenuFactory, MakeElementBuildsTheElementWidgetAndStateOfTheNearestWidgetClass) {
    struct Row {
        // The type asked for. The three names after it are the classes expected for the element,
        // for its widget and for the widget's current state.
        const sorvo::Widget::ObjectTypeInfo* type;
        const char* element;
        const char* widget;
        const char* state;
    };
    // Page, check box and radio button instances expect element classes of their own, while a
    // button instance shares Focusable with the list box, edit box and slider.
    const Row rows[] = {
        {sorvo::ListBox::Type, "Focusable", "ListBox", "ScaleState"},
        {GameListBox::Type, "Focusable", "ListBox", "ScaleState"},
        {sorvo::Image::Type, "Element", "Image", "ImageState"},
        {sorvo::Text::Type, "Element", "Text", "TextState"},
        {sorvo::RectShape::Type, "Element", "RectShape", "RectShapeState"},
        {sorvo::Placeholder::Type, "Element", "Placeholder", "RectState"},
        {sorvo::Window::Type, "Element", "Window", "RectState"},
        {sorvo::AreaInstance::Type, "Element", "AreaInstance", "ScaleState"},
        {sorvo::AutonomousAreaInstance::Type, "Element", "AutonomousAreaInstance", "ScaleState"},
        {sorvo::ButtonInstance::Type, "Focusable", "ButtonInstance", "ScaleState"},
        {sorvo::EditBox::Type, "Focusable", "EditBox", "ScaleState"},
        {sorvo::Slider::Type, "Focusable", "Slider", "ScaleState"},
        {sorvo::PageInstance::Type, "PageFocusable", "PageInstance", "ScaleState"},
        {sorvo::CheckBoxInstance::Type, "Checkable", "CheckBoxInstance", "ScaleState"},
        {sorvo::RadioButtonInstance::Type, "Radioable", "RadioButtonInstance", "ScaleState"},
    };
    for (const Row& row : rows) {
        sorvo::Element* e = factory.MakeElement(row.type);
        // An assertion, because the lines below dereference the element.
        ASSERT_NE(e, nullptr) << row.type->GetName();
        EXPECT_STREQ(NameOf(e), row.element) << row.type->GetName();
        EXPECT_STREQ(NameOf(e->GetWidget()), row.widget) << row.type->GetName();
        EXPECT_STREQ(StateName(e->GetWidget()), row.state) << row.type->GetName();
        // The name checks above let the test go on after a mismatch, so the widget and its state
        // are tested for null again before they are used.
        if (e->GetWidget() && e->GetWidget()->GetCurrentState()) {
            // The state has to point back to the widget that holds it.
            EXPECT_EQ(e->GetWidget()->GetCurrentState()->GetParent(), e->GetWidget()) << row.type->GetName();
        }
        delete e;  // with its widget
    }
}

TEST_F(MenuFactory, AListBoxIsBuiltWithItsConstructionFlags) {
    sorvo::Element* e = factory.MakeElement(sorvo::ListBox::Type);
    auto* list = sorvo::cast<sorvo::ListBox>(e->GetWidget());
    ASSERT_NE(list, nullptr);
    // Of the flags 0 to 2, just flag 1 is expected to be set on a list box fresh from the factory.
    EXPECT_FALSE(list->GetConstructionFlag(0));
    EXPECT_TRUE(list->GetConstructionFlag(1));
    EXPECT_FALSE(list->GetConstructionFlag(2));
    delete e;  // with its widget
}

// Null is the answer when neither the type nor a parent of it can be built. GameWidget leads to
// Widget, and Widget, asked for directly in the first line, gives null as well.
TEST_F(MenuFactory, ATypeWithNoKnownClassMakesNothing) {
    EXPECT_EQ(factory.MakeElement(sorvo::Widget::Type), nullptr);
    EXPECT_EQ(factory.MakeElement(GameWidget::Type), nullptr);
    EXPECT_EQ(factory.MakeWidget(GameWidget::Type), nullptr);
    // MakeState accepts a widget type as well as a state type. Widget has no state to offer, and
    // State and PosState are not built themselves.
    EXPECT_EQ(factory.MakeState(sorvo::Widget::Type), nullptr);
    EXPECT_EQ(factory.MakeState(sorvo::State::Type), nullptr);
    EXPECT_EQ(factory.MakeState(sorvo::PosState::Type), nullptr);
    // Font and GlyphFont yield null, whereas PixmapFont, tried in a later test, can be made.
    EXPECT_EQ(factory.MakeFont(sorvo::Font::Type), nullptr);
    EXPECT_EQ(factory.MakeFont(sorvo::GlyphFont::Type), nullptr);
    // The cast gives the null pointer the parameter type of a widget request. A null type is
    // answered with null, like a type without a class.
    EXPECT_EQ(factory.MakeElement(static_cast<const sorvo::Widget::ObjectTypeInfo*>(nullptr)), nullptr);
    EXPECT_EQ(Made(), 0u) << "nothing is left half made";
}

// Areas follow the same rule as widgets: GamePage is unknown, its parent Page is known, so the
// result is a Page. The same holds for GameCursor and Cursor.
TEST_F(MenuFactory, MakeAreaBuildsTheNearestAreaClass) {
    const std::pair<const sorvo::Area::ObjectTypeInfo*, const char*> rows[] = {
        {sorvo::Area::Type, "Area"},     {sorvo::Button::Type, "Button"}, {sorvo::CheckBox::Type, "CheckBox"},
        {sorvo::Cursor::Type, "Cursor"}, {GameCursor::Type, "Cursor"},    {sorvo::Page::Type, "Page"},
        {GamePage::Type, "Page"},
    };
    for (const auto& row : rows) {
        sorvo::Area* a = factory.MakeArea(row.first);
        EXPECT_STREQ(NameOf(a), row.second) << row.first->GetName();
        // The caller owns what MakeArea returns.
        delete a;
    }
}

// The rows here name engine classes that can be built, so each must come back as exactly the class
// asked for, with no step to a parent.
TEST_F(MenuFactory, StatesExecutersFontsAndKeyframesFollowTheirTypes) {
    const std::pair<const sorvo::State::ObjectTypeInfo*, const char*> states[] = {
        {sorvo::ImageState::Type, "ImageState"}, {sorvo::TextState::Type, "TextState"},
        {sorvo::RectShapeState::Type, "RectShapeState"}, {sorvo::ScaleState::Type, "ScaleState"},
        {sorvo::RectState::Type, "RectState"},
    };
    for (const auto& row : states) {
        sorvo::State* s = factory.MakeState(row.first);
        EXPECT_STREQ(NameOf(s), row.second);
        delete s;
    }
    const std::pair<const sorvo::ActionExecuter::ObjectTypeInfo*, const char*> executers[] = {
        {sorvo::ActionExecuter::Type, "ActionExecuter"},
        {sorvo::ActionExecuterEvent::Type, "ActionExecuterEvent"},
        {sorvo::ActionExecuterInputable::Type, "ActionExecuterInputable"},
        {sorvo::ActionExecuterFocusable::Type, "ActionExecuterFocusable"},
        {sorvo::ActionExecuterPage::Type, "ActionExecuterPage"},
        {sorvo::ActionExecuterPageInstance::Type, "ActionExecuterPageInstance"},
        {sorvo::ActionExecuterListbox::Type, "ActionExecuterListbox"},
        {sorvo::ActionExecuterEditbox::Type, "ActionExecuterEditbox"},
        {sorvo::ActionExecuterSlider::Type, "ActionExecuterSlider"},
    };
    for (const auto& row : executers) {
        sorvo::ActionExecuter* x = factory.MakeActionExecuter(row.first);
        EXPECT_STREQ(NameOf(x), row.second);
        delete x;
    }
    sorvo::Font* font = factory.MakeFont(sorvo::PixmapFont::Type);
    EXPECT_STREQ(NameOf(font), "PixmapFont");
    delete font;
    EXPECT_EQ(factory.MakeFont(sorvo::ExternalFont::Type), nullptr) << "external fonts are never made";

    // The request names a widget type, and the keyframe receives the state class that suits it:
    // Text leads to TextState, the same pair as in the element test.
    sorvo::Keyframe* k = factory.MakeKeyframe(sorvo::Text::Type);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(NameOf(k->GetState()), "TextState");
    // The parent of this state is the keyframe, whereas a state made along with an element has the
    // widget as its parent.
    EXPECT_EQ(k->GetState()->GetParent(), k);
    // The keyframe takes its state with it. If the state stayed behind, the count on the next line
    // would not be 0.
    delete k;
    EXPECT_EQ(Made(), 0u);
}

TEST_F(MenuFactory, CensusPooledClassesComeFromTheirPoolOnlyWhileItIsEnabled) {
    sorvo::MemoryPoolImpl& pool = sorvo::Area::ms_pool;
    // The pool is a static member of Area and outlives the fixture, so the test must initialise it
    // and uninitialise it again before it ends.
    pool.Initialize();
    ASSERT_TRUE(pool.AllocateChunk(2, nullptr));
    sorvo::Area* pooled = factory.MakeArea();
    EXPECT_TRUE(pool.ContainsObject(pooled));
    // Switched off while the first area is still alive, so the pool then has an object to take
    // back although it is disabled.
    pool.Enable(false);
    sorvo::Area* heaped = factory.MakeArea();
    EXPECT_FALSE(pool.ContainsObject(heaped));
    EXPECT_TRUE(heap.IsLive(heaped));
    // Both areas are deleted with the pool disabled, and each must return to where it came from.
    // The choice therefore cannot rest on whether the pool is enabled at that moment.
    delete heaped;
    delete pooled;
    EXPECT_EQ(heap.BadFrees(), 0);
    // Comes after both deletes, since the pooled area lies in the pool's chunk.
    pool.UnInitialize();
    EXPECT_EQ(Made(), 0u) << "the census chunk went with its last object";
}

TEST_F(MenuFactory, EveryOperationYieldsNullWithoutMemory) {
    // Set once the fixture is complete, so the registry keeps its memory and the refusals hit just
    // the requests made by the factory calls below.
    heap.RefuseFrom(1);
    EXPECT_EQ(factory.MakeElement(sorvo::ListBox::Type), nullptr);
    EXPECT_EQ(factory.MakeArea(GamePage::Type), nullptr);
    EXPECT_EQ(factory.MakeKeyframe(sorvo::Image::Type), nullptr);
    EXPECT_EQ(factory.MakeFileReader(sorvo::FILECATEGORY_DEFAULT), nullptr);
    // A call that fails partway must not keep a block either.
    EXPECT_EQ(Made(), 0u);
}

TEST_F(MenuFactory, TheSingletonIsStoredAndDeletedAsGiven) {
    // The singleton takes over the object, so it has to come from new. It is separate from the
    // fixture's own factory, which the other tests call directly.
    sorvo::Factory::CreateSingleton(new TestFactory);
    EXPECT_NE(sorvo::Factory::S(), nullptr);
    sorvo::Factory::DeleteSingleton();
    EXPECT_EQ(sorvo::Factory::S(), nullptr);
}

}  // namespace
