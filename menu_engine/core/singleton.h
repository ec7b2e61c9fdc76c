// The menu engine's services (engine, display stack, renderer, string server, font server, ...)
// are singletons: the engine makes them in a fixed order when it starts and deletes them in a
// fixed order when it shuts down, and every other part of the engine reaches them through S().
//
// A service derives from Singleton<Service>, takes its memory from the engine heap
// (SORVO_HEAP_ALLOCATED in its body) and does its start-up work in Initialize, which runs after
// S() already answers with the new instance:
//   class StringServer : public Singleton<StringServer> {
//       SORVO_HEAP_ALLOCATED
//   public:
//       void Initialize() override;
//   };
//   Singleton<StringServer>::CreateSingleton(new StringServer);
#pragma once

namespace sorvo {

template <class T>
class Singleton {
public:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    virtual ~Singleton() = default;
    virtual void Initialize() {}

    // The instance, or null.
    static T* S() { return ms_singleton; }
    // Stores the instance, then calls its Initialize.
    static void CreateSingleton(T* p) {
        ms_singleton = p;
        if (p) p->Initialize();
    }
    // Stores the instance without starting it (an instance whose start-up belongs to someone
    // else, such as an engine that only holds packages).
    static void SetSingleton(T* p) { ms_singleton = p; }
    // Destroys the instance (nothing without one) and forgets it.
    static void DeleteSingleton() {
        if (ms_singleton) delete ms_singleton;
        ms_singleton = nullptr;
    }

protected:
    static T* ms_singleton;
};

template <class T>
T* Singleton<T>::ms_singleton = nullptr;

}  // namespace sorvo
