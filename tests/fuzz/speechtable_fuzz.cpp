// The speech table "SpeechHeader.txt": names, lookups and random variants.
#include "sound/game/sounddata.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/gamedata/SpeechHeader.txt");

FUZZ_SEEDS(seeds) { seeds.AddText("names.txt", "// coach\nHello_1\nHello_2\r\n\n  Hi\nEOF\nAfter\n"); }

FUZZ_TARGET(data, size) {
    FuzzDiscFile("data/gamedata/SpeechHeader.txt", data, size);
    CQVZSoundData::Load();
    // The first names and the last (each lookup walks the table).
    for (int i = 0; i < CQVZSoundData::m_iSoundsCount; i = i < 16 ? i + 1 : (i + 1) * 2) {
        const char* name = CQVZSoundData::szGetSoundName(i);
        CQVZSoundData::iGetSoundID(name);
        CQVZSoundData::pcGetRndSpeechName(name);
        CQVZSoundData::pcGetRndSoundName(name);
    }
    CQVZSoundData::pcGetRndSpeechName(CQVZSoundData::szGetSoundName(CQVZSoundData::m_iSoundsCount - 1));
    CQVZSoundData::m_iSoundsCount = 0;
}
