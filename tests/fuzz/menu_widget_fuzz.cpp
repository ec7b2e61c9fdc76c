// Widget records on any bytes: the first byte picks one of the fourteen widget kinds, the rest is
// a package header and that kind's record, read into a new widget of the kind, which is then
// destroyed. A damaged record gives a refusal with a reason, never a read outside the image.
#include <cstdlib>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/widget.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

// The position in this table is the kind byte of an input, for the seeds and the target alike, so
// moving or inserting a name changes which widget a stored input reads.
const char* const kKinds[] = {"Image", "Text", "RectShape", "ListBox", "EditBox", "Slider", "Window",
                              "Placeholder", "AreaInstance", "AutonomousAreaInstance", "ButtonInstance",
                              "CheckBoxInstance", "RadioButtonInstance", "PageInstance"};
const unsigned kKindCount = sizeof kKinds / sizeof kKinds[0];

}  // namespace

// One element with text, material, links and focus filled in serves for each kind, so a new kind
// needs only its name in kKinds to get a seed.
FUZZ_SEEDS(seeds) {
    for (unsigned i = 0; i < kKindCount; ++i) {
        menuwriter::PackageWriter writer("fuzz");
        menuwriter::Element element;
        element.widget = kKinds[i];
        element.text = "Seed";
        element.material = {true, writer.Id("stone"), "other.mgb"};
        element.link = {true, "TickTimingStrategy", writer.Id("other"), true, writer.Id("area"), true};
        element.item = element.knob = element.field = element.link;
        element.defaultFocus = {{1, 2, 3}, {255, 0, 4}};
        element.hasSliderTag = true;
        std::vector<uint8_t> bytes;
        std::string error;
        // A kind the writer refuses goes without a seed; the loop carries on with the others.
        if (!writer.WriteWidgetRecord(element, bytes, error)) continue;
        // The target takes this byte off again before it reads the record.
        bytes.insert(bytes.begin(), static_cast<uint8_t>(i));
        seeds.Add(std::string(kKinds[i]) + ".rec", bytes);
    }
}

FUZZ_TARGET(data, size) {
    if (size < 1) return;
    menufonts::FontWorld world;
    sorvo::MemoryPoolManager::Initialize();
    sorvo::TimingStrategyManager::CreateSingleton(new sorvo::TimingStrategyManager);
    // An input of one byte gives an empty file here.
    world.AddFile("fuzz.mgb", std::vector<unsigned char>(data + 1, data + size));
    {
        sorvo::FileNameStd name;
        name.SetIdentifier("menus\\fuzz.mgb");
        sorvo::Package package;
        sorvo::BinaryLoadVisitor reader(&package, &name);
        // The remainder keeps any byte inside the table: 13 picks PageInstance, 14 wraps round to
        // Image.
        const sorvo::BaseObject::ObjectTypeInfo* type =
            sorvo::objecttypemanager::GetType(sorvo::objecttypemanager::GetTypeIdFromId(sorvo::Id::Hash(kKinds[data[0] % kKindCount])));
        if (type && reader.Open(&name) == 0) {
            sorvo::Widget* widget = sorvo::Factory::S()->MakeWidget(static_cast<const sorvo::Widget::ObjectTypeInfo*>(type));
            if (widget) widget->Accept(reader);
            // Only codes 0 and 6 may come out of a read; any other aborts, which the fuzzer
            // reports as a crash.
            if (reader.GetError() != 0 && reader.GetError() != 6) std::abort();
            // This also destroys a widget whose record was refused partway, so destructors must
            // cope with partly read fields.
            delete widget;
            reader.Close();
        }
    }
    // The block above has ended, so reader, package and name are destroyed before the managers go.
    sorvo::TimingStrategyManager::DeleteSingleton();
    sorvo::MemoryPoolManager::UnInitialize();
}
