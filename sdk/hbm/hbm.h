// Host implementation of the home-button menu library: the project's own small menu, drawn over
// the black screen its caller paints. A title bar and three buttons (close, return to the system
// menu, reset), chosen with a remote's pointer and A or with the + pad and A; HOME (and B unless
// the set-up says otherwise) closes it.
//
// Labels come from the message table ("home.csv"): text lines "LANGUAGE,TITLE,CLOSE,SYSTEM
// MENU,RESET" in Windows-1252, LANGUAGE a message language 0 to 8, '#' starting a comment. A
// missing table, row or field gives the English label. The layout and sound archives are read
// by the caller but not interpreted: the host menu has one built-in layout and no sound yet.
#pragma once
#include "sdk/gx/gx.h"
#include "sdk/wpad/kpad.h"

// What HBMCalc answers.
enum {
    HBM_SELECT_NULL = -1,        // the menu is open
    HBM_SELECT_CLOSE = 0,        // closed: back to the game
    HBM_SELECT_SYSTEM_MENU = 1,  // return to the system menu
    HBM_SELECT_RESET = 2,        // reset
};
constexpr int HBM_BUTTONS = 3;  // indexed by the select results
constexpr int HBM_LABEL_SIZE = 64;

typedef void (*HBMSoundCallback)(s32 event, s32 id);

struct HBMDataInfo {
    void* layoutArchive;        // the console language's layout archive (not interpreted)
    void* speakerSoundArchive;  // (not interpreted)
    void* messageTable;         // "home.csv" (may be null)
    void* config;               // "config.txt" (not interpreted)
    void* memory;               // work memory of memorySize bytes
    HBMSoundCallback soundCallback;  // may be null
    s32 closeWithB;             // non-zero: B closes the menu as HOME does
    s32 language;               // console language, 0 above Dutch
    s32 firstFocus;             // the button focused when the menu opens (HBM_SELECT_*)
    s32 buttons;                // buttons shown, from the first: 3 for all
    u32 configSize;
    u32 memorySize;
    f32 frameRate;              // speed of the menu's animations (1.2 for 50 Hz video)
    f32 adjustX, adjustY;       // spread of the layout on a 16:9 picture (HBMSetAdjustFlag)
    void* allocator;            // none
    // Host: the row of the message table (a message language, 0 to 8) and the table's size.
    s32 messageLanguage;
    u32 messageTableSize;
};

// One remote: its status for this call (null when absent). HBMCalc writes where the remote
// points, in the layout's units (y downwards, origin at the centre), and whether it does.
struct HBMRemote {
    KPADStatus* status;
    f32 x, y;
    u32 pointing;
};
struct HBMControllerData {
    HBMRemote remotes[4];
};

// Takes the set-up (copied) and reads the labels from its message table.
void HBMCreate(const HBMDataInfo* info);
void HBMDelete();
// Opens the menu: focus on the set-up's first button, nothing chosen. The layout spans the
// current orthographic projection.
void HBMInit();
// On for a 16:9 picture: the buttons spread by the set-up's adjustment.
void HBMSetAdjustFlag(BOOL on);
// One step with the remotes' statuses: a button newly pressed since the previous step counts
// (the first step after HBMInit only notes what is held). HBM_SELECT_NULL while the menu stays
// open; a choice is answered again until the next HBMInit.
s32 HBMCalc(HBMControllerData* data);
// Draws the menu: its own projection (the one HBMInit found, y downwards), no depth test.
void HBMDraw();
// True when the remotes present changed while the menu was open.
BOOL HBMIsReassignedControllers();
// Sound: nothing to play yet; the archive and memory are kept.
void HBMCreateSound(void* soundArchive, void* memory, u32 size);
void HBMUpdateSound();
void HBMDeleteSound();

// ---- Host side -------------------------------------------------------------------------------
// The label in use: -1 the title, else a button (HBM_SELECT_*); "" for another index.
const char* HBMHostLabel(int which);
// The focused button (HBM_SELECT_*).
s32 HBMHostFocus();
// The centre and size of a button in the layout's units (y downwards); false for another index.
bool HBMHostButtonRect(int which, f32& x, f32& y, f32& w, f32& h);
