// The menu host's gateway to package loading: loads a menu package (".mgb") from the host's
// base path, finds a loaded package by its file name with or without extension ("Common.mgb" is
// the loaded package "Common"), and keeps requests that must wait for a quiet frame (load a
// package and push one of its pages, or unload a package), which the host hands it once a frame
// while no panel animates.
#pragma once
#include <vector>

#include "menu_engine/core/basicstring.h"

namespace sorvo {
class EngineCorvane;
class Package;
}  // namespace sorvo

namespace SorvoCorvane {

class SorvoPackageLoader {
public:
    enum eRequestState { REQUEST_LOAD = 0, REQUEST_UNLOAD = 1 };
    struct PackageRequest {
        sorvo::BasicString<char> oPackage;  // file name, with or without extension
        sorvo::BasicString<char> oPage;     // area pushed once the package is loaded; empty: none
        int eState = REQUEST_LOAD;
    };

    SorvoPackageLoader(sorvo::EngineCorvane* poEngine, const sorvo::BasicString<char>& basePath);
    SorvoPackageLoader(const SorvoPackageLoader&) = delete;
    SorvoPackageLoader& operator=(const SorvoPackageLoader&) = delete;

    // Loads the package file relative to the base path now (already loaded or not); null when
    // it fails, which is reported with the package's name and the reason.
    sorvo::Package* LoadPackage(const sorvo::BasicString<char>& basePath, const sorvo::BasicString<char>& name);
    // The loaded package of the name without its extension, or null.
    sorvo::Package* GetPackage(const sorvo::BasicString<char>& name) const;
    // Appends a request for the next HandlePending.
    void QueueRequest(const sorvo::BasicString<char>& package, const sorvo::BasicString<char>& page, int eState);
    // Carries out the requests queued before it started, in order, and removes them; requests
    // queued meanwhile (by a pushed page's actions) wait for the next call.
    void HandlePending();

    const sorvo::BasicString<char>& roGetBasePath() const { return m_oBasePath; }
    size_t uiGetNbRequests() const { return m_oRequests.size(); }

private:
    sorvo::EngineCorvane* m_poEngine;
    sorvo::BasicString<char> m_oBasePath;
    std::vector<PackageRequest> m_oRequests;
};

}  // namespace SorvoCorvane
