/*
 * Holds constant tables that turn numeric command, channel and variable codes into script words,
 * with bounds-checked lookups over them. A code is the position in its table, so rows must stay in
 * the order of the codes. The lookups return pointers into static text, so a caller neither frees
 * nor changes it.
 */
#include "workout/script_words.h"

const char* const g_apszScrCommandWords[SCMD_NEXT + 1] = {nullptr, "start", "stop",   "pause",  "continue",
                                                          "wait",  "set",   "end",    "append", "next"};
// A word left out in the middle shifts the later ones to wrong codes; one left out at the end
// becomes null and still compiles.
const char* const g_apszScrChannelWords[SCH_COUNT] = {nullptr,   "animation", "speech", "travelling", "hud",
                                                      "avatar",  "music",     "vscreen", "fx",        "ambience",
                                                      "soundfx", "all",       "beat",   "bar"};

// Only mix_sound_amplitude takes seven values. Flags carry 0, 0 and so have no range, while the
// two integer switches state 0 to 1.
const TScrVariableWord g_aoScrVariables[SVAR_COUNT] = {
    {"coach_body_look_at_camera", 1, SCR_KIND_FLAG, 0, 0},
    {"coach_head_look_at_camera", 1, SCR_KIND_FLAG, 0, 0},
    {"animation_blend_in_time", 1, SCR_KIND_REAL, 0, 3600},
    {"animation_blend_out_time", 1, SCR_KIND_REAL, 0, 3600},
    {"animation_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"speech_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"travelling_smooth_in_time", 1, SCR_KIND_REAL, 0, 3600},
    {"travelling_smooth_out_time", 1, SCR_KIND_REAL, 0, 3600},
    {"music_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"hud_fade_in_time", 1, SCR_KIND_REAL, 0, 3600},
    {"hud_fade_out_time", 1, SCR_KIND_REAL, 0, 3600},
    {"hud_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"vscreen_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"ambience_sound_amplitude", 1, SCR_KIND_REAL, -96, 0},
    {"mix_sound_amplitude", 7, SCR_KIND_REAL, -96, 0},
    {"amplitude_fade_time", 1, SCR_KIND_REAL, 0, 3600},
    {"coach_smile_weight", 1, SCR_KIND_REAL, 0, 1},
    {"coach_sad_weight", 1, SCR_KIND_REAL, 0, 1},
    {"coach_angry_weight", 1, SCR_KIND_REAL, 0, 1},
    {"coach_weight_change_time", 1, SCR_KIND_REAL, 0, 3600},
    {"avatar_enabled", 1, SCR_KIND_INT, 0, 1},
    {"vscreen_enabled", 1, SCR_KIND_INT, 0, 1},
    {"coach_open_weight", 1, SCR_KIND_REAL, 0, 1},
    {"coach_wink_weight", 1, SCR_KIND_REAL, 0, 1},
};

// The bound is inclusive because SCMD_NEXT is itself the last command; the other two lookups stop
// before a count.
const char* szScrCommandWord(int iCommand) {
    return iCommand >= 0 && iCommand <= SCMD_NEXT ? g_apszScrCommandWords[iCommand] : nullptr;
}
const char* szScrChannelWord(int iChannel) {
    return iChannel >= 0 && iChannel < SCH_COUNT ? g_apszScrChannelWords[iChannel] : nullptr;
}
const char* szScrVariableWord(int iVariable) {
    return iVariable >= 0 && iVariable < SVAR_COUNT ? g_aoScrVariables[iVariable].szName : nullptr;
}
