// The shader language: the parser of ".tev" texts.
//
// A text holds one block: the word tevblock, a scope name, "{", statements each ended by ";",
// "}". A statement calls a global function, FUNCTION(P1, P2, ...), or one of an object,
// OBJECT.FUNCTION(...): TEV0 .. TEV15 (combiner stages), UV0 .. UV6 (texture-coordinate
// generators), IND0 .. IND3 (indirect stages). At most four parameters count; a parameter is a
// number or a constant name ("gx::TEX_COLOR"). Comments: "//" to the end of the line and
// "/*" .. "*/" (greedy: from the first "/*" to the last "*/"). "tevblock", objects and constant
// names match in any case, function names exactly. A parameter list closes on the line it opens.
//
// The parser never stops: every statement it understands is applied over the settings, an
// unrecognised name takes its documented default, and each complaint is appended to the error
// text with the statement's approximate line (2 for the first, one more per statement).
#pragma once
#include "foundation/cstr.h"
#include "render/shader/tevsettings.h"

class GEOM_MatShaderConsoleParser {
public:
    struct TWP_Constants {
        const char* m_szName;  // "" ends a table
        int m_iValue;
    };
    struct TWP_Function {
        const char* m_szName;  // "" ends a table
        int m_iFunction;
        const TWP_Constants* m_apoParams[4];  // the constant table of each parameter, or null
    };

    // Parses szText over the settings; dump receives a listing of what was recognised, errors
    // the messages. A text longer than a string can hold is refused whole, with a message.
    static void oLoadShader(const char* szText, TEVStageSettings* poSettings, CStr* poDump, CStr* poErrors);

    // Removes line comments, then block comments, then the blanks at both ends.
    static void RemoveComments(CStr& roText);
    static CStr szIsolateScopeName(const CStr& roText);
    static CStr szIsolateObject(const CStr& roStatement);
    static CStr szIsolateMember(const CStr& roStatement);
    static CStr szIsolateFunction(const CStr& roText);
    static CStr szIsolateParameter(const CStr& roStatement);
    // Fills up to iMax tokens from the comma-separated parameters; the others are left as they are.
    static void TokenizeParameters(const CStr& roParams, CStr* poTokens, int iMax);
    static void ExecuteCommand(TEVStageSettings* poSettings, const CStr& roObject, const CStr& roFunction,
                               const CStr& p1, const CStr& p2, const CStr& p3, const CStr& p4);

    static bool bCallGXFunction(TEVStageSettings* poSettings, const CStr& roFunction, const CStr& p1, const CStr& p2,
                                const CStr& p3, const CStr& p4);
    static bool bCallTEVFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1,
                                 const CStr& p2, const CStr& p3, const CStr& p4);
    static bool bCallUVFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1,
                                const CStr& p2, const CStr& p3, const CStr& p4);
    static bool bCallINDFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1,
                                 const CStr& p2, const CStr& p3, const CStr& p4);

    // The entry of the table named szName (any case), or the table's end entry.
    static const TWP_Constants* iGetConstantFromList(const TWP_Constants* poTable, const char* szName);

    static CStr* m_pszOutput;
    static int ms_iCurrentApproxLine;

    static const TWP_Constants ms_aoNumTevs[], ms_aoNumUVs[], ms_aoNumINDs[];
    static const TWP_Constants ms_aoTEVSetColorSourceParams[], ms_aoTEVSetAlphaSourceParams[];
    static const TWP_Constants ms_aoTEVOperation[], ms_aoTEVOutput[], ms_aoTEVScale[], ms_aoTEVBias[];
    static const TWP_Constants ms_aoTEVRasterChannel[], ms_aoTEVSetTexCoord[], ms_aoTEVSetTexture[];
    static const TWP_Constants ms_aoTEVSelectKColRGB[], ms_aoTEVSelectKColA[];
    static const TWP_Constants ms_aoTEVSetConstantColorConstants[];
    static const TWP_Constants ms_aoUVSetSourceParams[], ms_aoUVAnimationFunction[];
    static const TWP_Constants ms_aoIndStage[], ms_aoIndTexFormat[], ms_aoIndTexBias[], ms_aoIndMatrix[];
    static const TWP_Constants ms_aoIndTexWrap[], ms_aoIndAlphaSel[];

    static const TWP_Function ms_aoGXFunctionTable[], ms_aoTEVFunctionTable[], ms_aoUVFunctionTable[];
    static const TWP_Function ms_aoINDFunctionTable[];
};
