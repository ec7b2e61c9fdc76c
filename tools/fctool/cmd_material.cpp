// fctool material: what the game's material loader reads from a ".mat" file, and the demo
// disc's scene materials written as files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/pakfile.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "sdk/dvd/dvd.h"
#include "tools/fctool/command.h"
#include "tools/lib/demo_materials.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_files.h"

namespace fs = std::filesystem;

namespace cmd_material {

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool material dump FILE.mat   each technique, pass and unit as the loader reads them\n"
                 "       fctool material write DIR       the demo disc's scene materials and textures into DIR\n");
    return 2;
}

// Takes a channel from the 0 to 1 range to 0 to 255, halves rounded away from zero: 0.5 gives
// 127.5 and prints 128. Nothing is clamped, so a value of 2.0 in a material shows as 510.
long Byte(float f) { return std::lround(f * 255.0f); }

// Starts with a space and ends without a newline, because PrintPass strings three of these into
// the middle of its line.
void PrintColour(const char* szLabel, const E3D_Color& c) {
    std::printf(" %s %ld,%ld,%ld,%ld", szLabel, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
}

void PrintUnit(int t, int p, int u, const GEOM_MatTexUnit& unit) {
    // Null for a plain unit. The cycle and pingpong fields then print as 0, so both kinds of unit
    // give a line with the same fields.
    const auto* poAnimated = dynamic_cast<const GEOM_MatTexUnitAnimated*>(&unit);
    std::printf("unit %d.%d.%d animated %d name %s mag %d min %d wrapu %d wrapv %d uvset %d cycle %g pingpong %d\n", t, p,
                u, poAnimated ? 1 : 0, unit.szGetName(), unit.m_iMagFilter, unit.m_iMinFilter, unit.m_iWrapU,
                unit.m_iWrapV, unit.m_iUVSet, poAnimated ? poAnimated->m_fCycleTime : 0.0,
                poAnimated && poAnimated->m_bPingPong ? 1 : 0);
}

// The pass line is put together from several prints. Its newline comes with the last of them, and
// the units must follow that one to get lines of their own.
void PrintPass(int t, int p, const GEOM_MatPass& pass) {
    std::printf("pass %d.%d shader %s blend %d afunc %d aref %g zwrite %d ztest %d fogoff %d cull %d culllock %d lighting %d",
                t, p, pass.m_szShaderName, static_cast<int>(pass.m_eBlendMode), pass.m_iAlphaFunc, pass.m_fAlphaRef,
                pass.m_bDepthWrite, pass.m_bDepthTest, pass.m_bFogDisabled, pass.m_iCullMode, pass.m_bCullLock,
                pass.m_bLighting);
    PrintColour("ambient", pass.m_oAmbient);
    PrintColour("diffuse", pass.m_oDiffuse);
    PrintColour("specular", pass.m_oSpecular);
    // The four mask flags are printed without separators: 1, 1, 1, 0 reads as 1110.
    std::printf(" shininess %g mask %d%d%d%d opaque %d units %d\n", pass.m_fShininess, pass.m_abColorMask[0],
                pass.m_abColorMask[1], pass.m_abColorMask[2], pass.m_abColorMask[3], pass.m_bOpaque,
                pass.iGetNbTexUnits());
    for (int u = 0; u < pass.iGetNbTexUnits(); ++u) PrintUnit(t, p, u, *pass.poGetTexUnit(u));
}

void PrintMaterial(const GEOM_Mat& material) {
    std::printf("material %s techniques %d\n", material.szGetName(), material.iGetNbTechniques());
    // The indices are handed down, so each line carries its full place: "unit 0.1.2" is unit 2 of
    // pass 1 of technique 0.
    for (int t = 0; t < material.iGetNbTechniques(); ++t) {
        const GEOM_MatTechnique& tech = *material.poGetTechnique(t);
        std::printf("technique %d lodindex %d loddistance %g shadows %d reflections %d passes %d solid %d\n", t,
                    tech.m_iLODIndex, tech.m_fLODDistance, tech.m_bCastsShadows, tech.m_bCastsReflections,
                    tech.iGetNbPasses(), tech.m_bSolid);
        for (int p = 0; p < tech.iGetNbPasses(); ++p) PrintPass(t, p, *tech.poGetPass(p));
    }
}

// The file is read from its folder, mounted as the disc, with the loader's arguments
// (NAME, FILE, false, false): neither shaders nor textures are loaded.
int RunDump(const char* szPath) {
    const fs::path path(szPath);
    if (!CheckToolFileOrSay("material dump", szPath)) return kToolFileRefused;
    ToolInitDisplayMemory();  // block 1 current: the file's text and the material go there
    std::string error;
    // A bare "door.mat" has an empty parent path, so the current folder is mounted instead. For
    // "mats/door.mat" it is "mats".
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!DVDHostSetRoot(folder.string(), error)) {
        std::fprintf(stderr, "fctool material: %s\n", error.c_str());
        return 2;
    }
    // The material is a loose file in the mounted folder, not a member of an archive, hence the
    // disk files switch. Both settings are made after Init and before the load.
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    // For "mats/door.mat" the name is "door" and the file "door.mat". The name is also the section
    // the material is expected in, so a renamed file whose section keeps the old name gives no
    // material.
    const std::string name = path.stem().string(), file = path.filename().string();
    GEOM_Mat* poMaterial = GEOM_MatMgr::poLoadMaterial(name.c_str(), file.c_str(), false, false);
    if (!poMaterial) {
        std::fprintf(stderr, "fctool material: %s gives no material (no technique in section [%s])\n", szPath,
                     name.c_str());
        return 1;
    }
    PrintMaterial(*poMaterial);
    // The loaded material belongs to this function, and nothing may use it after this point.
    delete poMaterial;
    return 0;
}

// Writes the bytes unchanged, as the stream is binary, and prints the path on success, so the
// output lists the files written.
bool WriteFile(const fs::path& path, const void* pData, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(pData), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so it has to come before the test. The stream keeps
    // its error state, and the one test below thus covers a failed open, write or close.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fctool material: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\n", path.string().c_str());
    return true;
}

int RunWrite(const char* szDir) {
    DemoMaterialSet set;
    std::string error;
    // The whole set is built in memory first, so a failure here leaves the target folder alone.
    if (!BuildDemoMaterials(set, error)) {
        std::fprintf(stderr, "fctool material: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    // The error code overload does not throw on a file system error, and a folder that already
    // exists is fine. If the folder cannot be made, the first WriteFile into it fails and names
    // the path.
    fs::create_directories(szDir, ec);
    for (const MatFile& material : set.materials) {
        const std::string text = MatText(material);
        if (!WriteFile(fs::path(szDir) / (material.name + ".mat"), text.data(), text.size())) return 1;
    }
    // Texture names are used as they stand, whereas the materials above get ".mat" added. A file
    // of the same name is overwritten.
    for (const DemoMaterialTexture& texture : set.textures)
        if (!WriteFile(fs::path(szDir) / texture.name, texture.bytes.data(), texture.bytes.size())) return 1;
    return 0;
}

int RunMaterial(int argc, char** argv) {
    // Both subcommands take exactly one argument: "material", "dump", "FILE.mat" makes three.
    if (argc != 3) return Usage();
    if (!std::strcmp(argv[1], "dump")) return RunDump(argv[2]);
    if (!std::strcmp(argv[1], "write")) return RunWrite(argv[2]);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(material, "material", "dump FILE.mat | write DIR   the material loader and the demo scene materials",
               RunMaterial);

}  // namespace cmd_material
