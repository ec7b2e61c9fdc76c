// Visitors of the menu document: the package reader, the link solvers and the cloning processes
// walk the objects through their Accept operations, which call the visit operation named after
// the object's class. The base visitors do nothing.
// Stand-in until the engine's visitors are built: named objects and textures only.
#pragma once

namespace sorvo {

class NamedObject;
class Texture;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void VisitNamedObject(NamedObject&) {}
    virtual void VisitTexture(Texture&) {}
};

class ConstVisitor {
public:
    virtual ~ConstVisitor() = default;
    virtual void VisitNamedObject(const NamedObject&) {}
    virtual void VisitTexture(const Texture&) {}
};

}  // namespace sorvo
