// The shader language: the text scans (the malformed and greedy patterns included), comment
// removal, the dump, every executor with its defaults and exact messages, objects outside the
// tables, and texts that must not make the parser read past their end.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/shader/tevscan.h"
#include "tests/render/shader_support.h"
#include "tests/support/game_disc.h"

using namespace shadertest;
using P = GEOM_MatShaderConsoleParser;

namespace {

// The parser tests that build CStr objects or call Parse run on this fixture. ShaderScan uses a
// plain TEST instead, because its functions take a raw pointer and a length and no CStr is built
// there.
class ShaderParser : public ::testing::Test {
protected:
    // Runs before every test body, so the memory setup is in place before the first CStr of that
    // test is constructed.
    void SetUp() override { TestUseGameMemory(); }
};

// Turns a CStr into a std::string so that EXPECT_EQ compares the characters and prints them when a
// test fails.
std::string Str(const CStr& s) { return s.GetString(); }

// ---- Scans and isolating helpers -------------------------------------------------------------------------

struct IsolateCase {
    // One row gives a statement as it stands after splitting at semicolons, followed by the four
    // parts expected from it. The object and the member come from the text around the first dot,
    // and the parameters from the round brackets.
    const char* statement;
    const char* object;
    const char* member;
    const char* function;
    const char* parameters;
};

TEST_F(ShaderParser, StatementsSplitIntoObjectMemberFunctionAndParameters) {
    const IsolateCase cases[] = {
        {"TEV0.ColorSetABCD(gx::ZERO, gx::ONE)", "TEV0", "ColorSetABCD", "ColorSetABCD", "gx::ZERO, gx::ONE"},
        {"SetLastTEV(gx::TEV2)", "", "", "SetLastTEV", "gx::TEV2"},
        {"SetNumTexgens (2)", "", "", "SetNumTexgens", "2"},
        // Numbers in the parameters never make an object.
        {"SetConstantColor1(0.5, 0.25, 1, 1)", "", "", "SetConstantColor1", "0.5, 0.25, 1, 1"},
        {"UV0 . SetSource(gx::POSITION)", "", "", "UV0", "gx::POSITION"},
        {"my_obj.do-it(1)", "my_obj", "do-it", "do-it", "1"},
        // The first "." decides; the word directly before it is the object.
        {"a b.c.d(x)", "b", "c", "c", "x"},
        // The first "(" to the last ")" of its line.
        {"F(g(1), h(2)) trailing", "", "", "F", "g(1), h(2)"},
        {"NoParens", "", "", "NoParens", ""},
        // A function run takes "+", ",", "-", ".", "/", "*" as well.
        {"A+b,c-d/e*f(1)", "", "", "A+b,c-d/e*f", "1"},
        // A parameter list must close on its line.
        {"F(1,\n 2)", "", "", "F", ""},
    };
    // The helpers are called here one by one, without the parser around them, so a failing row
    // points at a single scan.
    for (const IsolateCase& c : cases) {
        SCOPED_TRACE(c.statement);
        const CStr s(c.statement);
        // The member has to be isolated first because the function name is looked for inside it.
        // Only a statement without a member is searched whole. That is why "UV0 .
        // SetSource(gx::POSITION)" gives the function UV0: the blanks around the dot prevent a
        // member, and the run over the whole statement ends at the first blank.
        const CStr member = P::szIsolateMember(s);
        EXPECT_EQ(Str(P::szIsolateObject(s)), c.object);
        EXPECT_EQ(Str(member), c.member);
        EXPECT_EQ(Str(P::szIsolateFunction(member.IsEmpty() ? s : member)), c.function);
        EXPECT_EQ(Str(P::szIsolateParameter(s)), c.parameters);
    }
}

// Here the helper gets whole texts containing a dot. The run goes straight across the dot and
// returns "x.y,z/w*v+u-t", so a caller that wants only the function name must pass the isolated
// member, as the table test above does.
TEST_F(ShaderParser, FunctionRunOfTheMalformedPatternStopsAtOtherCharacters) {
    EXPECT_EQ(Str(P::szIsolateFunction(CStr("x.y,z/w*v+u-t(9)"))), "x.y,z/w*v+u-t");
    EXPECT_EQ(Str(P::szIsolateFunction(CStr(" Lead(1)"))), "");
    EXPECT_EQ(Str(P::szIsolateFunction(CStr("Semi;colon"))), "Semi");
}

TEST_F(ShaderParser, ParametersTokeniseAtCommasUpToTheMaximum) {
    // The slots are filled beforehand so that a slot written with an empty token can be told from
    // one that was never written. Blanks around each token are dropped, so " a " arrives as "a".
    CStr tokens[4] = {CStr("keep"), CStr("keep"), CStr("keep"), CStr("keep")};
    P::TokenizeParameters(CStr(" a , ,c "), tokens, 4);
    EXPECT_EQ(Str(tokens[0]), "a");
    EXPECT_EQ(Str(tokens[1]), "");
    EXPECT_EQ(Str(tokens[2]), "c");
    EXPECT_EQ(Str(tokens[3]), "keep") << "no search past the end of the text";
    // After "b" the next search starts at offset 4, which equals the length of the text. A search
    // at exactly that offset still matches and writes slot 2, while the one after it would start
    // past the end and leaves slot 3 alone. The bTEVFindToken checks in ShaderScan show the same
    // limit with offsets 3 and 4.
    CStr trailing[4] = {CStr("keep"), CStr("keep"), CStr("keep"), CStr("keep")};
    P::TokenizeParameters(CStr("a,b,"), trailing, 4);
    EXPECT_EQ(Str(trailing[2]), "") << "a search at the end of the text matches empty";
    EXPECT_EQ(Str(trailing[3]), "keep");
    // The array has exactly four slots, so the maximum passed in is what keeps the fifth token
    // from being written past its end.
    CStr five[4];
    P::TokenizeParameters(CStr("1,2,3,4,5"), five, 4);
    EXPECT_EQ(Str(five[3]), "4") << "a fifth parameter is ignored";
}

// The keyword matches in any case. The blanks before the name and the blank and newline after it
// are trimmed, but the blank inside "my water" stays.
TEST_F(ShaderParser, ScopeNameIsBetweenTevblockAndTheFirstBrace) {
    EXPECT_EQ(Str(P::szIsolateScopeName(CStr("TEVBLOCK   my water \n{ x; }"))), "my water");
    EXPECT_EQ(Str(P::szIsolateScopeName(CStr("{ x; } tevblock"))), "");
    EXPECT_EQ(Str(P::szIsolateScopeName(CStr("no block { }"))), "");
}

struct CommentCase {
    // RemoveComments edits the string it is given, so the expected text is compared with that same
    // string after the call.
    const char* text;
    const char* after;
};

// The order of the two passes shows in the row with a line comment inside a block comment. The
// first pass cuts from the double slash to the end of that line, taking the nearer closing mark
// along, so the block then runs on to the closing mark on the next line and "c;" is lost with it.
TEST_F(ShaderParser, CommentsAreRemovedLineCommentsFirstBlockCommentsGreedily) {
    // The newline that ends a line comment is kept, so the following statement stays on its own
    // line. Blanks at both ends of the whole text are trimmed, but the two blanks around a removed
    // block comment both remain. In the row that starts with slash, star, slash, the star cannot
    // serve the opening and the closing mark at once, so nothing is removed.
    const CommentCase cases[] = {
        {"a; // b\nc;", "a; \nc;"},
        {"  a; /* b */ c;  \n", "a;  c;"},
        // Greedy: everything from the first "/*" to the last "*/" goes.
        {"a; /* one */ b; /* two */ c;", "a;  c;"},
        // A "//" inside a block comment takes its "*/" with it.
        {"a; /* x // y */ b;\n c; */ d;", "a;  d;"},
        {"a; /* never closed", "a; /* never closed"},
        {"/*/ a;", "/*/ a;"},
        {"x; //", "x;"},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.text);
        CStr text(c.text);
        P::RemoveComments(text);
        EXPECT_EQ(Str(text), c.after);
    }
}

TEST_F(ShaderParser, ABlockCommentHoldingAnotherCloseIsRemovedWithAWarning) {
    // TEV3 would have given four stages, so a count of 1, the starting value, proves that the
    // statement between the comments never ran. The statement on the next line still takes effect,
    // which makes this a warning and not a reason to stop.
    const Parsed p = Parse(Block("/* a */ SetLastTEV(gx::TEV3); /* b */\nSetNumTexgens(2);"));
    EXPECT_EQ(p.settings.m_uiNumTevStages, 1u) << "the statement between the comments is removed";
    EXPECT_EQ(p.settings.m_uiNumTexGens, 2u);
    // Unlike the messages about single statements, this one carries no approximate line number.
    EXPECT_EQ(p.errors,
              " Parse warning: a comment from \"/*\" to the last \"*/\" holds another \"*/\": the text between the "
              "comments is removed with them\n");
    EXPECT_EQ(Parse(Block("/* a */ SetNumTexgens(2);")).errors, "") << "one comment: no warning";
}

// Spans are half open: iStart is the first character of the match and iEnd is one past its last.
// The length is always passed separately, and no match may reach beyond it.
TEST(ShaderScan, MatchesAreLeftmostAndStayInsideTheText) {
    TEV_Span m;
    const char* s = "x(a)\n(b) y(c)";
    // The bracket opens at 1 and closes at 3, so the end is 4. The later closing brackets at 7 and
    // 12 lie beyond the newline and cannot extend the match.
    ASSERT_TRUE(bTEVFindParameters(s, 13, m));
    EXPECT_EQ(m.iStart, 1);
    EXPECT_EQ(m.iEnd, 4);
    EXPECT_FALSE(bTEVFindParameters("(\n)", 3, m));
    // From offset 3 the statement is "cd;", with its semicolon included, so the end is 6. From
    // there only "e" is left, and without a semicolon it is no statement. This is how text after
    // the last semicolon gets dropped.
    ASSERT_TRUE(bTEVFindStatement("ab;cd;e", 7, 3, m));
    EXPECT_EQ(m.iStart, 3);
    EXPECT_EQ(m.iEnd, 6);
    EXPECT_FALSE(bTEVFindStatement("ab;cd;e", 7, 6, m));
    ASSERT_TRUE(bTEVFindToken("a,b", 3, 3, m)) << "an empty match at the end";
    EXPECT_EQ(m.iEnd, 3);
    EXPECT_FALSE(bTEVFindToken("a,b", 3, 4, m));
    // The search ignores case, and a text shorter than the pattern fails without being read
    // further.
    EXPECT_TRUE(bTEVContains("MyTeV", 5, "TEV"));
    EXPECT_FALSE(bTEVContains("TE", 2, "TEV"));
    // The body reaches from the first opening brace to the last closing one, here the ninth
    // character, so a closing brace in the middle does not end it. A closing brace that stands
    // before the opening one does not count.
    ASSERT_TRUE(bTEVFindBody("{ a } b }", 9, m));
    EXPECT_EQ(m.iEnd, 9);
    EXPECT_FALSE(bTEVFindBody("} {", 3, m));
}

// ---- Parsing and the dump ----------------------------------------------------------------------------------

TEST_F(ShaderParser, DumpListsEachStatementUnderTheScopeHeader) {
    // A global call and a stage call are both used because their dumps differ: without a dot the
    // object and member entries stay blank, while with a dot the member and the function show the
    // same name.
    const Parsed p = Parse("// water\ntevblock  my scope {\n SetLastTEV(gx::TEV1);\n TEV1.SetTexture(gx::TEXMAP1); }");
    EXPECT_EQ(p.dump,
              "------------------------------\nShader: my scope\n------------------------------\n"
              "\tObject is: \n\tMember is: \n\tFunction is: SetLastTEV\n\tParam is: gx::TEV1\n\n"
              "\tObject is: TEV1\n\tMember is: SetTexture\n\tFunction is: SetTexture\n\tParam is: gx::TEXMAP1\n\n");
    EXPECT_EQ(p.errors, "");
}

TEST_F(ShaderParser, TextAfterTheLastSemicolonIsIgnored) {
    // The second statement lacks its semicolon. Had it run, TEV4 would have set five stages, but
    // the count stays at 1 and no message is given.
    const Parsed p = Parse(Block("SetNumTexgens(2); SetLastTEV(gx::TEV4)"));
    EXPECT_EQ(p.settings.m_uiNumTexGens, 2u);
    EXPECT_EQ(p.settings.m_uiNumTevStages, 1u);
    EXPECT_EQ(p.errors, "");
}

TEST_F(ShaderParser, TextsWithoutBlockOrBracesStillParse) {
    // Without braces the whole text is taken as the body. In the second text only the keyword is
    // missing, so the body is still used and the shader name in the dump stays blank.
    EXPECT_EQ(Parse("SetNumTexgens(3);").settings.m_uiNumTexGens, 3u);
    const Parsed p = Parse("{ SetNumTexgens(4); }");
    EXPECT_EQ(p.settings.m_uiNumTexGens, 4u);
    EXPECT_NE(p.dump.find("Shader: \n"), std::string::npos);
}

TEST_F(ShaderParser, MessagesCarryTheApproximateLineCountedInStatements) {
    // The first statement counts as ~2 and each further one adds one, whatever newlines lie
    // between them. Foo.Bar() is the second statement and is therefore reported at ~3 in spite of
    // the blank lines before it. An error in one statement does not stop the next.
    const Parsed p = Parse(Block("SetNumTexgens(1);\n\n\n Foo.Bar(); Baz();"));
    EXPECT_EQ(p.errors, " (~3) Parse error: undefined namespace Foo \n (~4) Parse error: undefined function ::Baz() \n");
}

TEST_F(ShaderParser, UnknownNamespaceAndObjectsOutsideTheTablesChangeNothing) {
    // UV6 and IND3 are accepted elsewhere in these tests, so UV7 and IND4 are the first indices
    // past their tables. MyTEV, tevblock and uvx contain a known prefix but are no table entries.
    // The object UV7 is refused even though gx::UV7 is a valid parameter of SetTexCoord.
    const char* objects[] = {"Foo", "TEV16", "UV7", "MyTEV", "IND4", "tevblock", "uvx"};
    for (const char* o : objects) {
        SCOPED_TRACE(o);
        // The function and its parameters are valid for a stage, so only the object can be the
        // cause of the error.
        const std::string call = std::string(o) + ".ColorSetABCD(gx::ZERO, gx::ZERO, gx::ZERO, gx::ZERO);";
        const Parsed p = Parse(Block(call));
        EXPECT_EQ(p.errors, std::string(" (~2) Parse error: undefined namespace ") + o + " \n");
        EXPECT_EQ(Fields(p.settings), Fields(TEVStageSettings())) << "nothing written";
    }
}

TEST_F(ShaderParser, UndefinedFunctionsNameTheirKindOfObject) {
    // The message names the kind of object with an x in place of its index, and a call without an
    // object gets a bare "::". The last row shows that a lone semicolon is not skipped: it counts
    // as a statement with a nameless global function.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"Nope(1);", " (~2) Parse error: undefined function ::Nope() \n"},
        {"TEV3.Nope(1);", " (~2) Parse error: undefined function TEVx::Nope() \n"},
        {"UV2.Nope(1);", " (~2) Parse error: undefined function UVx::Nope() \n"},
        {"IND1.Nope(1);", " (~2) Parse error: undefined function INDx::Nope() \n"},
        {";", " (~2) Parse error: undefined function ::() \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Parse(Block(c.call)).errors, c.message);
    }
}

// ---- Global functions ---------------------------------------------------------------------------------------

TEST_F(ShaderParser, CountsOfStagesGeneratorsAndIndirectStages) {
    // SetLastTEV takes the name of the last stage and stores a count, so gx::TEV2 gives 3, and the
    // plain number 3 is no known name. The other two take numbers, 8 being the highest accepted
    // count of generators and 4 that of indirect stages. A refused SetNumIndTEV leaves one
    // indirect stage, whereas settings that never name it have none.
    const struct {
        const char* call;
        uint32_t tevs, texgens, inds;
        const char* message;
    } cases[] = {
        {"SetLastTEV(gx::TEV2);", 3, 0, 0, ""},
        {"SetLastTEV(gx::tev15);", 16, 0, 0, ""},
        {"SetLastTEV(3);", 1, 0, 0, " (~2) Bad parameter: SetLastTEV , invalid number of tevs. Defaulting to 1\n"},
        {"SetNumTexgens(2);", 1, 2, 0, ""},
        {"SetNumTexgens(8);", 1, 8, 0, ""},
        {"SetNumTexgens(9);", 1, 0, 0, " (~2) Bad parameter: SetNumTexgens , invalid number of texgens. Defaulting to 0\n"},
        {"SetNumTexgens(-1);", 1, 0, 0, " (~2) Bad parameter: SetNumTexgens , invalid number of texgens. Defaulting to 0\n"},
        {"SetNumIndTEV(4);", 1, 0, 4, ""},
        {"SetNumIndTEV(0);", 1, 0, 1, " (~2) Bad parameter: SetNumIndTEV , invalid number of indirect tevs. Defaulting to 1\n"},
        {"SetNumIndTEV(two);", 1, 0, 1, " (~2) Bad parameter: SetNumIndTEV , invalid number of indirect tevs. Defaulting to 1\n"},
        {"SetNumIndTEV(-2);", 1, 0, 1, " (~2) Bad parameter: SetNumIndTEV , invalid number of indirect tevs. Defaulting to 1\n"},
        {"SetNumIndTEV(5);", 1, 0, 1, " (~2) Bad parameter: SetNumIndTEV , invalid number of indirect tevs. Defaulting to 1\n"},
    };
    // Each row is parsed into new settings, so the columns a call does not touch show the starting
    // values 1, 0 and 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Parsed p = Parse(Block(c.call));
        EXPECT_EQ(p.settings.m_uiNumTevStages, c.tevs);
        EXPECT_EQ(p.settings.m_uiNumTexGens, c.texgens);
        EXPECT_EQ(p.settings.m_uiNumIndStages, c.inds);
        EXPECT_EQ(p.errors, c.message);
    }
}

TEST_F(ShaderParser, ConstantColoursTakeFractionsAndChannelSources) {
    // The number in the function name counts from 1 and the array from 0, so SetConstantColor2
    // fills entry 1. A plain number is stored in the colour with source 24, while a channel name
    // stores its own source number and leaves the colour value at 0.
    const Parsed p = Parse(Block("SetConstantColor2(0.5, 0.25, tvk::CUSTOM1_R, 1);\n"
                                 "SetConstantColor4(tvk::shadow_r, 2, nonsense, 0.75, 99);"));
    const TEVStageSettings::KColorSettings& k1 = p.settings.m_aoKColors[1];
    EXPECT_FLOAT_EQ(k1.m_oColor.r, 0.5f);
    EXPECT_FLOAT_EQ(k1.m_oColor.g, 0.25f);
    EXPECT_FLOAT_EQ(k1.m_oColor.b, 0.0f);
    EXPECT_FLOAT_EQ(k1.m_oColor.a, 1.0f);
    EXPECT_EQ(k1.m_auiSources[0], 24u);
    EXPECT_EQ(k1.m_auiSources[1], 24u);
    EXPECT_EQ(k1.m_auiSources[2], 16u);
    EXPECT_EQ(k1.m_auiSources[3], 24u);
    const TEVStageSettings::KColorSettings& k3 = p.settings.m_aoKColors[3];
    EXPECT_EQ(k3.m_auiSources[0], 12u);
    // The parser keeps 2.0 as written, since clamping happens only when the colours are sent. The
    // word "nonsense" gives 0 with the plain-number source and no message, and the fifth
    // parameter, 99, is ignored.
    EXPECT_FLOAT_EQ(k3.m_oColor.g, 2.0f);
    EXPECT_FLOAT_EQ(k3.m_oColor.b, 0.0f);
    EXPECT_EQ(k3.m_auiSources[2], 24u);
    EXPECT_FLOAT_EQ(k3.m_oColor.a, 0.75f);
    EXPECT_EQ(p.errors, "");
    EXPECT_EQ(p.settings.m_aoKColors[0].m_auiSources[0], 24u) << "other colours untouched";
}

// ---- Stage functions ----------------------------------------------------------------------------------------

TEST_F(ShaderParser, ColorInputsAreReadFromTheirTableInAnyCase) {
    const Parsed p = Parse(Block("tev0.ColorSetABCD(gx::zero, GX::TEX_COLOR, gx::Raster_Color, gx::ZERO);"));
    const TEVStageSettings::Combiner& c = p.settings.m_aoColorStages[0];
    // These are the library's own colour input numbers, such as 15 for GX_CC_ZERO, so they can be
    // sent on without translation.
    EXPECT_EQ(c.m_uiA, 15u);
    EXPECT_EQ(c.m_uiB, 8u);
    EXPECT_EQ(c.m_uiC, 10u);
    EXPECT_EQ(c.m_uiD, 15u);
    EXPECT_EQ(p.errors, "");
}

TEST_F(ShaderParser, FunctionNamesAreCaseSensitive) {
    const Parsed p = Parse(Block("TEV0.colorsetabcd(gx::ZERO, gx::TEX_COLOR, gx::RASTER_COLOR, gx::ZERO);"));
    EXPECT_EQ(p.errors, " (~2) Parse error: undefined function TEVx::colorsetabcd() \n");
    // 12 is the number of gx::ONE, the input a blank colour stage starts with, so the refused call
    // has written nothing.
    EXPECT_EQ(p.settings.m_aoColorStages[0].m_uiA, 12u);
}

TEST_F(ShaderParser, UnknownInputsAndOperationsDefaultWithTheirMessages) {
    // Each input is looked up separately, so a call with two bad names gives two messages, each
    // with the letter of its slot.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"TEV0.ColorSetABCD(gx::ZERO, 7, gx::ZERO, gx::ZERO);",
         " (~2) Bad parameter: ColorSetABCD , invalid B source. Defaulting to gx::ONE\n"},
        {"TEV0.AlphaSetABCD(x, gx::ZERO, gx::ZERO, y);",
         " (~2) Bad parameter: AlphaSetABCD , invalid A source. Defaulting to gx::ONE\n"
         " (~2) Bad parameter: AlphaSetABCD , invalid D source. Defaulting to gx::ONE\n"},
        {"TEV0.ColorSetOperation(gx::MUL);",
         " (~2) Bad parameter: ColorSetOperation , invalid Color operation. Defaulting to gx::ADD\n"},
        {"TEV0.ColorSetOutput(x);", " (~2) Bad parameter: ColorSetOutput , invalid Color output. Defaulting to gx::TEV_PREV\n"},
        {"TEV0.ColorSetScale(x);", " (~2) Bad parameter: ColorSetScale , invalid Color scale. Defaulting to gx::SCALE_1\n"},
        {"TEV0.ColorSetBias(x);", " (~2) Bad parameter: ColorSetBias , invalid Color bias. Defaulting to gx::ZERO\n"},
        {"TEV0.AlphaSetOperation(x);",
         " (~2) Bad parameter: AlphaSetOperation , invalid Alpha operation. Defaulting to gx::ADD\n"},
        {"TEV0.AlphaSetOutput(x);", " (~2) Bad parameter: AlphaSetOutput , invalid Alpha output. Defaulting to gx::TEV_PREV\n"},
        {"TEV0.AlphaSetScale(x);", " (~2) Bad parameter: AlphaSetScale , invalid Alpha scale. Defaulting to gx::SCALE_1\n"},
        {"TEV0.AlphaSetBias(x);", " (~2) Bad parameter: AlphaSetBias , invalid Alpha bias. Defaulting to gx::ZERO\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Parse(Block(c.call)).errors, c.message);
    }
    // Defaults written over earlier values.
    const Parsed p = Parse(Block("TEV2.ColorSetABCD(gx::ZERO, gx::ZERO, gx::ZERO, gx::ZERO);"
                                 "TEV2.ColorSetABCD(gx::ZERO, bad, gx::ZERO, gx::ZERO);"
                                 "TEV2.AlphaSetABCD(bad, gx::ZERO, gx::ZERO, gx::ZERO);"
                                 "TEV2.ColorSetOperation(gx::SUB); TEV2.ColorSetOperation(bad);"
                                 "TEV2.AlphaSetScale(gx::DIVIDE_2); TEV2.AlphaSetScale(bad);"));
    // The bad B input replaces the earlier gx::ZERO (15) with the default gx::ONE (12), so a bad
    // name does not keep the old value. The valid inputs of the same statement are still stored,
    // as A shows.
    EXPECT_EQ(p.settings.m_aoColorStages[2].m_uiB, 12u);
    EXPECT_EQ(p.settings.m_aoColorStages[2].m_uiA, 15u);
    // For alpha inputs the default called gx::ONE is number 6, the same as gx::KONST. The value
    // one comes from the constant selection, which a blank stage sets to GX_TEV_KASEL_1.
    EXPECT_EQ(p.settings.m_aoAlphaStages[2].m_uiA, 6u);
    EXPECT_EQ(p.settings.m_aoColorStages[2].m_uiOperation, 0u);
    EXPECT_EQ(p.settings.m_aoAlphaStages[2].m_uiScale, 0u);
}

TEST_F(ShaderParser, StageFunctionsSetTheirFields) {
    // Every call targets stage 5 with its own kind of value, so a write to the wrong field or to
    // the wrong stage shows up in one of the checks below.
    const Parsed p = Parse(Block(
        "TEV5.ColorSetOperation(gx::RGB8EQUAL); TEV5.ColorSetOutput(gx::TEV_REG2); TEV5.ColorSetScale(gx::SCALE_4);"
        "TEV5.ColorSetBias(gx::SUB_HALF); TEV5.AlphaSetABCD(gx::KONST, gx::TEX_ALPHA, gx::RASTER_ALPHA, gx::ZERO);"
        "TEV5.AlphaSetOperation(gx::A8GREATER); TEV5.AlphaSetOutput(gx::TEV_REG1); TEV5.AlphaSetBias(gx::ADD_HALF);"
        "TEV5.SetTexCoord(gx::UV7); TEV5.SetTexture(gx::TEXUNIT6); TEV5.SetRasterChannel(gx::ALPHA_BUMP_NORMALIZED);"
        "TEV5.SelectConstantColorRGB(gx::BBB3); TEV5.SelectConstantColorA(gx::3BY8);"
        "TEV5.SetIndirectStage(gx::INDIRECT2); TEV5.SetIndirectTexFormat(gx::FORMAT_3);"
        "TEV5.SetIndirectTexBias(gx::BIAS_SU); TEV5.SetIndirectMatrix(gx::MAT_T1);"
        "TEV5.SetIndirectTexWrap(gx::WRAP_64, gx::WRAP_0); TEV5.SetIndirectAddToPrev();"
        "TEV5.SetIndirectUseLOD(); TEV5.SetIndirectAlphaSel(gx::ALPHA_U); TEV5.SetIndirectRepeat();"));
    EXPECT_EQ(p.errors, "");
    const TEVStageSettings::Combiner& c = p.settings.m_aoColorStages[5];
    const TEVStageSettings::Combiner& a = p.settings.m_aoAlphaStages[5];
    const TEVStageSettings::StageOrder& o = p.settings.m_aoStageOrders[5];
    EXPECT_EQ(c.m_uiOperation, 15u);
    // Output 0 is the previous-stage register, so the numbered registers are shifted by one:
    // TEV_REG2 is stored as 3 and TEV_REG1 as 2.
    EXPECT_EQ(c.m_uiOutput, 3u);
    EXPECT_EQ(c.m_uiScale, 2u);
    EXPECT_EQ(c.m_uiBias, 2u);
    EXPECT_EQ(a.m_uiA, 6u);
    EXPECT_EQ(a.m_uiB, 4u);
    EXPECT_EQ(a.m_uiC, 5u);
    EXPECT_EQ(a.m_uiD, 7u);
    EXPECT_EQ(a.m_uiOperation, 14u);
    EXPECT_EQ(a.m_uiOutput, 2u);
    EXPECT_EQ(a.m_uiBias, 1u);
    EXPECT_EQ(o.m_uiTexCoord, 7u);
    EXPECT_EQ(o.m_uiTexMap, 6u);
    EXPECT_EQ(o.m_uiRasterChannel, 8u);
    // Constant colours count from 1 in the shader text and from 0 in the library. BBB3 is the blue
    // channel of the third colour, which is 24 + 2 = 26. The alpha fractions count down from 8/8
    // at 0, so 3BY8 is 8 - 3 = 5.
    EXPECT_EQ(o.m_iKColorSel, 26);
    EXPECT_EQ(o.m_iKAlphaSel, 5);
    EXPECT_EQ(o.m_bIndirect, 1);
    EXPECT_EQ(o.m_uiIndStage, 2u);
    EXPECT_EQ(o.m_uiIndFormat, 3u);
    EXPECT_EQ(o.m_uiIndBias, 5u);
    EXPECT_EQ(o.m_uiIndMatrix, 10u);
    // The first parameter of SetIndirectTexWrap goes to S and the second to T.
    EXPECT_EQ(o.m_uiIndWrapS, 3u);
    EXPECT_EQ(o.m_uiIndWrapT, 6u);
    EXPECT_EQ(o.m_bIndAddPrev, 1);
    EXPECT_EQ(o.m_bIndUseLOD, 1);
    EXPECT_EQ(o.m_uiIndAlphaSel, 3u);
    EXPECT_EQ(o.m_bIndRepeat, 1);
}

TEST_F(ShaderParser, UnknownNamesWithoutADefaultStoreTheTableEnd) {
    // These lookups have no default message. An unknown name silently stores the value its table
    // ends with, so it overwrites what the field held before.
    const Parsed p = Parse(Block("TEV1.SetTexCoord(x); TEV1.SetTexture(x); TEV1.SetRasterChannel(x);"
                                 "TEV1.SelectConstantColorRGB(gx::RGB9); TEV1.SelectConstantColorA(x);"
                                 "TEV1.SetIndirectMatrix(x); TEV1.SetIndirectStage(x);"));
    EXPECT_EQ(p.errors, "");
    const TEVStageSettings::StageOrder& o = p.settings.m_aoStageOrders[1];
    EXPECT_EQ(o.m_uiTexCoord, 0u);
    EXPECT_EQ(o.m_uiTexMap, 0u);
    EXPECT_EQ(o.m_uiRasterChannel, 0u);
    // For constant selections the end value is a marker and not a selection. When the settings are
    // applied, it leaves the library's current choice in place, which
    // AnUnknownConstantSelectionLeavesTheLibrarysOwn checks.
    EXPECT_EQ(o.m_iKColorSel, TEV_KSEL_LEAVE);
    EXPECT_EQ(o.m_iKAlphaSel, TEV_KSEL_LEAVE);
    EXPECT_EQ(o.m_uiIndMatrix, 0u);
    EXPECT_EQ(o.m_bIndirect, 1) << "an indirect stage statement turns the lookup on whatever its stage";
}

// ---- Generator and indirect functions -----------------------------------------------------------------------

TEST_F(ShaderParser, SourcesAddProjectionFlagsThatStay) {
    // The source field is replaced by each call, but the projection flags are only added to. UV0
    // therefore ends with source 4 and still has flag 2 from its first call, and UV1 holds the
    // flags of both its calls, 5 in total.
    const Parsed p = Parse(Block("UV0.SetSource(gx::POSITION_PROJECT); UV0.SetSource(gx::TEXCOORD0);"
                                 "UV1.SetSource(gx::reflect_normal); UV1.SetSource(gx::POSITION_PROJECT_Z);"
                                 "UV2.SetSource(gx::COLOR1); UV2.Normalize(); UV6.SetSource(bad);"));
    EXPECT_EQ(p.settings.m_aoTexGens[0].m_uiProjectionFlags, 2u);
    EXPECT_EQ(p.settings.m_aoTexGens[0].m_uiSource, 4u);
    EXPECT_EQ(p.settings.m_aoTexGens[1].m_uiProjectionFlags, 5u);
    EXPECT_EQ(p.settings.m_aoTexGens[1].m_uiSource, 0u);
    EXPECT_EQ(p.settings.m_aoTexGens[2].m_uiSource, 20u);
    EXPECT_EQ(p.settings.m_aoTexGens[2].m_bNormalize, 1);
    // An unknown source is stored as 0, the number that position also has on UV1, and gives no
    // message.
    EXPECT_EQ(p.settings.m_aoTexGens[6].m_uiSource, 0u);
    EXPECT_EQ(p.errors, "");
}

TEST_F(ShaderParser, UVAnimationsAppendUpToFour) {
    // Each call takes the next free slot, so the slots follow the order of the statements, which
    // matters later when the matrices are multiplied. The unknown function name in the fourth call
    // is stored as 0, the same as uva::TIME, and its factor is kept.
    const Parsed p = Parse(Block("UV0.SetXScrollAnim(uva::TIME, 0.1); UV0.SetYScrollAnim(uva::SIN_TIME, 2);"
                                 "UV0.SetZRotateAnim(tvk::CUSTOM2_W, -3); UV0.SetXScaleAnim(bad, 4);"
                                 "UV0.SetYScaleAnim(uva::CONSTANT, 5);"));
    const TexGenSettings& g = p.settings.m_aoTexGens[0];
    ASSERT_EQ(g.m_uiUVAnimCount, 4u);
    const struct {
        uint32_t kind, function;
        float factor;
    } expected[] = {{1, 0, 0.1f}, {2, 1, 2.0f}, {3, 11, -3.0f}, {4, 0, 4.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g.m_aoUVAnims[k].m_uiKind, expected[k].kind);
        EXPECT_EQ(g.m_aoUVAnims[k].m_uiFunction, expected[k].function);
        EXPECT_FLOAT_EQ(g.m_aoUVAnims[k].m_fFactor, expected[k].factor);
        // The parser leaves the current value at 0. It is computed only by Update.
        EXPECT_EQ(g.m_aoUVAnims[k].m_fValue, 0.0f);
    }
    // The fifth statement is counted as ~6. It is dropped with a warning, and the four stored
    // animations stay as they are.
    EXPECT_EQ(p.errors, " (~6) SetYScaleAnim Warning: Too many UV Transformations  for this texcoordgen\n");
}

TEST_F(ShaderParser, IndirectStagesTakeCoordinateAndMap) {
    const Parsed p = Parse(Block("IND3.SetTexCoord(gx::TEXCOORD5); IND3.SetTexture(gx::TEXMAP2); IND0.SetTexture(x);"));
    EXPECT_EQ(p.settings.m_aoIndStages[3].m_uiTexCoord, 5u);
    EXPECT_EQ(p.settings.m_aoIndStages[3].m_uiTexMap, 2u);
    EXPECT_EQ(p.settings.m_aoIndStages[0].m_uiTexMap, 0u);
    EXPECT_EQ(p.errors, "");
}

TEST_F(ShaderParser, StatementsChangeOnlyTheFieldsTheyName) {
    // Parsing writes on top of the settings handed in and does not reset them, so values set
    // earlier survive wherever no statement names them.
    TEVStageSettings start;
    start.m_uiNumTevStages = 4;
    start.m_aoColorStages[0].m_uiA = 3;
    const Parsed p = Parse(Block("TEV0.ColorSetOutput(gx::TEV_REG0);"), start);
    EXPECT_EQ(p.settings.m_uiNumTevStages, 4u);
    EXPECT_EQ(p.settings.m_aoColorStages[0].m_uiA, 3u);
    EXPECT_EQ(p.settings.m_aoColorStages[0].m_uiOutput, 1u);
}

// ---- Texts that must not make the parser read past their end ---------------------------------------------------

TEST_F(ShaderParser, MalformedTextsParseWithoutReadingPastTheirEnd) {
    // No result is compared here. A read outside the text shows up only as a crash or as a report
    // from a memory checker, if one is running.
    const char* texts[] = {"", "/*", "*/", "//", "tevblock", "tevblock {", "{", "}", "(", ")", ";", ";;;", ".", "TEV0.",
                           "TEV0.(", ".;", "(;)", "tevblock x { TEV0.ColorSetABCD(", "a,b,c,d,e,f;", "\n\n;\n",
                           "tevblock { UV0.SetXScrollAnim(; }", "SetConstantColor1(,,,,);"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        Parse(t);
    }
    // The fixed seed makes every run use the same 300 texts, so a failure can be repeated.
    std::mt19937 random(34);
    const char alphabet[] = "tevblockTEV0UV1IND2./*(){};,:gx \n\t";
    for (int i = 0; i < 300; ++i) {
        std::string text(random() % 60, ' ');
        // The subtraction leaves out the terminating zero of the alphabet, so the generated texts
        // hold only visible characters and blanks.
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        Parse(text);
    }
}

TEST_F(ShaderParser, ATextTooLongForAStringIsRefusedWhole) {
    // The statement itself is valid and comes first. A count of 0 therefore shows that the long
    // text is refused before any statement runs, and is not cut to the limit and parsed.
    const std::string text = Block("SetNumTexgens(2);" + std::string(70000, ' '));
    const Parsed p = Parse(text);
    EXPECT_EQ(p.settings.m_uiNumTexGens, 0u);
    EXPECT_EQ(p.errors, " (~2) Parse error: text longer than 65530 characters, nothing applied \n");
    EXPECT_EQ(p.dump, "");
}

TEST_F(ShaderParser, ManyFaultyStatementsFillTheErrorTextOnlyUpToItsLimit) {
    // The text is below the length limit, so it is accepted. Each lone semicolon gives a message
    // of at least 44 characters, over 2.6 million in all, which is far more than a string can
    // hold. The lower bound shows that the messages are kept up to the limit and not thrown away.
    const Parsed p = Parse(std::string(60000, ';'));
    EXPECT_LE(p.errors.size(), 65530u);
    EXPECT_GT(p.errors.size(), 65000u);
    EXPECT_LE(p.dump.size(), 65530u);
}

}  // namespace
