// The console back end of the menu engine: the engine with its viewport, the client factory that
// makes the console's factory, renderer, matrix stack and key mapper, the console's factory, the
// file reader over the game's archive manager and the package reader with the console texture's
// pool.
//
// The host sets it up in this order: selects the engine's memory block, InitializeSorvoMemory,
// constructs an EngineCorvane with a ClientFactoryCorvane (a temporary is enough), stores it as
// the Engine singleton and calls its Initialize.
#pragma once
#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/filename.h"
#include "menu_engine/loading/readers.h"

class CMFile;

namespace sorvo {

class EngineCorvane : public Engine {
public:
    explicit EngineCorvane(const ClientFactory* poClientFactory) : Engine(poClientFactory) {}
    void* GetViewport() const override { return m_pvViewport; }
    // The base's SetViewport(Viewport*) still does nothing.
    using Engine::SetViewport;
    void SetViewport(void* pvViewport) { m_pvViewport = pvViewport; }

private:
    void* m_pvViewport = nullptr;
};

class ClientFactoryCorvane : public ClientFactory {
public:
    // A FactoryCorvane, RenderCorvane, MatrixStackCorvane and KeyMapperCorvane for each one still
    // null.
    void MakeSingletons(Factory*& rpoFactory, Render*& rpoRender, MatrixStack*& rpoMatrixStack,
                        KeyMapper*& rpoKeyMapper) const override;
};

class FactoryCorvane : public Factory {
public:
    // A TextureCorvane, from its pool when the pool is enabled.
    Texture* MakeTexture() override;
    FileReader* MakeFileReaderImplementation(FileCategory eCategory) override;
    BinaryLoadVisitor* MakeBinaryLoadVisitor(Package* poPackage, const FileName* poBase) override;
};

// Reads a file image of the archive manager (loose files on the disc count), loaded into the
// engine's memory block. The image belongs to the archive manager; the reader opens and closes it.
class FileReaderCorvane : public FileReader {
    SORVO_HEAP_ALLOCATED
public:
    FileReaderCorvane() = default;
    FileReaderCorvane(const FileReaderCorvane&) = delete;
    FileReaderCorvane& operator=(const FileReaderCorvane&) = delete;
    ~FileReaderCorvane() override { Close(); }
    bool Open(const FileName* poName) override;
    void Close() override;
    // Copies the next bytes; never past the image's end: a read that would is short, copies what
    // remains and leaves the rest of the buffer as it was.
    void Read(void* pvBuffer, unsigned int uiSize) override;
    unsigned int GetFileSize() override;
    unsigned int GetPosition() const override;
    bool IsShort() const override { return m_bShort; }

private:
    CMFile* m_poFile = nullptr;
    bool m_bShort = false;
};

// The package reader with the console texture's census pool.
class BinaryLoadVisitorCorvane : public BinaryLoadVisitor {
public:
    using BinaryLoadVisitor::BinaryLoadVisitor;
    void AllocateTexturePoolChunk(unsigned int uiCount) override;
    void EnableTexturePool(bool bEnable) override;
};

}  // namespace sorvo
