/*
 * Chains passes through two memory files: an enabled pass reads the input and writes the emptied
 * output, which is copied back to the input before the next pass. If the caller names one file for
 * both roles, a local temporary serves as the output until the end.
 */
#include "animation/import/fileprocessor.h"

#include "animation/core/memoryfile.h"

namespace Kinema {

namespace {

constexpr unsigned int kPreAllocSize = 0x40000;

bool Enabled(FileProcessorPass* pass, const FileProcessor::Settings* settings) {
    return !settings || !settings->mPassTypesToSkip.Contains(pass->GetType());
}

// Empties `file` into a growing block of its own, positioned at 0.
void Reopen(KCore::MemoryFile* file) {
    file->Close();
    file->Open();
    file->SetPreAllocSize(kPreAllocSize);
    file->Seek(0);
}

// Replaces the contents of `to` by those of `from`, positioned at 0.
void CopyInto(KCore::MemoryFile* to, KCore::MemoryFile* from) {
    // The target is emptied first, so `to` and `from` must be different files.
    Reopen(to);
    to->Write(from->GetMemoryStart(), from->GetFileSize());
    to->Seek(0);
}

}  // namespace

bool FileProcessor::ProcessPasses(KCore::Array<FileProcessorPass*>& passes, FileProcessorPass::PassInfo& info,
                                  unsigned int mode, const Settings* settings) {
    unsigned int enabled = 0;
    for (unsigned int i = 0; i < passes.GetLength(); ++i) enabled += Enabled(passes[i], settings);
    if (enabled == 0) {
        if (info.mInputFile == info.mOutputFile) return true;
        CopyInto(info.mOutputFile, info.mInputFile);
        return true;
    }

    KCore::MemoryFile* callerFile = nullptr;
    KCore::MemoryFile temporary;
    if (info.mInputFile == info.mOutputFile) {
        callerFile = info.mOutputFile;
        info.mOutputFile = &temporary;
    }
    info.mInputFile->SetPreAllocSize(kPreAllocSize);
    info.mOutputFile->SetPreAllocSize(kPreAllocSize);
    unsigned int run = 0;
    for (unsigned int i = 0; i < passes.GetLength(); ++i) {
        if (!Enabled(passes[i], settings)) continue;
        Reopen(info.mOutputFile);
        if (!passes[i]->Process(info, mode)) {
            // The info must not keep pointing at the local temporary, which is destroyed on
            // return.
            if (callerFile) info.mOutputFile = callerFile;
            return false;
        }
        // A pass that writes nothing counts as having changed nothing, so its input becomes its
        // output.
        if (info.mOutputFile->GetFileSize() == 0) CopyInto(info.mOutputFile, info.mInputFile);
        // Skipped after the last enabled pass: three passes make two copies back.
        if (++run < enabled) CopyInto(info.mInputFile, info.mOutputFile);
    }
    if (callerFile) {
        CopyInto(callerFile, info.mOutputFile);
        info.mOutputFile = callerFile;
    }
    info.mOutputFile->Seek(0);
    return true;
}

}  // namespace Kinema
