#include "render/movie/movie.h"

#include <climits>
#include <cstdio>
#include <new>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "foundation/setting_scope.h"
#include "platform/rvl_dvderror.h"
#include "render/display/displaycontext.h"
#include "sdk/gx/gx.h"

HBINK CMovie::ghBink = nullptr;
BINKTEXTURESET* CMovie::ghImage = nullptr;
bool CMovie::m_bPlaying = false;
bool CMovie::m_bLoop = false;
bool CMovie::m_bAlphaBlend = false;
float CMovie::m_fAlphaTime = 0.0f;
float CMovie::m_fTime = 0.0f;
float CMovie::m_fOldTime = 0.0f;
int CMovie::m_iPausedFrame = 0;
char CMovie::m_szFilename[CMovie::NAME_SIZE] = "";
bool CMovie::m_bFromArchive = false;
unsigned int CMovie::m_uiMemBlock = 0;
BINKMEMORYFILE CMovie::ms_oMemoryFile = {};

namespace {

constexpr u32 kOpenFromMemory = BINK_FROM_MEMORY | BINK_NO_FRAME_BUFFERS | BINK_AUDIO;
constexpr u32 kOpenFromDisc = BINK_NO_FRAME_BUFFERS | BINK_AUDIO;
constexpr u32 kReopenFromDisc = BINK_NO_FRAME_BUFFERS;
constexpr float kNoMovieTimeLeft = 99.0f;

// The kit's allocations: each one in the movie block, the current block given back afterwards.
void* BINKMovieAlloc(u32 uiBytes) {
    const unsigned int uiBlock = CMovie::m_uiMemBlock;
    if (uiBlock >= static_cast<unsigned int>(MEM_BLOCK_COUNT) || !gpoMB[uiBlock] || uiBytes > INT_MAX) return nullptr;
    CMemBlockScope oBlock(static_cast<int>(uiBlock));
    return pTryAllocation(static_cast<int>(uiBytes), 32);
}

void BINKMovieFree(void* p) { vFreeing(p); }

}  // namespace

void CMovie::Create() { BinkSetMemory(BINKMovieAlloc, BINKMovieFree); }

HBINK CMovie::hOpenFromArchive(unsigned int uiFlags, bool& rbFound) {
    CSettingScope oLoose(CPAKFileMgr::m_bTryDiskFiles, false);
    rbFound = false;
    if (!CPAKFileMgr::bExists(m_szFilename)) return nullptr;
    CMFile* poFile = CPAKFileMgr::poLoad(m_szFilename);
    if (!poFile || !poFile->pGetPointer()) return nullptr;
    rbFound = true;
    ms_oMemoryFile = {poFile->pGetPointer(), static_cast<u32>(poFile->iSize())};
    return BinkOpen(reinterpret_cast<const char*>(&ms_oMemoryFile), uiFlags);
}

void CMovie::MakeTextures() {
    void* pvSet = BINKMovieAlloc(sizeof(BINKTEXTURESET));
    if (!pvSet) return;
    ghImage = new (pvSet) BINKTEXTURESET{};
    BinkGetFrameBuffersInfo(ghBink, &ghImage->bink_buffers);
    if (!Create_Bink_textures(ghImage)) {
        BINKMovieFree(ghImage);
        ghImage = nullptr;
        return;
    }
    BinkRegisterFrameBuffers(ghBink, &ghImage->bink_buffers);
}

void CMovie::FreeTextures() {
    if (!ghImage) return;
    if (ghBink) BinkRegisterFrameBuffers(ghBink, nullptr);
    Free_Bink_textures(ghImage);
    BINKMovieFree(ghImage);
    ghImage = nullptr;
}

bool CMovie::bInit(const char* szName, bool bLoop, bool bAlphaBlend, float fAlphaTime) {
    if (!szName) return false;
    if (ghBink) Finish();  // one movie at a time: the one still open is closed, not lost
    const int iBlock = MemBlockGet();
    scr_printf("%s BLOCK: %d, free: %d\n", szName, iBlock, static_cast<int>(MemBlockFree(iBlock)));
    std::snprintf(m_szFilename, sizeof m_szFilename, "%s.%s", CLanguageMgr::szProcessLanguageString(szName), "BIK");
    m_fTime = m_fOldTime = 0.0f;
    m_bPlaying = false;
    m_iPausedFrame = 0;
    BinkSetSoundSystem(BinkOpenAX, 0);

    ghBink = hOpenFromArchive(kOpenFromMemory, m_bFromArchive);
    if (!m_bFromArchive) {
        if (!RVL_DvdError::bTryFile(m_szFilename)) {
            ERR_Notice("%s: the movie is not on the disc; it is skipped", m_szFilename);
            return false;
        }
        ghBink = BinkOpen(m_szFilename, kOpenFromDisc);
    }
    if (!ghBink) {
        warning_expanded("CMovie_BINK_RVL", __LINE__, "%s: %s", m_szFilename, BinkGetError());
        ERR_Notice("%s: the movie is skipped (%s)", m_szFilename, BinkGetError());
        return false;
    }
    m_bLoop = bLoop;
    m_bAlphaBlend = bAlphaBlend;
    m_fAlphaTime = fAlphaTime;
    BinkSetVolume(ghBink, 0, BINK_FULL_VOLUME);
    MakeTextures();
    return true;
}

void CMovie::Play() {
    if (ghBink) m_bPlaying = true;
}

void CMovie::Stop() {
    if (ghBink) m_bPlaying = false;
}

void CMovie::Update(float fDeltaT) {
    if (!ghBink) return;
    m_fOldTime = m_fTime;
    m_fTime += fDeltaT;
    if (ghBink->ReadError) {
        RVL_DvdError::CheckDvdError();
        // The drive was idle again before its screen came up: nobody reopened the movie.
        if (ghBink && ghBink->ReadError && !RestoreAfterIOError()) {
            m_bPlaying = false;
            return;
        }
        if (!ghBink) return;
    }
    if (BinkWait(ghBink)) return;
    const bool bLastFrame = ghBink->FrameNum >= ghBink->Frames;
    if (bLastFrame && !m_bLoop) {
        m_bPlaying = false;
        return;
    }
    BinkDoFrame(ghBink);
    BinkNextFrame(ghBink);
    // Behind: one frame more, but never past the end of a movie that does not loop.
    if (BinkShouldSkip(ghBink) && (m_bLoop || ghBink->FrameNum < ghBink->Frames)) {
        BinkDoFrame(ghBink);
        BinkNextFrame(ghBink);
    }
    if (ghImage) Sync_Bink_textures(ghImage);
    if (m_bLoop || ghBink->FrameNum < ghBink->Frames) m_iPausedFrame = static_cast<int>(ghBink->FrameNum);
}

void CMovie::Render() {
    if (!ghBink || !ghImage || !gDC) return;
    const E3D_EMatrixMode eMode = gDC->eMatrixMode();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->PushMatrix();
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->PushMatrix();
    gDC->LoadIdentity();
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    Draw_Bink_Tex_InScene(ghImage, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
    gDC->PopMatrix();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->PopMatrix();
    gDC->MatrixMode(eMode);
}

void CMovie::Finish() {
    FreeTextures();
    if (ghBink) BinkClose(ghBink);
    ghBink = nullptr;
    m_bPlaying = false;
}

float CMovie::fGetTimeLeft() {
    if (!ghBink) return kNoMovieTimeLeft;
    const u32 uiRate = ghBink->FrameRate / ghBink->FrameRateDiv;
    // Below a frame a second the whole-number rate is 0: the exact one then.
    const float fLength = uiRate ? static_cast<float>(ghBink->Frames) / static_cast<float>(uiRate)
                                 : static_cast<float>(ghBink->Frames) * static_cast<float>(ghBink->FrameRateDiv) /
                                       static_cast<float>(ghBink->FrameRate);
    return fLength - m_fTime;
}

bool CMovie::Pause() {
    if (!ghBink) return false;
    BinkSetVolume(ghBink, 0, 0);
    BinkPause(ghBink, 1);
    return true;
}

bool CMovie::UnPause() {
    if (!ghBink) return false;
    BinkSetVolume(ghBink, 0, BINK_FULL_VOLUME);
    BinkPause(ghBink, 0);
    return true;
}

void CMovie::PauseAtIOError() {
    if (ghBink) BinkSetVolume(ghBink, 0, 0);
}

bool CMovie::RestoreAfterIOError() {
    if (!ghBink) return false;
    FreeTextures();
    BinkClose(ghBink);
    bool bFound = false;
    ghBink = m_bFromArchive ? hOpenFromArchive(kOpenFromMemory & ~BINK_AUDIO, bFound)
                            : BinkOpen(m_szFilename, kReopenFromDisc);
    if (!ghBink) {
        warning_expanded("CMovie_BINK_RVL", __LINE__, "%s: not reopened (%s)", m_szFilename, BinkGetError());
        m_bPlaying = false;
        return false;
    }
    MakeTextures();
    BinkSetVolume(ghBink, 0, BINK_FULL_VOLUME);
    BinkGoto(ghBink, static_cast<u32>(m_iPausedFrame), 2);
    BinkDoFrame(ghBink);
    BinkNextFrame(ghBink);
    if (ghImage) Sync_Bink_textures(ghImage);
    return true;
}
