/*
 * Plays one movie through the video kit, with the player's whole state in statics. bInit looks in
 * the loaded archives, then on the disc, and gives the kit a texture set to decode into. Update
 * then keeps the clock, decodes a frame when one is due and uploads it, and Render draws the
 * texture set last uploaded. After a read error the movie is closed, reopened and moved to the
 * remembered frame. The handle and the texture set may each be null, so methods test them before
 * use.
 */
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

HVID CMovie::ghVid = nullptr;
VIDTEXTURESET* CMovie::ghImage = nullptr;
bool CMovie::m_bPlaying = false;
bool CMovie::m_bLoop = false;
bool CMovie::m_bAlphaBlend = false;
float CMovie::m_fAlphaTime = 0.0f;
float CMovie::m_fTime = 0.0f;
float CMovie::m_fOldTime = 0.0f;
// The frame a reopened movie resumes at; Update moves it on after decoding.
int CMovie::m_iPausedFrame = 0;
char CMovie::m_szFilename[CMovie::NAME_SIZE] = "";
bool CMovie::m_bFromArchive = false;
unsigned int CMovie::m_uiMemBlock = 0;
// Static because VidOpen is given its address, not the movie data itself.
VIDMEMORYFILE CMovie::ms_oMemoryFile = {};

namespace {

constexpr u32 kOpenFromMemory = VID_FROM_MEMORY | VID_NO_FRAME_BUFFERS | VID_AUDIO;
constexpr u32 kOpenFromDisc = VID_NO_FRAME_BUFFERS | VID_AUDIO;
constexpr u32 kReopenFromDisc = VID_NO_FRAME_BUFFERS;
constexpr float kNoMovieTimeLeft = 99.0f;

// The kit's allocations: each one in the movie block, the current block given back afterwards.
void* VIDMovieAlloc(u32 uiBytes) {
    const unsigned int uiBlock = CMovie::m_uiMemBlock;
    // Null for a block number out of range, a block not set up, or a size the int parameter below
    // could not hold.
    if (uiBlock >= static_cast<unsigned int>(MEM_BLOCK_COUNT) || !gpoMB[uiBlock] || uiBytes > INT_MAX) return nullptr;
    CMemBlockScope oBlock(static_cast<int>(uiBlock));
    return pTryAllocation(static_cast<int>(uiBytes), 32);
}

void VIDMovieFree(void* p) { vFreeing(p); }

}  // namespace

void CMovie::Create() { VidSetMemory(VIDMovieAlloc, VIDMovieFree); }

HVID CMovie::hOpenFromArchive(unsigned int uiFlags, bool& rbFound) {
    // Off until this method returns, so that a loose file does not pass for an archived one.
    CSettingScope oLoose(CPAKFileMgr::m_bTryDiskFiles, false);
    rbFound = false;
    if (!CPAKFileMgr::bExists(m_szFilename)) return nullptr;
    CMFile* poFile = CPAKFileMgr::poLoad(m_szFilename);
    if (!poFile || !poFile->pGetPointer()) return nullptr;
    // Set before the kit has accepted the image: if VidOpen then fails, bInit reports the error
    // instead of trying the disc.
    rbFound = true;
    ms_oMemoryFile = {poFile->pGetPointer(), static_cast<u32>(poFile->iSize())};
    return VidOpen(reinterpret_cast<const char*>(&ms_oMemoryFile), uiFlags);
}

void CMovie::MakeTextures() {
    void* pvSet = VIDMovieAlloc(sizeof(VIDTEXTURESET));
    if (!pvSet) return;
    ghImage = new (pvSet) VIDTEXTURESET{};
    VidGetFrameBuffersInfo(ghVid, &ghImage->vid_buffers);
    // On failure the movie stays open without a picture: ghImage is null again, Update skips the
    // upload and Render draws nothing.
    if (!Create_Vid_textures(ghImage)) {
        VIDMovieFree(ghImage);
        ghImage = nullptr;
        return;
    }
    VidRegisterFrameBuffers(ghVid, &ghImage->vid_buffers);
}

void CMovie::FreeTextures() {
    if (!ghImage) return;
    // The kit has to let go of the buffers before their memory is freed.
    if (ghVid) VidRegisterFrameBuffers(ghVid, nullptr);
    Free_Vid_textures(ghImage);
    VIDMovieFree(ghImage);
    ghImage = nullptr;
}

bool CMovie::bInit(const char* szName, bool bLoop, bool bAlphaBlend, float fAlphaTime) {
    if (!szName) return false;
    if (ghVid) Finish();  // one movie at a time: the one still open is closed, not lost
    const int iBlock = MemBlockGet();
    scr_printf("%s BLOCK: %d, free: %d\n", szName, iBlock, static_cast<int>(MemBlockFree(iBlock)));
    // The language is resolved before the extension is added: "intro" becomes "intro.VID". A
    // reopening from disc uses this same path.
    std::snprintf(m_szFilename, sizeof m_szFilename, "%s.%s", CLanguageMgr::szProcessLanguageString(szName), "VID");
    m_fTime = m_fOldTime = 0.0f;
    m_bPlaying = false;
    m_iPausedFrame = 0;
    VidSetSoundSystem(VidOpenAX, 0);

    ghVid = hOpenFromArchive(kOpenFromMemory, m_bFromArchive);
    // Tests whether an archive held the movie, not whether it opened; ghVid is null on this path.
    if (!m_bFromArchive) {
        if (!RVL_DvdError::bTryFile(m_szFilename)) {
            ERR_Notice("%s: the movie is not on the disc; it is skipped", m_szFilename);
            return false;
        }
        ghVid = VidOpen(m_szFilename, kOpenFromDisc);
    }
    if (!ghVid) {
        warning_expanded("CMovie_VID_RVL", __LINE__, "%s: %s", m_szFilename, VidGetError());
        ERR_Notice("%s: the movie is skipped (%s)", m_szFilename, VidGetError());
        return false;
    }
    m_bLoop = bLoop;
    m_bAlphaBlend = bAlphaBlend;
    m_fAlphaTime = fAlphaTime;
    VidSetVolume(ghVid, 0, VID_FULL_VOLUME);
    MakeTextures();
    return true;
}

void CMovie::Play() {
    if (ghVid) m_bPlaying = true;
}

void CMovie::Stop() {
    if (ghVid) m_bPlaying = false;
}

void CMovie::Update(float fDeltaT) {
    if (!ghVid) return;
    m_fOldTime = m_fTime;
    m_fTime += fDeltaT;
    if (ghVid->ReadError) {
        // The check can reopen the movie or leave none open, so ghVid is read afresh after it.
        RVL_DvdError::CheckDvdError();
        // The drive was idle again before its screen came up: nobody reopened the movie.
        if (ghVid && ghVid->ReadError && !RestoreAfterIOError()) {
            m_bPlaying = false;
            return;
        }
        if (!ghVid) return;
    }
    // Nonzero means the next frame is not due yet; the clock above has advanced all the same.
    if (VidWait(ghVid)) return;
    // With Frames at 100, a movie that does not loop stops here once FrameNum is 100, before
    // decoding, and does so again at later updates.
    const bool bLastFrame = ghVid->FrameNum >= ghVid->Frames;
    if (bLastFrame && !m_bLoop) {
        m_bPlaying = false;
        return;
    }
    VidDoFrame(ghVid);
    VidNextFrame(ghVid);
    // Behind: one frame more, but never past the end of a movie that does not loop.
    if (VidShouldSkip(ghVid) && (m_bLoop || ghVid->FrameNum < ghVid->Frames)) {
        VidDoFrame(ghVid);
        VidNextFrame(ghVid);
    }
    // Uploaded once, after the possible second decode, so a skipped frame costs no upload.
    if (ghImage) Sync_Vid_textures(ghImage);
    // Not moved onto the end of a movie that does not loop: with 100 frames it stays at 99,
    // leaving a reopened movie a frame to decode and step past.
    if (m_bLoop || ghVid->FrameNum < ghVid->Frames) m_iPausedFrame = static_cast<int>(ghVid->FrameNum);
}

void CMovie::Render() {
    if (!ghVid || !ghImage || !gDC) return;
    const E3D_EMatrixMode eMode = gDC->eMatrixMode();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->PushMatrix();
    gDC->LoadIdentity();
    gDC->MatrixMode(E3D_MM_PROJECTION);
    gDC->PushMatrix();
    gDC->LoadIdentity();
    // The decoder has rewritten texture memory, so the graphics chip must drop its cached copies
    // before drawing.
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    // Under two identity matrices, -1 to 1 spans the whole viewport.
    Draw_Vid_Tex_InScene(ghImage, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
    // Pops the projection, still the current mode, then the modelview, and finally restores the
    // caller's mode.
    gDC->PopMatrix();
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->PopMatrix();
    gDC->MatrixMode(eMode);
}

void CMovie::Finish() {
    // Must come before VidClose, since unregistering the buffers needs the open handle.
    FreeTextures();
    if (ghVid) VidClose(ghVid);
    ghVid = nullptr;
    m_bPlaying = false;
}

float CMovie::fGetTimeLeft() {
    if (!ghVid) return kNoMovieTimeLeft;
    // Whole-number division: 30000 / 1001 gives 29, so 290 frames count as 10 seconds. The clock
    // does not wrap when a movie loops, so the result can fall below 0.
    const u32 uiRate = ghVid->FrameRate / ghVid->FrameRateDiv;
    // Below a frame a second the whole-number rate is 0: the exact one then.
    const float fLength = uiRate ? static_cast<float>(ghVid->Frames) / static_cast<float>(uiRate)
                                 : static_cast<float>(ghVid->Frames) * static_cast<float>(ghVid->FrameRateDiv) /
                                       static_cast<float>(ghVid->FrameRate);
    return fLength - m_fTime;
}

bool CMovie::Pause() {
    if (!ghVid) return false;
    VidSetVolume(ghVid, 0, 0);
    VidPause(ghVid, 1);
    return true;
}

bool CMovie::UnPause() {
    if (!ghVid) return false;
    VidSetVolume(ghVid, 0, VID_FULL_VOLUME);
    VidPause(ghVid, 0);
    return true;
}

void CMovie::PauseAtIOError() {
    // Mutes without pausing the kit; RestoreAfterIOError sets full volume again.
    if (ghVid) VidSetVolume(ghVid, 0, 0);
}

bool CMovie::RestoreAfterIOError() {
    if (!ghVid) return false;
    FreeTextures();
    VidClose(ghVid);
    bool bFound = false;
    // Goes back to the source bInit settled on, this time without VID_AUDIO.
    ghVid = m_bFromArchive ? hOpenFromArchive(kOpenFromMemory & ~VID_AUDIO, bFound)
                            : VidOpen(m_szFilename, kReopenFromDisc);
    if (!ghVid) {
        warning_expanded("CMovie_VID_RVL", __LINE__, "%s: not reopened (%s)", m_szFilename, VidGetError());
        m_bPlaying = false;
        return false;
    }
    MakeTextures();
    VidSetVolume(ghVid, 0, VID_FULL_VOLUME);
    // If frame 50 was shown last, m_iPausedFrame is 51: frame 51 is decoded and uploaded here, and
    // the kit is left at 52.
    VidGoto(ghVid, static_cast<u32>(m_iPausedFrame), 2);
    VidDoFrame(ghVid);
    VidNextFrame(ghVid);
    if (ghImage) Sync_Vid_textures(ghImage);
    return true;
}
