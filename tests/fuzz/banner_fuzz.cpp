// The save banner's texture file ("nanddata/nand_N.tpl"): the banner picture and the icons copied
// into a banner when they have its sizes and texel format.
#include <memory>
#include <vector>

#include "platform/rvl_nandbanner.h"
#include "sdk/nand/nand.h"
#include "sdk/os/os.h"
#include "sdk/tpl/tpl.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/system/nanddata/nand_0.tpl");

FUZZ_TARGET(data, size) {
    std::vector<u8> image(data, data + size);
    TPLPalette palette;
    TPLHostInitPalette(&palette, image.data(), static_cast<u32>(image.size()));
    TPLBind(&palette);
    if (!palette.descriptorArray) return;
    std::unique_ptr<NANDBanner> banner(new NANDBanner());
    FillBannerTextures(banner.get(), &palette);
    OSFreeToHeap(__OSCurrHeap, palette.descriptorArray);
}
