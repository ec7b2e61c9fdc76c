// Wave-marker lists: each input is a marker count and offset (two big-endian words) and the loaded
// data they count from; the list is loaded and scanned over a loop and to the end, and what it
// reports is delivered to a callback that reads every name.
#include <cstring>
#include <vector>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/runtime/sndnotify.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

std::vector<uint8_t> Input(const std::vector<std::pair<const char*, float>>& markers) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    };
    put(static_cast<uint32_t>(markers.size()));
    put(0);
    uint32_t name = static_cast<uint32_t>(8 * markers.size());
    for (const auto& m : markers) {
        put(name);
        uint32_t bits;
        std::memcpy(&bits, &m.second, 4);
        put(bits);
        name += static_cast<uint32_t>(std::strlen(m.first)) + 1;
    }
    for (const auto& m : markers) bytes.insert(bytes.end(), m.first, m.first + std::strlen(m.first) + 1);
    return bytes;
}

size_t g_chars = 0;
void Heard(unsigned long count, const _SND_tdstWaveMarkerOccurence* first) {
    for (unsigned long i = 0; i < count; ++i) g_chars += first[i].szName ? std::strlen(first[i].szName) : 0;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    seeds.Add("two.bin", Input({{"start", 0.5f}, {"end", 3.5f}}));
    seeds.Add("three.bin", Input({{"a", 1.0f}, {"bb", 1.0f}, {"ccc", 0.25f}}));
}

FUZZ_TARGET(data, size) {
    if (size < 8) return;
    SND_fn_vInitErrorSnd(nullptr);
    const uint32_t count = static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
    const uint32_t offset = static_cast<uint32_t>(data[4]) << 24 | data[5] << 16 | data[6] << 8 | data[7];
    // The data on a heap block of its own, so that a read past it is seen.
    std::vector<uint8_t> loaded(data + 8, data + size);
    _tdstWaveMarkerList list = {};
    if (SND_fn_bLoadWaveMarkerList(loaded.data(), static_cast<uint32_t>(loaded.size()), count, offset, "fuzz", &list)) {
        auto* subject = ZorvExt::Memory::New<CMultipleDataSubject<_SND_tdstWaveMarkerOccurence>>();
        if (subject) {
            subject->AddObserver(Heard);
            if (!SND_tdWaveMarkerSubjects::Instance()->Insert(1, subject)) ZorvExt::Memory::Delete(subject);
        }
        const CWaveMarkerParams params{1, nullptr};
        SND_tdstWaveMarkerCursor cursor;
        cursor.bLooping = true;
        cursor.rPrevPos = SND_fn_rConvertFloatTimeToRealTime(3.0f);
        for (float pos : {1.0f, 2.0f, -2.0f}) SND_fn_bScanWaveMarkers(&list, pos, params, &cursor);
        SND_tdWaveMarkerSubjects::Deliver(SND_tdWaveMarkerSubjects::Collect());
        SND_tdWaveMarkerSubjects::DeleteInstance();
    }
    SND_fn_vFreeWaveMarkerList(&list);
}
