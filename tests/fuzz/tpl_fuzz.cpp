// Texture-palette (TPL) files: descriptors, texture and palette headers bound over the image.
#include <string>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/tpl/tpl.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/tpl_writer.h"

FUZZ_SEEDS(seeds) {
    TplPicture a, b;
    // Four bytes per pixel, so the buffer size has to follow the width and height.
    a.width = 8, a.height = 4, a.rgba.assign(8 * 4 * 4, 0x7F);
    b.width = 4, b.height = 4, b.rgba.assign(4 * 4 * 4, 0xF0);
    for (const char* formatName : {"rgba8", "rgb5a3", "i8", "ia8"}) {
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
        std::string error;
        if (TplFormatFromName(formatName, format) && BuildTpl({a, b}, format, bytes, error))
            seeds.Add(std::string(formatName) + ".tpl", bytes);
    }
}

FUZZ_TARGET(data, size) {
    // The palette is bound over this copy, so the copy has to outlive each use of `palette`.
    std::vector<u8> image(data, data + size);
    TPLPalette palette;
    TPLHostInitPalette(&palette, image.data(), static_cast<u32>(image.size()));
    TPLBind(&palette);
    // Without a descriptor array there is nothing to walk or to free.
    if (!palette.descriptorArray) return;
    // Deliberately goes one past the last descriptor: a count of 2 asks for 0, 1 and 2. The count
    // comes from the input, hence the cap.
    for (u32 i = 0; i <= palette.numDescriptors && i < 4096; ++i) {
        const TPLDescriptor* descriptor = TPLGet(&palette, i);
        if (descriptor && descriptor->textureHeader) TPLHostTextureBytes(descriptor->textureHeader);
        GXTexObj textureObject;
        TPLGetGXTexObjFromPalette(&palette, &textureObject, i);
    }
    // The array is separate from `image`, so without this each bound input would leave an
    // allocation behind.
    OSFreeToHeap(__OSCurrHeap, palette.descriptorArray);
}
