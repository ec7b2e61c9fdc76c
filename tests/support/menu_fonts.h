// Menu fonts in memory for tests and benchmarks: a factory whose file readers serve files from a
// map (name -> bytes) and whose textures record their loads, a renderer that records every quad,
// and FontWorld, which sets up the engine's singletons (type registry, factory, material manager,
// display stack, renderer, font server) over the C heap and takes them down again.
#pragma once
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/package.h"
#include "tools/lib/mft_writer.h"

namespace menufonts {

// Files by identifier ("\" separators, as the engine names them).
using Files = std::map<std::string, std::vector<unsigned char>>;

inline std::string EngineName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

// Serves one file of the map; a name the map lacks does not open.
class MapReader : public sorvo::FileReader {
public:
    MapReader(const Files& files, int* opens) : m_files(files), m_opens(opens) {}
    bool Open(const sorvo::FileName* name) override {
        const auto it = m_files.find(name->GetIdentifier().c_str());
        m_bytes = it == m_files.end() ? nullptr : &it->second;
        m_position = 0;
        if (m_bytes && m_opens) ++*m_opens;
        return m_bytes != nullptr;
    }
    void Close() override { m_bytes = nullptr; }
    void Read(void* buffer, unsigned int size) override {
        if (!m_bytes) return;
        const size_t left = m_bytes->size() - m_position;
        const size_t count = size < left ? size : left;
        if (count) std::copy(m_bytes->begin() + static_cast<long>(m_position),
                             m_bytes->begin() + static_cast<long>(m_position + count), static_cast<unsigned char*>(buffer));
        m_position += count;
    }
    unsigned int GetFileSize() override { return m_bytes ? static_cast<unsigned int>(m_bytes->size()) : 0; }
    unsigned int GetPosition() const override { return static_cast<unsigned int>(m_position); }

private:
    const Files& m_files;
    int* m_opens;
    const std::vector<unsigned char>* m_bytes = nullptr;
    size_t m_position = 0;
};

// A texture that keeps the identifier it loaded.
class NamedTexture : public sorvo::Texture {
public:
    void Load(const sorvo::FileName* name, unsigned int flags) override {
        identifier = name->GetIdentifier().c_str();
        loadFlags = flags;
    }
    short GetWidth() const override { return 512; }
    short GetHeight() const override { return 512; }
    bool IsValid() const override { return !identifier.empty(); }
    std::string identifier;
    unsigned int loadFlags = 0;
};

class FontFactory : public sorvo::Factory {
public:
    explicit FontFactory(const Files& files) : m_files(files) {}
    sorvo::Texture* MakeTexture() override { return new NamedTexture; }
    sorvo::FileReader* MakeFileReaderImplementation(sorvo::FileCategory) override {
        return new MapReader(m_files, &opens);
    }
    int opens = 0;  // files opened

private:
    const Files& m_files;
};

// The engine's client over a file map: the font factory and the plain renderer, matrices and keys.
class FontClient : public sorvo::ClientFactory {
public:
    explicit FontClient(const Files& files) : m_files(files) {}
    void MakeSingletons(sorvo::Factory*& factory, sorvo::Render*& render, sorvo::MatrixStack*& matrices,
                        sorvo::KeyMapper*& keys) const override {
        factory = new FontFactory(m_files);
        render = new sorvo::Render;
        matrices = new sorvo::MatrixStack;
        keys = new sorvo::KeyMapper;
    }

private:
    const Files& m_files;
};

// One recorded quad: its type and material, corners (x, y, z), texture coordinates and colours.
struct Quad {
    const sorvo::BaseObject::ObjectTypeInfo* type = nullptr;
    sorvo::Material* material = nullptr;
    float x[4] = {}, y[4] = {}, z[4] = {}, u[4] = {}, v[4] = {};
    unsigned int color[4] = {};
};

class QuadRecorder : public sorvo::Render {
public:
    void SetType(const sorvo::Widget::ObjectTypeInfo* type) override { m_type = type; }
    void BeginQuad(sorvo::Material* material) override {
        quads.emplace_back();
        quads.back().type = m_type;
        quads.back().material = material;
    }
    void SetVertex(int i, float x, float y, float z) override {
        quads.back().x[i] = x, quads.back().y[i] = y, quads.back().z[i] = z;
    }
    void SetUV(int i, float u, float v) override { quads.back().u[i] = u, quads.back().v[i] = v; }
    void SetColor(int i, const sorvo::ScreenColor& color) override { quads.back().color[i] = color.GetValue(); }
    void SetTransformMatrix() override { ++transforms; }
    void ResetTransformMatrix() override { --transforms; }
    std::vector<Quad> quads;
    int transforms = 0;  // sets less resets

private:
    const sorvo::BaseObject::ObjectTypeInfo* m_type = nullptr;
};

// The engine's singletons over the C heap, with the files and the recorder of this world.
class FontWorld {
public:
    FontWorld() {
        m_previousAlloc = sorvo::g_pfnSorvoAlloc;
        m_previousFree = sorvo::g_pfnSorvoFree;
        sorvo::g_pfnSorvoAlloc = [](unsigned int size, const char*) { return std::malloc(size ? size : 1); };
        sorvo::g_pfnSorvoFree = [](void* p) { std::free(p); };
        factory = new FontFactory(files);
        recorder = new QuadRecorder;
        sorvo::objecttypemanager::Initialize();
        sorvo::Factory::CreateSingleton(factory);
        sorvo::MaterialManager::CreateSingleton(new sorvo::MaterialManager);
        sorvo::DisplayStack::CreateSingleton(new sorvo::DisplayStack);
        sorvo::Render::CreateSingleton(recorder);
        sorvo::FontServer::CreateSingleton(new sorvo::FontServer);
    }
    ~FontWorld() {
        sorvo::FontServer::DeleteSingleton();
        sorvo::Render::DeleteSingleton();
        sorvo::DisplayStack::DeleteSingleton();
        sorvo::MaterialManager::DeleteSingleton();
        sorvo::Factory::DeleteSingleton();
        sorvo::objecttypemanager::UnInitialize();
        sorvo::g_pfnSorvoAlloc = m_previousAlloc;
        sorvo::g_pfnSorvoFree = m_previousFree;
    }
    FontWorld(const FontWorld&) = delete;
    FontWorld& operator=(const FontWorld&) = delete;

    // Font files live in the folder "menus", beside the root file name the font server gets.
    void AddFile(const std::string& name, std::vector<unsigned char> bytes) {
        files[EngineName("menus/" + name)] = std::move(bytes);
    }
    // The font file (a name relative to "menus") through the font server; null when it fails.
    sorvo::RefPtr<sorvo::Font> Load(const std::string& file, const char* name = "Tiny") {
        sorvo::FontServer::S()->SetRootFileName("menus\\root.mgb");
        return sorvo::FontServer::S()->RequestFont(name, file.c_str(), sorvo::PixmapFont::Type, nullptr);
    }
    sorvo::PixmapFont* LoadPixmap(const std::string& file, const char* name = "Tiny") {
        return static_cast<sorvo::PixmapFont*>(Load(file, name).GetPtr());
    }

    Files files;
    FontFactory* factory = nullptr;     // owned by the engine
    QuadRecorder* recorder = nullptr;  // owned by the engine

private:
    sorvo::AllocFunction m_previousAlloc;
    sorvo::FreeFunction m_previousFree;
};

// A tiny hand-made font "Tiny", size 10, one page "tiny_0.tga": glyph 0 the space (advance 5),
// 1 'A' and 2 'B' (8 x 10 boxes, left 1, top 10, advance 10), 3 '-' (advance 4), 4 '.' (advance
// 3); every other unit of block 0 maps to glyph 0. Underline at 2, 0.5 thick.
inline mftwriter::File TinyFontFile() {
    mftwriter::File file;
    file.name = "Tiny";
    file.size = 10;
    file.underlinePosition = 2.0f;
    file.underlineThickness = 0.5f;
    auto add = [&](uint16_t c, uint16_t w, uint16_t h, int16_t left, int16_t top, int16_t advance, float u1) {
        mftwriter::Glyph g;
        g.character = c, g.width = w, g.height = h, g.left = left, g.top = top, g.advance = advance;
        g.u1 = u1, g.v1 = 0.0f, g.u2 = u1 + 0.125f, g.v2 = 0.25f;
        file.glyphs.push_back(g);
    };
    add(' ', 0, 0, 0, 0, 5, 0.0f);
    add('A', 8, 10, 1, 10, 10, 0.125f);
    add('B', 8, 10, 1, 10, 10, 0.25f);
    add('-', 4, 2, 0, 5, 4, 0.375f);
    add('.', 2, 2, 0, 2, 3, 0.5f);
    std::array<uint16_t, 256> block{};
    block['A'] = 1, block['B'] = 2, block['-'] = 3, block['.'] = 4;
    file.blocks[0] = block;
    file.pages = {"tiny_0.tga"};
    return file;
}

inline sorvo::BasicString<unsigned short> Units(const char* text) {
    sorvo::BasicString<unsigned short> units;
    for (const char* c = text; *c; ++c) units.push_back(static_cast<unsigned char>(*c));
    return units;
}

}  // namespace menufonts
