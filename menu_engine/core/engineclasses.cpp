/*
 * Hands the engine's type records to an ObjectTypeRegistry and its memory pools to a
 * MemoryPoolList, both passed in by the caller. Each of the two functions lists its entries in a
 * local array and passes them on one at a time, front to back, so the place in the array decides
 * the order in which they arrive. The value types come from one shared macro list, expanded once
 * per function with a different entry macro, so both lists hold the same value types in the same
 * order. The functions share no state.
 */
#include "menu_engine/core/engineclasses.h"

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/rendercorvane.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/namedobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/standardactions.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/document/windowsection.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

// A type's slot follows from its line in the array, so inserting, moving or removing a line
// renumbers each type after it. The entry macro exists just for this array and is undefined right
// behind it.
void RegisterEngineTypes(ObjectTypeRegistry& roRegistry) {
    // Slot 0 is BaseObject's in every registry; the others follow in this order.
#define SORVO_VALUE_TYPE_RECORD_(T) SpecificType<T>::Type,
    // Counting BaseObject as 0, Acceptor gets 1, EngineObject 2, NamedObject 3, AnonymousType 4
    // and the void SpecificType 5. The value types start at 6, so with N of them TimingStrategy
    // lands on 6 + N: one more type in SORVO_VALUE_TYPES moves it and its followers up by one. The
    // expansion stands without a comma because the entry macro ends each record with its own.
    const BaseObject::ObjectTypeInfo* const apoTypes[] = {
        BaseObject::Type,
        Acceptor::Type,
        EngineObject::Type,
        NamedObject::Type,
        AnonymousType::Type,
        SpecificType<void>::Type,
        SORVO_VALUE_TYPES(SORVO_VALUE_TYPE_RECORD_)
        TimingStrategy::Type,
        NoTimingStrategy::Type,
        TickTimingStrategy::Type,
        SyncTimingStrategy::Type,
        EventTriggeredTimingStrategy::Type,
        Font::Type,
        Package::Type,
        Material::Type,
        FontFamily::Type,
        Area::Type,
        Page::Type,
        Element::Type,
        Focusable::Type,
        Keyframe::Type,
        StringTable::Type,
        StringResource::Type,
        EngineRoot::Type,
        AreaLink::Type,
        Widget::Type,
        AreaInstance::Type,
        ListBox::Type,
        TextBase::Type,
        Texture::Type,
        DisplayConfiguration::Type,
        State::Type,
        PosState::Type,
        RotationState::Type,
        ScaleState::Type,
        RectState::Type,
        RectShapeState::Type,
        ImageState::Type,
        TextBaseState::Type,
        TextState::Type,
        Image::Type,
        Text::Type,
        RectShape::Type,
        Placeholder::Type,
        Window::Type,
        EditBox::Type,
        Slider::Type,
        ButtonInstance::Type,
        CheckBoxInstance::Type,
        RadioButtonInstance::Type,
        AutonomousAreaInstance::Type,
        PageInstance::Type,
        PageFocusable::Type,
        Checkable::Type,
        Radioable::Type,
        Button::Type,
        CheckBox::Type,
        Cursor::Type,
        ActionExecuter::Type,
        ActionExecuterEvent::Type,
        ActionExecuterInputable::Type,
        ActionExecuterFocusable::Type,
        ActionExecuterPage::Type,
        ActionExecuterPageInstance::Type,
        ActionExecuterListbox::Type,
        ActionExecuterEditbox::Type,
        ActionExecuterSlider::Type,
        GlyphFont::Type,
        PixmapFont::Type,
        ExternalFont::Type,
        GenericObject::Type,
        FullLink::Type,
        UserData::Type,
        EngineObjectGroup::Type,
        UserDataItem::Type,
        Handler::Type,
        AreaHandler::Type,
        PageHandler::Type,
        DrawHandler::Type,
        EventHandler::Type,
        TextScrollerDrawHandler::Type,
        TextScrollerEventHandler::Type,
        TextScrollerPageHandler::Type,
        ActionCaller::Type,
        Action::Type,
        ActionStop::Type,
        ActionContinue::Type,
        ActionPushPage::Type,
        ActionPopPage::Type,
        ActionGotoFrameIndex::Type,
        ActionGotoKeyFrame::Type,
        TextureCorvane::Type,
        WindowSection::Type,
        StretchableWindowSection::Type,
        // Last, so that the slots above keep their numbers: without it the walks from the root
        // never reach the list box and the texts, and their property sets stay unmerged.
        IScrollable::Type,
    };
#undef SORVO_VALUE_TYPE_RECORD_
    // Goes strictly front to back, one call per record, because the slot numbers come from the
    // order of these calls.
    for (const BaseObject::ObjectTypeInfo* poType : apoTypes) roRegistry.Register(poType);
}

// The pool list is not parallel to the type list, so an index in one says nothing about the other.
// Package, FontFamily and StringTable have a type record but no entry here, while
// VariantContainer, TActionsIndex and ActionServer::CreateEntry have a pool entry but no record
// above.
void RegisterEnginePools(MemoryPoolList& roPools) {
// The trailing comma belongs to the macro, so the expansion below must not be followed by another;
// two commas in a row would not compile.
#define SORVO_VALUE_TYPE_POOL_(T) &SpecificType<T>::ms_pool,
    // Within this array the void pool is entry 0, the N value type pools are 1 to N, and Area
    // follows at N + 1. The entries are addresses of static members, so the pools outlive this
    // local array and the manager is given the pools themselves, not copies.
    MemoryPoolImpl* const apoPools[] = {
        &SpecificType<void>::ms_pool,
        SORVO_VALUE_TYPES(SORVO_VALUE_TYPE_POOL_)
        &Area::ms_pool,
        &Page::ms_pool,
        &Button::ms_pool,
        &CheckBox::ms_pool,
        &Cursor::ms_pool,
        &Element::ms_pool,
        &Focusable::ms_pool,
        &PageFocusable::ms_pool,
        &Checkable::ms_pool,
        &Radioable::ms_pool,
        &Keyframe::ms_pool,
        &Material::ms_pool,
        &Texture::ms_pool,
        &StringResource::ms_pool,
        &GenericObject::ms_pool,
        &ActionExecuter::ms_pool,
        &ActionExecuterEvent::ms_pool,
        &ActionExecuterInputable::ms_pool,
        &ActionExecuterFocusable::ms_pool,
        &ActionExecuterPage::ms_pool,
        &ActionExecuterPageInstance::ms_pool,
        &ActionExecuterListbox::ms_pool,
        &ActionExecuterEditbox::ms_pool,
        &ActionExecuterSlider::ms_pool,
        &ImageState::ms_pool,
        &TextState::ms_pool,
        &TextBaseState::ms_pool,
        &RectShapeState::ms_pool,
        &RectState::ms_pool,
        &PosState::ms_pool,
        &RotationState::ms_pool,
        &ScaleState::ms_pool,
        &Image::ms_pool,
        &Text::ms_pool,
        &TextBase::ms_pool,
        &RectShape::ms_pool,
        &Placeholder::ms_pool,
        &Window::ms_pool,
        &ListBox::ms_pool,
        &EditBox::ms_pool,
        &Slider::ms_pool,
        &ButtonInstance::ms_pool,
        &CheckBoxInstance::ms_pool,
        &RadioButtonInstance::ms_pool,
        &AreaInstance::ms_pool,
        &AutonomousAreaInstance::ms_pool,
        &PageInstance::ms_pool,
        &FullLink::ms_pool,
        &UserData::ms_pool,
        &UserDataItem::ms_pool,
        &VariantContainer::ms_pool,
        &ActionCaller::ms_pool,
        &TActionsIndex::ms_pool,
        &ActionServer::CreateEntry::ms_pool,
        &TextureCorvane::ms_pool,
    };
#undef SORVO_VALUE_TYPE_POOL_
    // The array order becomes the order of the Add calls, which is what fixes the pool indices.
    for (MemoryPoolImpl* poPool : apoPools) roPools.Add(poPool);
}

}  // namespace sorvo
