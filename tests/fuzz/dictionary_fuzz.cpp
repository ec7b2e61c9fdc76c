// Save-data message dictionaries: "INDEX TEXT" lines into numbered entries.
#include "foundation/dictionary.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_SEEDS(seeds) {
    // Mixes CRLF and LF endings, an entry with no text and a last line without a newline.
    seeds.AddText("messages.txt", "0 Saving...\r\n1 Do not touch the console.\n2 \n3 Last line");
    seeds.AddText("bad.txt", "0 first\nsecond without index\n");
}

FUZZ_TARGET(data, size) {
    DIC_Dictionary dictionary;
    if (!dictionary.bLoadFromMemory("fuzz.txt", data, static_cast<unsigned int>(size))) return;
    // The bound is inclusive: with 4 entries reported, index 4 is asked for too.
    for (unsigned int i = 0; i <= dictionary.uiGetNbEntries(); ++i) dictionary.GetWord(static_cast<int>(i));
}
