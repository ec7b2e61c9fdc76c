/*
 * Computes skeletal motions from formulas instead of loading them. A pose function fills a Frame
 * with turns and offsets for one moment; Build and BuildDemoMotion call it at evenly spaced times,
 * and NewMotion turns the list of frames into key tracks relative to the bind pose. BuildMotion
 * looks names up in a fixed table, while BuildDemoMotion reads the pose, movement and kind of
 * motion out of the animation's name. The first frame decides which nodes get tracks, so a pose
 * function has to touch the same nodes at any time it is given.
 */
#include "tools/lib/anim/coach_motions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/motionevent.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_geometry.h"

namespace coach {

namespace {

constexpr double kKeysPerSecond = 30.0;
// The movements below treat Z as up and -Y as forward: Squat lowers the hips along -Z and Walk
// advances them along -Y.
const D3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// What a motion does to the nodes at one moment: per node a turn in its parent's space and an
// offset of its position, each only when the motion sets it.
class Frame {
public:
    // Holds a reference to the node list, not a copy, so the list must outlive the frame. Channels
    // have the same indices as the nodes.
    explicit Frame(const std::vector<BindNode>& nodes) : mNodes(nodes), mChannels(nodes.size()) {}

    // Turns the node about an axis of its parent's space (after the turns given before).
    void Turn(const char* node, const D3& axis, double degrees) {
        Channel& c = mChannels[Find(node)];
        // The new turn goes on the left of the product, so it acts after the earlier ones. Turns
        // about one axis add up: -60 then -20 degrees makes -80. Normalizing keeps rounding from
        // building up.
        c.turn = (AxisAngle(axis, degrees * kPi / 180.0) * c.turn).Normalize();
        // Set even for a turn of zero degrees, which is how a pose asks for a rotation track that
        // just holds the bind pose.
        c.turned = true;
    }
    // Moves the node's position by an offset in its parent's space.
    void Move(const char* node, const D3& offset) {
        Channel& c = mChannels[Find(node)];
        // Offsets add up, so a base pose and a movement on top of it can both move the same node.
        c.offset += offset;
        c.moved = true;
    }
    // A turn for each side: the right side's node turned by rightDegrees, the left side's by
    // leftDegrees ("_R" in the name becomes "_L").
    void TurnBoth(const char* rightNode, const D3& axis, double rightDegrees, double leftDegrees) {
        // The name must contain "_R". The last one is the one changed, so an earlier match in the
        // name is left alone.
        std::string left = rightNode;
        left[left.rfind("_R") + 1] = 'L';
        Turn(rightNode, axis, rightDegrees);
        Turn(left.c_str(), axis, leftDegrees);
    }

    // The flags are separate from the values because a zero turn or offset that was asked for
    // still needs its track.
    struct Channel {
        DQ turn;
        D3 offset;
        bool turned = false, moved = false;
    };
    const Channel& operator[](size_t node) const { return mChannels[node]; }

private:
    size_t Find(const char* name) const {
        for (size_t i = 0; i < mNodes.size(); ++i)
            if (mNodes[i].name == name) return i;
        return 0;  // the builder names only the coach's nodes
    }

    const std::vector<BindNode>& mNodes;
    std::vector<Channel> mChannels;
};

// Takes the time and the length in seconds and writes into a fresh frame. Tracks are created from
// what the first frame has set, so a node turned or moved only at later times would be lost.
typedef void (*PoseFunction)(double t, double length, Frame& f);

// Swings between -1 and 1, starting at 0 and reaching 1 after a quarter of the period.
double Cycle(double t, double period) { return std::sin(2.0 * kPi * t / period); }
// 0 at the ends, 1 in the middle of the period.
double Rise(double t, double period) { return 0.5 - 0.5 * std::cos(2.0 * kPi * t / period); }
// Clamps to 0..1, then starts and stops with zero speed: 0.25 gives 0.156, 0.5 gives 0.5. The
// clamp lets callers pass larger values to reach 1 early and stay there.
double Ease(double x) {
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    return x * x * (3 - 2 * x);
}

bool IsSkeletonNode(const BindNode& node) { return node.name.compare(0, 5, "mesh_") != 0; }

void Still(double, double, Frame& f, const std::vector<BindNode>& nodes) {
    // The zero turns and the zero move change no pose; they mark the channels so that these nodes
    // get tracks holding the bind pose.
    for (const BindNode& node : nodes)
        if (IsSkeletonNode(node)) f.Turn(node.name.c_str(), kX, 0.0);
    f.Move(kHips, D3());
}

void Wave(double t, double, Frame& f) {
    // The period is one second whatever the length, so the 2 s motion swings twice. The forearm
    // goes between 15 and 55 degrees, and the palm follows 0.1 s behind.
    const double w = Cycle(t, 1.0);
    f.Turn(kClavicleR, kY, 10.0);
    f.Turn(kUpperArmR, kY, 110.0);
    f.Turn(kForearmR, kY, 35.0 + 20.0 * w);
    f.Turn(kPalmR, kY, 10.0 * Cycle(t - 0.1, 1.0));
}

void Walk(double t, double, Frame& f) {
    // One cycle a second is two steps. At t = 0.25 the right thigh is at -25 degrees, the left at
    // 25, the arms swing opposite to the thighs, and the hips are at their lowest.
    const double s = Cycle(t, 1.0);
    // The hips really travel, 60 units a second, so the 2 s motion ends 120 units ahead of its
    // start instead of returning.
    f.Move(kHips, D3(0, -60.0 * t, -1.2 * Rise(t, 0.5)));
    f.Turn(kHips, kZ, 4.0 * s);
    f.Turn(kSpine1, kZ, -3.0 * s);
    f.TurnBoth(kThighR, kX, -25.0 * s, 25.0 * s);
    // The two knees are half a cycle apart: the right one bends most at 0.3 s, the left at 0.8 s,
    // each between 5 and 35 degrees.
    f.TurnBoth(kCalfR, kX, 5.0 + 30.0 * Rise(t + 0.2, 1.0), 5.0 + 30.0 * Rise(t + 0.7, 1.0));
    f.TurnBoth(kUpperArmR, kX, 20.0 * s, -20.0 * s);
    f.TurnBoth(kForearmR, kX, -15.0, -15.0);
}

void Breathe(double t, double, Frame& f) {
    // A breath takes 4 seconds whatever the motion's length. The neck turns against the three
    // spine nodes, which offsets most of their 3.5 degrees.
    const double b = Cycle(t, 4.0);
    f.Turn(kSpine1, kX, -1.5 * b);
    f.Turn(kSpine2, kX, -1.0 * b);
    f.Turn(kChest, kX, -1.0 * b);
    f.Turn(kNeck, kX, 2.5 * b);
    f.TurnBoth(kClavicleR, kY, 2.0 * b, -2.0 * b);
}

void Squat(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    f.Move(kHips, D3(0, 8.0 * s, -38.0 * s));
    // At the bottom the hip, thigh, calf and foot turns are 30, -92, 112 and -50 degrees. They add
    // up to zero, which keeps the feet flat, so changing one means adjusting another.
    f.Turn(kHips, kX, 30.0 * s);
    f.Turn(kWaist, kX, -5.0 * s);
    f.TurnBoth(kThighR, kX, -92.0 * s, -92.0 * s);
    f.TurnBoth(kCalfR, kX, 112.0 * s, 112.0 * s);
    f.TurnBoth(kFootR, kX, -50.0 * s, -50.0 * s);
    f.TurnBoth(kUpperArmR, kX, -80.0 * s, -80.0 * s);
}

void Jacks(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    // Squared below, the sine never goes negative and peaks twice: the hips rise 5 units at a
    // quarter and at three quarters of the length and are down at the start, middle and end.
    const double hop = Cycle(t, length);
    f.Move(kHips, D3(0, 0, 5.0 * hop * hop));
    f.TurnBoth(kUpperArmR, kY, 150.0 * s, -150.0 * s);
    f.TurnBoth(kThighR, kY, 12.0 * s, -12.0 * s);
    // The opposite of the thigh turns, so the feet stay level while the legs spread.
    f.TurnBoth(kFootR, kY, -12.0 * s, 12.0 * s);
}

void Lunge(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    f.Move(kHips, D3(0, -25.0 * s, -40.0 * s));
    // The front leg's -80 and 80 degrees cancel, so the right foot needs no turn of its own. The
    // left leg is the trailing one.
    f.Turn(kThighR, kX, -80.0 * s);
    f.Turn(kCalfR, kX, 80.0 * s);
    f.Turn(kThighL, kX, 10.0 * s);
    f.Turn(kCalfL, kX, 80.0 * s);
    f.Turn(kFootL, kX, -30.0 * s);
}

void ArmRaise(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    // Shoulder and upper arm share the lift: 5 and 76 degrees make 81 at the top.
    f.TurnBoth(kClavicleR, kY, 5.0 * s, -5.0 * s);
    f.TurnBoth(kUpperArmR, kY, 76.0 * s, -76.0 * s);
}

// The three poses the transitions join, as turns and a hip offset from the bind pose.
enum EPose { STAND, KNEEL, SIT, BALL };

struct PoseTurn {
    const char* node;  // a right-side node is turned on both sides
    D3 axis;
    double degrees;
};

// Kneeling and sitting turn the same nodes; standing turns none.
struct PoseShape {
    D3 hips;
    std::vector<PoseTurn> turns;
};

const PoseShape& Shape(EPose pose) {
    // The entries follow the order of EPose, which is used as the index. The zero-degree turns are
    // there on purpose: Transition takes its node list from one of the two shapes, so a node
    // missing there would not be blended, and a listed node gets a track even when it does not
    // turn.
    static const PoseShape shapes[4] = {
        {D3(), {}},
        {D3(0, 0, -45), {{kThighR, kX, 0.0}, {kCalfR, kX, 90.0}, {kFootR, kX, 60.0}, {kUpperArmR, kX, 0.0}}},
        {D3(0, 10, -80), {{kThighR, kX, -90.0}, {kCalfR, kX, 0.0}, {kFootR, kX, 0.0}, {kUpperArmR, kX, 20.0}}},
        {D3(0, 14, -34), {{kThighR, kX, -80.0}, {kCalfR, kX, 80.0}, {kFootR, kX, 0.0}, {kUpperArmR, kX, 10.0}}},
    };
    return shapes[pose % 4];
}

// A node that is not listed counts as not turned, which gives STAND, with its empty list, zero for
// all nodes.
double TurnOf(const PoseShape& shape, const char* node) {
    for (const PoseTurn& turn : shape.turns)
        if (!std::strcmp(turn.node, node)) return turn.degrees;
    return 0.0;
}

void Transition(double t, double length, Frame& f, EPose from, EPose to) {
    // Angles and hip offsets are blended, not finished rotations. Halfway from KNEEL to SIT, e is
    // 0.5: the hips are at (0, 5, -62.5), the thighs at -45 degrees and the calves at 45.
    const double e = Ease(t / length);
    const PoseShape& a = Shape(from);
    const PoseShape& b = Shape(to);
    f.Move(kHips, a.hips * (1 - e) + b.hips * e);
    // STAND lists no nodes, so a transition from it takes them from the pose it goes to.
    const PoseShape& named = a.turns.empty() ? b : a;
    for (const PoseTurn& turn : named.turns) {
        const double degrees = TurnOf(a, turn.node) * (1 - e) + TurnOf(b, turn.node) * e;
        f.TurnBoth(turn.node, turn.axis, degrees, degrees);
    }
}

// The poses are template arguments so that each pair becomes a plain function that fits
// PoseFunction and can stand in the table.
template <EPose From, EPose To>
void TransitionOf(double t, double length, Frame& f) {
    Transition(t, length, f, From, To);
}

struct MotionSpec {
    const char* name;
    double length;
    PoseFunction pose;  // null: "still"
};

// MotionNames lists these in this order, and BuildMotion takes the first entry with the requested
// name.
const MotionSpec kMotions[] = {
    {"still", 2.0, nullptr},
    {"wave", 2.0, Wave},
    {"walk", 2.0, Walk},
    {"breathe", 4.0, Breathe},
    {"squat", 2.0, Squat},
    {"jacks", 1.0, Jacks},
    {"lunge", 2.0, Lunge},
    {"armraise", 2.0, ArmRaise},
    {"stand_to_kneel", 1.5, TransitionOf<STAND, KNEEL>},
    {"kneel_to_stand", 1.5, TransitionOf<KNEEL, STAND>},
    {"stand_to_sit", 1.5, TransitionOf<STAND, SIT>},
    {"sit_to_stand", 1.5, TransitionOf<SIT, STAND>},
    {"kneel_to_sit", 1.5, TransitionOf<KNEEL, SIT>},
    {"sit_to_kneel", 1.5, TransitionOf<SIT, KNEEL>},
};

KCore::TVector3<float> ToFloat(const D3& v) {
    return KCore::TVector3<float>(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// The bind rotation turned, with w >= 0.
KCore::TQuaternion<float> KeyRotation(const DQ& turn, const KCore::TQuaternion<float>& bind) {
    // The turn is given in the parent's space, so it multiplies the bind rotation from the left.
    DQ q = (turn * DQ(bind.x, bind.y, bind.z, bind.w)).Normalize();
    // A quaternion and its negative are the same rotation, so flipping the sign changes no pose.
    if (q.w < 0) q = -q;
    return KCore::TQuaternion<float>(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                                     static_cast<float>(q.w));
}

// One sub-motion from the node's channel over every frame.
Kinema::SkeletalSubMotion* MakeSubMotion(const BindNode& node, size_t index, const std::vector<Frame>& frames,
                                         const std::vector<float>& times) {
    auto* sub = new Kinema::SkeletalSubMotion(node.name.c_str());
    if (!sub) return nullptr;
    const Kinema::LocalTransform& bind = node.bind;
    // The key count is 16 bits wide. The demo motions stay far below that: 120 s at 15 keys a
    // second is 1801 keys.
    const unsigned short numKeys = static_cast<unsigned short>(times.size());
    sub->SetBindPosePos(bind.mPosition);
    sub->SetBindPoseRot(bind.mRotation);
    // The rest pose of the sub-motion is the first frame, not the bind pose, which is stored
    // separately above.
    sub->SetPosePos(bind.mPosition + ToFloat(frames[0][index].offset));
    sub->SetPoseRot(KeyRotation(frames[0][index].turn, bind.mRotation));
    sub->SetMotionLODMaxError(-1.0f);
    // The first frame speaks for all of them here and for the rotation below. A channel that was
    // not set gets no track and keeps the pose values above.
    if (frames[0][index].moved) {
        Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
        if (track && track->SetNumKeys(numKeys)) {
            for (unsigned short k = 0; k < numKeys; ++k)
                track->SetKey(k, times[k], bind.mPosition + ToFloat(frames[k][index].offset));
            track->SetInterpolator(new Kinema::LinearInterpolator<KCore::TVector3<float>, KCore::TVector3<float>>());
            track->Init();
        }
    }
    if (frames[0][index].turned) {
        Kinema::QuaternionKeyTrack* track = sub->CreateRotTrack();
        if (track && track->SetNumKeys(numKeys)) {
            for (unsigned short k = 0; k < numKeys; ++k)
                track->SetKey(k, times[k], KeyRotation(frames[k][index].turn, bind.mRotation));
            // Rotation keys are read through a compressed form of 16-bit components, while
            // position keys are plain float vectors.
            track->SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
            track->Init();
        }
    }
    return sub;
}

// A motion of the frames: a sub-motion for every node that turns or moves.
Kinema::SkeletalMotion* NewMotion(const std::string& name, const std::vector<BindNode>& nodes,
                                  const std::vector<Frame>& frames, const std::vector<float>& times) {
    auto* motion = new Kinema::SkeletalMotion(name.c_str());
    if (!motion) return nullptr;
    // The same index is used for nodes and channels, and at least one frame must exist. Nodes that
    // were neither turned nor moved get no sub-motion.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (frames[0][i].turned || frames[0][i].moved) motion->AddSubMotion(MakeSubMotion(nodes[i], i, frames, times));
    motion->UpdateMotionLODMaxError();
    motion->UpdateMaxTime();
    return motion;
}

// The wave's events, their types registered as the game registers them.
void AddWaveEvents(Kinema::SkeletalMotion* motion) {
    Kinema::MotionEventManager* events = Kinema::gKinema->GetMotionEventManager();
    if (!events) return;
    // The types are registered before the table gets events that use them.
    events->RegisterEventType("SOUND", 1);
    events->RegisterEventType("SND_FOL", 2);
    // One time makes an instant event; two times make one with a start and an end, here from 1.0
    // to 1.2 s.
    motion->GetEventTable().AddEvent(0.5f, "SOUND", "SND_WAVE");
    motion->GetEventTable().AddEvent(1.0f, 1.2f, "SND_FOL", "SND_STEP");
}

// Keys 30 a second, or `keyIntervals` intervals over the length.
Kinema::SkeletalMotion* Build(const std::string& name, double length, PoseFunction pose, unsigned int keyIntervals = 0) {
    if (!Kinema::gKinema) return nullptr;
    const std::vector<BindNode> nodes = BindPose();
    // A length of 1.5 s gives 45 intervals and so 46 keys. At least one interval is kept, so even
    // a very short motion has a first and a last key.
    const unsigned int intervals =
        keyIntervals ? keyIntervals : std::max(1u, static_cast<unsigned int>(std::lround(length * kKeysPerSecond)));
    // At the fixed rate the keys fall on multiples of 1/30 s, so the real length is the given one
    // rounded to that grid. With keyIntervals the length is divided exactly: 2 s in 4 intervals
    // gives a key each 0.5 s.
    auto at = [&](unsigned int k) { return keyIntervals ? k * length / keyIntervals : k / kKeysPerSecond; };
    std::vector<float> times;
    std::vector<Frame> frames;
    for (unsigned int k = 0; k <= intervals; ++k) {
        times.push_back(static_cast<float>(at(k)));
        frames.emplace_back(nodes);
        if (pose)
            pose(at(k), at(intervals), frames.back());
        else
            Still(0.0, 0.0, frames.back(), nodes);
    }
    return NewMotion(name, nodes, frames, times);
}

}  // namespace

const std::vector<std::string>& MotionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const MotionSpec& spec : kMotions) list.push_back(spec.name);
        return list;
    }();
    return names;
}

Kinema::SkeletalMotion* BuildMotion(const std::string& name) {
    for (const MotionSpec& spec : kMotions) {
        if (name != spec.name) continue;
        Kinema::SkeletalMotion* motion = Build(name, spec.length, spec.pose);
        // Found by the pose function, so any table entry that uses Wave would get the events.
        if (motion && spec.pose == Wave) AddWaveEvents(motion);
        return motion;
    }
    return nullptr;
}

Kinema::SkeletalMotion* BuildStillMotion(const std::string& name, float seconds, unsigned int keyIntervals) {
    // The null pose makes Build use Still. With keyIntervals at 0 the keys come 30 a second.
    return Build(name, seconds, nullptr, keyIntervals);
}

// ---- The demo disc's motions ----------------------------------------------------------------------

namespace {

// More families of repetitions; each is at rest at t = 0 and t = length, so a repetition loops.
void March(double t, double length, Frame& f) {
    // The lift has half the period of the side swing, so each leg has one full lift. At a quarter
    // of the length the right leg is highest, at three quarters the left. The sides change where
    // the lift is zero, so nothing jumps.
    const double r = Rise(t, length / 2.0), side = Cycle(t, length);
    const double right = side > 0 ? r : 0.0, left = side < 0 ? r : 0.0;
    f.TurnBoth(kThighR, kX, -70.0 * right, -70.0 * left);
    f.TurnBoth(kCalfR, kX, 80.0 * right, 80.0 * left);
    // Each arm swings 30 degrees one way with the opposite leg and 20 the other way with its own.
    f.TurnBoth(kUpperArmR, kX, 30.0 * left - 20.0 * right, 30.0 * right - 20.0 * left);
    f.TurnBoth(kForearmR, kX, -40.0 * (left + right), -40.0 * (left + right));
    f.Move(kHips, D3(0, 0, 2.0 * r));
}

void Curl(double t, double length, Frame& f) {
    // Bends and returns once per repetition; the forearms do most of it, 120 degrees against 10
    // for the upper arms.
    const double s = Rise(t, length);
    f.TurnBoth(kForearmR, kX, -120.0 * s, -120.0 * s);
    f.TurnBoth(kUpperArmR, kX, -10.0 * s, -10.0 * s);
}

void PushUp(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    // The constant parts hold the leaning position at both ends of the repetition, and only the
    // parts with s move. The arms go from -60 to -80 degrees and back.
    f.Turn(kHips, kX, 60.0 + 10.0 * s);
    f.Move(kHips, D3(0, 0, -20.0 * s));
    f.TurnBoth(kUpperArmR, kX, -60.0 - 20.0 * s, -60.0 - 20.0 * s);
    f.TurnBoth(kForearmR, kX, -70.0 * s, -70.0 * s);
}

void Crunch(double t, double length, Frame& f) {
    const double s = Rise(t, length);
    // The bend is spread over three nodes, 20, 15 and 10 degrees, so the back curls instead of
    // folding in one place.
    f.Turn(kSpine1, kX, 20.0 * s);
    f.Turn(kSpine2, kX, 15.0 * s);
    f.Turn(kNeck, kX, 10.0 * s);
    f.TurnBoth(kUpperArmR, kX, -40.0 * s, -40.0 * s);
}

void Twist(double t, double length, Frame& f) {
    // Swings to both sides in one repetition, up to 35 degrees over the two nodes. The arms are
    // held in front without moving.
    const double s = Cycle(t, length);
    f.Turn(kWaist, kZ, 25.0 * s);
    f.Turn(kSpine1, kZ, 10.0 * s);
    f.TurnBoth(kUpperArmR, kX, -60.0, -60.0);
    f.TurnBoth(kForearmR, kX, -70.0, -70.0);
}

void Stretch(double t, double length, Frame& f) {
    // Doubling the rise makes Ease reach 1 at a quarter of the length and stay there until three
    // quarters. In 4 s that is one second up, two held and one down.
    const double s = Ease(2.0 * Rise(t, length));  // up, held, down
    f.TurnBoth(kUpperArmR, kY, 160.0 * s, -160.0 * s);
    f.Turn(kSpine2, kX, -8.0 * s);
    f.Turn(kNeck, kX, -6.0 * s);
}

// Idle details on top of breathing.
void HairFix(double t, double length, Frame& f) {
    // The same up, hold and down as in Stretch, here with the right arm alone.
    const double s = Ease(2.0 * Rise(t, length));
    f.Turn(kUpperArmR, kY, 140.0 * s);
    f.Turn(kForearmR, kY, 90.0 * s);
    f.Turn(kHead, kY, -8.0 * s);
}
void ShoeFix(double t, double length, Frame& f) {
    const double s = Ease(2.0 * Rise(t, length));
    f.Turn(kWaist, kX, 40.0 * s);
    f.Turn(kSpine1, kX, 25.0 * s);
    f.TurnBoth(kUpperArmR, kX, -50.0 * s, -50.0 * s);
}
void ShirtFix(double t, double length, Frame& f) {
    const double s = Ease(2.0 * Rise(t, length));
    f.TurnBoth(kForearmR, kX, -60.0 * s, -60.0 * s);
    f.Turn(kHead, kX, 15.0 * s);
}
void Count(double t, double length, Frame& f) {
    // Tripled, the rise reaches its top sooner, after about a fifth of the length, and the arm is
    // held until about four fifths.
    f.Turn(kUpperArmR, kX, -50.0 * Ease(3.0 * Rise(t, length)));
    // Four beats over the length, with the forearm moving between -50 and -70 degrees. It stays
    // bent at both ends.
    f.Turn(kForearmR, kX, -60.0 - 10.0 * Cycle(t, length / 4.0));
}
void TapFoot(double t, double length, Frame& f) {
    // Four taps over the length, matching the four footfalls of the family below.
    f.Turn(kFootR, kX, -15.0 * Rise(t, length / 4.0));
}
void Tired(double t, double length, Frame& f) {
    const double s = Ease(2.0 * Rise(t, length));
    f.Turn(kWaist, kX, 25.0 * s);
    f.Turn(kNeck, kX, 15.0 * s);
    f.TurnBoth(kUpperArmR, kX, -20.0 * s, -20.0 * s);
}

// Ties a word in an animation's name to a movement, which lets many names share one pose function.
struct Family {
    const char* word;  // a part of the animation's name
    PoseFunction pose;
    int footfalls;     // footfall events per repetition, evenly spread from its middle
};

// The first family whose word the name holds: an idle's among the first kIdleFamilies, any other
// name's among the rest.
constexpr size_t kIdleFamilies = 7;
// The order matters twice. The first seven entries are the idle ones, so adding one there means
// raising kIdleFamilies. Within a group the first match wins: a name with both Curl and Press gets
// Curl. The words match anywhere in the name, with case.
const Family kFamilies[] = {
    {"HairFix", HairFix, 0}, {"ShoeFix", ShoeFix, 0},   {"ShirtFix", ShirtFix, 0}, {"Count", Count, 0},
    {"TapFoot", TapFoot, 4}, {"Exhaus", Tired, 0},      {"Fatigue", Tired, 0},
    {"Jack", Jacks, 2},      {"Hops", Jacks, 2},        {"Squat", Squat, 0},     {"Lunge", Lunge, 1},
    {"Step", March, 2},      {"Knee", March, 2},        {"March", March, 2},     {"Jog", March, 2},
    {"Country", March, 2},   {"Grapevine", March, 2},   {"Box", March, 2},       {"Curl", Curl, 0},
    {"Row", Curl, 0},        {"Kickback", Curl, 0},     {"Dips", Curl, 0},       {"Press", ArmRaise, 0},
    {"Raise", ArmRaise, 0},  {"Fly", ArmRaise, 0},      {"Circles", ArmRaise, 0}, {"Reach", ArmRaise, 0},
    {"Push", PushUp, 0},     {"Plank", PushUp, 0},      {"Extension", PushUp, 0}, {"Crunch", Crunch, 0},
    {"Twist", Twist, 0},     {"Stretch", Stretch, 0},   {"Opener", Stretch, 0},  {"Salutation", Stretch, 0},
    {"Yoga", Stretch, 0},    {"Pose", Stretch, 0},      {"Corpse", Breathe, 0},  {"Wave", Wave, 0},
};

const Family* FamilyOf(const std::string& name) {
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The other name tests below do the same.
    const bool idle = name.rfind("Idle", 0) == 0;
    const size_t first = idle ? 0 : kIdleFamilies, end = idle ? kIdleFamilies : sizeof kFamilies / sizeof kFamilies[0];
    for (size_t i = first; i < end; ++i)
        if (name.find(kFamilies[i].word) != std::string::npos) return &kFamilies[i];
    return nullptr;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pose a name starts from: "IdleKneel...", "knee_turn...", "IdleSit...", "IdleBall...".
EPose PoseOfName(const std::string& name, EPose given) {
    // The longer Idle prefixes must be tested before plain "Idle", which would catch them all as
    // STAND. The given pose counts only for names with none of these prefixes.
    if (name.rfind("IdleKneel", 0) == 0 || name.rfind("knee_", 0) == 0) return KNEEL;
    if (name.rfind("IdleSit", 0) == 0) return SIT;
    if (name.rfind("IdleBall", 0) == 0) return BALL;
    if (name.rfind("Idle", 0) == 0) return STAND;
    return given;
}

EPose PoseWord(const std::string& word) {
    // Both word orders for the ball pose are accepted, and an unknown word means STAND.
    return word == "Kneel" ? KNEEL : word == "Sit" ? SIT : word == "SitBall" || word == "BallSit" ? BALL : STAND;
}

// "TransStandSitBall" -> STAND, BALL; false for another name.
bool TransitionPoses(const std::string& name, EPose& from, EPose& to) {
    if (name.rfind("Trans", 0) != 0) return false;
    const std::string rest = name.substr(5);
    for (const char* a : {"Stand", "Kneel", "BallSit", "Sit"})
        if (rest.rfind(a, 0) == 0) {
            // Whatever follows the first pose word is taken whole as the second: "StandSitBall"
            // leaves "SitBall", which is BALL and not SIT. The outputs are written only on a
            // match, so the caller's values survive a false return.
            from = PoseWord(a);
            to = PoseWord(rest.substr(std::string(a).size()));
            return true;
        }
    return false;
}

// Decided once from the name and then read by DemoPose for each key of the motion.
struct DemoFrame {
    EPose pose, to;        // base pose (and where a transition ends)
    PoseFunction family;   // the family's movement (null: none)
    double amount;         // its share: 1 for a repetition
    enum { REP, START, END, IDLE, TRANSITION, TURN } kind;
    double turn;           // degrees about Z the turn ends at (TURN)
    double turnFrom;
};

// Also applies the turns of zero degrees, so a seated or kneeling motion has tracks for all four
// listed node pairs.
void ApplyBase(const PoseShape& shape, Frame& f) {
    f.Move(kHips, shape.hips);
    for (const PoseTurn& turn : shape.turns) f.TurnBoth(turn.node, turn.axis, turn.degrees, turn.degrees);
}

void DemoPose(const DemoFrame& d, double t, double length, Frame& f) {
    // A transition sets the hips and limbs completely by itself, so the base pose and breathing
    // are not added to it.
    if (d.kind == DemoFrame::TRANSITION) {
        Transition(t, length, f, d.pose, d.to);
        return;
    }
    ApplyBase(Shape(d.pose), f);
    Breathe(t, length, f);  // a full breath over the motion: none at either end
    switch (d.kind) {
        case DemoFrame::REP:
        case DemoFrame::IDLE:
            if (d.family) d.family(t, length, f);
            break;
        // The family is run on a bent time line that goes from 0 to a quarter of the length and
        // back to 0, so the movement begins and then reverses. For Squat the middle is Rise at a
        // quarter, 0.5, which lowers the hips by 19 units instead of 38.
        case DemoFrame::START:
        case DemoFrame::END:
            // A small lead-in (or wind-down): a quarter of the family's movement there and back.
            if (d.family) d.family(0.25 * length * Rise(t, length), length, f);
            break;
        case DemoFrame::TURN: {
            // The turn starts and ends at zero speed and goes on top of any turn the base pose
            // gave the hips.
            const double e = Ease(t / length);
            f.Turn(kHips, kZ, d.turnFrom * (1 - e) + d.turn * e);
            break;
        }
        default: break;
    }
}

}  // namespace

// The given pose, 0 to 3 in the order of EPose, is used where the name does not decide it; other
// numbers mean STAND. The error text is set only for a bad length, not when the library is not
// started.
Kinema::SkeletalMotion* BuildDemoMotion(const std::string& path, float seconds, int pose, std::string* error) {
    // Keeps what follows the last slash, or the whole path when there is none.
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // Cut off before the tests for "_Rep", "_Start" and "_End", which look at the end of the name.
    // The suffix has 9 characters.
    if (EndsWith(name, "_withBall")) name.erase(name.size() - 9);
    // Written as a negation so that a length that is not a number is refused as well.
    if (!(seconds > 0.0f) || seconds > 120.0f) {
        if (error) *error = "the motion " + path + " cannot last " + std::to_string(seconds) + " s";
        return nullptr;
    }
    std::string lower = name;  // turns come in upper case too
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DemoFrame d{PoseOfName(name, pose >= 0 && pose <= 3 ? static_cast<EPose>(pose) : STAND), STAND, nullptr, 1.0,
                DemoFrame::IDLE, 0.0, 0.0};
    d.to = d.pose;
    const Family* family = FamilyOf(name);
    d.family = family ? family->pose : nullptr;
    // The first match decides: a transition, then a turn anywhere in the name, then the suffixes.
    // A name that matches none keeps the IDLE kind set above.
    if (TransitionPoses(name, d.pose, d.to)) {
        d.kind = DemoFrame::TRANSITION;
    } else if (lower.find("turn") != std::string::npos) {
        d.kind = DemoFrame::TURN;
        // Tested again in lower case, because PoseOfName recognizes "knee_" only in that spelling.
        d.pose = lower.rfind("knee_", 0) == 0 ? KNEEL : d.pose;
        // A right turn is -90 degrees about Z; without "right" in the name it is 90.
        const double side = lower.find("right") != std::string::npos ? -90.0 : 90.0;
        // A turn with "idle" in its name runs the other way: it starts turned to the side and ends
        // facing front.
        const bool back = lower.find("idle") != std::string::npos;
        d.turnFrom = back ? side : 0.0;
        d.turn = back ? 0.0 : side;
        d.family = nullptr;
    } else if (EndsWith(name, "_Rep")) {
        d.kind = name.rfind("Idle", 0) == 0 ? DemoFrame::IDLE : DemoFrame::REP;
    } else if (EndsWith(name, "_Start")) {
        d.kind = DemoFrame::START;
    } else if (EndsWith(name, "_End")) {
        d.kind = DemoFrame::END;
    }
    if (!Kinema::gKinema) return nullptr;
    // 15 keys a second keeps the exercise archives small; at least four intervals.
    const unsigned int intervals = std::max(4u, static_cast<unsigned int>(std::lround(seconds * 15.0)));
    const std::vector<BindNode> nodes = BindPose();
    std::vector<float> times;
    std::vector<Frame> frames;
    for (unsigned int k = 0; k <= intervals; ++k) {
        const double t = k * static_cast<double>(seconds) / intervals;
        // The last key takes the given length itself, not the computed time, so rounding cannot
        // make the motion a little shorter or longer than asked.
        times.push_back(k == intervals ? seconds : static_cast<float>(t));
        frames.emplace_back(nodes);
        DemoPose(d, k == intervals ? seconds : t, seconds, frames.back());
        frames.back().Move(kHips, D3());  // the root always has its place
    }
    // The motion carries the shortened name, without folders or "_withBall".
    Kinema::SkeletalMotion* motion = NewMotion(name, nodes, frames, times);
    if (!motion) return nullptr;
    // Footfalls of a repetition or an idle: SND_FOL events, spread evenly from the middle.
    const int footfalls = family && (d.kind == DemoFrame::REP || d.kind == DemoFrame::IDLE) ? family->footfalls : 0;
    if (footfalls > 0) {
        Kinema::MotionEventManager* events = Kinema::gKinema->GetMotionEventManager();
        if (events) {
            events->RegisterEventType("SOUND", 1);
            events->RegisterEventType("SND_FOL", 2);
            for (int k = 0; k < footfalls; ++k) {
                // The length is split into equal shares with a footfall in the middle of each: two
                // in 2 s come at 0.5 and 1.5 s, a single one at 1 s.
                const float at = seconds * (0.5f + k) / footfalls;
                // An instant event: one with an end fires again there, a second footfall.
                motion->GetEventTable().AddEvent(at, "SND_FOL", kFootfallEvent);
            }
        }
    }
    return motion;
}

}  // namespace coach
