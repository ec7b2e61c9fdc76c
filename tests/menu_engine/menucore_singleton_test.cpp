// The menu engine's singletons: made, found through S() (also from their own Initialize) and
// deleted, with their memory on the engine heap.
#include <gtest/gtest.h>

#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"
#include "tests/support/menu_heap.h"

namespace {

class Service : public sorvo::Singleton<Service> {
    SORVO_HEAP_ALLOCATED
public:
    ~Service() override { ++s_destroyed; }
    // Records what S() answers while Initialize runs, which shows whether CreateSingleton stores
    // the pointer before it makes this call.
    void Initialize() override { s_foundInInitialize = S(); }

    static inline Service* s_foundInInitialize = nullptr;
    static inline int s_destroyed = 0;
};

TEST(MenuSingleton, IsMadeFoundAndDeletedOnce) {
    MenuTestHeap heap;
    EXPECT_EQ(Service::S(), nullptr) << "before CreateSingleton";
    // Deleting before anything was created must be harmless, and the destructor count proves that
    // no destructor ran.
    Service::DeleteSingleton();
    EXPECT_EQ(Service::s_destroyed, 0) << "nothing to delete";

    Service* service = new Service;
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(heap.IsLive(service)) << "on the engine heap";
    // From here on the singleton owns the object: DeleteSingleton runs its destructor and gives
    // the memory back, so the test never deletes it itself.
    Service::CreateSingleton(service);
    EXPECT_EQ(Service::S(), service);
    EXPECT_EQ(Service::s_foundInInitialize, service) << "Initialize runs once S() answers";

    Service::DeleteSingleton();
    EXPECT_EQ(Service::S(), nullptr);
    EXPECT_EQ(Service::s_destroyed, 1);
    EXPECT_FALSE(heap.IsLive(service));
    Service::DeleteSingleton();
    EXPECT_EQ(Service::s_destroyed, 1) << "a second delete does nothing";
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

}  // namespace
