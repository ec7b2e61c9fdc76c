/*
 * Writes two small packages that show templates with and without a request for a copy. The first
 * holds the templates and a page that shows them through instances and a list; the second shows
 * one of those templates across the package border. AddBox marks whether an element may be
 * duplicated, AddShow whether an instance asks for a copy.
 */
#include "tools/lib/menu/mgb_duplication.h"

#include <string>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_duplication {
namespace {

// The flag belongs to the element inside a template; the request for a copy is made separately, in
// the link of whoever shows it.
Element& AddBox(PackageWriter& w, Area& area, const std::string& name, bool duplicatable, uint32_t colour) {
    Element& element = w.AddElement(area, name, "RectShape");
    element.duplicatable = duplicatable;
    State& state = element.keyframes[0].state;
    state.rect[1] = 100, state.rect[3] = 40;
    for (uint32_t& corner : state.corners) corner = colour;
    return element;
}

// The package is named explicitly, so the same helper serves links within a package and into
// another one.
Element& AddShow(PackageWriter& w, Area& area, const std::string& name, const std::string& widget,
                 const std::string& package, const std::string& shown, bool copy) {
    Element& element = w.AddElement(area, name, widget);
    element.link = {true, "NoTimingStrategy", w.Id(package), true, w.Id(shown), copy};
    return element;
}

}  // namespace
}  // namespace mgb_duplication

void BuildDuplication(PackageWriter& w) {
    using namespace mgb_duplication;
    Area& badge = w.AddArea("T_BADGE", "Area");
    AddBox(w, badge, "BADGE_DOT", true, 0xFF2020E0u);

    Area& card = w.AddArea("T_CARD", "Page");
    card.box[1] = 200, card.box[3] = 60;
    Element& face = AddBox(w, card, "CARD_FACE", true, 0xFFF0F0F0u);
    // The item points back at the very area that holds the face, so a copy of the card has a link
    // to its own template to deal with.
    UserItem self;
    self.key = w.Id("self");
    self.type = UserItem::FULL_LINK;
    self.link = {{w.Id("duplication"), w.Id("T_CARD")}, "Area"};
    face.caller.data.items.push_back(self);
    AddBox(w, card, "CARD_SHARED", false, 0xFF707070u);
    // A nested case: the instance may be duplicated with the card, but its own link asks for no
    // copy of "T_BADGE".
    AddShow(w, card, "CARD_BADGE", "AreaInstance", "duplication", "T_BADGE", false).duplicatable = true;

    Area& item = w.AddArea("T_ITEM", "Area");
    AddBox(w, item, "ITEM_BACK", true, 0xFF20C020u);

    Area& page = w.AddArea("P_MAIN", "Page");
    page.box[1] = 640, page.box[3] = 480;
    AddShow(w, page, "CARD_1", "AreaInstance", "duplication", "T_CARD", true);
    AddShow(w, page, "CARD_2", "AreaInstance", "duplication", "T_CARD", true);
    AddShow(w, page, "CARD_3", "AreaInstance", "duplication", "T_CARD", false);
    Element& list = w.AddElement(page, "LIST", "ListBox");
    list.item = {true, "NoTimingStrategy", w.Id("duplication"), true, w.Id("T_ITEM"), true};
}

void BuildDuplication2(PackageWriter& w) {
    using namespace mgb_duplication;
    Area& page = w.AddArea("P_SECOND", "Page");
    page.box[1] = 640, page.box[3] = 480;
    // The template lives in "duplication", so this link needs that package as well.
    AddShow(w, page, "PI", "PageInstance", "duplication", "T_CARD", true);
}

}  // namespace menuwriter
