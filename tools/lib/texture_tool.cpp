#include "tools/lib/texture_tool.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "foundation/language.h"
#include "foundation/pakfile.h"
#include "render/display/displaycontext.h"
#include "render/texture/manager/texmgr.h"
#include "render/texture/ngcgx_texturedesc.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx_texture.h"
#include "sdk/host/png.h"
#include "tools/lib/game_memory.h"

namespace fs = std::filesystem;

namespace {

// A path inside the folder of a language other than the game's.
bool OtherLanguage(const std::string& path) {
    const std::string folder = path.substr(0, path.find('/'));
    if (folder == CLanguageMgr::szGetLanguage()) return false;
    for (unsigned int i = 0; i < CLanguageMgr::LANGUAGE_COUNT; ++i)
        if (folder == CLanguageMgr::szGetLanguageFolder(i)) return true;
    return false;
}

}  // namespace

bool ToolMountTextureDisc(const std::string& dir, std::string& error) {
    ToolInitDisplayMemory();
    if (!DVDHostSetRoot(dir, error)) return false;
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CTexMgr::Invalidate(-1);
    std::vector<std::string> archives;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".pak") {
            // The walk follows no folder link: only a linked archive needs its path resolved.
            std::string name =
                (it->is_symlink() ? fs::relative(it->path(), dir) : it->path().lexically_relative(dir)).generic_string();
            // Actors and their motions are mounted by the actor tools one archive at a time, and
            // only the game's language folder is mounted, as the game does: all of them at once
            // outgrow the archive block.
            if (name.find("data/actors/") == std::string::npos && !OtherLanguage(name))
                archives.push_back(std::move(name));
        }
    std::sort(archives.begin(), archives.end());
    for (const std::string& a : archives)
        if (!CPAKFileMgr::AddPAKFile(a.c_str())) {
            error = a + " cannot be read as an archive";
            return false;
        }
    return true;
}

bool ToolTextureTexels(CTex* tex, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
    if (!tex || !tex->m_poImage) {
        error = "the texture has no image";
        return false;
    }
    tex->MakeCurrent();
    const auto* desc = static_cast<NGCGX_TextureDesc*>(tex->m_poImage);
    std::shared_ptr<const gx::DecodedTexture> decoded = gx::AcquireTexture(desc->roTexObj());
    if (!decoded || decoded->numLevels < 1) {
        error = "the graphics library cannot decode the texture";
        return false;
    }
    const gx::TexLevel& level = decoded->levels[0];
    width = level.width;
    height = level.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    std::memcpy(rgba.data(), level.texels, rgba.size());
    return true;
}

bool ToolWriteTexturePng(CTex* texture, const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!texture || !ToolTextureTexels(texture, rgba, width, height, error)) {
        if (error.empty()) error = "the render target was not made";
        return false;
    }
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) rgba[i + 3] = 255;
    return HostWritePng(path, rgba.data(), width, height, error);
}
