// Batch files and sentence dictionaries: every meaningful line of a file read through the archive
// manager, joined into numbered sentences.
#include "foundation/dictionary.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("en/data/gamedata/*.txt", "en/data/menus/*.txt");

FUZZ_SEEDS(seeds) {
    seeds.AddText("lines.txt", "  # comment\n// slashes\n;semicolon\nLABEL  two\twords \r\n\n\t \nlast");
}

FUZZ_TARGET(data, size) {
    FuzzDiscFile("fuzz.txt", data, size);
    DIC_NewDictionary dictionary;
    dictionary.bExec("fuzz.txt");
    for (unsigned int i = 0; i <= dictionary.uiGetNbSentences(); ++i) dictionary.szGetSentence(i, "");
}
