// Visitors of the menu document: the package reader, the link solvers and the cloning processes
// walk the objects through their Accept operations, which call the visit operation named after
// the object's class. The base visitors do nothing.
// Stand-in until the engine's visitors are built: named objects, textures, full links, generic
// objects, user data and handlers only.
#pragma once

namespace sorvo {

class AreaHandler;
class DrawHandler;
class EventHandler;
class FullLink;
class GenericObject;
class GenericObjectTable;
class NamedObject;
class PageHandler;
class Texture;
class UserData;
class UserDataItem;
class VariantContainer;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void VisitNamedObject(NamedObject&) {}
    virtual void VisitTexture(Texture&) {}
    virtual void VisitFullLink(FullLink&) {}
    virtual void VisitGenericObjectTable(GenericObjectTable&) {}
    virtual void VisitGenericObject(GenericObject&) {}
    virtual void VisitUserData(UserData&) {}
    virtual void VisitUserDataItem(UserDataItem&) {}
    virtual void VisitAreaHandler(AreaHandler&) {}
    virtual void VisitPageHandler(PageHandler&) {}
    virtual void VisitDrawHandler(DrawHandler&) {}
    virtual void VisitEventHandler(EventHandler&) {}
};

class ConstVisitor {
public:
    virtual ~ConstVisitor() = default;
    virtual void VisitNamedObject(const NamedObject&) {}
    virtual void VisitTexture(const Texture&) {}
    virtual void VisitFullLink(const FullLink&) {}
    virtual void VisitGenericObjectTable(const GenericObjectTable&) {}
    virtual void VisitGenericObject(const GenericObject&) {}
    virtual void VisitUserData(const UserData&) {}
    virtual void VisitUserDataItem(const UserDataItem&) {}
    virtual void VisitVariantContainer(const VariantContainer&) {}
    virtual void VisitAreaHandler(const AreaHandler&) {}
    virtual void VisitPageHandler(const PageHandler&) {}
    virtual void VisitDrawHandler(const DrawHandler&) {}
    virtual void VisitEventHandler(const EventHandler&) {}
};

}  // namespace sorvo
