// Persistent data: what lives for the whole run, made once by Init in the persistent block 1,
// which is never ended: the archive manager with the base archives, the display context, raster
// text, the dictionaries, the save system, the debug command bindings, the global font and the
// loading screen's resources.
#pragma once
#include "foundation/dictionary.h"
#include "render/text/rasterfont.h"

// The interface's numbered words and sentences, and the exercise names.
extern DIC_NewDictionary goDictionary;
extern DIC_NewDictionary goExerDictionary;
// The system font for raster text.
extern CRasterFont goGlobalFont;

class CPersistant {
public:
    // Once, before the first application state; szLanguage null: the console's language.
    static void Init(int iDisplayContextBlock, const char* szLanguage);
    // The global font loaded (in the current block) and handed down to the workout's exercise
    // names and the calendar chart; part of Init, and for the tools that draw the game's menus.
    static void InitGlobalFont();
    // The game's menu actions give the action table their factories; part of Init, and for the
    // tools and tests that play the game's pages.
    static void InstallMenuActions();
};
