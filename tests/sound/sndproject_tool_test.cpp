// fctool sound objects and sound bao on the writer's objects: a disc's loose objects and an
// archive's members, their readiness, and an image read as the factory reads it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/sound_objects.h"

namespace {

namespace so = sound_objects;

// Built from the iterator range, so zero bytes in the image are kept and do not end the string.
std::string Text(const so::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs the built tool as a process of its own; its output and exit status are all that the tests
// see of it.
CommandResult Sound(const std::string& args) { return RunCommand(std::string(FC_FCTOOL) + " sound " + args); }

// The disc holds a whole chain, event to resource to sound data, while the archive holds one event
// with a broken reference and one with none. Readiness has to follow from the references, not from
// the place an object was found in.
TEST(SndProjectTool, ObjectsOfADiscAndAnArchiveWithTheirReadiness) {
    TempDir disc;
    const so::Bytes project = so::Bao(so::kProjectKind, so::ProjectBody(so::Project()));
    disc.Write("data/sound/40000000.bao", Text(project));
    disc.Write("data/sound/10000001.bao", Text(so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(1, 0x20000001)))));
    disc.Write("data/sound/20000001.bao", Text(so::Bao(so::kResourceKind, so::ResourceBody(so::SampleResource(0x10001, 0x30000001)))));
    disc.Write("data/sound/30000001.bao", Text(so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.1))));
    // An archive whose event plays a resource nobody has.
    std::string error;
    ASSERT_TRUE(WritePakFile(disc / "music.pak",
                             {{"10000002.bao", so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(2, 0x20000009)))},
                              {"10000003.bao", so::Bao(so::kEventKind, so::EventBody(so::MakeEvent(3, 3)))}},
                             PakOptions(), error))
        << error;

    // Three ids are asked for from the loose files; the archive's events appear without being
    // named.
    const CommandResult r = Sound("objects --disc " + disc.Path() + " 10000001 20000001 30000001 --archive music.pak");
    // A missing resource is a finding and not a failure of the tool, so the status is 0 although
    // 0x10000002 cannot be played.
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    // The lines are searched one by one, so their order in the output is left open.
    EXPECT_NE(r.out.find("0x10000001 event 100 type 1 refs 0x20000001\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x20000001 resource 124\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x30000001 sounddata 6400\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x10000003 event 100 type 3 refs none\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x10000001 ready\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x10000002 missing 0x20000009\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x10000003 ready\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Atomic Resource Object 0x20000009 is required"), std::string::npos) << "the engine's message";

    // The image is cut to its first 39 bytes, and the file lies outside data/sound because this
    // command is given a path.
    disc.Write("bad.bao", Text(project).substr(0, 39));
    const std::string fctool = std::string(FC_FCTOOL) + " sound bao ";
    // The second run starts only if the first succeeds, so finding the output of the short image
    // also proves that the good image gave status 0. The non-zero status checked below is then the
    // second run's. The parentheses make one command of both, which gathers their output together.
    const CommandResult bao =
        RunCommand("(" + fctool + (disc / "data/sound/40000000.bao") + " && " + fctool + (disc / "bad.bao") + ")");
    EXPECT_NE(bao.status, 0);
    // The three lines are compared as one string, so they must follow each other directly.
    EXPECT_NE(bao.out.find("status 0x00000000\nkind 0x40000000, data 1024 bytes\nversion 0x001b0001 name length 32 keyword \"ATOMIC\"\n"),
              std::string::npos)
        << bao.out;
    // 0x80070057 is the usual invalid argument status, the refusal expected of an image that is
    // too short.
    EXPECT_NE(bao.out.find("image 39 bytes, status 0x80070057\n"), std::string::npos) << bao.out;
    EXPECT_NE(bao.out.find("Invalid object size"), std::string::npos) << bao.out;
}

}  // namespace
