// Visitors of the menu document: the package reader, the link solvers and the cloning processes
// walk the objects through their Accept operations, which call the visit operation named after
// the object's class. The base visitors do nothing.
// Stand-in until the engine's visitors are built: named objects, textures, full links and
// generic objects only.
#pragma once

namespace sorvo {

class FullLink;
class GenericObject;
class GenericObjectTable;
class NamedObject;
class Texture;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void VisitNamedObject(NamedObject&) {}
    virtual void VisitTexture(Texture&) {}
    virtual void VisitFullLink(FullLink&) {}
    virtual void VisitGenericObjectTable(GenericObjectTable&) {}
    virtual void VisitGenericObject(GenericObject&) {}
};

class ConstVisitor {
public:
    virtual ~ConstVisitor() = default;
    virtual void VisitNamedObject(const NamedObject&) {}
    virtual void VisitTexture(const Texture&) {}
    virtual void VisitFullLink(const FullLink&) {}
    virtual void VisitGenericObjectTable(const GenericObjectTable&) {}
    virtual void VisitGenericObject(const GenericObject&) {}
};

}  // namespace sorvo
