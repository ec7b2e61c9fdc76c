// A test of the menu engine's properties: the engine heap over the C heap, the type registry and
// the generic property table for the test's length, and nothing of them left when it ends.
#pragma once
#include <gtest/gtest.h>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/objecttype.h"
#include "tests/support/menu_heap.h"

namespace menutest {

class PropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        sorvo::objecttypemanager::Initialize();
        ASSERT_TRUE(sorvo::genericproperty::Initialize());
    }
    void TearDown() override {
        sorvo::genericproperty::UnInitialize();
        sorvo::objecttypemanager::UnInitialize();
        EXPECT_EQ(heap.LiveBlocks(), 0u) << "engine memory left behind";
    }

    MenuTestHeap heap;
};

}  // namespace menutest
