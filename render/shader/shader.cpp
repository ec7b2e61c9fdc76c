/*
 * Turns a shader's name into pixel pipeline settings: the name gives a path, the packed file is
 * copied into a temporary text, and the parser writes what it reads into m_oSettings. Failures
 * before parsing return early with the settings untouched, while parse errors are only reported
 * and keep what was read.
 */
#include "render/shader/shader.h"

#include <cstdio>
#include <cstring>

#include "foundation/cstr.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/shader/shaderparser.h"

TEVStageSettings GEOM_MatShaderConsole::m_soLastShaderSettings;

void GEOM_MatShaderConsole::LoadShader(const char* szName) {
    std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : "");
    // Set before the file is looked for, so szGetName gives the name even when loading fails.
    m_pszName = m_szName;

    // The name has at most 66 characters; with 20 for the folder, 4 for the extension and the
    // terminator that makes 91 of 99 bytes.
    char szPath[NAME_SIZE + 32];
    std::snprintf(szPath, sizeof szPath, "data/Others/Shaders/%s.tev", m_szName);
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    if (!poFile) {
        ERR_NoticeOnce("%s: the shader is not on the disc: a blank layer is drawn", szPath);
        warning_expanded("GEOM_MatShaderConsole", __LINE__,
                         "GEOM_MatShaderConsole::LoadShader Shader %s not found.Falling back to blank layer\n", m_szName);
        return;
    }
    const int iSize = poFile->iSize();
    if (iSize <= 0) {
        poFile->Close();
        ERR_NoticeOnce("%s: the shader is empty: a blank layer is drawn", szPath);
        warning_expanded("GEOM_MatShaderConsole", __LINE__,
                         "GEOM_MatShaderConsole::LoadShader Shader %s file is empty.Falling back to blank layer\n",
                         m_szName);
        return;
    }
    // The parser reads a terminated text: exactly the file's bytes, with a terminator after them.
    char* pcText = static_cast<char*>(pAllocation(iSize + 1, ERR_FILE, __LINE__));
    if (!pcText) {
        poFile->Close();
        return;
    }
    // Set before parsing, so a damaged file counts as found.
    m_bFileFound = true;
    poFile->Seek(0, 0);
    poFile->pcRead(iSize, pcText);
    pcText[iSize] = '\0';
    poFile->Close();

    scr_printf("Loading TEV Shader \"%s\"...", szPath);
    CStr oDump, oErrors;
    GEOM_MatShaderConsoleParser::oLoadShader(pcText, &m_oSettings, &oDump, &oErrors);
    GEOM_MatShaderConsoleParser::m_pszOutput = nullptr;
    // The text ends here, so nothing in m_oSettings may point into it.
    vFreeing(pcText);
    if (oErrors.IsEmpty()) {
        scr_printf("ok\n");
    } else {
        const char* szErrors = oErrors.GetString();
        scr_printf("\n%s", szErrors);
        scr_printf("\n%s", oDump.GetString());
        // The first of the parser's errors names what is wrong.
        szErrors += std::strspn(szErrors, " \n");
        // For "bad token  " followed by a line break the length is 11, and trimming the two spaces
        // leaves 9. The test for 0 stops the loop when the errors are only blanks.
        size_t uiLength = std::strcspn(szErrors, "\n");
        while (uiLength > 0 && szErrors[uiLength - 1] == ' ') --uiLength;
        ERR_NoticeOnce("%s: the shader is damaged (%.*s): what could be read is used", szPath,
                       static_cast<int>(uiLength), szErrors);
    }
}
