// A test of the menu engine's document objects: the engine heap over the C heap, the type
// registry, the generic property table and the merged property sets for the test's length, and
// nothing of the engine's memory left when it ends.
#pragma once
#include <gtest/gtest.h>

#include "menu_engine/core/reflectionmanager.h"
#include "tests/support/menu_props.h"

namespace menutest {

class ObjectTest : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        ASSERT_TRUE(sorvo::reflectionmanager::InitializeProperties());
    }
};

}  // namespace menutest
