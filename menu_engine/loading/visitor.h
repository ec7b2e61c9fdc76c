// Visitors of the menu document. Every pass over a document (reading, link resolution, counting,
// cloning, duplication, post-load) is a visitor: an object hands itself to it through Accept,
// which calls the visit operation named after the object's own class. Visitor visits objects
// that may change, ConstVisitor read-only ones; every default operation does nothing, and an
// operation does not pass the object on to its base class's operation unless a visitor says so.
// Two walkers reuse this: WidgetVisitor (widgetvisitor.h) and UniversalVisitor
// (universalvisitor.h).
#pragma once

// X(Class) for the visit operations, in slot order; ConstVisitor has VisitVariantContainer
// between the two lists.
#define SORVO_VISITOR_SLOTS_1(X)                                                                  \
    X(EngineRoot) X(NamedObject) X(UserData) X(Package) X(Widget) X(TextBase) X(Text) X(Image)    \
    X(RectShape) X(ListBox) X(EditBox) X(Placeholder) X(Window) X(Slider) X(AreaInstance)          \
    X(AutonomousAreaInstance) X(ButtonInstance) X(CheckBoxInstance) X(RadioButtonInstance)         \
    X(PageInstance) X(Area) X(AreaLinkTags) X(Page) X(Button) X(CheckBox) X(Cursor) X(Element)     \
    X(Keyframe) X(State) X(RotationState) X(PosState) X(ScaleState) X(RectState) X(TextBaseState)  \
    X(TextState) X(ImageState) X(RectShapeState) X(Focusable) X(PageFocusable) X(Checkable)        \
    X(Radioable) X(AreaLink) X(FullLink) X(Material) X(Texture) X(AreaHandler) X(PageHandler)      \
    X(DrawHandler) X(EventHandler) X(Font) X(PixmapFont) X(ExternalFont) X(FontFamily)             \
    X(StringTable) X(StringResource) X(StringResourceExternalId)
#define SORVO_VISITOR_SLOTS_2(X)                                                                  \
    X(Action) X(ActionCaller) X(ActionExecuter) X(ActionExecuterEvent) X(ActionExecuterInputable)  \
    X(ActionExecuterFocusable) X(ActionExecuterPage) X(ActionExecuterEditbox)                      \
    X(ActionExecuterListbox) X(ActionExecuterPageInstance) X(ActionExecuterSlider) X(UserDataItem) \
    X(GenericObjectTable) X(GenericObject) X(TickTimingStrategy) X(NoTimingStrategy)               \
    X(EventTriggeredTimingStrategy) X(SyncTimingStrategy)

namespace sorvo {

#define SORVO_VISITOR_DECLARE_(Class) class Class;
SORVO_VISITOR_SLOTS_1(SORVO_VISITOR_DECLARE_)
SORVO_VISITOR_SLOTS_2(SORVO_VISITOR_DECLARE_)
#undef SORVO_VISITOR_DECLARE_
class VariantContainer;

#define SORVO_VISITOR_SLOT_(Class) \
    virtual void Visit##Class(Class*) {}
#define SORVO_CONST_VISITOR_SLOT_(Class) \
    virtual void Visit##Class(const Class*) {}

// 74 visit operations.
class Visitor {
public:
    Visitor() = default;
    virtual ~Visitor() = default;
    SORVO_VISITOR_SLOTS_1(SORVO_VISITOR_SLOT_)
    SORVO_VISITOR_SLOTS_2(SORVO_VISITOR_SLOT_)
};

// The same 74 on read-only objects, and the variant containers of user data (75).
class ConstVisitor {
public:
    ConstVisitor() = default;
    virtual ~ConstVisitor() = default;
    SORVO_VISITOR_SLOTS_1(SORVO_CONST_VISITOR_SLOT_)
    virtual void VisitVariantContainer(const VariantContainer*) {}
    SORVO_VISITOR_SLOTS_2(SORVO_CONST_VISITOR_SLOT_)
};

#undef SORVO_VISITOR_SLOT_
#undef SORVO_CONST_VISITOR_SLOT_

}  // namespace sorvo

// In the .cpp of a class declared with SORVO_ACCEPTS (engineobject.h), inside namespace sorvo.
#define SORVO_DEFINE_ACCEPT(Class)                                                         \
    void Class::Accept(::sorvo::Visitor& roVisitor) { roVisitor.Visit##Class(this); }      \
    void Class::Accept(::sorvo::ConstVisitor& roVisitor) const { roVisitor.Visit##Class(this); }
