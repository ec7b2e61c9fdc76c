// fctool menu write: the project's demo menu packages and the game's, each with its name file; a
// game package may leave one page out (a fixture of a package that lacks a page).
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "tools/fctool/menu_command.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_linked.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_gallery_textures.h"
#include "tools/lib/mft_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_writer.h"

namespace cmd_menu_write {

namespace {

// NAME to PATH and its name file PATH.names; false after a message.
bool WritePackage(const std::string& name, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string names, error;
    // The chain stops at the first step that fails, and each step puts its reason in the shared
    // error text. The package is built whole in memory before anything is written, so a failed
    // build leaves no file. If only the name file fails, the package itself is already at PATH.
    if (!menuwriter::BuildDemoPackage(name, bytes, names, error) || !WriteBytesFile(path, bytes, error) ||
        !WriteBytesFile(path + ".names", std::vector<uint8_t>(names.begin(), names.end()), error)) {
        std::fprintf(stderr, "fctool menu write: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The game's package NAME to PATH and its name file, without the page when one is named; false
// after a message.
bool WriteGamePackage(const std::string& name, const std::string& path, const std::string& without) {
    // The package is filled completely before a page is taken out, because RemoveArea can only
    // find pages that BuildGamePackage has already added.
    menuwriter::PackageWriter writer(name);
    menuwriter::BuildGamePackage(name, writer);
    std::vector<uint8_t> bytes;
    std::string error;
    // A page that the package does not have is an error and nothing is written, so a misspelt name
    // cannot pass as a complete package. An empty name skips the removal.
    if (!without.empty() && !writer.RemoveArea(without)) {
        error = "no page \"" + without + "\" to leave out";
    } else if (writer.Write(bytes, error) && WriteBytesFile(path, bytes, error)) {
        // The name file is asked for after Write has succeeded and after any removal. Success
        // returns from inside this branch; the failures all fall through to the one message below.
        const std::string names = writer.NameFile();
        if (WriteBytesFile(path + ".names", std::vector<uint8_t>(names.begin(), names.end()), error)) return true;
    }
    std::fprintf(stderr, "fctool menu write: %s: %s\n", name.c_str(), error.c_str());
    return false;
}

// The damaged packages, DIR/NAME.mgb each.
bool WriteCorpus(const std::string& dir) {
    std::vector<menuwriter::CorpusPackage> corpus;
    std::string error;
    // The flag carries the result of the build into the loop and stops it at the first write that
    // fails, with error still holding that reason. Packages written before it stay on disk.
    bool written = menuwriter::BuildCorpus(corpus, error);
    for (size_t i = 0; written && i < corpus.size(); ++i)
        written = WriteBytesFile(dir + "/" + corpus[i].name + ".mgb", corpus[i].bytes, error);
    if (!written) std::fprintf(stderr, "fctool menu write: corpus: %s\n", error.c_str());
    return written;
}

// The texture the "every" package's material shows: a small checker TGA.
bool WriteTextures(const std::string& dir) {
    Picture picture;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!MakePattern("checker", 16, 16, picture) || !BuildTga(picture, TgaOptions(), bytes, error) ||
        !WriteBytesFile(dir + "/textures/every.tga", bytes, error)) {
        std::fprintf(stderr, "fctool menu write: textures/every.tga: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Writes the textures of the gallery. The builder returns each file's name relative to DIR, so DIR
// is put in front here, while WriteFonts hands its folder to the builder and uses the returned
// paths unchanged.
bool WriteGalleryTextures(const std::string& dir) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string error;
    bool written = BuildMenuGalleryTextures(files, error);
    for (size_t i = 0; written && i < files.size(); ++i) written = WriteBytesFile(dir + "/" + files[i].first, files[i].second, error);
    if (!written) std::fprintf(stderr, "fctool menu write: textures/gallery: %s\n", error.c_str());
    return written;
}

// The font the test packages name, "fonts/sans16.mft", with its pages.
bool WriteFonts(const std::string& dir) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string error;
    // The builder gets the target folder itself, so the paths in files are complete and must not
    // be prefixed with dir again.
    bool written = mftwriter::BuildDemoMenuFonts(dir + "/fonts", files, error, "sans16");
    for (size_t i = 0; written && i < files.size(); ++i) written = WriteBytesFile(files[i].first, files[i].second, error);
    if (!written) std::fprintf(stderr, "fctool menu write: fonts/sans16.mft: %s\n", error.c_str());
    return written;
}

// These names go to WriteGamePackage and are the ones that may be followed by --without. The usage
// of an unknown name prints this list too.
const char* const kGamePackages[] = {"Common", "Profile", "NewClient", "Credits", "InGame"};

// Chooses what to write from the first argument. Exit 2 is for a wrong call, including an unknown
// package name, and exit 1 for a build or write that failed.
int RunWrite(int argc, char** argv) {
    const std::vector<std::string> packages = menuwriter::DemoPackageNames();
    const std::string name = argc > 1 ? argv[1] : "";
    bool game = false;
    for (const char* package : kGamePackages) game = game || name == package;
    // The count is tested before argv[3] is read. With the command's name as argv[0], "write
    // Credits out.mgb --without PAGE" has 5 arguments and the plain form has 3; --without after a
    // name outside kGamePackages ends in the usage text.
    const bool without = game && argc == 5 && std::string(argv[3]) == "--without";
    if (argc != 3 && !without) {
        std::fprintf(stderr,
                     "usage: fctool menu write NAME OUT.mgb | fctool menu write GAMEPACKAGE OUT.mgb [--without PAGE] | "
                     "fctool menu write corpus DIR | fctool menu write all DIR\n");
        return 2;
    }
    if (game) return WriteGamePackage(name, argv[2], without ? argv[4] : "") ? 0 : 1;
    if (name == "all") {
        // The loop covers the names from DemoPackageNames and ends at the first failure. The steps
        // after it are chained the same way, so status 0 means that everything was written.
        for (const std::string& package : packages)
            if (!WritePackage(package, std::string(argv[2]) + "/" + package + ".mgb")) return 1;
        return WriteTextures(argv[2]) && WriteGalleryTextures(argv[2]) && WriteFonts(argv[2]) &&
                       WriteCorpus(std::string(argv[2]) + "/corpus")
                   ? 0
                   : 1;
    }
    if (name == "corpus") return WriteCorpus(argv[2]) ? 0 : 1;
    bool known = false;
    // The name is checked before anything is built, so a wrong one lists the choices and creates
    // no file.
    for (const std::string& package : packages) known = known || package == name;
    if (!known) {
        std::fprintf(stderr, "fctool menu write: unknown package \"%s\"; the packages are:", name.c_str());
        for (const std::string& package : packages) std::fprintf(stderr, " %s", package.c_str());
        for (const char* package : kGamePackages) std::fprintf(stderr, " %s", package);
        std::fprintf(stderr, " corpus\n");
        return 2;
    }
    if (!WritePackage(name, argv[2])) return 1;
    // The text package's font goes beside it.
    if (name == "text") {
        const std::string path = argv[2];
        const size_t slash = path.find_last_of('/');
        // WriteFonts adds "/fonts" to the folder it gets. "out/text.mgb" gives "out" and so
        // out/fonts, a plain "text.mgb" gives "." and "/text.mgb" gives an empty folder and so
        // /fonts.
        if (!WriteFonts(slash == std::string::npos ? "." : path.substr(0, slash))) return 1;
    }
    return 0;
}

}  // namespace

// The help text repeats the names of kGamePackages by hand, so a change to that list has to be
// made here as well.
FCTOOL_MENU_COMMAND(write, "write",
                    "NAME OUT.mgb | GAMEPACKAGE OUT.mgb [--without PAGE] | corpus DIR | all DIR   a demo menu "
                    "package and its name file (OUT.mgb.names), the text package with its font (fonts/sans16.mft "
                    "beside it); a package of the game (Common, Profile, NewClient, Credits, InGame) as the demo "
                    "disc has it, --without: with the page left out; "
                    "corpus: the damaged packages the reader refuses, one per fault; all: every package, the "
                    "textures and font they show, and the corpus in DIR/corpus",
                    RunWrite);

}  // namespace cmd_menu_write
