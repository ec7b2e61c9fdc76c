#include "tools/lib/menu/mgb_bodyscan.h"

#include <string>
#include <vector>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_bodyscan {
namespace {

constexpr const char* kPackage = "NewClient";
constexpr int16_t kButtonWidth = 200, kButtonHeight = 48;  // the look "B_PD"
constexpr int16_t kButtonLeft = 420, kButtonTop = 360;

class ScanPages {
public:
    explicit ScanPages(PackageWriter& w) : m_w(w), m_self(w.Id(kPackage)) {}

    // A page without backdrop, with its two subtitles hidden; they are dark, as the set's light
    // wall and floor lie behind them.
    Area& Page(const std::string& name) {
        Area& page = m_w.AddArea(name, "Page");
        page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
        page.singleGlobalSelection = true;
        PageExecuter(page);
        for (Element* subtitle : {&AddCommonTitleText(m_w, page, "Titol_animation", "", 40, 600, 8, 52),
                                  &AddCommonTitleText(m_w, page, "Footer_animation", "", 40, 600, 420, 464)}) {
            subtitle->hidden = true;
            subtitle->keyframes[0].state.colour = 0xFF401C0Cu;  // 0xAABBGGRR, a dark blue
        }
        m_pages.push_back(name);
        return page;
    }

    // An action of the page run on each of the events.
    Action& OnPage(Area& page, const std::string& className, std::initializer_list<uint32_t> events) {
        const std::string name = m_pages.back() + " " + std::to_string(PageExecuter(page).actions.size());
        return menuwriter::OnPage(m_w, page, events, name, className);
    }

    // A button of the look "B_PD" at the page's button place, with its label.
    Element& Button(Area& page, const std::string& name, const std::string& label) {
        Element& button = m_w.AddElement(page, name, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", m_self, true, m_w.Id("B_PD"), false};
        button.keyframes[0].state.position[0] = kButtonLeft, button.keyframes[0].state.position[1] = kButtonTop;
        AddCommonTitleText(m_w, page, name + " label", label, kButtonLeft, kButtonLeft + kButtonWidth, kButtonTop,
                           kButtonTop + kButtonHeight);
        FocusableExecuter(button);
        page.defaultElements = {{255, m_w.Id(name)}};
        return button;
    }

    Action& OnActivate(Element& button, const std::string& className) {
        const std::string name = m_pages.back() + " button " + std::to_string(FocusableExecuter(button).actions.size());
        return menuwriter::OnActivate(m_w, button, name, className);
    }

    // The page's element as the action's parameter.
    void Element_(Action& action, const std::string& key, const std::string& page, const std::string& element) {
        ElementParam(m_w, action, key, kPackage, page, element);
    }

    // The button closes its page and opens the page of this package, or of the package named, as a
    // top-level page: the scan pages have no backdrop, and the pages below would show through.
    void GoTo(Element& button, const std::string& page, const std::string& package = "") {
        IntParam(m_w, OnActivate(button, "PopPage"), "priority", 0);
        PushParams(m_w, OnActivate(button, "PushPage"), PUSH_KEYS_WORDS, package.empty() ? kPackage : package, page,
                   true);  // the pages below hidden
    }

    void AddGenericObjects() {
        for (const std::string& name : m_pages) m_w.AddGenericObject(name, {{m_self, m_w.Id(name)}, "Page"});
    }
    PackageWriter& W() { return m_w; }

private:
    PackageWriter& m_w;
    uint32_t m_self;
    std::vector<std::string> m_pages;
};

void AddPresentation(ScanPages& p) {
    Area& page = p.Page(kBodyScanFirstPage);
    p.OnPage(page, "VScreenPresentation", {EVENT_ENTER, EVENT_TICK, EVENT_EXIT});
    p.GoTo(p.Button(page, "Next", "Next"), "P_SCAN_POSITION");
}

void AddPosition(ScanPages& p) {
    Area& page = p.Page("P_SCAN_POSITION");
    Element& skip = p.Button(page, "Skip_button", "Skip");
    p.Element_(p.OnPage(page, "MorphScanPresentation", {EVENT_ENTER, EVENT_TICK}), "Skip_button", "P_SCAN_POSITION",
               "Skip_button");
    p.GoTo(skip, "P_MORPHSCAN");
}

void AddScan(ScanPages& p) {
    Area& page = p.Page("P_MORPHSCAN");
    p.OnPage(page, "MorphScan", {EVENT_ENTER, EVENT_TICK});
    p.Element_(p.OnPage(page, "MorphScanSetBackButton", {EVENT_TICK}), "Back_button", "P_MORPHSCAN", "Back_button");
    p.GoTo(p.Button(page, "Back_button", "Back"), kBodyScanFirstPage);
}

}  // namespace
}  // namespace mgb_bodyscan

void BuildBodyScan(PackageWriter& w) {
    using namespace mgb_bodyscan;
    Area& base = w.AddArea(kBodyScanBase, "Page");
    base.box[0] = 0, base.box[1] = 640, base.box[2] = 0, base.box[3] = 480;
    w.AddGenericObject(kBodyScanBase, {{w.Id(kPackage), w.Id(kBodyScanBase)}, "Page"});
    ScanPages p(w);
    AddPresentation(p);
    AddPosition(p);
    AddScan(p);
    p.AddGenericObjects();
}

}  // namespace menuwriter
