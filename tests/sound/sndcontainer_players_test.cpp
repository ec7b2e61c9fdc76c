// The sequence, random and switch players: the elements each starts, in which order, and when
// the request ends.
#include "tests/sound/sndcontainer_support.h"

namespace sndcontainer {
namespace {

class SndContainerPlayers : public SndContainerTest {
protected:
    void SetUp() override {
        SndContainerTest::SetUp();
        for (uint32_t n : {1u, 2u, 3u}) Silence(n);
    }
    // Ends the voice playing last, up to `steps` times or until the request ends; → the elements
    // started.
    std::vector<uint32_t> Run(int32_t id, int steps) {
        for (int i = 0; i < steps && SND_fn_bIsSoundRequestPlaying(id); ++i) {
            s_voices.back().playing = false;
            SND_fn_vSynchroSound();
        }
        return Started();
    }
    // The element indexes (-1 silence) of `count` picks of the random resource n.
    static std::vector<int> Picks(uint32_t n, int count) {
        std::vector<int> picks;
        const _tduRefRes r = SND_fn_pGetBinRes_Atomic(0x20000000 | n);
        for (int i = 0; i < count; ++i) {
            const _tduRefRes e = SND_fn_tdGetEffectiveResourceRandom(r);
            picks.push_back(e.IsNull() ? -1 : static_cast<int>((e->ulId & 0xFF) - 1));
        }
        return picks;
    }
    // The seed whose next draw of the engine's random is `value` (0 to 32767).
    static uint32_t SeedForDraw(uint32_t value) {
        uint32_t inverse = 1103515245u;  // Newton's iteration for the inverse modulo 2^32
        for (int i = 0; i < 5; ++i) inverse *= 2u - 1103515245u * inverse;
        return (((value << 16) | 0x8000u) - 12345u) * inverse;
    }
};

TEST_F(SndContainerPlayers, ASequencePlaysItsElementsInTurnWithItsLoopRegion) {
    const struct {
        so::SequenceLoop loop;
        int steps;
        std::vector<uint32_t> started;
        bool ends;
    } cases[] = {
        {{true, 1, 1, 2}, 10, {1, 2, 2, 2, 3}, true},
        {{true, 1, 1, 0}, 6, {1, 2, 2, 2, 2, 2, 2}, false},  // for ever
        {{false, 0, 0, 0}, 10, {1, 2, 3}, true},
        {{true, 0, 2, 1}, 10, {1, 2, 3, 1, 2, 3}, true},
    };
    uint32_t n = 10;
    for (const auto& c : cases) {
        Res(n, so::SequenceResource(0x20000000 | n, {0x20000001, 0x20000002, 0x20000003}, c.loop, 2.5f));
        const SNDObjectHandle play = Play(n);
        s_voices.clear();
        const int32_t id = Send(Object(1), play);
        EXPECT_EQ(Run(id, c.steps), c.started) << c.loop.count;
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), c.ends ? 0 : 1) << c.loop.count;
        EXPECT_EQ(SND_fn_fGetLengthSnd(SND_fn_pGetBinRes_Atomic(0x20000000 | n)), 2.5f);
        if (!c.ends) {
            EXPECT_EQ(SND_fn_fGetPosSnd(GetAsso(id)->hPlay), -1.0f);
            SND_fn_vStopSoundRequest(id);
        }
        EXPECT_EQ(Playing(), 0);
        EXPECT_EQ(SND_fn_ulGetNbSeqVoices(), 0u);
        ++n;
    }
}

// A missing element ends the sequence (no skipping); an empty one does not play.
TEST_F(SndContainerPlayers, ASequenceEndsAtAnElementThatCannotPlay) {
    Res(10, so::SequenceResource(0x2000000A, {0x20000001, 0x20000002, 0x20000003}));
    Res(11, so::SequenceResource(0x2000000B, {}));
    const SNDObjectHandle missing = Play(10), empty = Play(11);
    const int32_t id = Send(Object(1), missing);
    Resource(2)->ulLoaded = 0;
    EXPECT_EQ(Run(id, 5), std::vector<uint32_t>({1}));
    Resource(2)->ulLoaded = 1;
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), 0);
    EXPECT_EQ(Send(Object(1), empty), -1);
    EXPECT_EQ(SND_fn_ulGetNbSeqVoices(), 0u);
}

TEST_F(SndContainerPlayers, RandomPicks) {
    using E = so::RandomElement;
    Res(10, so::RandomResource(0x2000000A, {E{0x20000001, 0.5}, E{0x20000002, 0.5}}));
    Res(11, so::RandomResource(0x2000000B, {E{0x20000001, 1.0}}));
    Res(12, so::RandomResource(0x2000000C, {E{0x20000001, 0.375, true}, E{0x20000002, 0.375, true}}, 0.25));
    // Strict alternation: the element just played falls through to the other.
    const std::vector<int> halves = Picks(10, 12);
    for (size_t i = 1; i < halves.size(); ++i) EXPECT_NE(halves[i], halves[i - 1]) << i;
    // One element that may not repeat: element, silence, element, silence.
    EXPECT_EQ(Picks(11, 4), std::vector<int>({0, -1, 0, -1}));
    // Silence 0.25 that may not repeat: never twice in a row, yet heard.
    const std::vector<int> quiet = Picks(12, 400);
    EXPECT_GT(std::count(quiet.begin(), quiet.end(), -1), 40);
    for (size_t i = 1; i < quiet.size(); ++i) EXPECT_FALSE(quiet[i] == -1 && quiet[i - 1] == -1) << i;
}

TEST_F(SndContainerPlayers, ShuffledPicks) {
    using E = so::RandomElement;
    const std::vector<E> three = {E{0x20000001, 0.1}, E{0x20000002, 0.1}, E{0x20000003, 0.1}};
    Res(10, so::RandomResource(0x2000000A, three, 0.5, false, true));
    const std::vector<int> picks = Picks(10, 60);
    for (size_t cycle = 0; cycle < 20; ++cycle) {
        std::vector<int> one(picks.begin() + 3 * cycle, picks.begin() + 3 * cycle + 3);
        std::sort(one.begin(), one.end());
        EXPECT_EQ(one, std::vector<int>({0, 1, 2})) << cycle;
        if (cycle) { EXPECT_NE(picks[3 * cycle], picks[3 * cycle - 1]) << cycle; }
    }
    // A draw of exactly 1.0 picks the last element not played yet.
    Res(11, so::RandomResource(0x2000000B, three, 0, false, true));
    SND_fn_vSeedRandomSnd(SeedForDraw(0));
    EXPECT_EQ(Picks(11, 1), std::vector<int>({0}));
    SND_fn_vSeedRandomSnd(SeedForDraw(32767));
    EXPECT_EQ(Picks(11, 1), std::vector<int>({2}));
}

// The random's history lives in the resource: two requests share it. An empty random plays
// silence and ends at the next update.
TEST_F(SndContainerPlayers, RandomRequests) {
    using E = so::RandomElement;
    Res(10, so::RandomResource(0x2000000A, {E{0x20000001, 0.5}, E{0x20000002, 0.5}}));
    Res(11, so::RandomResource(0x2000000B, {}));
    const SNDObjectHandle pick = Play(10), empty = Play(11);
    for (int i = 0; i < 4; ++i) Send(Object(1 + i), pick);
    EXPECT_EQ(Started(), std::vector<uint32_t>({s_voices[0].resourceId & 0xFF, s_voices[1].resourceId & 0xFF,
                                                s_voices[0].resourceId & 0xFF, s_voices[1].resourceId & 0xFF}));
    EXPECT_NE(s_voices[0].resourceId, s_voices[1].resourceId);
    const int32_t id = Send(Object(9), empty);
    ASSERT_NE(id, -1);
    EXPECT_EQ(s_voices.size(), 4u);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), 0);
    EXPECT_EQ(SND_fn_fGetLengthSnd(SND_fn_pGetBinRes_Atomic(0x2000000A)), -1.0f);
}

// Values {1: element 1, 2: element 2} on switch parameter 4 of the request.
TEST_F(SndContainerPlayers, SwitchResourcesPickByTheRequestsValue) {
    using E = so::SwitchResourceElement;
    const std::vector<E> elements = {E{0x20000001, 1}, E{0x20000002, 2}};
    const struct {
        uint32_t parameter;
        int32_t defaultValue;
        bool dynamic;
        int32_t value, then;
        std::vector<uint32_t> started;
        bool playsOn;
    } cases[] = {
        {4, 2, false, 1, 1, {1}, true},
        {4, 2, false, 5, 5, {2}, true},   // no element: the default value's
        {4, -1, false, 5, 5, {}, false},  // no default: nothing, the request ends
        {4, 2, false, 1, 2, {1}, true},   // not dynamic: changes are ignored
        {4, 2, true, 1, 2, {1, 2}, true},
        {4, -1, true, 1, 7, {1}, false},  // dynamic, to a value without element
        {31, 2, false, 1, 1, {2}, true},  // the starting part's entry (never read from the object): the default
        {40, 2, false, 1, 1, {2}, true},  // past the request's values: no value, the default
    };
    uint32_t n = 10;
    for (const auto& c : cases) {
        Res(n, so::SwitchResource(0x20000000 | n, c.parameter, c.defaultValue, c.dynamic, elements));
        const SNDObjectHandle play = Play(n, 1u << (c.parameter & 31));
        s_voices.clear();
        s_switch[c.parameter & 31] = c.value;
        const int32_t id = Send(Object(1), play);
        ASSERT_NE(id, -1) << n;
        s_switch[c.parameter & 31] = c.then;
        SND_fn_vSynchroSound();
        EXPECT_EQ(Started(), c.started) << n;
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), c.playsOn ? 1 : 0) << n;
        SND_fn_vStopSoundRequest(id);
        EXPECT_EQ(Playing(), 0) << n;
        ++n;
    }
    // An empty switch plays nothing and its request ends at the next update.
    Res(20, so::SwitchResource(0x20000014, 0, 1, false, {}));
    s_voices.clear();
    const int32_t empty = Send(Object(1), Play(20));
    ASSERT_NE(empty, -1);
    SND_fn_vSynchroSound();
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(empty), 0);
}

}  // namespace
}  // namespace sndcontainer
