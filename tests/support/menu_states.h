// A test of the menu engine's element states: the engine heap over the C heap, the type registry,
// the property table with every class's set completed from its bases, and the interpolator, for
// the test's length.
#pragma once
#include <gtest/gtest.h>

#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/states/interpolator.h"
#include "tests/support/menu_heap.h"

namespace menutest {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        sorvo::objecttypemanager::Initialize();
        ASSERT_TRUE(sorvo::reflectionmanager::InitializeProperties());
        sorvo::Interpolator::CreateSingleton(new sorvo::Interpolator);
        ASSERT_EQ(sorvo::Interpolator::S()->GetSampleCount(), 300u);
    }
    void TearDown() override {
        sorvo::Interpolator::DeleteSingleton();
        sorvo::reflectionmanager::UnInitializeProperties();
        sorvo::objecttypemanager::UnInitialize();
    }
    const sorvo::Interpolator& Tables() const { return *sorvo::Interpolator::S(); }

    MenuTestHeap heap;
};

}  // namespace menutest
