// Kinema::FileProcessor: pre-passes that rewrite a file image in memory before the importer reads
// it, each pass reading the previous one's output. The importer inherits the runner; nothing in
// this system registers a pass, so every file goes through unchanged.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace KCore {
class MemoryFile;
}

namespace Kinema {

class FileProcessorPass {
public:
    KCORE_MEMORY_CATEGORY(607)

    // What a pass reads and writes: the first two words are the input and the output file, the
    // others are unused (all zero after construction).
    struct PassInfo {
        KCore::MemoryFile* mInputFile = nullptr;
        KCore::MemoryFile* mOutputFile = nullptr;
        unsigned int mReserved[3] = {0, 0, 0};
    };

    virtual ~FileProcessorPass() {}
    virtual unsigned int GetType() const = 0;
    // Reads the info's input and writes its output; false stops the run.
    virtual bool Process(PassInfo& info, unsigned int mode) = 0;
};

class FileProcessor {
public:
    // Pass types the runner skips.
    struct Settings {
        Settings() : mPassTypesToSkip(607) {}
        KCore::Array<unsigned int> mPassTypesToSkip;
    };

    FileProcessor() : mPasses(607) {}
    // Frees the list; the passes are the registrant's.
    virtual ~FileProcessor() {}

    void RegisterPass(FileProcessorPass* pass) { mPasses.Add(pass); }
    KCore::Array<FileProcessorPass*>& GetPasses() { return mPasses; }

    // Runs the enabled passes in list order (all, or those whose type `settings` does not skip).
    // On true the info's output file holds the result, positioned at 0; false when a pass fails.
    static bool ProcessPasses(KCore::Array<FileProcessorPass*>& passes, FileProcessorPass::PassInfo& info,
                              unsigned int mode, const Settings* settings);

protected:
    KCore::Array<FileProcessorPass*> mPasses;
};

}  // namespace Kinema
