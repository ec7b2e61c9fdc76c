/*
 * Loads skeletal and morph motions through the library's importer and keeps a list of every live
 * controller. A constructor puts its controller on the list of its class and the destructor takes
 * it off, so that ForgetMotionInstance can walk both lists and clear pointers to an instance that
 * is going away. A controller owns its motion, deleting it on reload and on destruction, but only
 * borrows the instance. bIsPlaying judges from the play mode, the instance and, in mode 0, the
 * loaded motion's length.
 */
#include "animation/motioncontroller.h"

#include <cstdio>
#include <vector>

#include "animation/core/memoryfile.h"
#include "animation/import/importer.h"
#include "animation/library/kinema.h"
#include "animation/library/motioninstance.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "foundation/error.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "foundation/sfile.h"

namespace {

CMotionController* s_poLiveMotions = nullptr;
CPoseController* s_poLivePoses = nullptr;

// Puts poThis at the head; the member pointers let one template serve both controller classes. Its
// own previous pointer is not written, so it must already be null, as the member initialisers
// leave it.
template <typename T>
void Link(T* poThis, T*& rpoHead, T* T::*pPrev, T* T::*pNext) {
    poThis->*pNext = rpoHead;
    if (rpoHead) rpoHead->*pPrev = poThis;
    rpoHead = poThis;
}

// A null previous pointer marks the head, so the head then moves on to the next entry. The links
// of poThis itself stay as they were, so an entry may be unlinked only once.
template <typename T>
void Unlink(T* poThis, T*& rpoHead, T* T::*pPrev, T* T::*pNext) {
    if (poThis->*pPrev) (poThis->*pPrev)->*pNext = poThis->*pNext;
    else rpoHead = poThis->*pNext;
    if (poThis->*pNext) (poThis->*pNext)->*pPrev = poThis->*pPrev;
}

Kinema::Importer* poImporter() { return Kinema::gKinema ? Kinema::gKinema->GetImporter() : nullptr; }

// The caller keeps the buffer and releases it after the import. The size check comes before the
// cast, which would turn -1 into a huge unsigned size.
Kinema::SkeletalMotion* poImportMotion(unsigned char* pucData, int iSize) {
    Kinema::Importer* poImp = poImporter();
    if (!poImp || !pucData || iSize <= 0) return nullptr;
    KCore::MemoryFile oFile;
    oFile.Open(pucData, static_cast<unsigned int>(iSize));
    Kinema::SkeletalMotion* poMotion = poImp->LoadSkeletalMotion(&oFile);
    oFile.Close();
    return poMotion;
}

}  // namespace

CMotionController::CMotionController() {
    Link(this, s_poLiveMotions, &CMotionController::m_poPrevLive, &CMotionController::m_poNextLive);
}

CMotionController::~CMotionController() {
    delete m_poMotion;
    m_poMotion = nullptr;
    Unlink(this, s_poLiveMotions, &CMotionController::m_poPrevLive, &CMotionController::m_poNextLive);
}

bool CMotionController::bLoadMotionFromDVD(const char* szPath) {
    // The old motion goes first, so after a failed load the controller holds none rather than the
    // previous one.
    delete m_poMotion;
    m_poMotion = nullptr;
    if (!szPath) return false;
    CSFile oLoose;
    // A loose file that opens wins even when it is empty or cannot be imported: the archives are
    // then not tried.
    if (oLoose.iOpen(szPath, "rb")) {
        const int iSize = oLoose.iSize();
        std::vector<unsigned char> aucBuffer(iSize > 0 ? static_cast<size_t>(iSize) : 0);
        const bool bRead = iSize > 0 && oLoose.Read(iSize, aucBuffer.data()) != 0;
        if (bRead) m_poMotion = poImportMotion(aucBuffer.data(), iSize);
        oLoose.Close();
        std::printf("CMotionController: direct Disk File found, saving %d bytes\n", iSize);
    } else {
        CMFile* poFile = CPAKFileMgr::poLoad(szPath);
        if (!poFile) return false;
        m_poMotion = poImportMotion(static_cast<unsigned char*>(poFile->pGetPointer()), poFile->iSize());
        poFile->Close();
    }
    // A damaged motion gives what could be read before the damage, or is refused; the game goes
    // on without what is missing.
    Kinema::Importer* poImp = poImporter();
    // The report is that of the importer's last load, so it must be read before anything else is
    // imported.
    if (m_poMotion && poImp && poImp->GetLastLoadReport().mResult == Kinema::Importer::LoadReport::RESULT_PARTIAL)
        ERR_NoticeOnce("%s: the motion file is damaged (%s): what could be read is used", szPath,
                       poImp->GetLastLoadReport().mReason);
    if (!m_poMotion) {
        ERR_Notice("%s: the motion cannot be imported", szPath);
        warning_expanded(ERR_FILE, __LINE__, "CMotionController: Cant' load motion");
        return false;
    }
    m_iPlayMode = 0;
    return true;
}

void CMotionController::SetKNMMotionInstance(Kinema::MotionInstance* poInstance, float) {
    m_poMotionInstance = poInstance;
}

bool CMotionController::bIsPlaying() const {
    const Kinema::MotionInstance* poInst = m_poMotionInstance;
    if (!poInst) return false;
    const bool bStopped = poInst->HasEnded() || poInst->IsPaused();
    switch (m_iPlayMode) {
    case 0: return !bStopped && m_poMotion && poInst->GetCurrentTime() < m_poMotion->GetMaxTime();
    // Backward play counts as over just short of the start: at time 0.0005 this is already false.
    case 1: return !bStopped && poInst->GetCurrentTime() > 0.001f;
    // A stopped instance does not matter here, since one run may have ended before the next
    // begins. With a maximum of 3, counts 0 to 2 are playing and 3 is not.
    case 2: return m_iPingPongMaxLoops == -1 || m_iPingPongLoops < m_iPingPongMaxLoops;
    default: return false;
    }
}

// The pointer is only compared, never read through, so the call works while the instance is being
// destroyed.
void CMotionController::ForgetMotionInstance(const Kinema::MotionInstance* poInstance) {
    if (!poInstance) return;
    for (CMotionController* po = s_poLiveMotions; po; po = po->m_poNextLive)
        if (po->m_poMotionInstance == poInstance) po->m_poMotionInstance = nullptr;
    for (CPoseController* po = s_poLivePoses; po; po = po->m_poNextLive)
        if (po->m_poMotionInstance == poInstance) po->m_poMotionInstance = nullptr;
}

CPoseController::CPoseController() {
    Link(this, s_poLivePoses, &CPoseController::m_poPrevLive, &CPoseController::m_poNextLive);
}

CPoseController::~CPoseController() {
    delete m_poMotion;
    m_poMotion = nullptr;
    Unlink(this, s_poLivePoses, &CPoseController::m_poPrevLive, &CPoseController::m_poNextLive);
}

bool CPoseController::bLoadPoseFromDVD(const char* szPath) {
    delete m_poMotion;
    m_poMotion = nullptr;
    if (!szPath) return false;
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) return false;
    Kinema::Importer* poImp = poImporter();
    if (poImp && poFile->iSize() > 0) {
        KCore::MemoryFile oFile;
        oFile.Open(static_cast<unsigned char*>(poFile->pGetPointer()), static_cast<unsigned int>(poFile->iSize()));
        m_poMotion = poImp->LoadPMorphMotion(&oFile);
        oFile.Close();
    }
    // Closed only after the import, which reads straight from this file's memory, and also when
    // nothing was imported.
    poFile->Close();
    return m_poMotion != nullptr;
}

void CPoseController::SetKNMPoseInstance(Kinema::MotionInstance* poInstance, float) {
    m_poMotionInstance = poInstance;
}
