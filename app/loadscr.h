// The loading screen between the phases: a background picture chosen by the kind of screen
// (CGameGlobals::m_oLoadScreenMode), a sprite animating while loading goes on and, after a
// workout, a tip. While the next phase initialises, the file streams call the screen as their
// loading handler during long reads; afterwards it runs on its own, fades to black and ends.
// What lives for the whole run (tips, font, sprite) is made once by InitPersistant in the
// persistent block; each screen's background goes into block 5, emptied at every Init.
#pragma once
#include "foundation/batchfile.h"
#include "foundation/dynarray.h"

class CRasterFont;
class CTex;

// The tips file: one tip per line the batch reader delivers.
class CTipList : public CBatchFile {
public:
    CTipList() : m_oTips(0, 10) {}
    // Keeps a copy of the line (up to its line end); returns its index.
    void ParseCommandLine(char* szLine) override;
    int iGetNbTips() const { return m_oTips.iGetNbElem(); }
    const char* szGetTip(int i) const;

private:
    MEM_DynamicArray<char*> m_oTips;
};

class CLoadScr {
public:
    enum {
        STATE_NONE = 0,
        STATE_STARTED = 1,
        STATE_FADING_IN = 2,
        STATE_SHOWN = 3,
        STATE_WAITING = 4,  // never entered: the screen does not wait for the player
        STATE_END_REQUESTED = 5,
        STATE_FADING_OUT = 6,
        STATE_DONE = 7,
    };

    static void InitPersistant();
    static void Init();
    // The phase's initialisation is over.
    static void Advance();
    // One frame of the screen on its own; false once it is done, or when no screen runs.
    static bool bLoop(float fDeltaT);
    static void Finish();
    // The stream layer's loading handler: one frame of the running screen.
    static void LoadingHandler(float fDeltaT);
    static void Update(float fDeltaT);
    static void Render();

    // The tip for a draw r from 0 to n + 11 with n tips (n at least 6): tips 0 to 5 three times
    // as likely as the others.
    static int iTipOfDraw(int r);
    // The tip number for the next screen (-1 without tips).
    static int iChooseTip(int iNbTips);
    // The background number for the mode and language (-1: none).
    static int iChooseBackground(int iMode, unsigned int uiLanguage);

    static CTipList* m_poTipLst;
    static CRasterFont* m_poFont;
    static CTex* m_poAnimation;
    static CTex* m_poBackground;
    static const char* m_szCurrentTip;
    static const char* m_szHeader;  // never set: no header is shown
    static float m_fLoadTime;
    static unsigned int m_uiCurrentFrame;
    static bool m_bWait;
    static int m_iState;
    static int m_iBackground;  // the number chosen by the last Init
};
