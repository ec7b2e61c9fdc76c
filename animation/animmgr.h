// Animation playback of the actors: animation and morph handles.
// Stand-in until the animation playback layer is built: loading finds motion and morph files
// through the archive manager and hands out handles; nothing plays.
#pragma once

class CAnimMgr {
public:
    static constexpr int MAX_ANIMS = 1024;
    static constexpr int PATH_SIZE = 260;

    // Handle of the motion at the path (".xsm" appended when it has no extension): the handle
    // loaded before for the same path (any case), else the next one; -1 when the file cannot be
    // had or the table is full.
    static int iLoadAnimation(const char* szPath);
    // The same for morph motions (".xpm").
    static int iLoadMorph(const char* szPath);
    // Forgets every animation and morph.
    static void Finish();

    static int m_iMotionMemBlock;  // block of motions started by the coach script; -1 the current
};
