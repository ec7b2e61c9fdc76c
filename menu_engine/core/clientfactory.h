// What a platform gives the engine when it starts: its class factory, renderer, matrix stack and
// key mapper.
#pragma once

namespace sorvo {

class Factory;
class KeyMapper;
class MatrixStack;
class Render;

class ClientFactory {
public:
    virtual ~ClientFactory() = default;
    // Fills each of the four that is still null with the platform's object, made with the engine
    // allocator; the engine owns them afterwards. The engine calls it once, with all four null.
    virtual void MakeSingletons(Factory*& rpoFactory, Render*& rpoRender, MatrixStack*& rpoMatrixStack,
                                KeyMapper*& rpoKeyMapper) const = 0;
};

}  // namespace sorvo
