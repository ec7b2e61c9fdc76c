// Texture-palette (TPL) files read from the disc and kept for the life of the program.
#pragma once
#include "sdk/tpl/tpl.h"

class RVL_Tpl {
public:
    RVL_Tpl();
    // Loads the file at path (backslashes count as slashes) into the current operating-system
    // heap and binds it. A path that is not on the disc, too long, or a file that is not a
    // whole TPL file of the known version leaves the palette null.
    void Init(const char* szPath);
    // Binds the palette's records when its version is the known one; any other is left as it is.
    static void UnpackTexPalette(TPLPalette* poPalette);

    TPLPalette* m_poPalette;
    unsigned char m_bLoaded;
};
