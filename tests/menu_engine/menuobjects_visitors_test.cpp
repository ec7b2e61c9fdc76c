// Visitors: every object accepts the visit operation of its own class, the widget walk reaches
// the focusable kinds through the operation of the kind above them, and the universal walk keeps
// the path to the object it visits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/universalvisitor.h"
#include "menu_engine/loading/widgetvisitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Names the visit operations called, in order.
struct Recorder : Visitor {
// Each generated override only stores the class name and does not call the base version, so a
// visit stops at the object it was made on and its children add no entries. A misspelt class fails
// to compile because of override.
#define RECORD_(Class) \
    void Visit##Class(Class*) override { seen.push_back(#Class); }
    RECORD_(Package)
    RECORD_(Area)
    RECORD_(Page)
    RECORD_(Element)
    RECORD_(Focusable)
    RECORD_(Radioable)
    RECORD_(Keyframe)
    RECORD_(FullLink)
    RECORD_(AreaLink)
    RECORD_(UserData)
    RECORD_(UserDataItem)
    RECORD_(Action)
    RECORD_(ActionCaller)
    RECORD_(ActionExecuterPage)
    RECORD_(EngineRoot)
    RECORD_(TextState)
    RECORD_(ButtonInstance)
#undef RECORD_
    std::vector<std::string> seen;
};

class MenuObjectsVisitors : public ObjectTest {};

// The recorder also listens for base kinds such as Area, Focusable and ActionCaller. If a class
// lacked its own Accept, its base's name would appear instead, for example "Focusable" for the
// Radioable. The comparison would then fail rather than miss the call.
TEST_F(MenuObjectsVisitors, AcceptCallsTheOperationOfTheObjectsOwnClass) {
    Package package;
    Page page;
    Radioable radio;
    Keyframe keyframe;
    FullLink link;
    AreaLink areaLink;
    Action action;
    UserDataItem item(Id::Hash("x"), Variant());
    ActionExecuterPage executer;
    EngineRoot root;
    TextState state;
    ButtonInstance button;
    Recorder recorder;
    Acceptor* const objects[] = {&package, &page,  &radio,    &keyframe, &link, &areaLink,
                                 &action,  &item,  &root,     &state,    &button};
    for (Acceptor* object : objects) object->Accept(recorder);
    // The executer is visited after the array, which is why its name comes last in the expected
    // list.
    executer.Accept(recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"Package", "Page", "Radioable", "Keyframe", "FullLink",
                                                        "AreaLink", "Action", "UserDataItem", "EngineRoot",
                                                        "TextState", "ButtonInstance", "ActionExecuterPage"}));
}

// WidgetVisitor passes each focusable kind on to the operation of the kind above it until
// VisitFocusable is reached. One override is therefore enough to catch all four kinds, and a kind
// that broke this chain would be missing from the list.
TEST_F(MenuObjectsVisitors, AWidgetWalkOverridingOnlyVisitFocusableReceivesEveryFocusableKind) {
    struct FocusableCounter : WidgetVisitor {
        void VisitFocusable(Focusable* focusable) override {
            // The parameter is a Focusable, but GetType answers with the object's real class, so
            // the entries tell the kinds apart.
            seen.push_back(focusable->GetType()->GetName());
            // Calling the base keeps its handling of a focusable, so the override adds the record
            // without replacing what the walk does.
            WidgetVisitor::VisitFocusable(focusable);
        }
        void VisitImage(Image*) override { ++images; }
        std::vector<std::string> seen;
        int images = 0;
    };
    Package package;
    // The package frees its areas, the areas their elements, and the plain element its image.
    Page& page = *new Page;
    Area& area = *new Area;
    Element& plain = *new Element;
    Focusable& focusable = *new Focusable;
    PageFocusable& pageFocusable = *new PageFocusable;
    Checkable& checkable = *new Checkable;
    Radioable& radioable = *new Radioable;
    Image& image = *new Image;
    plain.SetWidget(&image);
    // The plain element is no Focusable and so adds no name; it shows up only through its image.
    // The walk follows the order of appending, the page's elements before the area's, and the
    // expected names rely on that.
    Element* const pageElements[] = {&plain, &focusable, &pageFocusable};
    for (Element* e : pageElements) page.AppendElement(e);
    area.AppendElement(&checkable);
    area.AppendElement(&radioable);
    package.AppendArea(&page);
    package.AppendArea(&area);
    FocusableCounter walker;
    package.Accept(walker);
    EXPECT_EQ(walker.seen, (std::vector<std::string>{"Focusable", "PageFocusable", "Checkable", "Radioable"}));
    EXPECT_EQ(walker.images, 1) << "the plain element's widget";
}

// Each entry reads name@depth/property, taken from the top of the visit stack. It thus checks how
// deep the object lies and through which property it was reached, as well as the order of visits.
TEST_F(MenuObjectsVisitors, TheUniversalWalkKeepsThePathToEachObject) {
    struct PathRecorder : UniversalVisitor {
        void VisitFullLink(FullLink* link) override { Note(link, "FullLink"); }
        void VisitAreaLink(AreaLink* link) override { Note(link, "AreaLink"); }
        void VisitTextState(TextState* state) override {
            Note(state, "TextState");
            // The base version goes on to VisitState for the same object without pushing a node,
            // so one text state gives two entries at the same depth, 4.
            UniversalVisitor::VisitTextState(state);
        }
        void VisitState(State* state) override { Note(state, "State"); }
        void Note(EngineObject* object, const std::string& name) {
            const auto& stack = GetVisitStack();
            // Calling back() on an empty stack is undefined, so Note stops here. The ASSERT leaves
            // only Note, not the walk that called it.
            ASSERT_FALSE(stack.empty());
            EXPECT_EQ(stack.back().m_poObject, object) << "the top node holds the child";
            seen.push_back(name + "@" + std::to_string(stack.size()) + "/" +
                           std::to_string(stack.back().m_oProperty.GetProperty()));
        }
        std::vector<std::string> seen;
    };
    Package package;
    // Locals are destroyed in reverse order, so this area goes before the package whose link shows
    // it. The link is cleared at the end of the test, before that happens.
    Area shown;
    Page& page = *new Page;  // the package frees it
    Element& element = *new Element;  // the page frees it, and it its widget and keyframe
    AreaInstance& instance = *new AreaInstance;
    instance.GetAreaLink(0)->SetArea(nullptr, &shown);
    element.SetWidget(&instance);
    auto* keyframe = new Keyframe(new TextState);
    element.InsertKeyframe(keyframe);
    Variant link;
    link.SetAreaFullLink(new FullLink);
    Variant number;
    number.SetInt32(4);
    auto* action = new Action;
    action->AddUserData(Id::Hash("Area"), link);
    // The number is there as a contrast: its item is walked like the link's, but it leads to no
    // object that the recorder listens for, so it adds no entry.
    action->AddUserData(Id::Hash("Frame"), number);
    auto* executer = new ActionExecuterPage;
    executer->Init();
    executer->InsertAction(action, nullptr, -1);
    page.SetActionExecuter(executer);
    page.AppendElement(&element);
    package.AppendArea(&page);

    PathRecorder walker;
    package.Accept(walker);
    // page > action (the executer pushes no node) > item > link; page > element > keyframe > state;
    // page > element > widget > its area link
    EXPECT_EQ(walker.seen, (std::vector<std::string>{"FullLink@4/0", "TextState@4/0", "State@4/0",
                                                      "AreaLink@4/" + std::to_string(gp::INSTANCE_OBJECT)}));
    // Every push was matched by a pop, which the second walk with the same visitor depends on.
    EXPECT_TRUE(walker.GetVisitStack().empty());

    // Only the area link depends on having an area. The four entries drop to three: the full link,
    // which was given no area at all, and the text state with its two.
    instance.GetAreaLink(0)->SetArea(nullptr, nullptr);
    walker.seen.clear();
    package.Accept(walker);
    EXPECT_EQ(walker.seen.size(), 3u) << "a link without an area is not visited";
}

// Covers what hangs on widgets and packages, not in the element tree. Each widget leaves some
// links or texts unset, so the expected list also shows what is passed over.
TEST_F(MenuObjectsVisitors, TheUniversalWalkReachesWidgetLinksTextReferencesAndSubstitutedFonts) {
    struct Walk : UniversalVisitor {
        void VisitAreaLink(AreaLink*) override { Note("link"); }
        void VisitPixmapFont(PixmapFont*) override { Note("font"); }
        void VisitStringResourceExternalId(StringResourceExternalId* reference) override {
            // The reference is built from two ids and the second is the one read here, so Id(7),
            // Id(8) is recorded as "text 8".
            Note("text " + std::to_string(reference->oResourceId.GetValue()));
        }
        void Note(const std::string& what) {
            const auto& stack = GetVisitStack();
            ASSERT_FALSE(stack.empty());
            // A string reference leaves the node's object pointer null, and only the property
            // tells where it was found. The suffix makes that visible in the expected entries.
            seen.push_back(what + "/" + std::to_string(stack.back().m_oProperty.GetProperty()) +
                           (stack.back().m_poObject ? "" : " by reference"));
        }
        std::vector<std::string> seen;
    };
    Area shown;  // outlives the links that show it
    Package package;
    package.AddFontSubst("Substituted", new PixmapFont);
    Page& page = *new Page;
    // The element is returned so that a caller can attach user data to it. The page frees the
    // element, and the element its widget.
    auto add = [&page](Widget* widget) {
        auto* element = new Element;
        element->SetWidget(widget);
        page.AppendElement(element);
        return element;
    };
    auto* text = new Text;
    text->SetStringResourceExternalId(StringResourceExternalId(Id(7), Id(8)), false);
    Variant reference;
    reference.SetStringResourceExternalId(StringResourceExternalId(Id(7), Id(9)));
    // The user data of an element is walked before its widget, so 9 is recorded ahead of the 8 set
    // on the text itself.
    add(text)->AddUserData(Id::Hash("Caption"), reference);
    auto* list = new ListBox;
    list->GetAreaLink(0)->SetArea(nullptr, &shown);
    // Links 0 and 2 are reported as ITEMS_OBJECT and FOOTER_OBJECT. Link 1 shows no area and gives
    // no entry, so the index decides the property, not the number of links in use.
    list->GetAreaLink(2)->SetArea(nullptr, &shown);  // no header
    add(list);
    auto* edit = new EditBox;
    edit->GetAreaLink(0)->SetArea(nullptr, &shown);  // no cursor
    add(edit);
    auto* slider = new Slider;
    // Links 2 and 3 come out as KNOB_OBJECT and TRACK_OBJECT; 0 and 1 stay empty and are skipped.
    slider->GetAreaLink(2)->SetArea(nullptr, &shown);
    slider->GetAreaLink(3)->SetArea(nullptr, &shown);
    add(slider);
    // The button's text was never set, yet it is still visited and gives "text 0" after the
    // button's link. Empty links are skipped, empty text references are not.
    auto* instance = new ButtonInstance;
    instance->GetAreaLink(0)->SetArea(nullptr, &shown);
    add(instance);
    package.AppendArea(&page);

    Walk walk;
    package.Accept(walk);
    // The substituted font comes first, before any area, and with property 0.
    EXPECT_EQ(walk.seen, (std::vector<std::string>{
                             "font/0",
                             "text 9/" + std::to_string(gp::STRING_RESOURCE) + " by reference",
                             "text 8/" + std::to_string(gp::STRING_RESOURCE) + " by reference",
                             "link/" + std::to_string(gp::ITEMS_OBJECT),
                             "link/" + std::to_string(gp::FOOTER_OBJECT),
                             "link/" + std::to_string(gp::ENTRYFIELD_OBJECT),
                             "link/" + std::to_string(gp::KNOB_OBJECT),
                             "link/" + std::to_string(gp::TRACK_OBJECT),
                             "link/" + std::to_string(gp::INSTANCE_OBJECT),
                             "text 0/" + std::to_string(gp::STRING_RESOURCE) + " by reference",
                         }));
    EXPECT_TRUE(walk.GetVisitStack().empty());
}

}  // namespace
}  // namespace menutest
