// Host implementation of the home-button menu library: the project's own small menu, drawn over
// the black screen its caller paints. A title bar and three buttons (close, return to the system
// menu, reset), chosen with a remote's pointer and A or with the + pad and A; HOME (and B unless
// the set-up says otherwise) closes it.
//
// Labels come from the message table ("home.csv"): text lines "LANGUAGE,TITLE,CLOSE,SYSTEM
// MENU,RESET" in Windows-1252, LANGUAGE a message language 0 to 8, '#' starting a comment. A
// missing table, row or field gives the English label. The layout archive is read by the caller
// but not interpreted: the host menu has one built-in layout.
//
// Sound: the sound archive is a PAK archive (foundation/pakfile.h's layout, not scrambled) of the
// menu's effects, "open.adpcm", "close.adpcm", "focus.adpcm", "select.adpcm" and "cancel.adpcm",
// each a mono sound in the voice mixer's ADPCM at 32000 Hz: the 64-byte big-endian channel header
// (tools/lib/voice_adpcm.h) followed by its frames. HBMCreateSound copies the archive into the
// sound memory it is given; the menu's events (opened, focus moved, a button chosen with A, closed
// with HOME, closed with B) queue their effect, and HBMUpdateSound starts them, each on a voice of
// its own (the set-up's sound callback told of each). A missing archive leaves the menu silent;
// one larger than the memory or damaged, too, with one message.
#pragma once
#include <cstddef>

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

// The menu's sound effects, and the event its sound callback gets for each effect started.
enum {
    HBM_SOUND_OPEN = 0,
    HBM_SOUND_CLOSE = 1,
    HBM_SOUND_FOCUS = 2,
    HBM_SOUND_SELECT = 3,
    HBM_SOUND_CANCEL = 4,
    HBM_SOUND_COUNT = 5,
};
constexpr s32 HBM_SOUND_EVENT_PLAY = 1;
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
    // Host: the size of the sound archive HBMCreateSound gets (0: unknown, read from its header).
    u32 soundArchiveSize;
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
// Copies the sound archive into `memory` (`size` bytes, in the game's memory) for the menu's
// effects; an archive larger than that, or damaged, leaves the menu silent with one message.
void HBMCreateSound(void* soundArchive, void* memory, u32 size);
// Starts the effects the menu's events since the last call asked for.
void HBMUpdateSound();
// Stops the effects and forgets the archive.
void HBMDeleteSound();

// ---- Host side -------------------------------------------------------------------------------
// The label in use: -1 the title, else a button (HBM_SELECT_*); "" for another index.
const char* HBMHostLabel(int which);
// The focused button (HBM_SELECT_*).
s32 HBMHostFocus();
// The centre and size of a button in the layout's units (y downwards); false for another index.
bool HBMHostButtonRect(int which, f32& x, f32& y, f32& w, f32& h);

// The sound archive read into plain records: where each effect's channel header lies in the
// archive (0 for an effect it lacks) and its ADPCM frames' length.
struct HBMSoundArchive {
    u32 headerOffset[HBM_SOUND_COUNT];
    u32 dataBytes[HBM_SOUND_COUNT];
};
// The archive's entry names, by effect.
extern const char* const HBM_SOUND_NAMES[HBM_SOUND_COUNT];
// Reads an archive of `size` bytes. False with the reason (a sentence without a full stop) in
// `error` when it is not one.
bool HBMHostReadSoundArchive(const u8* bytes, u32 size, HBMSoundArchive& out, char* error, size_t errorSize);
// The effects started since HBMCreateSound (each id in order), for tests.
u32 HBMHostSoundsStarted(s32* ids, u32 most);
