// fctool sound bao: one ".bao" image as the engine's object factory reads it.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndresource.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/tool_files.h"

namespace cmd_sound_bao {

namespace {

// Builds one engine object from a host file held in memory and prints it. RunBao reads the file,
// starts the data side and hands the bytes to the factory, which returns a status, an object and
// its type. The type picks the printer, and the object is unloaded before the data side ends. A
// refused image skips all of that and gives exit status 1.
const char kUsage[] =
    "usage: fctool sound bao FILE\n"
    "  builds the object of the image FILE (a host file) as the engine's factory does and prints its\n"
    "  kind, size and fields, or the status of the refusal and the engine's messages\n";

// Prints where the table lies and how many entries it has, without reading the entries.
void PrintTable(const char* name, const SND_tdstProjectTable& table) {
    std::printf("%s: offset %" PRIu32 " count %" PRId32 "\n", name, table.ulOffset, table.lCount);
}

// The precision of 127 stops the keyword at its first NUL or after 127 characters, so text that
// fills the field without a NUL does not run on.
void PrintProject(const _tdstProjectDesc& d) {
    std::printf("version 0x%08" PRIx32 " name length %" PRIu32 " keyword \"%.*s\"\n", d.ulVersion, d.ulNameLength, 127,
                d.acText);
    std::printf("localised %" PRId32 " reverb %" PRId32 " streams %" PRIu32 " prefetch %" PRId32 "\n", d.lLocalised,
                d.lReverbEnabled, d.ulNbStreams, d.rPrefetchLength);
    std::printf("fixed part %" PRIu32 " variable part %" PRIu32 "\n", d.ulFixedSize, d.ulVariableSize);
    PrintTable("reverb presets", d.stReverbPresets);
    PrintTable("occlusion presets", d.stOcclusionPresets);
    PrintTable("multitrack channels", d.stMTTChannels);
    PrintTable("sound textures", d.stSoundTextures);
    PrintTable("bank sets", d.stBankSets);
    std::printf("table of contents: offset %" PRIu32 " size %" PRIu32 "\n", d.ulTocOffset, d.ulTocSize);
}

// The raw words follow the decoded fields, so values that have no label here can still be read.
void PrintEvent(_SND_tdstBlockEvent& e) {
    std::printf("editor id 0x%08" PRIx32 " type %" PRIu32 " initialised %d\n", e.GetEditorId(), e.GetType(),
                e.IsInitialised() ? 1 : 0);
    std::printf("words");
    for (uint32_t w : e.aulWords) std::printf(" %08" PRIx32, w);
    std::printf("\n");
}

void PrintResource(const _tdstBlockResourceMem& r) {
    std::printf("resource id 0x%08" PRIx32 " kind %" PRIu32 " dynamic volume %" PRId32 " loaded %" PRIu32 "\n", r.ulId,
                r.ulKind, r.rDynamicVolume, r.ulLoaded);
}

int RunBao(int argc, char** argv) {
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<uint8_t> image;
    if (!ReadToolFileOrSay("sound bao", argv[1], image)) return kToolFileRefused;
    sound_objects::StartDataSide(false);
    void* object = nullptr;
    uint32_t type = 0;
    const SndResult status =
        SND_fn_eLoadAtomicObjectFromMemory(0, image.data(), static_cast<uint32_t>(image.size()), &object, &type);
    // Printed for success and refusal alike. The cast shows a negative status as its bit pattern:
    // -1 would appear as 0xffffffff.
    std::printf("image %zu bytes, status 0x%08" PRIx32 "\n", image.size(), static_cast<uint32_t>(status));
    if (status == SND_C_OK) {
        std::printf("kind 0x%08" PRIx32 ", data %" PRIu32 " bytes\n", type, SND_fn_ulGetAtomicObjectDataSize(object, type));
        // Only the masked bits choose the printer, so types that differ outside the mask share
        // one; the line above shows the full type.
        switch (type & SND_E_ADOT_MASK) {
            case SND_E_ADOT_EVENT: PrintEvent(*static_cast<_SND_tdstBlockEvent*>(object)); break;
            case SND_E_ADOT_RESOURCE: PrintResource(*static_cast<_tdstBlockResourceMem*>(object)); break;
            case SND_E_ADOT_PROJECT: PrintProject(*static_cast<_tdstProjectDesc*>(object)); break;
            // Other kinds are accepted, but show only their kind and size.
            default: break;
        }
        // Must follow the printing, which reads the object in place, and takes the full type
        // rather than the masked one.
        SND_fn_vUnloadAtomicObject(0, object, type);
    }
    sound_objects::EndDataSide();
    return status == SND_C_OK ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(bao, "bao", "FILE   one .bao image as the engine's object factory reads it", RunBao);

}  // namespace cmd_sound_bao
