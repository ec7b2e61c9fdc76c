// Bank files (".SB7"): each input's header is checked against its size; an accepted one's
// sections and waveforms must lie within the input, its events are read and searched.
#include <cstdlib>
#include <vector>

#include "sound/engine/data/sndbank.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_banks.h"

namespace sb = sound_banks;
namespace so = sound_objects;

FUZZ_SEEDS(seeds) {
    sb::Bank bank;
    // Added out of order, with 40 after them; the target looks up 10 and 40, then 25 and
    // 0xFFFFFFFF, which this bank lacks.
    for (uint32_t id : {30u, 10u, 20u}) bank.events.push_back(so::MakeEvent(3, id));
    bank.events.push_back(so::MultiEvent(40, {0, 1}));
    bank.resources.push_back(so::SampleResource(0x20000001, so::kNone));
    bank.resources.push_back(so::ContainerResource(0x20000002, 2, {0}));
    bank.extra = {1, 2, 3, 4};
    bank.subBlocks.push_back({0, sb::Bytes(300, 7)});
    bank.subBlocks.push_back({1, sb::Bytes(40, 9)});
    seeds.Add("bank.sb7", sb::BankFile(bank));
    seeds.Add("empty.sb7", sb::BankFile(sb::Bank{}));
}

FUZZ_TARGET(data, size) {
    // The reader takes a 32-bit size, so a larger input would be cut down to a wrong one.
    if (size > 0xFFFFFFFF) return;
    _tdstBankHeader header;
    const char* error = nullptr;
    if (!SND_fn_bReadBankHeader(data, static_cast<uint32_t>(size), &header, error)) return;
    // Header, events, resources, extra data, sub-block table and waveforms follow each other in
    // that order. The sums are 64-bit because a 32-bit count times a record size can exceed 32
    // bits.
    const uint64_t table = SND_C_BANK_HEADER_SIZE + uint64_t{header.ulNbEvents} * SND_C_EVENT_RECORD_SIZE +
                           uint64_t{header.ulNbResources} * SND_C_RESOURCE_DISK_SIZE + header.ulExtraSize;
    const uint64_t waveforms = table + uint64_t{header.ulNbSubBlocks} * SND_C_BANK_SUBBLOCK_ENTRY_SIZE;
    // Must come before the reads below: it bounds the counts by the input's size and keeps `size -
    // waveforms` from wrapping.
    if (waveforms > size) std::abort();
    std::vector<_SND_tdstBlockEvent> events(header.ulNbEvents);
    for (uint32_t i = 0; i < header.ulNbEvents; ++i)
        SND_fn_vReadBinEvent(data + SND_C_BANK_HEADER_SIZE + i * SND_C_EVENT_RECORD_SIZE, &events[i]);
    for (uint32_t id : {10u, 25u, 40u, 0xFFFFFFFFu}) {
        const int32_t index = fn_lEventFastSearch(id, events.data(), header.ulNbEvents);
        // A negative index means not found and is accepted; any other has to be in range and lead
        // to an event with the id asked for.
        if (index >= 0 && (static_cast<uint32_t>(index) >= header.ulNbEvents || events[index].GetEditorId() != id)) std::abort();
    }
    std::vector<_tdstBankSubBlock> entries(header.ulNbSubBlocks);
    if (!SND_fn_bReadBankSubBlocks(data + table, header.ulNbSubBlocks, static_cast<uint32_t>(size - waveforms), entries.data()))
        return;
    // Summed in 64 bits so that large entry sizes can't wrap round to a total that seems to fit.
    uint64_t total = 0;
    for (const _tdstBankSubBlock& entry : entries) total += entry.ulSize;
    if (total > size - waveforms) std::abort();
}
