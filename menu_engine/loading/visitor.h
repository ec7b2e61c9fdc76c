// Visitors of the menu document: the package reader, the link solvers and the cloning processes
// walk the objects through their Accept operations, which call the visit operation named after
// the object's class. The base visitors do nothing.
// Stand-in until the engine's visitors are built: the named object only.
#pragma once

namespace sorvo {

class NamedObject;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void VisitNamedObject(NamedObject&) {}
};

class ConstVisitor {
public:
    virtual ~ConstVisitor() = default;
    virtual void VisitNamedObject(const NamedObject&) {}
};

}  // namespace sorvo
