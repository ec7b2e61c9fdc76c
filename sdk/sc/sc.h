// Host implementation of the console settings, read from the host settings file.
#pragma once
#include <string>

#include "sdk/os/types.h"

// Languages as the settings report them.
enum {
    SC_LANG_JAPANESE = 0,
    SC_LANG_ENGLISH = 1,
    SC_LANG_GERMAN = 2,
    SC_LANG_FRENCH = 3,
    SC_LANG_SPANISH = 4,
    SC_LANG_ITALIAN = 5,
    SC_LANG_DUTCH = 6,
};
enum { SC_ASPECT_RATIO_4x3 = 0, SC_ASPECT_RATIO_16x9 = 1 };
enum { SC_SOUND_MODE_MONO = 0, SC_SOUND_MODE_STEREO = 1, SC_SOUND_MODE_SURROUND = 2 };
enum { SC_STATUS_READY = 0, SC_STATUS_BUSY = 1, SC_STATUS_FATAL = 2 };

void SCInit();
u32 SCCheckStatus();
u8 SCGetLanguage();
u8 SCGetAspectRatio();
u8 SCGetProgressiveMode();
u8 SCGetEuRgb60Mode();
u8 SCGetSoundMode();

// The host's view of the settings. tvFormat uses the video layer's numbers
// (0 NTSC, 1 PAL, 2 MPAL, 5 EuRGB60).
struct SCHostSettings {
    u8 language = SC_LANG_ENGLISH;
    u8 aspect = SC_ASPECT_RATIO_4x3;
    u8 progressive = 0;
    u8 eurgb60 = 0;
    u8 soundMode = SC_SOUND_MODE_STEREO;
    u32 tvFormat = 0;
    u32 dtvStatus = 0;  // 1 when a component cable is connected
};
SCHostSettings& SCHostGetSettings();
// Reads "key = value" lines (language, aspect, progressive, eurgb60, sound_mode, tv_format,
// component_cable). Returns false with a message when the file cannot be read or holds an
// unknown key or value; the settings keep their previous values then.
bool SCHostLoadSettingsFile(const std::string& path, std::string& error);
