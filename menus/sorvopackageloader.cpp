/*
 * Turns queued requests into engine calls: a load request finds or loads its package and pushes
 * the named page through the host singleton, and an unload request hands the package back to the
 * engine. Requests stay in a vector until HandlePending works through them by index. Lookups go by
 * the name without its extension, while loading passes the name on as given.
 */
#include "menus/sorvopackageloader.h"

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/sorvomanager.h"

namespace SorvoCorvane {

SorvoPackageLoader::SorvoPackageLoader(sorvo::EngineCorvane* poEngine, const sorvo::BasicString<char>& basePath)
    : m_poEngine(poEngine), m_oBasePath(basePath) {
    check_expanded(poEngine != nullptr, ERR_FILE, __LINE__, "Invalid engine specified!");
}

sorvo::Package* SorvoPackageLoader::LoadPackage(const sorvo::BasicString<char>& basePath,
                                                const sorvo::BasicString<char>& name) {
    sorvo::Factory* poFactory = sorvo::Factory::S();
    sorvo::FileName* poBase = poFactory ? poFactory->MakeFileName(sorvo::FILECATEGORY_PACKAGE) : nullptr;
    if (!m_poEngine || !poBase) {
        ERR_Notice("Menu package %s not loaded: no menu engine", name.c_str());
        return nullptr;
    }
    // The file name object carries only the base path; the package name goes to the engine
    // separately. The object belongs to this function, which deletes it once the load has been
    // reported.
    poBase->SetIdentifier(basePath.c_str());
    sorvo::loadpackageerrors::LoadErrorId eError = sorvo::loadpackageerrors::SUCCESS;
    sorvo::Package* poPackage = m_poEngine->LoadPackage(poBase, name.c_str(), eError);
    check_expanded(eError == sorvo::loadpackageerrors::SUCCESS, ERR_FILE, __LINE__, "Error loading sorvo package!");
    if (eError != sorvo::loadpackageerrors::SUCCESS)
        ERR_Notice("Menu package %s%s not loaded: %s", basePath.c_str(), name.c_str(),
                   sorvo::loadpackageerrors::GetText(eError));
    delete poBase;
    return poPackage;
}

sorvo::Package* SorvoPackageLoader::GetPackage(const sorvo::BasicString<char>& name) const {
    if (!m_poEngine) return nullptr;
    sorvo::BasicString<char> oStripped;
    sorvo::StringUtil::StripExtension(name, oStripped);
    return m_poEngine->GetLoadedPackage(oStripped);
}

void SorvoPackageLoader::QueueRequest(const sorvo::BasicString<char>& package, const sorvo::BasicString<char>& page,
                                      int eState) {
    PackageRequest oRequest;
    oRequest.oPackage = package;
    oRequest.oPage = page;
    oRequest.eState = eState;
    m_oRequests.push_back(oRequest);
}

void SorvoPackageLoader::HandlePending() {
    // A pushed page's actions may queue requests: those wait for the next call.
    const size_t uiCount = m_oRequests.size();
    for (size_t i = 0; i < uiCount; ++i) {
        // A copy, not a reference: PushPage below can lead to QueueRequest, whose push_back may
        // move the vector's storage while this request is still in use.
        const PackageRequest oRequest = m_oRequests[i];
        sorvo::Package* poPackage = GetPackage(oRequest.oPackage);
        if (oRequest.eState == REQUEST_LOAD) {
            if (!poPackage) poPackage = LoadPackage(m_oBasePath, oRequest.oPackage);
            // A failed load is not retried, since the erase after the loop drops its request too.
            if (!poPackage || oRequest.oPage.empty()) continue;
            sorvo::Page* poPage = sorvo::cast<sorvo::Page>(poPackage->FindArea(oRequest.oPage, false));
            SorvoManager::NamePage(poPage, oRequest.oPage.c_str());
            if (SorvoManager* poHost = SorvoManager::GetSingleton()) poHost->PushPage(poPage, false, 0);
        } else if (oRequest.eState == REQUEST_UNLOAD) {
            // A package found here implies an engine, because GetPackage returns null without one.
            if (poPackage) m_poEngine->UnloadPackage(poPackage);
        } else {
            check_expanded(false, ERR_FILE, __LINE__, "Invalid package request!");
        }
    }
    // Removes just the requests counted at the start. With two queued and a third added during a
    // push, the first two go and the third becomes index 0 for the next call.
    m_oRequests.erase(m_oRequests.begin(), m_oRequests.begin() + static_cast<std::ptrdiff_t>(uiCount));
}

}  // namespace SorvoCorvane
