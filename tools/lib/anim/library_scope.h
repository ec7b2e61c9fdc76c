// Starts the animation core library and the animation library (standard allocation hooks) for the
// life of a scope when they are not started yet, and shuts down what it started.
#pragma once

namespace coach {

class LibraryScope {
public:
    LibraryScope();
    ~LibraryScope();
    // Both libraries are running.
    bool IsStarted() const { return mStarted; }

private:
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

    bool mStarted = false;
    bool mOwnsCore = false;
    bool mOwnsLibrary = false;
};

}  // namespace coach
