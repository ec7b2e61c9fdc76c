/*
 * Makes the console's engine services and reads package files through the archive manager. The
 * client factory supplies the factory, which in turn makes textures, file readers and package
 * readers; a file reader holds one open image at a time.
 */
#include "menu_engine/core/enginecorvane.h"

#include <climits>

#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/core/matrixstackcorvane.h"
#include "menu_engine/core/memorycorvane.h"
#include "menu_engine/core/rendercorvane.h"

namespace sorvo {

void ClientFactoryCorvane::MakeSingletons(Factory*& rpoFactory, Render*& rpoRender, MatrixStack*& rpoMatrixStack,
                                          KeyMapper*& rpoKeyMapper) const {
    // Each slot is filled just when it is null, so an object the caller already put there is kept.
    if (!rpoFactory) rpoFactory = new FactoryCorvane;
    if (!rpoRender) rpoRender = new RenderCorvane;
    if (!rpoMatrixStack) rpoMatrixStack = new MatrixStackCorvane;
    if (!rpoKeyMapper) rpoKeyMapper = new KeyMapperCorvane;
}

// ---- FactoryCorvane ----

Texture* FactoryCorvane::MakeTexture() { return new TextureCorvane; }

FileReader* FactoryCorvane::MakeFileReaderImplementation(FileCategory) { return new FileReaderCorvane; }

BinaryLoadVisitor* FactoryCorvane::MakeBinaryLoadVisitor(Package* poPackage, const FileName* poBase) {
    return new BinaryLoadVisitorCorvane(poPackage, poBase);
}

// ---- FileReaderCorvane ----

bool FileReaderCorvane::Open(const FileName* poName) {
    // Lets go of an earlier image first, so one reader can open several files in turn.
    Close();
    m_bShort = false;
    if (!poName) return false;
    CSettingScope oLoadBlock(CPAKFileMgr::m_iMemBlock, static_cast<int>(guiSorvoMemBlock));
    m_poFile = CPAKFileMgr::poLoad(poName->GetIdentifier().c_str());
    return m_poFile != nullptr;
}

void FileReaderCorvane::Close() {
    // The image is closed but not deleted; clearing the pointer makes a second Close, such as the
    // destructor's, do nothing.
    if (m_poFile) m_poFile->Close();
    m_poFile = nullptr;
}

void FileReaderCorvane::Read(void* pvBuffer, unsigned int uiSize) {
    if (uiSize == 0 || !m_poFile || !pvBuffer) return;
    // With a size of 100 and a position of 90, a read of 16 copies 10 bytes and sets m_bShort,
    // which stays set until the next Open.
    const unsigned int uiLeft = static_cast<unsigned int>(m_poFile->iSize() - m_poFile->iGetPos());
    const unsigned int uiCount = uiSize < uiLeft ? uiSize : uiLeft;
    if (uiCount < uiSize) m_bShort = true;
    if (uiCount > 0) m_poFile->pRead(static_cast<int>(uiCount), pvBuffer);
}

unsigned int FileReaderCorvane::GetFileSize() { return m_poFile ? static_cast<unsigned int>(m_poFile->iSize()) : 0; }

unsigned int FileReaderCorvane::GetPosition() const {
    return m_poFile ? static_cast<unsigned int>(m_poFile->iGetPos()) : 0;
}

// ---- BinaryLoadVisitorCorvane ----

void BinaryLoadVisitorCorvane::AllocateTexturePoolChunk(unsigned int uiCount) {
    TextureCorvane::ms_pool.AllocateChunk(uiCount, nullptr);
}

void BinaryLoadVisitorCorvane::EnableTexturePool(bool bEnable) { TextureCorvane::ms_pool.Enable(bEnable); }

}  // namespace sorvo
