// The console back end: the key table row by row, the matrix stack's identity base, its
// rotations about a point and its fixed depth, and the file reader's reads at the image's end.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths.h"
#include <cstring>

#include "foundation/memblock.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/core/matrixstackcorvane.h"
#include "menu_engine/core/memorycorvane.h"
#include "tests/support/game_disc.h"

namespace {

using sorvo::KeyInput;
using sorvo::KeyMapper;
using sorvo::KeyMapperCorvane;
using sorvo::MatrixStackCorvane;

// Unscoped, so a value streams as its plain number in the failure text: 2 means LIST.
enum Widget { EDIT, BUTTON, LIST, SLIDER };

// Asks a fresh mapper one question. Code 0 is the only one sent with a character ('a'), so a typed
// character is told from a control key by its zero code.
bool Matches(Widget widget, int command, unsigned int code) {
    const KeyMapperCorvane mapper;
    const KeyInput key(0, code, code == 0 ? 'a' : 0);
    switch (widget) {
    case EDIT: return mapper.IsMatchingKeyEditBox(command, key);
    case BUTTON: return mapper.IsMatchingKeyButtonInstance(command, key);
    case LIST: return mapper.IsMatchingKeyListBox(command, key);
    case SLIDER: return mapper.IsMatchingKeySlider(command, key);
    }
    return false;
}

// Tries 4 widgets, 12 commands and 16 codes, 768 questions in all, and wants the mapper to say yes
// exactly where a row exists. A missing match fails as well as an extra one.
TEST(KeyTable, EachCommandAnswersToItsCodesOnly) {
    using E = KeyMapper::EditBoxCommand;
    using B = KeyMapper::ButtonInstanceCommand;
    using L = KeyMapper::ListCommand;
    struct Row {
        Widget widget;
        int command;
        unsigned int code;
    };
    // A command may have several rows: the edit box's CANCEL answers to 27 and to 1026. The slider
    // has no command enum of its own here and shares the list's.
    const Row rows[] = {
        {EDIT, E::TYPED_CHARACTER, 0}, {EDIT, E::VALIDATE, 13}, {EDIT, E::CANCEL, 27}, {EDIT, E::CANCEL, 1026},
        {EDIT, E::CURSOR_LEFT, 37}, {EDIT, E::CURSOR_RIGHT, 39}, {EDIT, E::UP, 38}, {EDIT, E::DOWN, 40},
        {EDIT, E::HOME, 36}, {EDIT, E::END, 35}, {EDIT, E::BACKSPACE, 8}, {EDIT, E::DELETE, 46},
        {BUTTON, B::LEFT, 37}, {BUTTON, B::RIGHT, 39}, {BUTTON, B::UP, 38}, {BUTTON, B::DOWN, 40},
        {BUTTON, B::ACTIVATE, 1536}, {BUTTON, B::ESCAPE, 1537},
        {LIST, L::LEFT, 37}, {LIST, L::RIGHT, 39}, {LIST, L::UP, 38}, {LIST, L::DOWN, 40}, {LIST, L::HOME, 36},
        {LIST, L::END, 35}, {LIST, L::ACTIVATE, 1536}, {LIST, L::ESCAPE, 1537},
        {SLIDER, L::LEFT, 37}, {SLIDER, L::RIGHT, 39}, {SLIDER, L::UP, 38}, {SLIDER, L::DOWN, 40},
        {SLIDER, L::HOME, 36}, {SLIDER, L::END, 35}, {SLIDER, L::ACTIVATE, 1536}, {SLIDER, L::ESCAPE, 1537},
    };
    // The fourteen codes the rows use, then 32 and 1538, which no row uses and every command must
    // refuse. A new row with a new code needs that code added here, or it is never tried.
    const unsigned int codes[] = {0, 8, 13, 27, 35, 36, 37, 38, 39, 40, 46, 1026, 1536, 1537, 32, 1538};
    for (Widget widget : {EDIT, BUTTON, LIST, SLIDER}) {
        // The range is the same for each widget. The button has six rows, so at least six of the
        // twelve numbers must refuse all codes for it.
        for (int command = 0; command < 12; ++command) {
            for (unsigned int code : codes) {
                bool listed = false;
                for (const Row& row : rows)
                    listed |= row.widget == widget && row.command == command && row.code == code;
                EXPECT_EQ(Matches(widget, command, code), listed)
                    << "widget " << widget << " command " << command << " code " << code;
            }
        }
    }
}

// Callers fetch the top again after changing the stack instead of keeping the reference. The cast
// holds only while the stack hands out an MTH_CMat4x4 behind its void pointer.
const MTH_CMat4x4& Top(MatrixStackCorvane& stack) {
    void* matrix = nullptr;
    stack.GetCurrentMatrix(matrix);
    return *static_cast<const MTH_CMat4x4*>(matrix);
}

// Treats the point as a column vector with the translation in column 3, and leaves the bottom row
// out, so there is no division by w. After Translate(10, 20, 0) the point (1, 1, 0) gives (11, 21,
// 0).
MTH_CPoint3 Apply(const MTH_CMat4x4& m, float x, float y, float z) {
    return MTH_CPoint3(m.El(0, 0) * x + m.El(0, 1) * y + m.El(0, 2) * z + m.El(0, 3),
                       m.El(1, 0) * x + m.El(1, 1) * y + m.El(1, 2) * z + m.El(1, 3),
                       m.El(2, 0) * x + m.El(2, 1) * y + m.El(2, 2) * z + m.El(2, 3));
}

// Compares exactly, without a tolerance: the base must be a true identity, not the rounded result
// of undoing a transform.
void ExpectIdentity(const MTH_CMat4x4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.El(r, c), r == c ? 1.0f : 0.0f) << r << "," << c;
}

// A new stack already holds one matrix, which is why Translate works before any Push and a single
// Pop brings the count to 0. The 5 and 6 must not show up in the matrix read at count 0 or in the
// next one pushed.
TEST(MatrixStack, PoppingTheBaseLeavesAnIdentityForTheNextPush) {
    MatrixStackCorvane stack;
    stack.Translate(5, 6, 0);
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 0);
    ExpectIdentity(Top(stack));
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 0) << "an empty stack stays empty";
    stack.Push();
    EXPECT_EQ(stack.GetCount(), 1);
    ExpectIdentity(Top(stack));
}

TEST(MatrixStack, TransformsApplyToTheTopAndPopRestoresTheCopy) {
    MatrixStackCorvane stack;
    stack.Translate(10, 20, 0);
    stack.Push();
    stack.Scale(2, 3, 1);
    // 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. Moving before scaling would give 22 and 63.
    const MTH_CPoint3 scaled = Apply(Top(stack), 1, 1, 0);
    EXPECT_FLOAT_EQ(scaled.x, 12.0f) << "scaled first, then moved";
    EXPECT_FLOAT_EQ(scaled.y, 23.0f);
    stack.Pop();
    const MTH_CPoint3 moved = Apply(Top(stack), 1, 1, 0);
    EXPECT_FLOAT_EQ(moved.x, 11.0f);
    EXPECT_FLOAT_EQ(moved.y, 21.0f);
}

TEST(MatrixStack, RotationKeepsItsCentreInPlace) {
    struct Row {
        float x, y, angle;
    };
    // Angles are in degrees. The row at the origin works even if the centre is ignored; the other
    // rows need it.
    for (const Row& row : {Row{0, 0, 90}, Row{100, 50, 90}, Row{-30, 240, 33}, Row{320, 240, 180}}) {
        MatrixStackCorvane stack;
        stack.Rotate(row.x, row.y, 0, row.angle);
        const MTH_CPoint3 centre = Apply(Top(stack), row.x, row.y, 0);
        EXPECT_NEAR(centre.x, row.x, 1e-3) << row.angle;
        EXPECT_NEAR(centre.y, row.y, 1e-3) << row.angle;
        // The centre alone would also stay put with no rotation at all, so a point 10 to its right
        // shows the angle and direction: 90 degrees about (100, 50) takes (110, 50) to (100, 60).
        const MTH_CPoint3 beside = Apply(Top(stack), row.x + 10, row.y, 0);
        const float rad = row.angle * 3.14159265f / 180.0f;
        EXPECT_NEAR(beside.x, row.x + 10 * std::cos(rad), 1e-3) << row.angle;
        EXPECT_NEAR(beside.y, row.y + 10 * std::sin(rad), 1e-3) << row.angle;
    }
}

TEST(MatrixStack, PopsAnsweringRefusedPushesKeepTheRealMatrices) {
    MatrixStackCorvane stack;
    // Starts at 1 because the stack begins with one matrix; 24 pushes fill it to 25.
    for (int i = 1; i < MatrixStackCorvane::kiCapacity; ++i) stack.Push();
    // Only the 25th matrix gets the 7, so an x of 0 at the end proves that this level was really
    // removed.
    stack.Translate(7, 0, 0);
    EXPECT_EQ(stack.GetCount(), 25);
    stack.Push();  // the 26th and 27th are refused
    stack.Translate(0, 3, 0);
    stack.Push();
    stack.Translate(0, 4, 0);
    EXPECT_EQ(stack.GetCount(), 25);
    EXPECT_EQ(stack.GetRefusedCount(), 2);
    EXPECT_FLOAT_EQ(Apply(Top(stack), 0, 0, 0).x, 7.0f);
    // 3 + 4: both moves made after refused pushes add up in the same top matrix.
    EXPECT_FLOAT_EQ(Apply(Top(stack), 0, 0, 0).y, 7.0f) << "deeper levels draw with what they added";
    stack.Pop();
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 25) << "the pops of refused pushes remove no matrix";
    EXPECT_FLOAT_EQ(Apply(Top(stack), 0, 0, 0).x, 7.0f);
    EXPECT_FLOAT_EQ(Apply(Top(stack), 0, 0, 0).y, 0.0f) << "the 25th level as it was before";
    // The two refused pushes are used up by now, so this pop takes away a real matrix.
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), 24);
    EXPECT_FLOAT_EQ(Apply(Top(stack), 0, 0, 0).x, 0.0f);
}

// A read that would pass the image's end copies what remains, leaves the rest of the buffer and
// marks the reader short; the engine's block stays selected around the load.
TEST(FileReader, AReadPastTheEndIsShortAndCopiesOnlyWhatRemains) {
    TestDisc disc;
    disc.Write("menus/ten.bin", "0123456789");
    sorvo::guiSorvoMemBlock = TEST_WORK_BLOCK;
    // A block chosen by the caller, to see that it is still the selected one after Open.
    MemBlockSet(2);
    sorvo::FileNameStd name;
    // The backslash name must find the file written above with a forward slash.
    name.SetIdentifier("menus\\ten.bin");
    sorvo::FileReaderCorvane reader;
    ASSERT_TRUE(reader.Open(&name));
    EXPECT_EQ(MemBlockGet(), 2);
    EXPECT_EQ(reader.GetFileSize(), 10u);
    char buffer[8];
    // The dashes show which bytes a read left alone.
    std::memset(buffer, '-', sizeof buffer);
    reader.Read(buffer, 6);
    EXPECT_FALSE(reader.IsShort());
    EXPECT_EQ(std::string(buffer, 8), "012345--");
    std::memset(buffer, '-', sizeof buffer);
    // Only 4 of the 10 bytes remain after the first read, fewer than the 8 asked for.
    reader.Read(buffer, 8);
    EXPECT_TRUE(reader.IsShort());
    EXPECT_EQ(std::string(buffer, 8), "6789----");
    EXPECT_EQ(reader.GetPosition(), 10u);
    reader.Read(buffer, 1);
    EXPECT_EQ(reader.GetPosition(), 10u);

    sorvo::FileNameStd missing;
    missing.SetIdentifier("menus\\none.bin");
    // The same reader, still marked short from the reads above: even an Open that fails must clear
    // the mark.
    EXPECT_FALSE(reader.Open(&missing));
    EXPECT_FALSE(reader.IsShort()) << "a new file starts whole";
    MemBlockSet(TEST_WORK_BLOCK);
}

}  // namespace
