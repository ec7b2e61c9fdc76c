// fctool menu make TYPE: makes an object of a registered class as the package reader would (an
// element for a widget class, else an area, a state, an action executer or a font) and prints the
// classes made, one per line: what the factory returned, then for an element its widget and the
// widget's current state. "nothing" when the factory makes none; an unknown class exits 2.
#include <cstdio>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/objecttype.h"
#include "tools/fctool/menu_command.h"

namespace cmd_menu_make {

namespace {

// The engine's own classes; the platform's (textures, file readers) are not made here.
class ToolFactory : public sorvo::Factory {
public:
    sorvo::Texture* MakeTexture() override { return nullptr; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override { return nullptr; }
};

// Engine objects and action executers (which have a record but are no engine objects).
template <class T>
void PrintMade(const T* poObject) {
    std::printf("%s\n", poObject ? poObject->GetType()->GetName() : "nothing");
}

template <class T>
const typename T::ObjectTypeInfo* AsTypeOf(const sorvo::BaseObject::ObjectTypeInfo* poType) {
    return poType->IsKindOf(T::Type) ? static_cast<const typename T::ObjectTypeInfo*>(poType) : nullptr;
}

// For a class below T: makes the object, prints it and destroys it. False for another class.
template <class T, class Make>
bool MakeOne(const sorvo::BaseObject::ObjectTypeInfo* poType, Make make) {
    const auto* poTypeOfT = AsTypeOf<T>(poType);
    if (!poTypeOfT) return false;
    T* poObject = make(poTypeOfT);
    PrintMade(poObject);
    delete poObject;
    return true;
}

int RunMake(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fctool menu make TYPE\n");
        return 2;
    }
    UseCHeapForMenuEngine();
    sorvo::objecttypemanager::Initialize();
    const unsigned char ucSlot = sorvo::objecttypemanager::GetTypeIdFromId(sorvo::Id::Hash(argv[1]));
    const sorvo::BaseObject::ObjectTypeInfo* poType = ucSlot ? sorvo::objecttypemanager::GetType(ucSlot) : nullptr;
    if (!poType) {
        std::fprintf(stderr, "fctool menu make: no class \"%s\" in the type registry\n", argv[1]);
        sorvo::objecttypemanager::UnInitialize();
        return 2;
    }
    ToolFactory factory;
    if (const auto* poWidgetType = AsTypeOf<sorvo::Widget>(poType)) {
        sorvo::Element* poElement = factory.MakeElement(poWidgetType);
        PrintMade(poElement);
        if (poElement) {
            sorvo::Widget* poWidget = poElement->GetWidget();
            PrintMade(poWidget);
            if (poWidget) PrintMade(poWidget->GetCurrentState());
        }
        delete poElement;  // with its widget
    } else if (!MakeOne<sorvo::Area>(poType, [&](auto* t) { return factory.MakeArea(t); }) &&
               !MakeOne<sorvo::State>(poType, [&](auto* t) { return factory.MakeState(t); }) &&
               !MakeOne<sorvo::ActionExecuter>(poType, [&](auto* t) { return factory.MakeActionExecuter(t); }) &&
               !MakeOne<sorvo::Font>(poType, [&](auto* t) { return factory.MakeFont(t); })) {
        PrintMade<sorvo::EngineObject>(nullptr);
    }
    sorvo::objecttypemanager::UnInitialize();
    return 0;
}

}  // namespace

FCTOOL_MENU_COMMAND(make, "make",
                    "TYPE   make an object of the class as a package would and print the classes made (element, "
                    "widget, state)",
                    RunMake);

}  // namespace cmd_menu_make
