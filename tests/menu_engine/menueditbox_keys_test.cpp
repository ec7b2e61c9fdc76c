// Edit boxes with the tiny font ('A' and 'B' 10 pixels wide, the space 5) in a field 40 pixels
// wide (four letters): the limit and the 65,535-unit cap, the password mask, the eleven key
// commands with their events (15 text change, 16 insert-point move) and selection moves, the
// editing life that follows the selection, the window that follows the insert point, placing the
// insert point with the pointer, the field and cursor drawn, and keys before the first draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/text.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;
using menufonts::Units;
using Lines = std::vector<std::string>;

// The codes handed to Press. A typed letter has code kTyped and travels as the separate character
// argument; with the other codes that character plays no part.
enum : unsigned int {
    kTyped = 0, kBackspace = 8, kEnter = 13, kEscape = 27, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
    kDown = 40, kDelete = 46
};

// Narrows each 16-bit unit to a char, which is right only for units below 128; the tests use no
// others.
std::string Ascii(const BasicString<unsigned short>& units) {
    std::string ascii;
    for (size_t i = 0; i < units.size(); ++i) ascii.push_back(static_cast<char>(units[i]));
    return ascii;
}

// Follows translations only (the boxes here are neither turned nor scaled).
class OffsetStack : public MatrixStack {
public:
    // Copies the top entry, so a later Translate changes the copy alone and Pop brings back the
    // offset from before. The pops must match the pushes, or the bottom entry is lost.
    void Push() override { offsets.push_back(offsets.back()); }
    void Pop() override { offsets.pop_back(); }
    void Translate(float x, float y, float) override {
        offsets.back().first += x;
        offsets.back().second += y;
    }
    // Starts with one zero entry, so back() is valid before the first Push.
    std::vector<std::pair<float, float>> offsets{{0.0f, 0.0f}};
};

// An area that writes what it sees when drawn: the display stack's label and the translation.
template <class Base>
class Probe : public Base {
public:
    // Keeps a reference to the log, so the log has to outlive the probe; EditWorld owns both.
    explicit Probe(Lines& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // Label and offset are read before the base class draws, since drawing the contents may change
    // them. The cast relies on the matrix singleton being an OffsetStack. A missing label is
    // written as "no label", which differs from an empty one.
    void Draw() override {
        const BasicString<unsigned short>* label = DisplayStack::S()->GetLabel();
        const auto& offset = static_cast<OffsetStack*>(MatrixStack::S())->offsets.back();
        m_log.push_back(m_name + " at " + std::to_string(static_cast<int>(offset.first)) + "," +
                        std::to_string(static_cast<int>(offset.second)) +
                        (label ? " label \"" + Ascii(*label) + "\"" : " no label"));
        Base::Draw();
    }

private:
    Lines& m_log;
    std::string m_name;
};

// Element "EDIT" at (100, 50) holding an edit box whose field is a button area with a text
// element (box 5..45 x 0..20, height 10) and whose cursor is a plain area; every event raised is
// traced as "EDIT.event N".
class EditWorld {
public:
    // The singletons come first, because the areas and the box made after them use them. InitState
    // comes last, when the box has its state, its two links and its element. With withTextField
    // false the field stays an empty button and text stays null.
    explicit EditWorld(bool withTextField = true) {
        font = fonts.LoadPixmap("tiny.mft");
        family.SetFont(font);
        matrices = new OffsetStack;
        MatrixStack::CreateSingleton(matrices);
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        KeyMapper::SetSingleton(&mapper);
        // The observer is a plain function without an object, so it finds the trace through this
        // static pointer. Only one EditWorld may therefore live at a time, which is why the tests
        // make theirs inside the loop body.
        s_trace = &trace;
        ActionCaller::SetEventObserver(&Observe);

        field = std::make_unique<Probe<Button>>(draws, "field");
        field->SetStaticBox(Rect2D<short>(0, 50, 0, 20));
        if (withTextField) {
            Element* holder = new Element;
            text = new Text;
            TextState* state = new TextState;
            // Given as left, right, top, bottom: 45 - 5 = 40 pixels wide, which holds four letters
            // of 10. With the element at x 100, the text starts at page x 105.
            state->SetRect(Rect2D<short>(5, 45, 0, 20));
            state->SetHeight(10.0f);
            state->SetLeading(10);
            text->SetCurrentState(state);
            text->SetFontFamily(&family);
            holder->SetWidget(text);
            field->AppendElement(holder);
        }
        cursor = std::make_unique<Probe<Area>>(draws, "cursor");
        element = new Focusable;
        box = new EditBox;
        ScaleState* state = new ScaleState;
        state->SetPosition(Vector2D<short>(100, 50));
        box->SetCurrentState(state);
        box->GetFieldLink().SetArea(nullptr, field.get());
        box->GetCursorLink().SetArea(nullptr, cursor.get());
        element->SetWidget(box);
        // Observe compares the caller's id with this hash, so the box's events are traced under
        // the name EDIT.
        element->SetId(Id::Hash("EDIT"));
        box->InitState(element);
    }
    // The element and its box go before the two areas the box's links point to. The mapper is a
    // member, so its singleton is only reset to null, while the timing and matrix singletons are
    // deleted. The trace pointer is cleared, so no event can reach a dead world.
    ~EditWorld() {
        delete element;  // and its box
        field.reset();
        cursor.reset();
        ActionCaller::SetEventObserver(nullptr);
        s_trace = nullptr;
        KeyMapper::SetSingleton(nullptr);
        TimingStrategyManager::DeleteSingleton();
        MatrixStack::DeleteSingleton();
    }
    EditWorld(const EditWorld&) = delete;
    EditWorld& operator=(const EditWorld&) = delete;

    static std::vector<unsigned char> FontFile() { return mftwriter::Write(menufonts::TinyFontFile()); }

    void Select(bool selected) { element->SetSelected(InputType(0), selected); }
    // The key's answer.
    bool Press(unsigned int code, char c = 0) { return box->OnKeyDown(element, KeyInput(InputType(0), code, static_cast<unsigned char>(c)), reply); }
    // Sends each character as a typed key and drops the answers; a test that cares about the
    // answer calls Press itself.
    void Type(const char* characters) {
        for (const char* c = characters; *c; ++c) Press(kTyped, *c);
    }
    // The draw's probe lines.
    Lines Draw() {
        draws.clear();
        box->Draw();
        return draws;
    }
    // The visible part as left and right offsets, the right one exclusive: "2..6" of six letters
    // shows the four at indexes 2 to 5. The insert point is counted from the start of the text,
    // not of the window.
    std::string Window() const {
        const EditTextExtract& x = box->GetExtract();
        return std::to_string(x.GetLeftOffset()) + ".." + std::to_string(x.GetRightOffset()) + " insert " +
               std::to_string(x.GetInsertPoint());
    }
    // Hands over the events so far and empties the trace by the swap. Tests also call it without
    // using the result, to forget what their preparation raised.
    Lines Events() {
        Lines lines;
        lines.swap(trace);
        return lines;
    }

    struct FontFiles {
        // Adds the file while the member is being constructed, so the body of EditWorld's
        // constructor can already load it. This is why FontFile is static: no finished EditWorld
        // exists yet.
        FontFiles() { world.AddFile("tiny.mft", FontFile()); }
        PixmapFont* LoadPixmap(const char* file) { return world.LoadPixmap(file); }
        FontWorld world;
    } fonts;
    PixmapFont* font = nullptr;
    FontFamily family;
    OffsetStack* matrices = nullptr;  // owned by the engine
    KeyMapperCorvane mapper;
    Lines trace, draws;
    std::unique_ptr<Button> field;
    std::unique_ptr<Area> cursor;
    Text* text = nullptr;  // owned by its element in the field
    Focusable* element = nullptr;
    EditBox* box = nullptr;  // owned by the element
    MessageData reply;

private:
    // An event from a caller other than the box is written with "?" and not dropped, so a stray
    // one from the field's button would make a comparison of events fail.
    static void Observe(const ActionCaller& caller, unsigned int event) {
        if (s_trace) s_trace->push_back((caller.GetId() == Id::Hash("EDIT") ? "EDIT" : "?") + std::string(".event ") + std::to_string(event));
    }
    static inline Lines* s_trace = nullptr;
};

// ---- limits and the mask ----

TEST(MenuEditBoxKeys, TheLimitCapsTypingAndSetTextButLoweringItCutsNothing) {
    EditWorld world;
    world.box->SetTextLimit(3);
    world.Type("ABA");
    // Forgets the three text changes, so the check below sees only what the refused fourth letter
    // raises.
    world.Events();
    EXPECT_TRUE(world.Press(kTyped, 'B')) << "a full box still takes the key";
    EXPECT_EQ(Ascii(world.box->GetText()), "ABA");
    EXPECT_EQ(world.Events(), Lines{}) << "and raises nothing";
    world.box->SetText(Units("BBBBB"));
    EXPECT_EQ(Ascii(world.box->GetText()), "BBB");
    // The text now has three units under a limit of two. The box must treat any length at or above
    // the limit as full; a test for equality alone would let the next letter in.
    world.box->SetTextLimit(2);
    EXPECT_EQ(Ascii(world.box->GetText()), "BBB");
    EXPECT_TRUE(world.Press(kTyped, 'A'));
    EXPECT_EQ(Ascii(world.box->GetText()), "BBB") << "longer than the new limit: full";
}

TEST(MenuEditBoxKeys, WithoutALimitTheTextStopsAt65535Units) {
    EditWorld world;
    // 70000 units are cut to 65535, the largest 16-bit value. Uncut, an insert point at the end
    // would wrap to 70000 - 65536 = 4464.
    world.box->SetText(BasicString<unsigned short>(70000, 'A'));
    EXPECT_EQ(world.box->GetText().size(), 65535u);
    EXPECT_EQ(world.box->GetExtract().GetInsertPoint(), 65535u) << "the 16-bit offsets do not wrap";
    EXPECT_TRUE(world.Press(kTyped, 'B'));
    EXPECT_EQ(world.box->GetText().size(), 65535u);
}

TEST(MenuEditBoxKeys, APasswordBoxShowsOneMaskCharacterPerCharacter) {
    EditWorld world;
    world.box->SetPasswordChar('*');
    world.Select(true);
    world.Type("AB");
    EXPECT_EQ(Ascii(world.box->GetText()), "AB");
    EXPECT_EQ(Ascii(world.box->GetDisplayedText()), "**");
    // Only the first line is compared, because a selected box also draws its cursor as a second
    // line.
    EXPECT_EQ(world.Draw().at(0), "field at 100,50 label \"**\"");
    world.Press(kBackspace);
    EXPECT_EQ(Ascii(world.box->GetText()), "A");
    EXPECT_EQ(Ascii(world.box->GetDisplayedText()), "*");
}

TEST(MenuEditBoxKeys, ThePropertiesReachTheLimitMaskTextAndLinks) {
    EditWorld world;
    // The property tables must exist before the accesses below and are taken down again at the end
    // of the test.
    ASSERT_TRUE(reflectionmanager::InitializeProperties());
    EditBox& box = *world.box;
    const DetailedProperty limit(genericproperty::STRING_LIMIT), password(genericproperty::PASSWORD_CHARACTER),
        string(genericproperty::STRING), field(genericproperty::ENTRYFIELD_OBJECT),
        cursorTiming(genericproperty::CURSOR_OBJECT_TIMING);
    // 0x10003 is 65539; its low 16 bits are 3, and that is the limit read back.
    EXPECT_EQ(box.SetDirectProperty(limit, 0x10003), 1u);
    EXPECT_EQ(box.GetDirectProperty<int>(limit), 3) << "the low 16 bits";
    // The limit of 3 is already in force, so the four letters are cut to "ABA". The password
    // character set next changes what is displayed, not the text that is read back.
    box.SetDirectProperty(string, Units("ABAB"));
    box.SetDirectProperty(password, static_cast<unsigned short>('#'));
    EXPECT_EQ(Ascii(box.GetDirectProperty<BasicString<unsigned short>>(string)), "ABA") << "the text, not the mask";
    EXPECT_EQ(Ascii(box.GetDisplayedText()), "###");
    EXPECT_EQ(box.GetDirectProperty<unsigned short>(password), '#');
    EXPECT_EQ(box.GetDirectProperty<EngineObject*>(field), world.field.get());
    // A font family is an engine object but not an area, so the setter has nothing to link to and
    // must empty the link, not keep the old field.
    box.SetDirectProperty(field, static_cast<EngineObject*>(&world.family));
    EXPECT_EQ(box.GetFieldLink().GetArea(), nullptr) << "no area: the link is emptied";
    box.SetDirectProperty(cursorTiming, static_cast<const TimingStrategy::ObjectTypeInfo*>(TickTimingStrategy::Type));
    EXPECT_EQ(box.GetCursorLink().GetTimingStrategy()->GetType(), TickTimingStrategy::Type);
    reflectionmanager::UnInitializeProperties();
}

// ---- keys ----

TEST(MenuEditBoxKeys, EachCommandEditsMovesOrAsksForASelectionMove) {
    // The insert point starts at the end of the text, and insert counts the Left presses from
    // there: in "AB", 1 puts it between the letters and 2 at the start. direction is the selection
    // move the reply must carry, with NONE for no request.
    struct Row {
        const char* what;
        const char* text;
        int insert;  // keys Left from the end first
        unsigned int code;
        const char* after;
        int insertAfter;
        Lines events;
        Direction::Type direction;  // NONE: no move asked
    };
    const Row rows[] = {
        {"typing inserts at the insert point", "AB", 1, kTyped, "AAB", 2, {"EDIT.event 15"}, Direction::NONE},
        {"backspace erases before it", "AB", 1, kBackspace, "B", 0, {"EDIT.event 15"}, Direction::NONE},
        {"backspace at the start: nothing", "AB", 2, kBackspace, "AB", 0, {}, Direction::NONE},
        {"delete erases at it, raising nothing", "AB", 1, kDelete, "A", 1, {}, Direction::NONE},
        {"delete at the end: nothing", "AB", 0, kDelete, "AB", 2, {}, Direction::NONE},
        {"left inside moves, raising nothing", "AB", 0, kLeft, "AB", 1, {}, Direction::NONE},
        {"left at the start: 16 and a move left", "AB", 2, kLeft, "AB", 0, {"EDIT.event 16"}, Direction::LEFT},
        {"right inside moves", "AB", 1, kRight, "AB", 2, {}, Direction::NONE},
        {"right at the end: 16 and a move right", "AB", 0, kRight, "AB", 2, {"EDIT.event 16"}, Direction::RIGHT},
        {"home moves: 16", "AB", 0, kHome, "AB", 0, {"EDIT.event 16"}, Direction::NONE},
        {"home at the start: nothing", "AB", 2, kHome, "AB", 0, {}, Direction::NONE},
        {"end moves: 16", "AB", 2, kEnd, "AB", 2, {"EDIT.event 16"}, Direction::NONE},
        {"end at the end: nothing", "AB", 0, kEnd, "AB", 2, {}, Direction::NONE},
        {"enter asks for a move down", "AB", 0, kEnter, "AB", 2, {}, Direction::DOWN},
        {"up", "AB", 0, kUp, "AB", 2, {}, Direction::UP},
        {"down", "AB", 0, kDown, "AB", 2, {}, Direction::DOWN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EditWorld world;
        world.box->SetText(Units(row.text));
        // Drawing once lets the box measure its field, so the keys act as they would on a visible
        // box.
        world.Draw();
        for (int i = 0; i < row.insert; ++i) world.Press(kLeft);
        // The reply and the trace are cleared after the Left presses, so only the key under test
        // can leave something in them. That key gets 'A' whatever its code, but only the typing
        // row uses it.
        world.reply = MessageData();
        world.Events();
        EXPECT_TRUE(world.Press(row.code, 'A'));
        EXPECT_EQ(Ascii(world.box->GetText()), row.after);
        EXPECT_EQ(world.box->GetExtract().GetInsertPoint(), row.insertAfter);
        EXPECT_EQ(world.Events(), row.events);
        EXPECT_EQ(world.reply.HasSelectionDirectionChanged(), row.direction != Direction::NONE);
        if (row.direction != Direction::NONE) {
            EXPECT_EQ(world.reply.GetSelectionDirection(), row.direction);
        }
    }
    EditWorld world;
    // 65 is the ASCII code of 'A', but as a key code it stands for no command; letters arrive as
    // kTyped with their character. The answer false tells the caller that the key was not used.
    EXPECT_FALSE(world.Press(65)) << "a key of no command";
}

TEST(MenuEditBoxKeys, SelectionBeginsEditingCancelRestoresAndLeavingKeeps) {
    struct Row {
        const char* what;
        bool cancel;  // else the selection leaves the box
        Lines events;
        const char* text;
    };
    const Row rows[] = {
        {"cancel: escape, then the saved text", true, {"EDIT.event 14"}, "AB"},
        {"leaving: activate, the typed text stays", false, {"EDIT.event 13"}, "ABA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EditWorld world;
        world.box->SetText(Units("AB"));
        // Selecting starts the editing and marks "AB" as the text that escape brings back. The
        // letter typed next goes in at the end and gives "ABA".
        world.Select(true);
        EXPECT_TRUE(world.box->IsEditing());
        EXPECT_TRUE(world.box->IsCursorShown());
        // 30 frames of 100 ms make 3000.
        EXPECT_EQ(world.field->GetTime(), 3000u) << "the field's button shows SELECTED (frame 30)";
        world.Type("A");
        world.Events();
        if (row.cancel) {
            EXPECT_TRUE(world.Press(kEscape));
            EXPECT_EQ(world.Events(), row.events);
            EXPECT_EQ(Ascii(world.box->GetText()), row.text);
            // The cancel has already ended the editing, so losing the selection afterwards must
            // not raise the activate event that the other row expects.
            world.Select(false);
            EXPECT_EQ(world.Events(), Lines{}) << "no longer editing: leaving activates nothing";
        } else {
            world.Select(false);
            EXPECT_EQ(world.Events(), row.events);
            EXPECT_EQ(Ascii(world.box->GetText()), row.text);
        }
        EXPECT_FALSE(world.box->IsEditing());
        EXPECT_FALSE(world.box->IsCursorShown());
    }
}

// ---- the window ----

TEST(MenuEditBoxKeys, TypingPastTheFieldScrollsAndHomeShowsTheStart) {
    EditWorld world;
    world.Select(true);
    // The first draw measures the field. Without it the box would take the whole text as fitting,
    // and nothing would scroll.
    world.Draw();
    // Six letters need 60 pixels and the field has 40, so the window keeps the last four, offsets
    // 2 to 6, with the insert point at the right edge.
    world.Type("AAABBB");
    EXPECT_EQ(world.Window(), "2..6 insert 6") << "the last four fill the field";
    EXPECT_EQ(world.Draw().at(0), "field at 100,50 label \"ABBB\"");
    world.Press(kHome);
    EXPECT_EQ(world.Window(), "0..4 insert 0");
    EXPECT_EQ(world.Draw().at(0), "field at 100,50 label \"AAAB\"");
    // The insert point goes from 0 to 5. Up to 4 it is inside the window 0..4; the fifth step
    // passes the right edge, and the window moves by just one letter.
    for (int i = 0; i < 5; ++i) world.Press(kRight);
    EXPECT_EQ(world.Window(), "1..5 insert 5") << "past the right edge the window follows";
    world.Press(kEnd);
    EXPECT_EQ(world.Window(), "2..6 insert 6");
    // Five letters remain. The window does not stay at 2, which would show only three letters and
    // a gap; it moves back to 1 so that four fill the field.
    world.Press(kBackspace);
    EXPECT_EQ(world.Window(), "1..5 insert 5") << "a left-aligned field takes the tail that fits";
}

TEST(MenuEditBoxKeys, TheCursorIsDrawnAfterTheInsertPointOnlyWhileSelected) {
    EditWorld world;
    world.box->SetText(Units("AB"));
    // The box is not selected yet, so the field is the only thing drawn.
    EXPECT_EQ(world.Draw(), (Lines{"field at 100,50 label \"AB\""}));
    world.Select(true);
    // The text's box starts at x 5; "AB" is 20 wide; the cursor is a font size (10) down.
    EXPECT_EQ(world.Draw(), (Lines{"field at 100,50 label \"AB\"", "cursor at 125,60 no label"}));
    // The insert point is now after the first letter, so the cursor stands at 100 + 5 + 10 = 115.
    world.Press(kLeft);
    EXPECT_EQ(world.Draw().at(1), "cursor at 115,60 no label");
}

// ---- the pointer ----

TEST(MenuEditBoxKeys, APointerClickPlacesTheInsertPointByHalfCharacters) {
    // Text starts at 105, and a click goes to the nearer side of a letter: 109 is 4 pixels into
    // the first and stays before it, 111 is 6 in and goes after it. To the left, half a space is
    // 2.5 pixels: 103 is 2 away and counts as the start, 102 is 3 away and takes the end of the
    // visible text.
    struct Row {
        const char* what;
        short x;  // in the page; the text's box starts at 105
        int insert;
        Lines events;
    };
    const Row rows[] = {
        {"more than half a space left of the text: after the last visible", 102, 2, {"EDIT.event 16"}},
        {"half a space left of the text: before the first", 103, 0, {}},
        {"left half of the first: before it", 109, 0, {}},
        {"right half of the first: after it", 111, 1, {"EDIT.event 16"}},
        {"right half of the second: after it", 121, 2, {"EDIT.event 16"}},
        {"past the text: at its end", 140, 2, {"EDIT.event 16"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EditWorld world;
        world.box->SetText(Units("AB"));
        world.Draw();
        // Puts the insert point at 0, so a row that expects 0 also expects no event: 16 is raised
        // only when the click really moves it. The event from Home itself is dropped on the next
        // line.
        world.Press(kHome);
        world.Events();
        // The y of 55 lies inside the field, which spans 50 to 70 on the page. Button 1 is the one
        // the box takes; button 2 is refused at the end of the test.
        const MouseInput click(InputType(0), 1, Vector2D<short>(row.x, 55));
        EXPECT_TRUE(world.box->OnMouseDown(world.element, click, world.reply));
        EXPECT_EQ(world.box->GetExtract().GetInsertPoint(), row.insert);
        EXPECT_EQ(world.Events(), row.events);
        EXPECT_TRUE(world.element->IsPressed(InputType(0)));
    }
    EditWorld world;
    EXPECT_FALSE(world.box->OnMouseDown(world.element, MouseInput(InputType(0), 2, Vector2D<short>(110, 55)), world.reply))
        << "another button";
}

TEST(MenuEditBoxKeys, AReleaseOverTheBoxSelectsAndActivatesIt) {
    struct Row {
        const char* what;
        bool over, cancel;
        bool selectAsked;
        Lines events;
    };
    const Row rows[] = {
        {"over: selected and activated", true, false, true, {"EDIT.event 13"}},
        {"off the box: released only", false, false, false, {}},
        {"cancelled: released only", true, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EditWorld world;
        const MouseInput release(InputType(0), 1, Vector2D<short>(110, 55));
        // Entering makes the box note that the pointer is over it, and the leave in the second row
        // takes that back. The release carries the same position in every row, so it is this note
        // that decides, not the coordinates.
        EXPECT_TRUE(world.box->OnMouseEnter(world.element, release, world.reply));
        if (!row.over) world.box->OnMouseLeave(world.element, release, world.reply);
        // Pressed directly and not through OnMouseDown, which would also place the insert point
        // and could raise its event.
        world.element->SetPressed(InputType(0), true);
        world.Events();
        if (row.cancel) world.reply.SetCancelInProgress();
        EXPECT_TRUE(world.box->OnMouseUp(world.element, release, world.reply));
        EXPECT_FALSE(world.element->IsPressed(InputType(0)));
        // The box does not select itself: it asks for the selection through the reply, while the
        // activate event is raised at once.
        EXPECT_EQ(world.reply.HasSelectionChanged(), row.selectAsked);
        EXPECT_EQ(world.Events(), row.events);
    }
}

// ---- before the first draw, and a field without text ----

TEST(MenuEditBoxKeys, KeysBeforeTheFirstDrawTakeTheWholeTextAsFitting) {
    // Before a draw the width of the field is unknown, so the window covers the whole text even
    // though 60 pixels would not fit in 40. It follows the length: 7 after typing, 5 after an
    // erase.
    struct Row {
        const char* what;
        unsigned int code;
        const char* window;
    };
    const Row rows[] = {
        {"home", kHome, "0..6 insert 0"},          {"left", kLeft, "0..6 insert 5"},
        {"typing", kTyped, "0..7 insert 7"},       {"backspace", kBackspace, "0..5 insert 5"},
        {"delete after home", kDelete, "0..5 insert 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EditWorld world;
        world.box->SetText(Units("AAABBB"));
        // SetText leaves the insert point at the end, where delete has nothing to erase, so this
        // row goes to the start first.
        if (row.code == kDelete) world.Press(kHome);
        EXPECT_TRUE(world.Press(row.code, 'A'));
        EXPECT_EQ(world.Window(), row.window);
    }
}

// A field that is a bare button gives the box no width, font or text position. Typing must still
// edit the text, and the cursor falls back to the box's own origin at 100,50.
TEST(MenuEditBoxKeys, AFieldWithoutTextIsDrawnWithoutALabelAndTheCursorAtTheBox) {
    EditWorld world(false);
    world.box->SetText(Units("AB"));
    world.Select(true);
    world.Type("A");
    EXPECT_EQ(Ascii(world.box->GetText()), "ABA");
    EXPECT_EQ(world.Draw(), (Lines{"field at 100,50 no label", "cursor at 100,50 no label"}));
    const MouseInput click(InputType(0), 1, Vector2D<short>(110, 55));
    EXPECT_TRUE(world.box->OnMouseDown(world.element, click, world.reply));
    EXPECT_EQ(world.box->GetExtract().GetInsertPoint(), 3) << "no text field: the click places nothing";
}

TEST(MenuEditBoxKeys, AFieldTextWithoutAFontShowsTheWholeTextAndTheCursorAtItsBox) {
    EditWorld world;
    // The text element stays and only its font goes, so the cursor still gets the text box's
    // offset, 100 + 5 = 105, but neither a text width nor the drop by the font size.
    world.text->SetFontFamily(nullptr);
    world.box->SetText(Units("AAABBB"));
    world.Select(true);
    EXPECT_EQ(world.Draw(), (Lines{"field at 100,50 label \"AAABBB\"", "cursor at 105,50 no label"}));
    world.Press(kHome);
    // Typed at the start after Home, so the insert point is 1 while the window grows to all seven
    // letters. The click that follows cannot be measured without a font and must leave it at 1.
    world.Type("B");
    EXPECT_EQ(world.Window(), "0..7 insert 1");
    EXPECT_TRUE(world.box->OnMouseDown(world.element, MouseInput(InputType(0), 1, Vector2D<short>(110, 55)), world.reply));
    EXPECT_EQ(world.box->GetExtract().GetInsertPoint(), 1) << "no font: the click places nothing";
}

}  // namespace
