// The render command's game objects: types over the script's objects, a microphone, events and
// what a voice of an event on an object would play with.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/sound_render.h"

namespace {

// Objects around a microphone at the origin whose side axis is x: the pan follows the side, the
// volume the roll-off of the distance (the event's own, or the project's default).
TEST(SndEngineRender, ParamsFollowTheMicrophoneAndTheRollOff) {
    TempDir dir;
    dir.Write("s.txt",
              "sample beep 1000 1 -6\n"
              "type thing\n"
              "micro 0 0 0 normal=0,0,1 tangent=1,0,0\n"
              "object 0 3 0 0\n"
              "object 1 -3 0 0\n"
              "object 2 0 0 0\n"
              "object 3 0 0 -20\n"
              "event near play beep rolloff=1,-1,10,20\n"
              "event far play beep\n"
              "event tuned play beep detune=0.1 pitch=2\n"
              "event panned play beep extra=pan:0.5,0\n"
              "at 0 params near object=0 type=thing\n"
              "at 0 params near object=1 type=thing\n"
              "at 0 params near object=2 type=thing\n"
              "at 0 params near object=3 type=thing\n"
              "at 0.1 move 0 10 0 0\n"
              "at 0.1 params near object=0 type=thing\n"
              "at 0.2 move 0 15 0 0\n"
              "at 0.2 params near object=0 type=thing\n"
              "at 0.2 params near\n"
              "at 0.2 params far object=1 type=thing\n"
              "at 0.3 params tuned object=2 type=thing\n"
              "at 0.3 params panned object=2 type=thing\n");
    const std::string fctool = FC_FCTOOL;
    const CommandResult r = RunCommand(fctool + " sound render " + (dir / "s.txt") + " --wav " + (dir / "o.wav") +
                                       " --seconds 0.4 --restarts 3");
    ASSERT_EQ(r.status, 0) << r.err;
    // Roll-off volumes by the output's fast logarithm (within 0.1 dB of 20 log10): 3 units with
    // {1, -1, 10, 20} -9.54 dB, 10 units -20 dB, 15 units half the amplitude at 10, 20 units
    // inaudible; the default roll-off {0.5, -1, -1, -1} at 3 units -15.56 dB. No object: no
    // position, centred at 0 dB. The detune is drawn from the same seed every pass.
    EXPECT_EQ(r.out.substr(0, r.out.find("sound engine")),
              "0.000 params pitch=1.0000 volume=-9.57 pan=128\n"
              "0.000 params pitch=1.0000 volume=-9.57 pan=0\n"
              "0.000 params pitch=1.0000 volume=0.00 pan=64\n"
              "0.000 params pitch=1.0000 volume=-96.00 pan=64\n"
              "0.100 params pitch=1.0000 volume=-19.92 pan=128\n"
              "0.200 params pitch=1.0000 volume=-25.94 pan=128\n"
              "0.200 params pitch=1.0000 volume=0.00 pan=64\n"
              "0.200 params pitch=1.0000 volume=-15.59 pan=0\n"
              "0.300 params pitch=2.0039 volume=0.00 pan=64\n"
              "0.300 params pitch=1.0000 volume=0.00 pan=32\n");
}

TEST(SndEngineRender, BadObjectLinesSayWhereAndWhat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"object 256 0 0 0\n", "s.txt:1: 'object' takes N X Y Z"},
        {"object 1 0 0 0\nobject 1 1 1 1\n", "s.txt:2: object 1 is declared already"},
        {"micro 0 0 0\nmicro 1 1 1\n", "s.txt:2: one microphone only"},
        {"micro 0 0 0 up=0,1,0\n", "s.txt:1: 'micro' takes X Y Z [normal=X,Y,Z] [tangent=X,Y,Z]"},
        {"event e play nothing\n", "s.txt:1: no sound 'nothing' is declared"},
        {"sample s 1000 1 -6\nevent e play s extra=speed:1,0\n", "s.txt:2: extra= takes pitch|volume|pan:A,B"},
        {"sample s 1000 1 -6\nevent e play s rolloff=1,2,3\n", "s.txt:2: rolloff= takes four distances A,B,C,D"},
        {"sample s 1000 1 -6\nevent e play s\nat 0 params e object=4\n", "s.txt:3: no object 4 is declared"},
        {"sample s 1000 1 -6\nevent e play s\nat 0 params e type=car\n", "s.txt:3: no type car is declared"},
        {"at 0 params e\n", "s.txt:1: no event e is declared"},
        {"at 0 move 1 0 0\n", "s.txt:1: 'move' takes N X Y Z"},
        {"at 0 send 1\n", "s.txt:1: 'send' takes ID EVENT [object=N] [type=NAME]"},
        {"at 0 send 1 e\n", "s.txt:1: no event e is declared"},
        {"at 0 send 1 e loud\n", "s.txt:1: 'send' takes ID EVENT [object=N] [type=NAME]: unknown option 'loud' (object=N, type=NAME)"},
        {"sample s 1000 1 -6\nevent e play s\nat 0 send 1 e\nat 1 send 1 e\n", "s.txt:4: request 1 is sent already"},
        {"at 0 unload s\n", "s.txt:1: no sound 's' is declared"},
    };
    for (const auto& c : cases) {
        sound_render::Script script;
        std::string error;
        EXPECT_FALSE(sound_render::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
