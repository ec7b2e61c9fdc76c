// Demo disc content: the coach scripts, and the resources they name that no other content
// provides yet (their motions and lip-sync morph, their sound events, a camera path).
#include <string>
#include <vector>

#include "tools/fctool/demo_motions.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/demo_disc.h"

namespace disc_scripts {

namespace {

// Puts a demonstration coach script on the disc together with the motions, lip-sync, sound events
// and camera path it calls for, all in one archive. The script refers to these resources by name
// only, so a name changed in the text has to be changed in the writer below as well, and the
// reverse. The writer adds the script first and then its resources; only building a motion can
// make it fail.
constexpr const char* kArchive = "data/pak0.pak";

// The workout's script-only mode plays this file.
constexpr const char* kTestOutput =
    "{ Script-only mode of the workout: the coach greets the player, stretches,\n"
    "  and says goodbye while the camera travels and the picture fades. }\n"
    "\n"
    "-- Defaults of the statements below.\n"
    "set animation_blend_in_time=0.5;\n"
    "set travelling_smooth_in_time=1.0;\n"
    "set travelling_smooth_out_time=1.0;\n"
    "\n"
    "set coach_head_look_at_camera=1;\n"
    "set mix_sound_amplitude=0,0,0,0,0,-6,-3;\n"
    "start fx 'fade_out' time=1.5;\n"
    "start music 'DemoSong';\n"
    "start travelling 'script_demo' smooth_in_time=0;\n"
    "start animation 'Demo/Wave' loops=2;\n"
    "append animation 'Demo/Stretch' blend_in_time=0.3 speed=1.2;\n"
    "wait 1.0;\n"
    "start speech 'DemoHello';\n"
    "set coach_smile_weight=0.6;\n"
    "wait speech;\n"
    "wait animation 'Demo/Stretch';\n"
    "start animation 'Demo/Wave' loops=forever mirror=1;\n"
    "start speech \"DemoBye\";\n"
    "wait speech;\n"
    "set coach_smile_weight=0;\n"
    "wait 2;\n"
    "stop travelling smooth_out_time=2.0;\n"
    "stop music;\n"
    "start fx 'fade_in' time=1.5 r=0 g=0 b=0;\n"
    "wait fx;\n"
    "stop all;\n"
    "end;\n";

bool WriteScripts(DemoDisc& disc, std::string& error) {
    disc.AddText(kArchive, "data/script/test_output.mvs", kTestOutput);

    // The coach standing still, and a lip-sync motion without curves.
    DemoMotions motions(disc);
    // The name doubles as the path below the animation folder, so "Demo/Wave" becomes
    // "data/actors/anims/Demo/Wave.xsm". The script does not start the last of the three itself.
    for (const char* motion : {"Demo/Wave", "Demo/Stretch", "Demo/Wave_withBall"}) {
        std::vector<uint8_t> bytes = motions.Motion(motion, error);
        // An empty result is the sign of failure; the script and any earlier motions have by then
        // already been added.
        if (bytes.empty()) return false;
        disc.Add(kArchive, std::string("data/actors/anims/") + motion + ".xsm", std::move(bytes));
    }
    // The file carries the name of the speech it belongs to, "DemoHello".
    disc.Add(kArchive, "data/actors/anims/lipsync/DemoHello.xpm", DemoMotions::LipSync());

    disc.AddSoundEvents({DemoDisc::Speech("DemoHello", kArchive, "Hello! Let's get moving."),
                         DemoDisc::Speech("DemoBye", kArchive, "Good work. See you soon."),
                         DemoDisc::Song("DemoSong", kArchive), DemoDisc::Stop("Stop_DemoSong", "DemoSong", kArchive)});

    // The first three numbers match the workout view's eye, (0, -400, 100); the next three lie 400
    // units further along +y at the same height, which gives a level view.
    disc.Add(kArchive, "data/common/cameras/script_demo.cam",
             BuildCamFile(StillCamera(0.0f, -400.0f, 100.0f, 0.0f, 0.0f, 100.0f, 10.0f)));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(scripts, "coach scripts", 50, WriteScripts);

}  // namespace disc_scripts
