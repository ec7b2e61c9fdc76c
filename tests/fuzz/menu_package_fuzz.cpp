// Menu packages on any bytes: the binary package reader opens them and reads the body into a
// package; a package that loads gets its post-load passes and each of its pages is ticked and
// drawn a few frames; then it is destroyed. A damaged package gives a load code, never a read
// outside the file's image; the census pools are off and empty and the duplication queue empty
// afterwards whatever the outcome.
#include <cstdlib>
#include <string>
#include <vector>

#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/postloadvisitor.h"
#include "menu_engine/loading/readers.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/menu/mgb_writer.h"

FUZZ_SEEDS(seeds) {
    for (const std::string& name : menuwriter::DemoPackageNames()) {
        std::vector<uint8_t> bytes;
        std::string names, error;
        if (menuwriter::BuildDemoPackage(name, bytes, names, error)) seeds.Add(name + ".mgb", bytes);
    }
    // A page that loads with the reader alone: animated placeholders with actions.
    menuwriter::PackageWriter writer("timeline");
    menuwriter::Area& page = writer.AddArea("page", "Page");
    for (const char* name : {"one", "two"}) {
        menuwriter::Element& element = writer.AddElement(page, name, "Placeholder");
        element.keyframes.emplace_back();
        element.keyframes[1].frame = 2;
        element.keyframes[1].interpolation = 1;
        element.keyframes[1].caller.hasExecuter = true;
        writer.AddAction(element.keyframes[1].caller.executer, std::string("stop ") + name, "Stop");
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (writer.Write(bytes, error)) seeds.Add("timeline.mgb", bytes);
}

FUZZ_TARGET(data, size) {
    menufonts::FontWorld world;
    sorvo::MemoryPoolManager::Initialize();
    sorvo::ActionServer::CreateSingleton(new sorvo::ActionServer);
    sorvo::ActionServer::S()->RegisterStandardActions();
    sorvo::DuplicateAreaManager::CreateSingleton(new sorvo::DuplicateAreaManager);
    sorvo::StringServer::CreateSingleton(new sorvo::StringServer);
    world.AddFile("fuzz.mgb", std::vector<unsigned char>(data, data + size));
    {
        sorvo::FileNameStd name;
        name.SetIdentifier("menus\\fuzz.mgb");
        sorvo::Package* package = new sorvo::Package;
        sorvo::BinaryLoadVisitor reader(package, &name);
        if (reader.Open(&name) == 0) {
            package->Accept(reader);
            reader.Close();
        }
        if (sorvo::DuplicateAreaManager::S()->GetNbAreaToDuplicate() != 0) std::abort();
        if (reader.GetError() == 0) {
            sorvo::PostLoadVisitor initialise(true);
            package->Accept(initialise);
            sorvo::PostLoadVisitor postLoading(false);
            package->Accept(postLoading);
            for (int i = 0; i < package->GetNbArea(); ++i)
                if (sorvo::Page* page = sorvo::cast<sorvo::Page>(package->GetArea(i)))
                    for (int frame = 0; frame < 3; ++frame) {
                        page->Tick(16, true);
                        page->Draw();
                    }
        }
        if (package->GetStringTable()) sorvo::StringServer::S()->UnRegisterStringTable(package->GetStringTable());
        delete package;
        for (const sorvo::MemoryPoolImpl* pool = sorvo::MemoryPoolManager::GetList().GetFirst(); pool;
             pool = pool->GetNext())
            if (pool->GetChunkGranularity() == 0 && (pool->IsEnabled() || pool->GetChunkCount() != 0)) std::abort();
    }
    sorvo::StringServer::DeleteSingleton();
    sorvo::DuplicateAreaManager::DeleteSingleton();
    sorvo::ActionServer::DeleteSingleton();
    sorvo::MemoryPoolManager::UnInitialize();
}
