// The movie player: one movie at a time, opened from an archive image in memory or streamed from
// the disc through the video kit, advanced with the frame time, uploaded into the kit's texture
// set and drawn over the viewport. The console's handlers pause and mute it around the home menu
// and reopen it after a disc error.
//
// Names are given without the ".VID" extension and may hold "$LANG$". The kit allocates from the
// movie block one allocation at a time; the block current before is current again afterwards.
// Movies here have no sound track of their own: the volumes and the pause are kept by the kit.
#pragma once
#include "sdk/video/video.h"

class CMFile;

class CMovie {
public:
    static constexpr int NAME_SIZE = 1024;

    static void SetMemoryBlock(unsigned int uiBlock) { m_uiMemBlock = uiBlock; }
    // Hands the kit its allocation pair over the movie block.
    static void Create();
    static void Destroy() {}

    // Opens the movie (not yet playing): from a loaded archive when one holds it, else from the
    // disc. False when it is found nowhere or the kit refuses it (then with a warning). A movie
    // still open is closed first.
    static bool bInit(const char* szName, bool bLoop, bool bAlphaBlend, float fAlphaTime);
    static void Play();
    static void Stop();
    // Advances the movie by the frame time; a frame is decoded when the kit says it is due.
    static void Update(float fDeltaT);
    // The current frame over the whole viewport.
    static void Render();
    // Closes the movie and frees its texture set.
    static void Finish();
    // Seconds left: 99 without a movie.
    static float fGetTimeLeft();

    // Mute and pause / full volume and resume; true when a movie is open.
    static bool Pause();
    static bool UnPause();
    static void PauseAtIOError();
    // Reopens the movie after a disc error and shows the frame after the one shown last: from
    // the disc, or from the archive image when that is still loaded. False (and no movie) when
    // it cannot be reopened.
    static bool RestoreAfterIOError();

    static HVID ghVid;
    static VIDTEXTURESET* ghImage;
    static bool m_bPlaying;
    static bool m_bLoop;
    static bool m_bAlphaBlend;
    static float m_fAlphaTime;
    static float m_fTime;
    static float m_fOldTime;
    static int m_iPausedFrame;
    static char m_szFilename[NAME_SIZE];  // the path with its extension
    static bool m_bFromArchive;
    static unsigned int m_uiMemBlock;

private:
    // The movie from the loaded archive that holds it; rbFound tells whether one does.
    static HVID hOpenFromArchive(unsigned int uiFlags, bool& rbFound);
    static void MakeTextures();
    static void FreeTextures();
    static VIDMEMORYFILE ms_oMemoryFile;
};
