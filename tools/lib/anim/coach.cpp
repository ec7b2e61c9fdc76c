/*
 * Builds a human figure as a Kinema actor from computed geometry. MakeSkeleton lays out named
 * bones in world space, and a bone's place in that list becomes its node index, which skin
 * weights, morph data, mirror sources and mesh placement rely on. Body, head and hair are made of
 * tubes, and the part tags of body and head later select bones and morph shapes. BuildCoachLevel
 * runs the steps for one level of detail: nodes first, then attributes, materials, meshes, morph
 * targets and the final deformer setup. BuildCoach attaches further levels to level 0 and repeats
 * that last step.
 */
#include "tools/lib/anim/coach.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/softskin.h"
#include "animation/library/submesh.h"
#include "tools/lib/anim/coach_geometry.h"

namespace coach {

namespace {

constexpr double kArmTilt = 14.0 * kPi / 180.0;  // the A-pose: arms this far out from vertical
constexpr unsigned int kMapDiffuse = 2;

std::string Lower(const std::string& text) {
    std::string out = text;
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The edges may come in either order; edge0 above edge1 gives a falling ramp. Smooth(153, 151,
// 152) has t = -1 / -2 = 0.5 and returns 0.25 * 2 = 0.5. The edges must differ, as their
// difference is the divisor.
double Smooth(double edge0, double edge1, double x) {
    double t = (x - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}

// Gives 1 at d = 0 and about 0.61 at d = sigma, the same on both sides. Unlike Falloff it has no
// radius at which it ends.
double Gauss(double d, double sigma) { return std::exp(-(d * d) / (2 * sigma * sigma)); }

// 1 within 0.3 x radius, falling smoothly to 0 at the radius and beyond.
double Falloff(double d, double radius) { return Smooth(radius, radius * 0.3, std::fabs(d)); }

// ---- Skeleton ---------------------------------------------------------------------------------

struct Bone {
    std::string name;
    int parent;
    D3 pos;   // bind pose, world
    DQ rot;   // bind pose, world
    D3 base;  // the bone's segment, for skin weights: from base to tip
    D3 tip;
};

// The bones in the order they were added. A parent has to be added before its children, because
// Add looks it up by name at once and AddNodes later expects the parent's node to exist.
class Skeleton {
public:
    // An empty parent name makes a root, stored as -1. Base and tip both start at the bone's
    // position, so a bone that gets neither a child elsewhere nor a SetTip stays a single point,
    // which SegmentDistance handles.
    int Add(const std::string& name, const std::string& parent, const D3& pos, const DQ& rot = DQ()) {
        bones.push_back({name, parent.empty() ? -1 : Find(parent), pos, rot, pos, pos});
        const int index = static_cast<int>(bones.size()) - 1;
        if (bones[index].parent >= 0) {
            Bone& p = bones[bones[index].parent];
            // A tip still equal to the position counts as unset. A child at the very same place,
            // such as the upper arm under an arm bone, therefore leaves it open for a later child,
            // and children after the first real one don't move it.
            if (p.tip == p.pos) p.tip = pos;  // a bone runs to its first child
        }
        return index;
    }
    // Gives the first bone of that name, or -1. SetTip, SetBase and operator[] index with the
    // result directly, so they take names that were added before.
    int Find(const std::string& name) const {
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == name) return static_cast<int>(i);
        return -1;
    }
    void SetTip(const std::string& name, const D3& tip) { bones[Find(name)].tip = tip; }
    void SetBase(const std::string& name, const D3& base) { bones[Find(name)].base = base; }
    const Bone& operator[](const std::string& name) const { return bones[Find(name)]; }

    std::vector<Bone> bones;
};

// The hand of one side: wrist position, direction down the hand, inward palm normal.
struct HandFrame {
    D3 wrist, down, across, inward;
    DQ rotation;
};

// With an arm bone, the arm hangs from it (a bone at the shoulder, child of the clavicle), so
// that turning it turns the whole arm.
void AddArm(Skeleton& s, char side, const std::string& armBone = "") {
    const double sign = side == 'R' ? -1.0 : 1.0;  // the coach's right is at -X
    const std::string R = std::string(1, side);
    // The sign differs by side so that both arms lean outward: turning (0, 0, -1) about Y by +14
    // degrees gives about (-0.24, 0, -0.97), toward the coach's right, and by -14 degrees its
    // mirror image.
    const DQ armRot = AxisAngle(D3(0, 1, 0), side == 'R' ? kArmTilt : -kArmTilt);
    const D3 down = armRot * D3(0, 0, -1);
    const D3 shoulder(sign * 18.0, 0.5, 141.0);
    s.Add("Long_Clavicle_" + R, kChest, D3(sign * 2.5, -1.0, 142.0));
    if (!armBone.empty()) s.Add(armBone, "Long_Clavicle_" + R, shoulder);
    s.Add("Long_Bicep_" + R + "01", armBone.empty() ? "Long_Clavicle_" + R : armBone, shoulder, armRot);
    // Distances are measured along the tilted arm: the upper arm is split in two halves of 14.5,
    // the elbow lies at 29 and the wrist at 55, which leaves 26 for the forearm.
    s.Add("Long_Bicep_" + R + "02", "Long_Bicep_" + R + "01", shoulder + down * 14.5, armRot);
    s.Add("Long_Forearm_" + R, "Long_Bicep_" + R + "02", shoulder + down * 29.0, armRot);

    HandFrame hand;
    hand.wrist = shoulder + down * 55.0;
    hand.down = down;
    // Across is +Y, toward the back, on both sides. Negative offsets across the hand therefore lie
    // toward the front, which is where the thumb and the finger after it sit.
    hand.across = D3(0, 1, 0);
    const D3 x = side == 'R' ? -down : down;
    const D3 outward(sign, 0, 0);
    // Outward isn't perpendicular to the tilted x, so its part along x is taken out before
    // normalizing. With x running up the right hand but down the left one, z points away from the
    // body on both sides.
    const D3 z = Normalized(outward - x * outward.Dot(x));
    hand.inward = -z;
    // The order z cross x makes the axes right-handed and gives +Y as the second axis on both
    // sides, although x is flipped between them.
    hand.rotation = FromAxes(x, z.Cross(x), z);
    s.Add("Long_Palm_" + R, "Long_Forearm_" + R, hand.wrist, hand.rotation);

    // Knuckle offsets (down the hand, across it) and joint lengths; the thumb leaves the palm's
    // front edge toward the palm side.
    struct FingerShape {
        double along, across;
        double lengths[3];
    };
    const FingerShape shapes[5] = {{2.0, -2.2, {3.4, 3.0, 2.4}},
                                   {9.0, -2.7, {4.2, 2.5, 2.0}},
                                   {9.3, -0.9, {4.6, 2.8, 2.2}},
                                   {9.0, 0.9, {4.3, 2.6, 2.0}},
                                   {8.3, 2.6, {3.4, 2.0, 1.8}}};
    for (unsigned int f = 0; f < 5; ++f) {
        const FingerShape& shape = shapes[f];
        D3 joint = hand.wrist + hand.down * shape.along + hand.across * shape.across;
        // The thumb gets a direction of its own, forward and toward the palm. The others fan out
        // in proportion to their knuckle offset: finger 1 at -2.7 leans by -2.7 * 0.03 = -0.081,
        // about 4.6 degrees to the front, and finger 4 a little less to the back.
        D3 dir = f == 0 ? Normalized(hand.down * 0.75 - hand.across * 0.55 + hand.inward * 0.35)
                        : Normalized(hand.down + hand.across * (shape.across * 0.03));
        if (f == 0) joint += hand.inward * 0.8;
        std::string parent = "Long_Palm_" + R;
        for (unsigned int j = 1; j <= 3; ++j) {
            const std::string name = FingerNode(f, j, side);
            // The joints take the palm's rotation as it is, so their local bind rotation comes out
            // as identity. The bend of a finger shows in the joint positions alone.
            s.Add(name, parent, joint, hand.rotation);
            joint += dir * shape.lengths[j - 1];
            parent = name;
        }
        // After the loop, parent names the third joint and joint is the finger's end. No child
        // follows to supply that tip, so it is set here.
        s.SetTip(parent, joint);
    }
    // The thumb is the palm's first child, so Add ended the palm at the thumb's first joint. The
    // tip is moved to the knuckle of finger 2, so that skin weights follow the middle of the hand.
    s.SetTip("Long_Palm_" + R, s[FingerNode(2, 1, side)].pos);
}

// Thigh, calf and foot get their tips from the next bone down the chain. The toe has no child, so
// its tip is set by hand.
void AddLeg(Skeleton& s, char side) {
    const double sign = side == 'R' ? -1.0 : 1.0;
    const std::string R = std::string(1, side);
    s.Add("Long_Thigh_" + R, kHips, D3(sign * 9.0, 0.0, 92.0));
    s.Add("Long_Calf_" + R, "Long_Thigh_" + R, D3(sign * 9.5, -0.8, 50.0));
    s.Add("Long_Foot_" + R, "Long_Calf_" + R, D3(sign * 10.0, 2.0, 8.0));
    s.Add("Long_Toe_" + R, "Long_Foot_" + R, D3(sign * 10.5, -11.0, 2.0));
    s.SetTip("Long_Toe_" + R, D3(sign * 10.7, -15.5, 2.0));
    s.SetBase("Long_Foot_" + R, D3(sign * 10.0, 4.5, 2.5));  // the foot's bone runs from the heel
}

// The order of the Add calls fixes the node indices. The trunk comes before the limbs because
// AddArm and AddLeg attach to kChest and kHips by name.
Skeleton MakeSkeleton(const Options& options) {
    Skeleton s;
    s.Add(kHips, "", D3(0, 0, 96));
    s.Add(kWaist, kHips, D3(0, 0.5, 102));
    s.Add(kSpine1, kWaist, D3(0, 1.0, 112));
    s.Add(kSpine2, kSpine1, D3(0, 1.0, 122));
    s.Add(kChest, kSpine2, D3(0, 0, 132));
    s.Add(kNeck, kChest, D3(0, 0.5, 146));
    s.Add(kHead, kNeck, D3(0, 0, 154));
    s.Add(kFacialRoot, kHead, D3(0, -5.0, 160));
    s.Add(kRightEye, kFacialRoot, D3(-3.3, -8.4, 162.5));
    s.Add(kLeftEye, kFacialRoot, D3(3.3, -8.4, 162.5));
    s.Add(kJaw, kFacialRoot, D3(0, -1.0, 157));
    // The face root is the head's first child and the right eye is the face root's, so Add has
    // already given both a tip that is off to the front or side. SetTip replaces those, and gives
    // the childless eyes and jaw a length.
    s.SetTip(kHead, D3(0, 0, 172));
    s.SetTip(kFacialRoot, D3(0, -9.0, 160));
    s.SetTip(kRightEye, D3(-3.3, -10.0, 162.5));
    s.SetTip(kLeftEye, D3(3.3, -10.0, 162.5));
    s.SetTip(kJaw, D3(0, -9.0, 151.5));
    // For the body model the arm bones sit inside the chain, between clavicle and upper arm, so
    // turning one moves the arm. Otherwise AddArm gets an empty name and leaves them out.
    AddArm(s, 'R', options.bodyModel ? kArmBoneR : "");
    AddArm(s, 'L', options.bodyModel ? kArmBoneL : "");
    AddLeg(s, 'R');
    AddLeg(s, 'L');
    // The body, weight and head nodes are roots at the origin without rotation, so their mesh
    // vertices can stay in the skeleton's world coordinates. The hair node hangs from the head,
    // and BuildHair subtracts the head's position to match.
    s.Add(BodyNode(options), "", D3(0, 0, 0));
    if (options.bodyModel) s.Add(WeightNode(options), "", D3(0, 0, 0));
    s.Add(HeadNode(options), "", D3(0, 0, 0));
    if (!options.bodyModel) s.Add(HairNode(options), kHead, s[kHead].pos);
    if (!options.bodyModel) {
        // Without the body model the arm bones are still added, but as leaves beside the upper
        // arms. Nodes of these names thus exist in both builds, though nothing hangs from them
        // here.
        s.Add(kArmBoneR, kClavicleR, s[kUpperArmR].pos);
        s.Add(kArmBoneL, kClavicleL, s[kUpperArmL].pos);
    }
    return s;
}

// ---- Tubes along a path -------------------------------------------------------------------------

// Values along a tube at fractions of its length: radii across (first axis) and (second axis).
struct ProfileKey {
    double t, r1, r2;
};

// A closed tube along a polyline: `rings` rings spread over the length with radii from the
// profile (linear between keys), two rounding rings and a pole at each end. The first axis of a
// ring is `reference` made perpendicular to the path.
Tube PathTube(const std::vector<D3>& path, const std::vector<ProfileKey>& profile, const D3& reference,
              unsigned int segments, unsigned int rings) {
    // One ring of the tube: its center, two unit axes across the path and the radius along each.
    struct Station {
        D3 center, a1, a2;
        double r1, r2;
    };
    // Length from the start of the path to each of its points, so that t means a fraction of the
    // length and not of the number of points. The path needs at least two points.
    std::vector<double> cumulative(1, 0.0);
    for (size_t i = 1; i < path.size(); ++i) cumulative.push_back(cumulative.back() + (path[i] - path[i - 1]).Length());
    const double total = cumulative.back();
    auto at = [&](double t, D3& center, D3& dir) {
        const double s = t * total;
        // Starting at 1 keeps i - 1 valid, and the search stops at the last segment, so t = 1
        // lands on the path's last point. A segment of zero length gives f = 0 instead of a
        // division by zero.
        size_t i = 1;
        while (i + 1 < path.size() && cumulative[i] < s) ++i;
        const double span = cumulative[i] - cumulative[i - 1];
        const double f = span > 0 ? (s - cumulative[i - 1]) / span : 0;
        center = path[i - 1] + (path[i] - path[i - 1]) * f;
        dir = Normalized(path[i] - path[i - 1]);
    };
    auto radii = [&](double t, double& r1, double& r2) {
        size_t k = 1;
        while (k + 1 < profile.size() && profile[k].t < t) ++k;
        const ProfileKey& a = profile[k - 1];
        const ProfileKey& b = profile[k];
        // Two keys at the same t give f = 0, and t outside the keys is held at the nearer one. In
        // the thigh's profile, t = 0.25 lies halfway from 8.0 at 0 to 6.8 at 0.5, which gives a
        // radius of 7.4.
        const double f = b.t > a.t ? std::min(1.0, std::max(0.0, (t - a.t) / (b.t - a.t))) : 0;
        r1 = a.r1 + (b.r1 - a.r1) * f;
        r2 = a.r2 + (b.r2 - a.r2) * f;
    };
    auto station = [&](double t) {
        Station st;
        D3 dir;
        at(t, st.center, dir);
        radii(t, st.r1, st.r2);
        // Takes the part along the path out of the reference. The reference must not run parallel
        // to the path, or nothing would be left to normalize.
        st.a1 = Normalized(reference - dir * reference.Dot(dir));
        st.a2 = dir.Cross(st.a1);
        return st;
    };
    std::vector<Station> stations;
    const Station first = station(0), last = station(1);
    // As a2 is dir x a1, the product a1 x a2 gives the path direction back, which Station doesn't
    // store.
    const D3 firstDir = first.a1.Cross(first.a2), lastDir = last.a1.Cross(last.a2);
    const double capFirst = 0.5 * (first.r1 + first.r2), capLast = 0.5 * (last.r1 + last.r2);
    // Goes from k = 2 to 1 so that the rings stay in order along the path. At k = 2 the angle is
    // 60 degrees: the ring lies 0.87 of the cap length before the start with half the radii. At 30
    // degrees it is 0.5 back with 0.87 of the radii.
    for (int k = 2; k >= 1; --k) {  // rounding rings before the start
        Station st = first;
        const double angle = k / 3.0 * kPi / 2;
        st.center = first.center - firstDir * (capFirst * std::sin(angle));
        st.r1 *= std::cos(angle);
        st.r2 *= std::cos(angle);
        stations.push_back(st);
    }
    // With a single ring there is no interval to divide by, so it is put at the start.
    for (unsigned int r = 0; r < rings; ++r) stations.push_back(station(rings > 1 ? double(r) / (rings - 1) : 0));
    for (int k = 1; k <= 2; ++k) {
        Station st = last;
        const double angle = k / 3.0 * kPi / 2;
        st.center = last.center + lastDir * (capLast * std::sin(angle));
        st.r1 *= std::cos(angle);
        st.r2 *= std::cos(angle);
        stations.push_back(st);
    }
    Tube tube;
    tube.segments = segments;
    // Counts the four rounding rings too: 6 rings asked for give 10. Code that numbers the rings
    // must use this value and not the argument.
    tube.rings = static_cast<unsigned int>(stations.size());
    // The stations are captured by copy because the tube, and this function with it, outlives the
    // local vector.
    tube.point = [stations](unsigned int ring, double angle) {
        const Station& st = stations[ring];
        return st.center + st.a1 * (st.r1 * std::cos(angle)) + st.a2 * (st.r2 * std::sin(angle));
    };
    tube.startPole = tube.endPole = true;
    // The poles lie where the rounding would reach 90 degrees: a full cap length beyond the end,
    // with the radii shrunk to zero.
    tube.startPoleAt = first.center - firstDir * capFirst;
    tube.endPoleAt = last.center + lastDir * capLast;
    return tube;
}

// What a level is built from: its detail, the resolution and the model's build.
struct Look {
    unsigned int detail = 0, resolution = 100;
    bool ivrel = false;
};

Look LookOf(const Options& options, unsigned int detail) {
    Look look;
    look.detail = detail;
    look.resolution = options.resolution;
    // An exact, case-sensitive match. Node, material and texture names are put in lower case, but
    // the choice of the shape is made on the name as given.
    look.ivrel = options.model == kModels[1];
    return look;
}

// Level 0 takes the resolution as a percentage, and other levels take half of it. At 100 percent
// the torso's 44 segments become 44 * 100 / 200 = 22 on level 1. The division rounds down, and the
// least value keeps a small count from falling to zero.
unsigned int Detail(unsigned int full, const Look& look, unsigned int least) {
    return std::max(least, full * look.resolution / (look.detail ? 200 : 100));
}

// ---- Body ---------------------------------------------------------------------------------------

enum BodyPart {
    PART_TORSO,
    PART_THIGH,
    PART_SHOE,
    PART_NECK,
    PART_UPPERARM,
    PART_FOREARM,
    PART_HAND,
    PART_FINGER,  // + finger number
    PART_CALF = PART_FINGER + 5,
    NUM_PARTS
};
// Right sides get even tags and left sides odd ones, so tag / 2 gives the part back and tag % 2
// the side. The left calf is 12 * 2 + 1 = 25, the highest of the 26 tags.
int Tag(int part, char side) { return part * 2 + (side == 'L' ? 1 : 0); }

// Gives the tag its own cell in an atlas of 8 by 4. The division cell / 8 is meant to be whole:
// tag 25 falls in column 1 and row 3, so u runs from 0.125 to 0.25 and v from 0.75 to 1.
void SetUVRect(Tube& tube, int tag) {
    const int cell = tag % 32;
    tube.u0 = (cell % 8) / 8.0;
    tube.u1 = tube.u0 + 1 / 8.0;
    tube.v0 = (cell / 8) / 4.0;
    tube.v1 = tube.v0 + 1 / 4.0;
}

// The tube is taken by value, as its UV rectangle is filled in here. The tag given to AddTube is
// what Candidates, AcrossAxis and BodyModelPart go by later.
void AddPart(MeshData& mesh, Tube tube, int tag) {
    SetUVRect(tube, tag);
    AddTube(mesh, tube, tag);
}

// The nodes whose bones a part's vertices may follow.
std::vector<std::string> Candidates(int tag) {
    const int part = tag / 2;
    const char side = tag % 2 ? 'L' : 'R';
    const std::string S(1, side);
    switch (part) {
        case PART_TORSO:
            return {kHips, kWaist, kSpine1, kSpine2, kChest, kNeck, kClavicleR, kClavicleL, kThighR, kThighL};
        case PART_NECK: return {kSpine2, kChest, kNeck, kHead};
        case PART_THIGH: return {kHips, kWaist, "Long_Thigh_" + S, "Long_Calf_" + S};
        case PART_CALF: return {"Long_Thigh_" + S, "Long_Calf_" + S, "Long_Foot_" + S, "Long_Toe_" + S};
        case PART_SHOE: return {"Long_Thigh_" + S, "Long_Calf_" + S, "Long_Foot_" + S, "Long_Toe_" + S};
        case PART_UPPERARM:
            return {kChest, "Long_Clavicle_" + S, "Long_Bicep_" + S + "01", "Long_Bicep_" + S + "02", "Long_Forearm_" + S};
        case PART_FOREARM:
            return {"Long_Bicep_" + S + "01", "Long_Bicep_" + S + "02", "Long_Forearm_" + S, "Long_Palm_" + S};
        case PART_HAND: {
            std::vector<std::string> names = {"Long_Forearm_" + S, "Long_Palm_" + S};
            for (unsigned int f = 0; f < 5; ++f) names.push_back(FingerNode(f, 1, side));
            return names;
        }
        default: {
            const unsigned int f = static_cast<unsigned int>(part - PART_FINGER);
            return {"Long_Palm_" + S, FingerNode(f, 1, side), FingerNode(f, 2, side), FingerNode(f, 3, side)};
        }
    }
}

// The projection is clamped to the segment, so points past an end measure to that end. A bone
// whose base and tip coincide counts as a point instead of dividing by zero.
double SegmentDistance(const D3& p, const D3& a, const D3& b) {
    const D3 ab = b - a;
    const double len2 = ab.SquareLength();
    double t = len2 > 0 ? (p - a).Dot(ab) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return (p - (a + ab * t)).Length();
}

// Four influences per original vertex: the part's nearest bones, weights 1 / (d^2 + 1)^2.
std::vector<std::vector<Influence>> BodyInfluences(const MeshData& mesh, const Skeleton& s) {
    std::vector<D3> originalPos(mesh.numOriginals);
    // Several vertices can share one original, for instance along a UV seam. Walking backwards
    // lets the lowest-numbered copy write last and so win.
    for (size_t v = mesh.positions.size(); v-- > 0;) originalPos[mesh.original[v]] = mesh.positions[v];
    std::vector<std::vector<Influence>> influences(mesh.numOriginals);
    // Names are turned into indices once per tag, so the vertex loop below does no string search.
    std::vector<std::vector<int>> candidates(NUM_PARTS * 2);
    for (int tag = 0; tag < NUM_PARTS * 2; ++tag)
        for (const std::string& name : Candidates(tag)) candidates[tag].push_back(s.Find(name));
    // One scratch list for every vertex: the builder runs in game blocks, whose first-fit search
    // grows with each allocation left in them.
    std::vector<Influence> all;
    for (unsigned int o = 0; o < mesh.numOriginals; ++o) {
        all.clear();
        for (int node : candidates[mesh.originalTag[o]]) {
            const Bone& bone = s.bones[node];
            // The + 1 in the weight keeps it finite for a vertex lying on the bone, where it is 1.
            // At distance 1 it is 1/4 and at distance 3 it is 1/100, so near bones dominate
            // strongly.
            const double d = SegmentDistance(originalPos[o], bone.base, bone.tip);
            all.push_back({static_cast<unsigned int>(node), 1.0 / ((d * d + 1) * (d * d + 1))});
        }
        // Heaviest first, ties in candidate order (std::stable_sort would take a buffer each time).
        for (size_t i = 1; i < all.size(); ++i)
            for (size_t j = i; j > 0 && all[j - 1].weight < all[j].weight; --j) std::swap(all[j - 1], all[j]);
        // Keeping four drops the lightest bones, since the list is sorted by now. The sum is taken
        // after the cut, so the four that remain add up to 1.
        all.resize(4);
        double sum = 0;
        for (const Influence& i : all) sum += i.weight;
        for (Influence& i : all) i.weight /= sum;
        influences[o].assign(all.begin(), all.end());
    }
    return influences;
}

// The order of the parts is a contract with BuildCoachLevel, which gives the first five (torso,
// two thighs, two shoes) the outfit material and the rest the skin. A part added in the wrong
// group would shift that split.
MeshData BuildBody(const Skeleton& s, const Look& look) {
    MeshData mesh;
    const D3 back(0, 1, 0);
    // Sub-mesh 0, the outfit: torso, thighs, shoes.
    {
        const std::vector<ProfileKey> profile = {{0.00, 8.0, 10.0},  {0.10, 10.0, 16.0}, {0.19, 10.5, 17.0},
                                                 {0.32, 9.5, 14.5},  {0.45, 9.0, 13.5},  {0.61, 10.0, 15.0},
                                                 {0.77, 10.5, 16.0}, {0.89, 9.0, 15.5},  {1.00, 6.5, 8.0}};
        // Ivrel: narrower hips and waist, broader chest and shoulders.
        std::vector<ProfileKey> shaped = profile;
        // With the reference pointing back, r1 is front to back and r2 side to side, so only the
        // width changes. The key at 0.10 goes from 16.0 to 14.88, the one at 0.61 from 15.0 to
        // 16.05.
        if (look.ivrel)
            for (ProfileKey& key : shaped) key.r2 *= key.t < 0.5 ? 0.93 : 1.07;
        // The path runs from z = 84 to 146, so the key at 0.45 lies at 84 + 0.45 * 62, about 112.
        // The rounded ends reach further, by the mean end radius: 9 below and 7.25 above.
        AddPart(mesh, PathTube({D3(0, 0.5, 84), D3(0, 0.5, 146)}, shaped, back, Detail(44, look, 8), Detail(40, look, 4)),
                Tag(PART_TORSO, 'R'));
    }
    for (char side : {'R', 'L'}) {
        const std::string S(1, side);
        const D3 hip = s["Long_Thigh_" + S].pos, knee = s["Long_Calf_" + S].pos;
        // The thigh starts 4 above the hip and ends 3 below the knee, while the calf starts 3
        // above the knee. The tubes are separate surfaces, so the overlap is what hides the joints
        // between them.
        AddPart(mesh, PathTube({hip + D3(0, 0, 4), knee + D3(0, 0, -3)}, {{0, 8.0, 8.0}, {0.5, 6.8, 6.8}, {1, 5.4, 5.4}}, back,
                               Detail(30, look, 6), Detail(26, look, 4)),
                Tag(PART_THIGH, side));
    }
    for (char side : {'R', 'L'}) {
        // The reference is +Z for the shoe, which makes r1 its half height and r2 its half width.
        // The path leads from heel to toe and drifts 0.2 outward on both sides.
        const double x = s["Long_Foot_" + std::string(1, side)].pos.x;
        AddPart(mesh, PathTube({D3(x, 5.5, 2.8), D3(x, 0, 3.6), D3(x - 0.2 * (side == 'R' ? 1 : -1), -10, 2.4)},
                               {{0, 3.2, 3.6}, {0.4, 3.9, 4.0}, {1, 2.7, 4.2}}, D3(0, 0, 1), Detail(20, look, 6),
                               Detail(14, look, 3)),
                Tag(PART_SHOE, side));
    }
    // Sub-mesh 1, the skin: neck, arms, hands, fingers, calves.
    AddPart(mesh, PathTube({D3(0, 0.5, 139), D3(0, 0.8, 156)}, {{0, 5.8, 5.8}, {1, 5.0, 5.0}}, back, Detail(24, look, 6),
                           Detail(6, look, 2)),
            Tag(PART_NECK, 'R'));
    for (char side : {'R', 'L'}) {
        const std::string S(1, side);
        const D3 shoulder = s["Long_Bicep_" + S + "01"].pos, elbow = s["Long_Forearm_" + S].pos;
        const D3 wrist = s["Long_Palm_" + S].pos;
        const D3 down = Normalized(wrist - shoulder);
        // Upper arm and forearm meet at the elbow with the same radius of 3.8, so there is no step
        // in the surface, and the rounded ends fill the joint.
        AddPart(mesh, PathTube({shoulder - down * 1.5, elbow}, {{0, 5.0, 5.2}, {0.4, 4.6, 4.8}, {1, 3.8, 3.8}}, back,
                               Detail(24, look, 6), Detail(22, look, 4)),
                Tag(PART_UPPERARM, side));
        AddPart(mesh, PathTube({elbow, wrist}, {{0, 3.8, 3.8}, {0.3, 3.9, 3.7}, {1, 2.4, 2.8}}, back, Detail(22, look, 6),
                               Detail(20, look, 4)),
                Tag(PART_FOREARM, side));
        // The palm: flat across the hand, thin toward the palm side.
        const D3 knuckles = s[FingerNode(2, 1, side)].pos;
        // The same direction as HandFrame's inward, worked out again because the skeleton doesn't
        // keep the frame. It is perpendicular to the tilted arm, so r1 becomes the thickness of
        // the palm and of the fingers.
        const D3 inward = side == 'R' ? D3(std::cos(kArmTilt), 0, -std::sin(kArmTilt))
                                      : D3(-std::cos(kArmTilt), 0, -std::sin(kArmTilt));
        AddPart(mesh, PathTube({wrist + down * 0.5, knuckles}, {{0, 1.5, 2.8}, {0.6, 1.5, 4.3}, {1, 1.2, 4.0}}, inward,
                               Detail(20, look, 6), Detail(6, look, 2)),
                Tag(PART_HAND, side));
        for (unsigned int f = 0; f < 5; ++f) {
            const D3 base = s[FingerNode(f, 1, side)].pos;
            const D3 mid = s[FingerNode(f, 2, side)].pos, end = s[FingerNode(f, 3, side)].pos;
            const D3 tip = s[FingerNode(f, 3, side)].tip;
            const double r = f == 0 ? 1.05 : f == 4 ? 0.75 : 0.85;
            // The path stops 0.8 r short of the tip because the rounded end adds its own length of
            // 0.85 r. The thumb, with r = 1.05, stops 0.84 short and gains about 0.89, so it ends
            // almost exactly at the bone's tip.
            AddPart(mesh, PathTube({base, mid, end, tip - Normalized(tip - end) * (r * 0.8)}, {{0, r, r}, {1, r * 0.85, r * 0.85}},
                                   inward, Detail(8, look, 4), Detail(8, look, 2)),
                    Tag(PART_FINGER + static_cast<int>(f), side));
        }
    }
    for (char side : {'R', 'L'}) {
        const std::string S(1, side);
        const D3 knee = s["Long_Calf_" + S].pos, ankle = s["Long_Foot_" + S].pos;
        AddPart(mesh, PathTube({knee + D3(0, 0, 3), ankle + D3(0, 0, -1)},
                               {{0, 5.4, 5.4}, {0.3, 5.9, 5.6}, {0.75, 4.0, 3.9}, {1, 3.3, 3.3}}, back,
                               Detail(26, look, 6), Detail(26, look, 4)),
                Tag(PART_CALF, side));
    }
    // Has to run before the projection and the normals below, as both are computed from the final
    // positions.
    for (D3& p : mesh.positions) p.z = std::max(p.z, 0.0);  // flat soles on the floor
    // UV set 1: a front projection of the whole figure.
    for (const D3& p : mesh.positions) {
        // Maps x from -55 to 55 onto u from 0 to 1, and z from 180 down to 0 onto v from 0 to 1,
        // so v grows toward the feet.
        mesh.uv1.push_back(0.5 + p.x / 110.0);
        mesh.uv1.push_back(1.0 - p.z / 180.0);
    }
    ComputeNormals(mesh);
    return mesh;
}

// ---- Head and hair --------------------------------------------------------------------------------

constexpr double kMouthZ = 156.3;
// In world coordinates, like the bones. The face, the hair and a body morph are all built around
// this point, so moving it moves them together, while the eyes and the jaw stay with their bones.
const D3 kHeadCenter(0, -1.0, 162.0);

// These tags overlap with those of the body: 0 is the face here but the right-hand torso tag
// there. Code that handles both kinds of mesh has to be told which one it has.
enum HeadPart { HEAD_FACE, HEAD_EYE_R, HEAD_EYE_L, HEAD_LASH_R, HEAD_LASH_L };

// Adds the face, both eyes and both lashes in this order, which PlaceHead counts on when it
// assigns materials by part number.
MeshData BuildHead(const Skeleton& s, const Look& look) {
    MeshData mesh;
    const unsigned int rings = Detail(30, look, 8), segments = Detail(40, look, 8);
    const D3 eyeR = s[kRightEye].pos, eyeL = s[kLeftEye].pos;
    // Ivrel's face is longer and narrower, with a firmer chin.
    const double width = look.ivrel ? 8.1 : 8.5, height = look.ivrel ? 12.0 : 11.5, chin = look.ivrel ? 0.9 : 0.6;
    Tube face;
    face.rings = rings;
    face.segments = segments;
    face.point = [=](unsigned int ring, double angle) {
        // Dividing by rings + 1 keeps the rings off the poles, which are vertices of their own.
        // With 30 rings the first lies at -90 + 180 / 31, about -84 degrees, and the last at +84.
        const double lat = -kPi / 2 + kPi * (ring + 1) / (rings + 1);
        const double c = std::cos(lat);
        D3 p = kHeadCenter + D3(0, 1, 0) * (10.0 * c * std::cos(angle)) + D3(-1, 0, 0) * (width * c * std::sin(angle)) +
               D3(0, 0, height * std::sin(lat));
        // Angle 0 is the back of the head and pi the face. The factor is 1 in the middle of the
        // face and 0 over the whole rear half, so the features below leave the back of the head
        // smooth.
        const double front = std::max(0.0, -std::cos(angle));
        double push = 1.6 * Gauss(p.x, 1.1) * Gauss(p.z - 159.5, 1.6);                         // nose
        push -= 1.0 * (Gauss((p - eyeR).Length(), 1.6) + Gauss((p - eyeL).Length(), 1.6));  // eye sockets
        push += 0.5 * Gauss(p.x, 2.2) * Gauss(p.z - kMouthZ, 0.8);                           // lips
        push += chin * Gauss(p.x, 2.5) * Gauss(p.z - 152.0, 1.2);                            // chin
        // The front is toward -Y, so a positive push stands out and a negative one, as at the eye
        // sockets, sinks in. The pushes are measured on the plain ellipsoid, before any of them is
        // applied.
        p.y -= push * front;
        return p;
    };
    face.startPole = face.endPole = true;
    face.startPoleAt = kHeadCenter - D3(0, 0, height);
    face.endPoleAt = kHeadCenter + D3(0, 0, height);
    AddTube(mesh, face, HEAD_FACE);
    for (int e = 0; e < 2; ++e) {
        const D3 center = e ? eyeL : eyeR;
        const double radius = 1.45;
        const unsigned int eyeRings = Detail(8, look, 4), eyeSegments = Detail(12, look, 6);
        Tube eye;
        eye.rings = eyeRings;
        eye.segments = eyeSegments;
        // Advancing toward -Y (the pupil's pole in front).
        eye.point = [=](unsigned int ring, double angle) {
            const double lat = -kPi / 2 + kPi * (ring + 1) / (eyeRings + 1);
            return center + D3(0, -1, 0) * (radius * std::sin(lat)) +
                   (D3(0, 0, 1) * std::cos(angle) + D3(-1, 0, 0) * std::sin(angle)) * (radius * std::cos(lat));
        };
        eye.startPole = eye.endPole = true;
        // The first pole lies behind the eye at +Y, matching rings that start at latitude -90
        // degrees and move forward.
        eye.startPoleAt = center + D3(0, radius, 0);
        eye.endPoleAt = center + D3(0, -radius, 0);
        AddTube(mesh, eye, e ? HEAD_EYE_L : HEAD_EYE_R);
    }
    // The eyelashes: a thin fringe along each upper lid.
    for (int e = 0; e < 2; ++e) {
        const D3 center = e ? eyeL : eyeR;
        // Points away from the nose on either side, so the fringe is mirrored and reaches slightly
        // further outward (1.9) than inward (1.7).
        const double out = e ? 1.0 : -1.0;
        Tube lash = PathTube({center + D3(-out * 1.7, -1.0, 0.7), center + D3(0, -1.7, 1.5), center + D3(out * 1.9, -1.0, 0.9)},
                             {{0, 0.12, 0.25}, {0.5, 0.15, 0.45}, {1, 0.12, 0.3}}, D3(0, -1, 0.6), Detail(8, look, 4),
                             Detail(12, look, 4));
        AddTube(mesh, lash, e ? HEAD_LASH_L : HEAD_LASH_R);
    }
    for (const D3& p : mesh.positions) {
        mesh.uv1.push_back(0.5 + p.x / 24.0);
        mesh.uv1.push_back(1.0 - (p.z - 148.0) / 28.0);
    }
    ComputeNormals(mesh);
    return mesh;
}

std::vector<std::vector<Influence>> HeadInfluences(const MeshData& mesh, const Skeleton& s) {
    std::vector<D3> originalPos(mesh.numOriginals);
    for (size_t v = mesh.positions.size(); v-- > 0;) originalPos[mesh.original[v]] = mesh.positions[v];
    const unsigned int head = s.Find(kHead), jaw = s.Find(kJaw), neck = s.Find(kNeck);
    std::vector<std::vector<Influence>> influences(mesh.numOriginals);
    for (unsigned int o = 0; o < mesh.numOriginals; ++o) {
        const int tag = mesh.originalTag[o];
        if (tag == HEAD_LASH_R || tag == HEAD_LASH_L) {
            // The lashes follow the head and not the eye bones, so a turning eye doesn't drag them
            // along.
            influences[o] = {{head, 1.0}};
            continue;
        }
        if (tag != HEAD_FACE) {
            // An eyeball moves rigidly with its own bone; any blend with the head would deform it
            // when it turns.
            influences[o] = {{static_cast<unsigned int>(s.Find(tag == HEAD_EYE_R ? kRightEye : kLeftEye)), 1.0}};
            continue;
        }
        const D3& p = originalPos[o];
        // The neck takes over fully below z = 151 and not at all above 153. The jaw's share grows
        // downward from just under the mouth, on the front only, and is multiplied by 1 -
        // neckWeight so that the two never add up to more than 1.
        const double neckWeight = Smooth(153.0, 151.0, p.z);
        const double jawWeight = Smooth(kMouthZ - 0.3, 153.5, p.z) * Smooth(-3.0, -6.0, p.y) * (1 - neckWeight);
        std::vector<Influence>& row = influences[o];
        row.push_back({head, 1 - neckWeight - jawWeight});
        if (jawWeight > 1e-4) row.push_back({jaw, jawWeight});
        if (neckWeight > 1e-4) row.push_back({neck, neckWeight});
        // The head's share is added without a test and can be about zero, so it is removed here.
        // At z = 152 and y = -7 the neck and the jaw get 0.5 each and the head 0, which leaves a
        // row of two.
        row.erase(std::remove_if(row.begin(), row.end(), [](const Influence& i) { return i.weight <= 1e-4; }), row.end());
        double sum = 0;
        for (const Influence& i : row) sum += i.weight;
        // Dropping the tiny weights takes a little off the total, so the rest is scaled back to a
        // sum of 1.
        for (Influence& i : row) i.weight /= sum;
        std::stable_sort(row.begin(), row.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    }
    return influences;
}

// The hair: an open shell over the top and back of the head, in the head node's space.
MeshData BuildHair(const Skeleton& s, const Look& look) {
    MeshData mesh;
    const unsigned int rings = Detail(14, look, 4), segments = Detail(36, look, 8);
    // Moves the head's center into the space of the hair node, which sits at the head bone: 162 -
    // 154 + 0.4 = 8.4 in z. The head bone has no rotation, so a subtraction is enough.
    const D3 center = kHeadCenter - s[kHead].pos + D3(0, 0.4, 0.4);
    Tube hair;
    hair.rings = rings;
    hair.segments = segments;
    hair.point = [=](unsigned int ring, double angle) {
        // The rim depends on the angle: -0.55 rad at the back (angle 0) and -0.55 + 1.0 = 0.45 rad
        // over the face (angle pi), which leaves the forehead free.
        const double low = -0.55 + 0.5 * (1 - std::cos(angle)) * 1.0;  // lower at the back, higher in front
        // Ring 0 lies on the rim, and the last ring stops one step short of the top, where the
        // pole closes the shell.
        const double lat = low + (kPi / 2 - low) * ring / rings;
        const double c = std::cos(lat);
        // The radii are larger than the face's (11.0 to 10.0 in depth, 12.3 to at most 12.0 in
        // height), which keeps the shell outside the scalp.
        return center + D3(0, 1, 0) * (11.0 * c * std::cos(angle)) + D3(-1, 0, 0) * (9.4 * c * std::sin(angle)) +
               D3(0, 0, 12.3 * std::sin(lat));
    };
    hair.endPole = true;
    hair.endPoleAt = center + D3(0, 0, 12.3);
    AddTube(mesh, hair, 0);
    if (look.ivrel) {  // the tail, from the crown's back down between the shoulders
        Tube tail = PathTube({center + D3(0, 9.5, 4.0), center + D3(0, 13.0, -2.0), center + D3(0, 12.5, -14.0)},
                             {{0, 2.2, 2.6}, {0.3, 2.8, 3.2}, {1, 0.8, 1.0}}, D3(1, 0, 0), Detail(12, look, 6),
                             Detail(12, look, 4));
        AddTube(mesh, tail, 1);
    }
    ComputeNormals(mesh);
    return mesh;
}

// ---- Morph targets --------------------------------------------------------------------------------

// The offset a morph gives a head vertex at full weight.
typedef std::function<D3(const D3&)> MorphOffset;

// How far a vertex moves to close the eye at `eye`. Vertices more than 1.0 behind the eye's center
// stay put, so the rest of the head isn't affected.
D3 LidOffset(const D3& p, const D3& eye) {
    if (p.y > eye.y + 1.0) return D3();
    const double dz = p.z - eye.z;
    const double across = Falloff(p.x - eye.x, 3.0);
    if (dz > -0.3 && dz < 3.2) {
        // Up to 1.8 above the eye, a vertex in line with it ends at 0.2 below the center whatever
        // its start: at dz = 1.0 it moves by -1.2. The shift in -Y carries the lid in front of the
        // eyeball, and the effect fades out toward dz = 3.2.
        const double f = across * Smooth(3.2, 1.8, dz);
        return D3(0, -0.9 * f, -(dz + 0.2) * f);
    }
    // The lower lid comes up by at most 0.35 and fades to nothing at 2.0 below the center.
    if (dz <= -0.3 && dz > -2.0) return D3(0, 0, 0.35 * across * Smooth(-2.0, -0.8, dz));
    return D3();
}

// Side is -1 for the right corner of the mouth and 1 for the left. The corner, 2.4 from the
// middle, goes outward, a little back and mostly up, by amounts that fade with the distance from
// it.
D3 Corner(const D3& p, double side) {
    const double g = Falloff(p.x - side * 2.4, 2.2) * Falloff(p.z - kMouthZ, 1.8) * Smooth(-3.0, -7.0, p.y);
    return D3(side * 0.5 * g, 0.3 * g, 0.9 * g);
}

// A mask from 0 to 1 around the mouth. The last factor is 0 behind y = -3, since the back of the
// head shares the same x and z and would otherwise move too.
double MouthRegion(const D3& p, double width, double height) {
    return Falloff(p.x, width) * Falloff(p.z - kMouthZ, height) * Smooth(-3.0, -7.0, p.y);
}

struct MorphSpec {
    const char* name;
    // A combination of PHONEMESET bits; 0 ties the target to no phoneme.
    unsigned int phonemeSets;
    MorphOffset offset;  // null: no mesh offsets
};

// The eye positions are captured by copy, so the offsets don't depend on the skeleton afterwards.
// An entry with a null offset is turned into a rotation of the jaw bone by AddMorphTargets.
std::vector<MorphSpec> MorphSpecs(const Skeleton& s) {
    const D3 eyeR = s[kRightEye].pos, eyeL = s[kLeftEye].pos;
    return {
        {kMorphBlink, 0, [=](const D3& p) { return LidOffset(p, eyeR) + LidOffset(p, eyeL); }},
        {kMorphSmile, 0, [](const D3& p) { return Corner(p, -1) + Corner(p, 1); }},
        {kMorphWink, 0, [=](const D3& p) { return LidOffset(p, eyeL); }},
        {kMorphMBP, Kinema::PMorphTarget::PHONEMESET_M_B_P_X,
         [](const D3& p) { return D3(0, 0.15, -(p.z - kMouthZ) * 0.55) * MouthRegion(p, 3.2, 1.6); }},
        {kMorphAA, Kinema::PMorphTarget::PHONEMESET_AA_AO_OW,
         [](const D3& p) {
             // Selects the lower lip and what lies below it: 0 from 0.2 above the mouth line, 1
             // from 0.6 under it, fading out further down. The upper lip therefore stays while the
             // mouth opens.
             const double below = Smooth(kMouthZ + 0.2, kMouthZ - 0.6, p.z) * Falloff(p.z - (kMouthZ - 1.5), 3.0);
             return D3(0, 0.4, -1.8) * (Falloff(p.x, 3.2) * below * Smooth(-3.0, -7.0, p.y));
         }},
        {kMorphJaw, 0, nullptr},
        {kMorphRest, Kinema::PMorphTarget::PHONEMESET_NEUTRAL_POSE,
         [](const D3& p) { return D3(0, 0.3, -(p.z - kMouthZ) * 0.3) * MouthRegion(p, 3.0, 1.4); }},
        {kMorphEE, Kinema::PMorphTarget::PHONEMESET_IH_AE_AH_EY_AY_H | Kinema::PMorphTarget::PHONEMESET_IY_EH_Y,
         [](const D3& p) { return D3(p.x * 0.22, 0.2, p.z < kMouthZ ? -0.6 : 0.2) * MouthRegion(p, 3.6, 1.8); }},
        {kMorphOO,
         Kinema::PMorphTarget::PHONEMESET_AW | Kinema::PMorphTarget::PHONEMESET_UW_UH_OY | Kinema::PMorphTarget::PHONEMESET_W,
         [](const D3& p) { return D3(-p.x * 0.3, -0.6, p.z < kMouthZ ? -0.3 : 0.0) * MouthRegion(p, 3.4, 1.8); }},
        {kMorphTH,
         Kinema::PMorphTarget::PHONEMESET_N_NG_CH_J_DH_D_G_T_K_Z_ZH_TH_S_SH | Kinema::PMorphTarget::PHONEMESET_L_EL |
             Kinema::PMorphTarget::PHONEMESET_R_ER,
         [](const D3& p) { return D3(0, 0.1, p.z < kMouthZ ? -0.5 : 0.1) * MouthRegion(p, 3.2, 1.8); }},
        {kMorphFV, Kinema::PMorphTarget::PHONEMESET_F_V,
         [](const D3& p) { return D3(0, 0.5, p.z < kMouthZ ? 0.3 : 0.0) * MouthRegion(p, 3.0, 1.5); }},
    };
}

// Stores a offset over a range in 16 bits, nearest.
unsigned short Encode16(double v, double minimum, double maximum) {
    // Maps minimum to 0 and maximum to 65535, with values outside held at the ends. In a range of
    // -1 to 1, 0 becomes 32767.5 and rounds to 32768. The maximum must lie above the minimum,
    // which AddDeformData makes sure of.
    const double f = std::round((v - minimum) / (maximum - minimum) * 65535.0);
    return static_cast<unsigned short>(f < 0 ? 0 : f > 65535 ? 65535 : f);
}
unsigned char Encode8(double v) {
    // The range is fixed at -1 to 1: -1 gives 0, 1 gives 255 and 0 gives 127.5, rounded to 128.
    // Larger components are held at the ends.
    const double f = std::round((v + 1.0) / 2.0 * 255.0);
    return static_cast<unsigned char>(f < 0 ? 0 : f > 255 ? 255 : f);
}

// The vertices of a mesh a target moves (to `moved`), as one deform data of the node, and its
// pass in the node's morph deformer. Nothing when no vertex moves.
void AddDeformData(Kinema::PMorphTargetStandard* target, const MeshData& mesh, const std::vector<D3>& baseNormals,
                   const std::vector<D3>& moved, unsigned int node, Kinema::PMorphMeshDeformer* deformer) {
    const std::vector<D3> movedNormals = OriginalNormals(mesh, moved);
    std::vector<unsigned int> vertices;
    // Starting both at 0 keeps zero inside the range, so a vertex with no movement along some axis
    // can still be stored.
    double minimum = 0, maximum = 0;
    for (unsigned int v = 0; v < moved.size(); ++v) {
        const D3 d = moved[v] - mesh.positions[v];
        const D3 dn = movedNormals[mesh.original[v]] - baseNormals[mesh.original[v]];
        // A vertex that stays in place is kept if its normal turns, as happens next to the moved
        // area; without it the shading would show a seam there.
        if (d.Length() < 1e-4 && dn.Length() < 2e-3) continue;
        vertices.push_back(v);
        minimum = std::min({minimum, d.x, d.y, d.z});
        maximum = std::max({maximum, d.x, d.y, d.z});
    }
    if (vertices.empty()) return;
    // If only normals change, the range is empty and Encode16 would divide by zero, so it is
    // widened to 0.001.
    if (maximum - minimum < 1e-3) maximum = minimum + 1e-3;
    target->ReserveDeformDatas(target->GetNumDeformDatas() + 1);
    auto* data = new Kinema::PMorphTargetStandard::DeformData(node, static_cast<unsigned int>(vertices.size()));
    if (!data) return;
    data->mMinValue = static_cast<float>(minimum);
    data->mMaxValue = static_cast<float>(maximum);
    // The differences are worked out a second time because the encoding needs the range, which is
    // known only after the first pass over the vertices.
    for (unsigned int k = 0; k < data->mNumVerts; ++k) {
        const unsigned int v = vertices[k];
        const D3 d = moved[v] - mesh.positions[v];
        const D3 dn = movedNormals[mesh.original[v]] - baseNormals[mesh.original[v]];
        Kinema::PMorphTargetStandard::VertexDelta& delta = data->mDeltas[k];
        delta.mPosition.x = Encode16(d.x, minimum, maximum);
        delta.mPosition.y = Encode16(d.y, minimum, maximum);
        delta.mPosition.z = Encode16(d.z, minimum, maximum);
        delta.mNormal.x = Encode8(dn.x);
        delta.mNormal.y = Encode8(dn.y);
        delta.mNormal.z = Encode8(dn.z);
        delta.mTangent.x = delta.mTangent.y = delta.mTangent.z = Encode8(0);
        // The number of the mesh vertex and not of its original, so copies of one original along a
        // seam each have a delta of their own.
        delta.mVertexNr = v;
    }
    target->AddDeformData(data);
    // Must follow AddDeformData: the pass names its data by index, and the data just added is the
    // last. Without a deformer the data is stored but no pass is made.
    if (deformer) deformer->AddDeformPass(Kinema::PMorphMeshDeformer::DeformPass(target, target->GetNumDeformDatas() - 1));
}

// Targets into the setup of the actor's level 0 and passes into the head's morph deformer.
void AddMorphTargets(Kinema::Actor* actor, const Skeleton& s, const MeshData& head, unsigned int headNode,
                     Kinema::PMorphMeshDeformer* deformer) {
    // Creates the setup when there is none and otherwise appends to what is there.
    if (actor->GetMorphSetup(0).IsNull()) actor->SetMorphSetup(0, KCore::Pointer<Kinema::PMorphSetup>(new Kinema::PMorphSetup()));
    Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
    if (!setup) return;
    const std::vector<D3> baseNormals = OriginalNormals(head, head.positions);
    for (const MorphSpec& spec : MorphSpecs(s)) {
        auto* target = new Kinema::PMorphTargetStandard(spec.name);
        if (!target) continue;
        target->SetPhonemeSets(spec.phonemeSets);
        setup->AddMorphTarget(target);
        if (!spec.offset) {
            Kinema::PMorphTargetStandard::Transformation open;
            // A quaternion holds half the angle, hence 0.13 for a turn of 0.26.
            open.mRotation = KCore::TQuaternion<float>(std::sin(0.13f), 0, 0, std::cos(0.13f));  // 0.26 rad about X
            open.mNodeIndex = static_cast<unsigned int>(s.Find(kJaw));
            target->ReserveTransformations(1);
            target->AddTransformation(open);
            continue;
        }
        std::vector<D3> moved = head.positions;
        // Only face vertices are moved. Eyes and lashes lie within reach of the lid offsets too
        // and would be deformed without the test on the tag.
        for (size_t v = 0; v < moved.size(); ++v)
            if (head.originalTag[head.original[v]] == HEAD_FACE) moved[v] += spec.offset(moved[v]);
        AddDeformData(target, head, baseNormals, moved, headNode, deformer);
    }
}

// ---- Body model ------------------------------------------------------------------------------------

// A body vertex's offset from its part's axis (zero for hands, fingers and shoes), so that a
// target can thicken a part without moving it.
D3 AcrossAxis(const Skeleton& s, const D3& p, int tag) {
    const int part = tag / 2;
    const std::string S(1, tag % 2 ? 'L' : 'R');
    D3 a, b;
    switch (part) {
        case PART_TORSO: a = D3(0, 0.5, 80), b = D3(0, 0.5, 146); break;
        case PART_NECK: a = D3(0, 0.5, 139), b = D3(0, 0.8, 156); break;
        case PART_THIGH: a = s["Long_Thigh_" + S].pos, b = s["Long_Calf_" + S].pos; break;
        case PART_CALF: a = s["Long_Calf_" + S].pos, b = s["Long_Foot_" + S].pos; break;
        case PART_UPPERARM: a = s["Long_Bicep_" + S + "01"].pos, b = s["Long_Forearm_" + S].pos; break;
        case PART_FOREARM: a = s["Long_Forearm_" + S].pos, b = s["Long_Palm_" + S].pos; break;
        default: return D3();
    }
    const D3 ab = b - a;
    double t = (p - a).Dot(ab) / ab.SquareLength();
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return p - (a + ab * t);
}

// 1 inside [from, to] in z, easing to 0 over `edge` outside it.
double Band(double z, double from, double to, double edge) { return Smooth(from - edge, from, z) * Smooth(to + edge, to, z); }

// A body-model target's offset of a vertex at p of a part (tag; -1 for the head).
typedef std::function<D3(const D3& p, int tag)> BodyOffset;

// Pairs the names in kBodyMorphs with their shapes by position, so a change of order there would
// swap the shapes. Thickening scales the offset from the axis: a thigh vertex 6 from it moves out
// by 6 * 0.12 = 0.72 under the first target.
std::vector<std::pair<const char*, BodyOffset>> BodyMorphOffsets(const Skeleton& s) {
    // Holds the skeleton by reference, and the returned functions carry a copy of this lambda, so
    // the skeleton has to outlive them.
    auto across = [&s](const D3& p, int tag) { return tag < 0 ? D3() : AcrossAxis(s, p, tag); };
    // The test for a negative tag is needed because -1 / 2 is 0 in C++, which is PART_TORSO; the
    // head would otherwise pass for the torso.
    auto is = [](int tag, std::initializer_list<int> parts) {
        for (int part : parts)
            if (tag >= 0 && tag / 2 == part) return true;
        return false;
    };
    return {
        {kBodyMorphs[0], [=](const D3& p, int tag) { return across(p, tag) * 0.12; }},
        {kBodyMorphs[1], [](const D3& p, int) { return D3(0, 0, p.z * 0.1); }},
        {kBodyMorphs[2], [](const D3& p, int tag) { return tag < 0 ? (p - kHeadCenter) * 0.2 : D3(); }},
        {kBodyMorphs[3], [=](const D3& p, int tag) { return is(tag, {PART_NECK}) ? across(p, tag) * 0.45 : D3(); }},
        {kBodyMorphs[4],
         [=](const D3& p, int tag) {
             const D3 a = across(p, tag);
             // Band is 1 from z = 122 to 140 and fades to 0 at 116 and 146, so the change blends
             // into the rest of the torso. The z component is 0 to keep the vertices at their
             // height.
             return is(tag, {PART_TORSO}) ? D3(a.x * 0.3, a.y * 0.12, 0) * Band(p.z, 122, 140, 6) : D3();
         }},
        {kBodyMorphs[5],
         [=](const D3& p, int tag) { return is(tag, {PART_UPPERARM, PART_FOREARM}) ? across(p, tag) * 0.45 : D3(); }},
        {kBodyMorphs[6], [=](const D3& p, int tag) { return across(p, tag) * -0.15; }},
        {kBodyMorphs[7],
         [=](const D3& p, int tag) {
             const D3 a = across(p, tag);
             return is(tag, {PART_TORSO}) ? D3(a.x * 0.35, a.y * 0.3, 0) * Band(p.z, 100, 114, 7) : D3();
         }},
        {kBodyMorphs[8],
         [=](const D3& p, int tag) {
             const D3 a = across(p, tag);
             if (is(tag, {PART_TORSO})) return D3(a.x * 0.35, a.y * 0.15, 0) * Band(p.z, 80, 96, 6);
             // The share of p.x has the sign of the side, so it pushes both thighs outward in
             // addition to thickening them.
             if (is(tag, {PART_THIGH})) return (a * 0.25 + D3(p.x * 0.08, 0, 0)) * Band(p.z, 84, 96, 14);
             return D3();
         }},
        {kBodyMorphs[9], [=](const D3& p, int tag) { return is(tag, {PART_THIGH, PART_CALF}) ? across(p, tag) * 0.35 : D3(); }},
        {kBodyMorphs[10],
         [=](const D3& p, int tag) {
             const D3 a = across(p, tag);
             // Only vertices in front of the axis (a.y below 0) move, and straight forward, so the
             // back and the width stay as they are.
             return is(tag, {PART_TORSO}) && a.y < 0 ? D3(0, a.y * 0.5, 0) * Band(p.z, 90, 108, 6) : D3();
         }},
    };
}

// The body-model part (kBodyParts) of a body triangle around c on a part of the coach's body.
unsigned int BodyModelPart(const D3& c, int tag) {
    enum { LEGS, GLUTES, STOMACH, BREASTS, SHOULDERS, ARMS, WEIGHT, BACK };
    const int part = tag / 2;
    if (part == PART_THIGH || part == PART_CALF || part == PART_SHOE) return LEGS;
    if (part == PART_NECK) return SHOULDERS;
    if (part != PART_TORSO) return ARMS;
    if (c.z > 136) return SHOULDERS;
    const bool front = c.y < 0.5;
    if (c.z < 98) return front ? STOMACH : GLUTES;
    if (!front) return BACK;
    return c.z < 118 ? STOMACH : BREASTS;
}

// The mesh regrouped into one mesh part per class (classes in order, empty ones left out), each
// copying the vertices its triangles use; originals, their tags and normals are kept.
MeshData GroupTriangles(const MeshData& mesh, unsigned int numClasses,
                        const std::function<unsigned int(const D3& centroid, int tag)>& classOf) {
    MeshData out;
    out.originalTag = mesh.originalTag;
    out.numOriginals = mesh.numOriginals;
    const bool twoSets = !mesh.uv1.empty();
    for (unsigned int cls = 0; cls < numClasses; ++cls) {
        // Starts afresh for each class, so a vertex used by triangles of two classes is copied
        // into both. The copies keep the same original, and with it the same normal and skin
        // weights, so the surface stays closed at the border.
        std::vector<int> remap(mesh.positions.size(), -1);
        // The part's tag becomes the class number here, while originalTag still holds the body
        // tags. The two counts are filled in once the triangles are collected.
        MeshData::Part group{static_cast<unsigned int>(out.positions.size()), 0, static_cast<unsigned int>(out.indices.size()),
                             0, static_cast<int>(cls)};
        for (const MeshData::Part& part : mesh.parts)
            for (unsigned int i = part.firstIndex; i + 2 < part.firstIndex + part.numIndices; i += 3) {
                const unsigned int* t = &mesh.indices[i];
                const D3 c = (mesh.positions[t[0]] + mesh.positions[t[1]] + mesh.positions[t[2]]) * (1.0 / 3.0);
                // The centroid decides for the whole triangle, so triangles are never split and a
                // border follows their edges.
                if (classOf(c, part.tag) != cls) continue;
                for (int k = 0; k < 3; ++k) {
                    const unsigned int v = t[k];
                    if (remap[v] < 0) {
                        remap[v] = static_cast<int>(out.positions.size());
                        out.positions.push_back(mesh.positions[v]);
                        out.normals.push_back(mesh.normals[v]);
                        out.uv0.insert(out.uv0.end(), {mesh.uv0[2 * v], mesh.uv0[2 * v + 1]});
                        if (twoSets) out.uv1.insert(out.uv1.end(), {mesh.uv1[2 * v], mesh.uv1[2 * v + 1]});
                        out.original.push_back(mesh.original[v]);
                    }
                    out.indices.push_back(static_cast<unsigned int>(remap[v]));
                }
            }
        group.numVertices = static_cast<unsigned int>(out.positions.size()) - group.firstVertex;
        group.numIndices = static_cast<unsigned int>(out.indices.size()) - group.firstIndex;
        // A class without triangles hasn't added vertices either, so leaving it out leaves no gap.
        // The index of a part can then differ from its class number.
        if (group.numIndices) out.parts.push_back(group);
    }
    return out;
}

// The "weight" shell: a translucent layer around the waist and hips that stands out of the
// torso at the sides only (in front and behind it stays inside the body).
MeshData BuildWeightShell(const Look& look) {
    MeshData mesh;
    AddPart(mesh,
            PathTube({D3(0, 0.5, 88), D3(0, 0.5, 116)}, {{0.0, 7.0, 19.0}, {0.45, 7.5, 17.5}, {1.0, 7.0, 16.0}}, D3(0, 1, 0),
                     Detail(32, look, 8), Detail(16, look, 4)),
            Tag(PART_TORSO, 'R'));
    ComputeNormals(mesh);
    return mesh;
}

// One mesh a body-model target moves: its data, node, the part tag of each original vertex (-1:
// the head) and its morph deformer.
struct MorphedMesh {
    // Borrowed: the mesh data has to live until the targets are built.
    const MeshData* mesh;
    unsigned int node;
    bool head;
    Kinema::PMorphMeshDeformer* deformer;
};

void AddBodyMorphTargets(Kinema::Actor* actor, const Skeleton& s, const std::vector<MorphedMesh>& meshes) {
    if (actor->GetMorphSetup(0).IsNull()) actor->SetMorphSetup(0, KCore::Pointer<Kinema::PMorphSetup>(new Kinema::PMorphSetup()));
    Kinema::PMorphSetup* setup = actor->GetMorphSetup(0).GetPointer();
    if (!setup) return;
    std::vector<std::vector<D3>> baseNormals;
    // The undeformed normals don't depend on the target, so they are computed once per mesh and
    // reused for all targets.
    for (const MorphedMesh& m : meshes) baseNormals.push_back(OriginalNormals(*m.mesh, m.mesh->positions));
    for (const auto& morph : BodyMorphOffsets(s)) {
        auto* target = new Kinema::PMorphTargetStandard(morph.first);
        if (!target) continue;
        setup->AddMorphTarget(target);
        for (size_t i = 0; i < meshes.size(); ++i) {
            const MeshData& mesh = *meshes[i].mesh;
            std::vector<D3> moved = mesh.positions;
            // The head's own tags would be read as body parts here, so it passes -1 instead.
            // Unlike in AddMorphTargets, eyes and lashes move along with the face.
            for (size_t v = 0; v < moved.size(); ++v)
                moved[v] += morph.second(moved[v], meshes[i].head ? -1 : mesh.originalTag[mesh.original[v]]);
            AddDeformData(target, mesh, baseNormals[i], moved, meshes[i].node, meshes[i].deformer);
        }
    }
}

// ---- Assembly -------------------------------------------------------------------------------------

const char* const kMaterialSuffix[NUM_MATERIALS] = {"outfit", "skin", "face", "eyes", "hair", "eyelashes"};
const char* const kTextureSuffix[NUM_MATERIALS] = {"outfit", "skin",          "face",
                                                   "eyes",   "hair_alpha_01", "lash_alpha_01"};

void AddMaterials(Kinema::Actor* actor, const Options& options) {
    const int count = NUM_MATERIALS + (options.bodyModel ? 8 : 0);
    actor->ReserveMaterials(0, static_cast<unsigned int>(count));
    // The order matters, as sub-meshes refer to materials by number: the level's own come first,
    // then the body parts at NUM_MATERIALS plus their class.
    for (int m = 0; m < count; ++m) {
        const std::string name = m < NUM_MATERIALS ? MaterialName(options, static_cast<EMaterial>(m)) : kBodyParts[m - NUM_MATERIALS];
        auto* material = new Kinema::StandardMaterial(name.c_str());
        if (!material) continue;
        material->mAmbient = KCore::TRGBAColor<float>(0.3f, 0.3f, 0.3f, 1.0f);
        material->mDiffuse = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
        material->mSpecular = KCore::TRGBAColor<float>(0.2f, 0.2f, 0.2f, 1.0f);
        material->mEmissive = KCore::TRGBAColor<float>(0.0f, 0.0f, 0.0f, 1.0f);
        material->mShine = m == MATERIAL_EYES ? 60.0f : 10.0f;
        // The hair is an open shell whose inner side shows at the rim, and the lashes are thin, so
        // both are drawn from both sides.
        material->mDoubleSided = m == MATERIAL_HAIR || m == MATERIAL_LASHES;
        // The body parts' materials, after the level's own, take the level's textures in turn.
        const std::string texture = CoachTextureName(options, static_cast<EMaterial>(m % NUM_MATERIALS));
        material->AddLayer(Kinema::StandardMaterialLayer(kMapDiffuse, texture.c_str(), 1.0f));
        actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(material));
    }
}

// The bind pose in each node's parent space (a root's in the actor's).
std::vector<BindNode> LocalBindPose(const Skeleton& s) {
    std::vector<BindNode> nodes;
    nodes.reserve(s.bones.size());
    for (const Bone& bone : s.bones) {
        DQ rot = bone.rot;
        D3 pos = bone.pos;
        if (bone.parent >= 0) {
            const Bone& parent = s.bones[bone.parent];
            // For a unit quaternion the conjugate is the inverse. The forearm lies 14.5 down the
            // tilted arm from its parent; undoing the tilt turns that offset into (0, 0, -14.5).
            const DQ inverse = parent.rot.Conjugate();
            rot = (inverse * bone.rot).Normalize();
            pos = inverse * (bone.pos - parent.pos);
        }
        // Turns rounding noise such as 1e-17, and negative zero, into a plain 0.
        auto clean = [](double v) { return static_cast<float>(std::fabs(v) < 1e-9 ? 0.0 : v); };
        nodes.push_back({bone.name, bone.parent,
                         Kinema::LocalTransform(KCore::TVector3<float>(clean(pos.x), clean(pos.y), clean(pos.z)),
                                                KCore::TQuaternion<float>(float(rot.x), float(rot.y), float(rot.z),
                                                                          float(rot.w)))});
    }
    return nodes;
}

// Nodes and the bind pose, as the importer's node records make them.
void AddNodes(Kinema::Actor* actor, const Skeleton& s) {
    Kinema::TransformData& bindPose = actor->GetTransformData();
    const std::vector<BindNode> nodes = LocalBindPose(s);
    const unsigned int n = static_cast<unsigned int>(nodes.size());
    // Nodes and transforms are sized first because the loop writes both by index.
    actor->SetNumNodes(n);
    bindPose.SetNumTransforms(n);
    for (unsigned int i = 0; i < n; ++i) {
        auto* node = new Kinema::Node(nodes[i].name.c_str(), actor);
        node->SetNodeIndex(i);
        if (nodes[i].parent >= 0) {
            node->SetParentIndex(static_cast<unsigned int>(nodes[i].parent));
            // Works because a parent stands before its children in the list, so its node was set
            // in an earlier round.
            actor->GetNode(static_cast<unsigned int>(nodes[i].parent))->AddChild(i);
        } else {
            actor->AddRootNode(i);
        }
        bindPose.GetOrgTransforms()[i] = nodes[i].bind;
        bindPose.GetLocalTransforms()[i] = nodes[i].bind;
        actor->SetNode(i, node);
    }
}

void AddSkeletonDetails(Kinema::Actor* actor, const Skeleton& s, const Options& options) {
    auto* limits = new Kinema::NodeLimitAttribute();
    if (limits) {
        limits->mRotationMin = KCore::TVector3<float>(-0.6f, -0.35f, -1.1f);
        limits->mRotationMax = KCore::TVector3<float>(0.5f, 0.35f, 1.1f);
        // Equal limits of 1 leave no room for scaling.
        limits->mScaleMin = limits->mScaleMax = KCore::TVector3<float>(1, 1, 1);
        limits->mFlags = 0x38;  // the rotation is limited on all three axes
        actor->GetNode(s.Find(kHead))->AddAttribute(limits);
    }
    // The 30 places are 2 sides times 5 fingers times 3 joints, which is how often the loops below
    // run.
    auto* fingers = new Kinema::NodeGroup(kFingerGroup, 30, true);
    if (fingers) {
        unsigned short k = 0;
        for (char side : {'R', 'L'})
            for (unsigned int f = 0; f < 5; ++f)
                for (unsigned int j = 1; j <= 3; ++j)
                    fingers->SetNode(k++, static_cast<unsigned short>(s.Find(FingerNode(f, j, side))));
        actor->AddNodeGroup(fingers);
    }
    // For each node, the index of the node on the other side, used as the source of its motion
    // when mirrored: Long_Bicep_L02 gets Long_Bicep_R02. Nodes in the middle keep their own index.
    unsigned short* sources = actor->AllocateNodeMotionSources();
    for (unsigned int i = 0; sources && i < s.bones.size(); ++i) {
        std::string partner = s.bones[i].name;
        if (partner == kRightEye) partner = kLeftEye;
        else if (partner == kLeftEye) partner = kRightEye;
        else if (partner == kArmBoneR) partner = kArmBoneL;
        else if (partner == kArmBoneL) partner = kArmBoneR;
        else if (partner.compare(0, 5, "Long_") == 0) {
            // The side is the letter after the last '_' ("Long_Ring1_R", "Long_Bicep_L02").
            const size_t side = partner.rfind('_') + 1;
            if (partner[side] == 'R') partner[side] = 'L';
            else if (partner[side] == 'L') partner[side] = 'R';
        }
        // A partner name that isn't in the skeleton falls back to the node itself.
        const int index = s.Find(partner);
        sources[i] = static_cast<unsigned short>(index >= 0 ? index : static_cast<int>(i));
    }
    // Not each of these nodes is in both builds: the weight shell belongs to the body model and
    // the hair to the other one, hence the test before use.
    for (const std::string& name : {BodyNode(options), WeightNode(options), HeadNode(options), HairNode(options)})
        if (s.Find(name) >= 0) actor->GetNode(static_cast<unsigned int>(s.Find(name)))->SetIncludeInBoundsCalc(false);
}

// Puts a mesh on a node's level 0, with a stack holding the skinning deformer when skinned.
Kinema::MeshDeformerStack* PlaceMesh(Kinema::Actor* actor, unsigned int nodeIndex, Kinema::Mesh* mesh, bool skinned) {
    Kinema::Node* node = actor->GetNode(nodeIndex);
    node->GetMesh(0) = KCore::Pointer<Kinema::Mesh>(mesh);
    if (!skinned || !mesh) return nullptr;
    node->SetMeshDeformerStack(KCore::Pointer<Kinema::MeshDeformerStack>(new Kinema::MeshDeformerStack(mesh)), 0);
    Kinema::MeshDeformerStack* stack = node->GetMeshDeformerStack(0).GetPointer();
    if (!stack) return nullptr;
    Kinema::SoftSkinDeformer* skin = Kinema::gKinema->GetSoftSkinManager()->CreateDeformer(mesh, actor);
    if (skin) {
        unsigned int bones = 0;
        // The room for bones is that of the sub-mesh with the most bones, not the sum over them.
        for (unsigned int i = 0; i < mesh->GetNumSubMeshes(); ++i) bones = std::max(bones, mesh->GetSubMesh(i)->GetNumBones());
        skin->ReserveBones(bones);
        stack->AddDeformer(skin);
    }
    return stack;
}

// Needs the meshes and deformers in place, since it sizes the pose buffers to the nodes and
// reinitializes the stacks that exist on each level.
void FinishLoading(Kinema::Actor* actor) {
    actor->GetLocalPose(0).SetNumTransforms(actor->GetNumNodes(), true);
    actor->GetLocalPose(1).SetNumTransforms(actor->GetNumNodes(), true);
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        Kinema::Node* node = actor->GetNode(i);
        for (unsigned int lod = 0; lod < actor->GetNumLODLevels(); ++lod) {
            if (!node->GetMeshDeformerStack(lod).IsNull()) node->GetMeshDeformerStack(lod)->ReinitializeDeformers(actor);
            if (!node->GetCollisionMeshDeformerStack(lod).IsNull())
                node->GetCollisionMeshDeformerStack(lod)->ReinitializeDeformers(actor);
        }
    }
}

// The head mesh, skinned, on its node: what the morph targets need of it.
struct PlacedHead {
    MeshData data;
    unsigned int node;
    Kinema::Mesh* mesh;
    Kinema::MeshDeformerStack* stack;
};
PlacedHead PlaceHead(Kinema::Actor* actor, const Skeleton& s, const Look& look, const Options& options) {
    PlacedHead head{BuildHead(s, look), static_cast<unsigned int>(s.Find(HeadNode(options))), nullptr, nullptr};
    const std::vector<std::vector<Influence>> influences = HeadInfluences(head.data, s);
    // Each entry is the first part, the number of parts and the material: part 0 is the face, 1
    // and 2 are the eyes, 3 and 4 the lashes.
    head.mesh = MakeMesh(head.data, {{0, 1, MATERIAL_FACE}, {1, 2, MATERIAL_EYES}, {3, 2, MATERIAL_LASHES}}, &influences);
    head.stack = PlaceMesh(actor, head.node, head.mesh, true);
    return head;
}

// The body model's meshes and targets (the materials and nodes are in place).
void BuildBodyModel(Kinema::Actor* actor, const Skeleton& s, const Look& look, const Options& options) {
    // Regrouping keeps the originals and their tags, so BodyInfluences still picks bones by body
    // part and not by class.
    const MeshData body = GroupTriangles(BuildBody(s, look), 8, BodyModelPart);
    const std::vector<std::vector<Influence>> bodyInfluences = BodyInfluences(body, s);
    std::vector<SubMeshSpec> parts;
    for (unsigned int p = 0; p < body.parts.size(); ++p)
        parts.push_back({p, 1, NUM_MATERIALS + static_cast<unsigned int>(body.parts[p].tag)});
    const unsigned int bodyNode = static_cast<unsigned int>(s.Find(BodyNode(options)));
    Kinema::Mesh* bodyMesh = MakeMesh(body, parts, &bodyInfluences);
    Kinema::MeshDeformerStack* bodyStack = PlaceMesh(actor, bodyNode, bodyMesh, true);

    const MeshData weight = BuildWeightShell(look);
    const std::vector<std::vector<Influence>> weightInfluences = BodyInfluences(weight, s);
    const unsigned int weightNode = static_cast<unsigned int>(s.Find(WeightNode(options)));
    // The 6 is WEIGHT in BodyModelPart's enum, the one body-part material that the body mesh
    // leaves unused.
    Kinema::Mesh* weightMesh = MakeMesh(weight, {{0, 1, NUM_MATERIALS + 6}}, &weightInfluences);
    Kinema::MeshDeformerStack* weightStack = PlaceMesh(actor, weightNode, weightMesh, true);

    const PlacedHead placed = PlaceHead(actor, s, look, options);
    const MeshData& head = placed.data;
    const unsigned int headNode = placed.node;
    Kinema::Mesh* headMesh = placed.mesh;
    Kinema::MeshDeformerStack* headStack = placed.stack;

    auto morphFirst = [](Kinema::MeshDeformerStack* stack, Kinema::Mesh* mesh) -> Kinema::PMorphMeshDeformer* {
        if (!stack || !mesh) return nullptr;
        auto* morph = new Kinema::PMorphMeshDeformer(mesh);
        // At index 0 the morph deformer stands ahead of the skinning one. The deltas were measured
        // in the bind pose, so they have to be applied before the bones move the vertices.
        if (morph) stack->InsertDeformer(0, morph);
        return morph;
    };
    // Passes pointers to meshes held in this function, which last until the call returns.
    AddBodyMorphTargets(actor, s,
                        {{&body, bodyNode, false, morphFirst(bodyStack, bodyMesh)},
                         {&weight, weightNode, false, morphFirst(weightStack, weightMesh)},
                         {&head, headNode, true, morphFirst(headStack, headMesh)}});
}

}  // namespace

// Skeleton and mesh placement both get the mesh node's name from these functions, so the two can't
// drift apart. A model named "Coach" gives "mesh_coach_weight".
std::string WeightNode(const Options& options) { return "mesh_" + Lower(options.model) + "_weight"; }
std::string BodyNode(const Options& options) { return "mesh_" + Lower(options.model) + "_body"; }
std::string HeadNode(const Options& options) { return "mesh_" + Lower(options.model) + "_head"; }
std::string HairNode(const Options& options) { return "mesh_" + Lower(options.model) + "_hair"; }
std::string MaterialName(const Options& options, EMaterial material) {
    return Lower(options.model) + "_" + kMaterialSuffix[material];
}
std::string CoachTextureName(const Options& options, EMaterial material) {
    // The modulo lets body-part material numbers past NUM_MATERIALS wrap around to the level's
    // textures.
    return Lower(options.model) + "_" + kTextureSuffix[material % NUM_MATERIALS] + ".tga";
}
// An empty string means the options are accepted; otherwise the text describes the first check
// that failed. BuildCoachLevel tests for the empty string and returns null for the rest.
std::string CheckOptions(const Options& options) {
    if (options.resolution < kMinResolution || options.resolution > kMaxResolution)
        return "the coach's resolution " + std::to_string(options.resolution) + " is outside " +
               std::to_string(kMinResolution) + " to " + std::to_string(kMaxResolution) + " percent";
    if (options.levels < 1 || options.levels > 2)
        return "the coach has 1 or 2 levels of detail, not " + std::to_string(options.levels);
    if (options.model.empty() || options.model.size() > 31) return "the coach's model name must have 1 to 31 characters";
    return "";
}
std::string FingerNode(unsigned int finger, unsigned int joint, char side) {
    // Ends in '_' and the side letter because AddSkeletonDetails finds the mirrored joint by
    // swapping the letter after the last '_'.
    return std::string("Long_") + kFingers[finger % 5] + std::to_string(joint) + "_" + side;
}

// Uses the same MakeSkeleton as the actor, so for equal options the positions in this list are the
// actor's node indices.
std::vector<BindNode> BindPose(const Options& options) { return LocalBindPose(MakeSkeleton(options)); }

// Builds a complete actor for one level, or returns null if Kinema isn't set up or the options are
// refused. Detail 0 is the full mesh and other values halve it; the skeleton doesn't depend on it.
Kinema::Actor* BuildCoachLevel(const Options& options, unsigned int detail) {
    if (!Kinema::gKinema || !CheckOptions(options).empty()) return nullptr;
    const Look look = LookOf(options, detail);
    const Skeleton s = MakeSkeleton(options);
    auto* actor = new Kinema::Actor(options.model.c_str());
    if (!actor) return nullptr;
    AddNodes(actor, s);
    AddSkeletonDetails(actor, s, options);
    AddMaterials(actor, options);

    // The body model takes a path of its own, with its targets always added and no hair;
    // options.morphs isn't looked at here.
    if (options.bodyModel) {
        BuildBodyModel(actor, s, look, options);
        FinishLoading(actor);
        return actor;
    }
    const MeshData body = BuildBody(s, look);
    // Torso, two thighs and two shoes, in the order BuildBody adds them. The other 19 parts are
    // skin: the neck, 8 for each arm with its hand, and two calves.
    const unsigned int outfitParts = 1 + 2 + 2;
    const std::vector<std::vector<Influence>> bodyInfluences = BodyInfluences(body, s);
    PlaceMesh(actor, static_cast<unsigned int>(s.Find(BodyNode(options))),
              MakeMesh(body,
                       {{0, outfitParts, MATERIAL_OUTFIT},
                        {outfitParts, static_cast<unsigned int>(body.parts.size()) - outfitParts, MATERIAL_SKIN}},
                       &bodyInfluences),
              true);

    const PlacedHead placed = PlaceHead(actor, s, look, options);
    const MeshData& head = placed.data;
    const unsigned int headNode = placed.node;
    Kinema::Mesh* headMesh = placed.mesh;
    Kinema::MeshDeformerStack* headStack = placed.stack;
    if (options.morphs) {
        Kinema::PMorphMeshDeformer* morph = nullptr;
        if (headStack && !headStack->FindDeformerByType(Kinema::DEFORMER_PMORPH, 0)) {
            morph = new Kinema::PMorphMeshDeformer(headMesh);
            // Put before the skinning deformer, as in BuildBodyModel. This has to come before
            // AddMorphTargets, which adds its passes to the deformer.
            headStack->InsertDeformer(0, morph);
        }
        AddMorphTargets(actor, s, head, headNode, morph);
    }

    const MeshData hair = BuildHair(s, look);
    // No weights and no deformers: the hair is rigid on its node. The sub-mesh covers all parts
    // because the number is one without the tail and two with it.
    PlaceMesh(actor, static_cast<unsigned int>(s.Find(HairNode(options))),
              MakeMesh(hair, {{0, static_cast<unsigned int>(hair.parts.size()), MATERIAL_HAIR}}, nullptr), false);
    FinishLoading(actor);
    return actor;
}

Kinema::Actor* BuildCoach(const Options& options) {
    Kinema::Actor* actor = BuildCoachLevel(options, 0);  // null for refused options
    if (!actor) return nullptr;
    for (unsigned int level = 1; level < options.levels; ++level) {
        Kinema::Actor* lod = BuildCoachLevel(options, level);
        // A level that can't be built is left out, and the actor keeps the levels it has.
        if (lod) actor->AddLODModel(lod, true);
    }
    // BuildCoachLevel already did this, but at a time when the actor held a single level. Running
    // it again reaches the deformers of the levels added since.
    FinishLoading(actor);
    return actor;
}

}  // namespace coach
