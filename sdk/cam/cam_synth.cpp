// The synthetic camera: a room and a player painted on the CPU for each picture, encoded so that
// the game's conversion gives the painted colours back.
//
// Routines pose the figure in body units: 1 is the player's height, u runs to the right of the
// mirrored picture, v downwards with the feet at 0. A placement turns them into picture fractions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_internal.h"
#include "sdk/cam/cam_simd.h"
#include "sdk/os/alloc_scope.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHeadToFeet = 0.91f;  // body units from the head's centre to the feet
constexpr float kFeetY = 0.93f;       // where the feet stand, as a fraction of the picture's height
constexpr float kScale = 0.78f;       // the player's height, as a fraction of the picture's height
constexpr u32 kNoiseSeed = 0x2545F491u;

struct V2 {
    float u, v;
};

// A pose in body units, joint by joint (CAMHostJoint).
struct BodyPose {
    V2 j[CAM_HOST_JOINT_COUNT];
};

V2 Lerp(V2 a, V2 b, float t) { return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t}; }
V2 Add(V2 a, V2 b) { return {a.u + b.u, a.v + b.v}; }

// 0 -> 1 -> 0 over one period.
float Cycle(float seconds, float period) { return 0.5f - 0.5f * std::cos(2.0f * kPi * seconds / period); }

// Sets the right side from the left one, mirrored about u = 0.
void Mirror(BodyPose& p) {
    const int pairs[][2] = {{CAM_HOST_LEFT_SHOULDER, CAM_HOST_RIGHT_SHOULDER}, {CAM_HOST_LEFT_ELBOW, CAM_HOST_RIGHT_ELBOW},
                            {CAM_HOST_LEFT_HAND, CAM_HOST_RIGHT_HAND},         {CAM_HOST_LEFT_HIP, CAM_HOST_RIGHT_HIP},
                            {CAM_HOST_LEFT_KNEE, CAM_HOST_RIGHT_KNEE},         {CAM_HOST_LEFT_FOOT, CAM_HOST_RIGHT_FOOT}};
    for (const auto& pr : pairs) p.j[pr[1]] = {-p.j[pr[0]].u, p.j[pr[0]].v};
}

// Facing the camera; the arms `spread` from hanging (0) to a little away from the body (1).
BodyPose Standing(float spread) {
    BodyPose p{};
    p.j[CAM_HOST_HEAD] = {0.0f, -0.93f};
    p.j[CAM_HOST_NECK] = {0.0f, -0.845f};
    p.j[CAM_HOST_LEFT_SHOULDER] = {-0.115f, -0.82f};
    p.j[CAM_HOST_LEFT_ELBOW] = Lerp({-0.15f, -0.64f}, {-0.175f, -0.645f}, spread);
    p.j[CAM_HOST_LEFT_HAND] = Lerp({-0.165f, -0.47f}, {-0.225f, -0.48f}, spread);
    p.j[CAM_HOST_LEFT_HIP] = {-0.075f, -0.5f};
    p.j[CAM_HOST_LEFT_KNEE] = {-0.085f, -0.26f};
    p.j[CAM_HOST_LEFT_FOOT] = {-0.09f, -0.02f};
    Mirror(p);
    return p;
}

// Straight arms at `angle` from hanging down (0) towards overhead (pi), away from the body.
void RaiseArms(BodyPose& p, float angle) {
    for (int side = 0; side < 2; ++side) {
        const int s = side ? CAM_HOST_RIGHT_SHOULDER : CAM_HOST_LEFT_SHOULDER;
        const float dir = side ? 1.0f : -1.0f;
        const V2 d = {dir * std::sin(angle), std::cos(angle)};
        p.j[s + 1] = Add(p.j[s], {d.u * 0.18f, d.v * 0.18f});
        p.j[s + 2] = Add(p.j[s + 1], {d.u * 0.17f, d.v * 0.17f});
    }
}

// Feet `spread` from the middle, knees halfway.
void SpreadLegs(BodyPose& p, float spread) {
    for (int side = 0; side < 2; ++side) {
        const int hip = side ? CAM_HOST_RIGHT_HIP : CAM_HOST_LEFT_HIP;
        p.j[hip + 2] = {side ? spread : -spread, -0.02f};
        p.j[hip + 1] = Lerp(p.j[hip], p.j[hip + 2], 0.5f);
    }
}

BodyPose Jacks(float t) {
    const float open = Cycle(t, 1.0f);
    BodyPose p = Standing(0.0f);
    RaiseArms(p, (15.0f + 150.0f * open) * kPi / 180.0f);
    SpreadLegs(p, 0.09f + 0.13f * open);
    return p;
}

BodyPose Squat(float t) {
    const float down = Cycle(t, 2.0f);
    BodyPose p = Standing(0.0f);
    const float drop = 0.22f * down;
    for (int j = CAM_HOST_HEAD; j <= CAM_HOST_RIGHT_HIP; ++j)
        if (j != CAM_HOST_LEFT_KNEE && j != CAM_HOST_LEFT_FOOT) p.j[j].v += drop;
    for (int side = 0; side < 2; ++side) {
        const int s = side ? CAM_HOST_RIGHT_SHOULDER : CAM_HOST_LEFT_SHOULDER;
        const float dir = side ? 1.0f : -1.0f;
        // Arms reach forward: seen from the front they shorten towards shoulder height.
        const V2 shoulder = p.j[s];
        p.j[s + 1] = Lerp(Add(shoulder, {dir * 0.035f, 0.18f}), Add(shoulder, {dir * 0.01f, 0.05f}), down);
        p.j[s + 2] = Lerp(Add(shoulder, {dir * 0.05f, 0.35f}), Add(shoulder, {dir * 0.0f, 0.08f}), down);
        const int hip = side ? CAM_HOST_RIGHT_HIP : CAM_HOST_LEFT_HIP;
        p.j[hip + 1] = {dir * (0.085f + 0.1f * down), (p.j[hip].v + p.j[hip + 2].v) * 0.5f};
    }
    return p;
}

// Seen from the side, facing right; `stride` swings the legs and arms (walking).
BodyPose Profile(float stride) {
    BodyPose p{};
    p.j[CAM_HOST_HEAD] = {0.02f, -0.93f};
    p.j[CAM_HOST_NECK] = {0.0f, -0.845f};
    p.j[CAM_HOST_LEFT_SHOULDER] = {-0.015f, -0.82f};
    p.j[CAM_HOST_RIGHT_SHOULDER] = {0.015f, -0.82f};
    p.j[CAM_HOST_LEFT_HIP] = {-0.012f, -0.5f};
    p.j[CAM_HOST_RIGHT_HIP] = {0.012f, -0.5f};
    for (int side = 0; side < 2; ++side) {
        const float swing = side ? stride : -stride;
        const int s = side ? CAM_HOST_RIGHT_SHOULDER : CAM_HOST_LEFT_SHOULDER;
        p.j[s + 1] = Add(p.j[s], {-0.4f * swing, 0.18f});
        p.j[s + 2] = Add(p.j[s + 1], {-0.5f * swing + 0.02f, 0.17f});
        const int hip = side ? CAM_HOST_RIGHT_HIP : CAM_HOST_LEFT_HIP;
        p.j[hip + 2] = {p.j[hip].u + swing, -0.02f};
        p.j[hip + 1] = {p.j[hip].u + 0.6f * swing + 0.015f, -0.26f};
    }
    return p;
}

BodyPose ScanPose() {
    BodyPose p = Standing(0.0f);
    p.j[CAM_HOST_LEFT_ELBOW] = {-0.2f, -0.68f};
    p.j[CAM_HOST_LEFT_HAND] = {-0.27f, -0.53f};
    Mirror(p);
    SpreadLegs(p, 0.14f);
    return p;
}

// A routine's body pose and where it stands (the picture fraction of its middle); false when
// the player is not in the picture.
bool RoutineBody(CAMHostRoutine routine, float t, BodyPose& pose, float& x) {
    x = 0.5f;
    switch (routine) {
        case CAM_HOST_ABSENT: return false;
        case CAM_HOST_JACKS: pose = Jacks(t); return true;
        case CAM_HOST_SQUAT: pose = Squat(t); return true;
        case CAM_HOST_SCAN: break;
        case CAM_HOST_FOLLOW:
        case CAM_HOST_STILL:
        default: pose = Standing(1.0f); return true;
    }
    const float walk = 0.12f * std::sin(2.0f * kPi * t);
    if (t < 2.0f) return false;
    if (t < 4.0f) {
        pose = Profile(walk);
        x = -0.15f + 0.4f * (t - 2.0f) / 2.0f;
    } else if (t < 8.0f) {
        pose = Profile(0.0f);
        x = 0.25f;
    } else if (t < 9.0f) {
        pose = Profile(walk);
        x = 0.25f + 0.5f * (t - 8.0f);
    } else {
        pose = ScanPose();
        x = 0.75f;
    }
    return true;
}

// Body units into picture fractions of a 4:3 picture, the middle at x.
CAMHostPose Place(const BodyPose& body, float x) {
    CAMHostPose p{};
    for (int j = 0; j < CAM_HOST_JOINT_COUNT; ++j) {
        p.x[j] = x + body.j[j].u * kScale * 0.75f;
        p.y[j] = kFeetY + body.j[j].v * kScale;
    }
    return p;
}

const CAMHostPose& StandingPose() {
    static const CAMHostPose pose = Place(Standing(1.0f), 0.5f);
    return pose;
}

// ---- The poses the game hands over --------------------------------------------------------------

struct Stamped {
    OSTime time;
    CAMHostPose pose;
};
constexpr int kHistory = 1024;  // more than 10 s at 60 poses a second
Stamped s_history[kHistory];
int s_historyCount = 0;
int s_historyNext = 0;

// The newest pose handed over at or before `time`, if it is at most a quarter second older.
bool PoseAt(OSTime time, CAMHostPose& pose) {
    for (int i = 0; i < s_historyCount; ++i) {
        const Stamped& s = s_history[(s_historyNext - 1 - i + kHistory) % kHistory];
        if (s.time > time) continue;
        if (time - s.time > OS_TIMER_CLOCK / 4) return false;
        pose = s.pose;
        return true;
    }
    return false;
}

// Puts a limb back as it stands, hung from the pose's shoulder or hip at the pose's size.
void KeepLimb(CAMHostPose& pose, CAMHostLimb limb) {
    static const int kRoots[] = {0, CAM_HOST_LEFT_SHOULDER, CAM_HOST_RIGHT_SHOULDER, CAM_HOST_LEFT_HIP,
                                 CAM_HOST_RIGHT_HIP};
    if (limb == CAM_HOST_NO_LIMB) return;
    const CAMHostPose& still = StandingPose();
    auto height = [](const CAMHostPose& p) {
        return 0.5f * (p.y[CAM_HOST_LEFT_FOOT] + p.y[CAM_HOST_RIGHT_FOOT]) - p.y[CAM_HOST_HEAD];
    };
    const float standing = pose.height > 0.0f ? pose.height : height(pose);
    const float scale = height(still) > 0.0f ? standing / height(still) : 1.0f;
    const int root = kRoots[limb];
    for (int j = root + 1; j <= root + 2; ++j) {
        pose.x[j] = pose.x[root] + (still.x[j] - still.x[root]) * scale;
        pose.y[j] = pose.y[root] + (still.y[j] - still.y[root]) * scale;
    }
}

// ---- Painting -----------------------------------------------------------------------------------

struct Rgb {
    u8 r, g, b;
};

// Pixels x0..x1, y0..y1; empty while x0 > x1.
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    void Add(int ax0, int ay0, int ax1, int ay1) {
        if (ax0 > ax1 || ay0 > ay1) return;
        if (x0 > x1) {
            *this = {ax0, ay0, ax1, ay1};
            return;
        }
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
};

const Rgb kShirt[2] = {{30, 150, 170}, {18, 112, 132}};
const Rgb kTrousers[2] = {{42, 52, 112}, {56, 68, 130}};
const Rgb kSkin = {226, 176, 142};
const Rgb kHair = {62, 42, 30};

// The room, as the game shows it: wall, floor and furniture, without noise.
void PaintRoom(std::vector<u8>& rgb, int w, int h) {
    rgb.resize(static_cast<size_t>(w) * h * 3);
    const int floorRow = static_cast<int>(0.72f * h);
    for (int y = 0; y < h; ++y) {
        Rgb c;
        if (y < floorRow) {
            const float t = static_cast<float>(y) / floorRow;
            c = {static_cast<u8>(196 + 30 * t), static_cast<u8>(204 + 12 * t), static_cast<u8>(214 - 18 * t)};
        } else {
            const float t = static_cast<float>(y - floorRow) / std::max(1, h - floorRow);
            c = {static_cast<u8>(152 - 34 * t), static_cast<u8>(112 - 28 * t), static_cast<u8>(80 - 22 * t)};
        }
        for (int x = 0; x < w; ++x) std::memcpy(&rgb[(static_cast<size_t>(y) * w + x) * 3], &c, 3);
    }
    auto box = [&](float x0, float y0, float x1, float y1, Rgb c) {
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
                std::memcpy(&rgb[(static_cast<size_t>(y) * w + x) * 3], &c, 3);
    };
    box(0.0f, 0.715f, 1.0f, 0.73f, {238, 236, 228});   // skirting board
    box(0.05f, 0.11f, 0.25f, 0.43f, {92, 80, 68});     // window frame
    box(0.065f, 0.13f, 0.235f, 0.41f, {236, 242, 250}); // window
    box(0.145f, 0.13f, 0.155f, 0.41f, {92, 80, 68});
    box(0.40f, 0.10f, 0.58f, 0.25f, {176, 62, 52});    // picture
    box(0.42f, 0.125f, 0.56f, 0.225f, {222, 190, 120});
    box(0.79f, 0.28f, 0.96f, 0.72f, {112, 80, 56});    // shelf
    for (float y : {0.38f, 0.49f, 0.60f}) box(0.80f, y, 0.95f, y + 0.015f, {80, 56, 40});
    box(0.05f, 0.60f, 0.12f, 0.76f, {150, 86, 60});    // pot
    box(0.03f, 0.48f, 0.14f, 0.60f, {60, 124, 62});    // plant
}

// The weave's hash of a row, the part that does not change along it.
u32 WeaveRow(int y) { return static_cast<u32>(y) * 19349663u; }

// The weave of the figure's clothes and skin: -10 to 10 on every channel, fixed for each pixel of
// the picture, so that a still figure looks the same in every picture.
int Weave(int x, u32 row) {
    u32 h = static_cast<u32>(x) * 73856093u ^ row;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<int>(h % 21u) - 10;
}

// The weave of every pixel of a w x h picture (rows top first), made once for each size; null
// for a picture larger than the camera's largest.
const signed char* WeaveTable(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h > 640L * 480) return nullptr;
    static std::mutex s_lock;
    std::lock_guard<std::mutex> lock(s_lock);
    // Kept for the process: never in a game block that a phase ends.
    HostAllocScope host;
    static auto* s_tables = new std::map<std::pair<int, int>, std::vector<signed char>>;
    std::vector<signed char>& table = (*s_tables)[{w, h}];
    if (table.empty()) {
        table.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) table[static_cast<size_t>(y) * w + x] = static_cast<signed char>(Weave(x, WeaveRow(y)));
    }
    return table.data();
}

// A part's colours: two in stripes `period` pixels long along it, or the first alone.
struct Stripes {
    const Rgb* c;
    float period;
    bool striped;
    const Rgb& operator()(float along) const { return striped ? c[static_cast<int>(along / period) & 1] : c[0]; }
};

// The columns of a row that may lie within r of a segment: those within r, and a margin for
// rounding, of the segment's points within as much of the row. A segment too far out of the
// picture (or not a number) may reach every column.
class SegmentReach {
public:
    SegmentReach(V2 a, V2 b, float r)
        : m_au(a.u), m_av(a.v), m_bu(b.u), m_bv(b.v), m_reach(static_cast<double>(r) + kMargin),
          m_bounded(Near(a.u) && Near(a.v) && Near(b.u) && Near(b.v) && r >= 0.0f && Near(r)) {}

    // Narrows the columns lo to hi for the row at py; false when none is left.
    bool Narrow(float py, int& lo, int& hi) const {
        if (!m_bounded) return lo <= hi;
        double t0 = 0.0, t1 = 1.0;
        const double dv = m_bv - m_av;
        if (dv != 0.0) {
            double ta = (py - m_reach - m_av) / dv, tb = (py + m_reach - m_av) / dv;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        } else if (std::fabs(m_av - py) > m_reach) {
            return false;
        }
        const double u0 = m_au + t0 * (m_bu - m_au), u1 = m_au + t1 * (m_bu - m_au);
        lo = std::max(lo, static_cast<int>(std::floor(std::min(u0, u1) - m_reach)));
        hi = std::min(hi, static_cast<int>(std::ceil(std::max(u0, u1) + m_reach)));
        return lo <= hi;
    }

private:
    // Pixels. Within 10,000 pixels of the picture's corner the painters' rounding stays far below it.
    static constexpr double kMargin = 2.0;
    static bool Near(float f) { return std::fabs(f) <= 1.0e4f; }

    double m_au, m_av, m_bu, m_bv, m_reach;
    bool m_bounded;
};

class Canvas {
public:
    // `woven` adds the weave to every colour painted.
    Canvas(std::vector<u8>& rgb, int w, int h, bool woven)
        : m_rgb(rgb), m_w(w), m_h(h), m_woven(woven), m_weaves(woven ? WeaveTable(w, h) : nullptr),
          m_avx2(CamSimdLevel() == 2) {}

    // A capsule from a to b of radius r (pixels); the colour of a pixel from its position along
    // the capsule (0 at a, 1 at b) and its length in pixels.
    void Capsule(V2 a, V2 b, float r, const Stripes& shade) {
        const float dx = b.u - a.u, dy = b.v - a.v;
        const float len2 = dx * dx + dy * dy;
        const float len = std::sqrt(len2);
        const SegmentReach reach(a, b, r);
        const CamSegment segment = {a.u, a.v, dx, dy, len2};
        Rows(std::min(a.u, b.u) - r, std::min(a.v, b.v) - r, std::max(a.u, b.u) + r, std::max(a.v, b.v) + r,
             [&](float py, int lo, int hi, Row& row) {
                 if (!reach.Narrow(py, lo, hi)) return;
                 if (m_avx2 && hi - lo < kVectorColumns) {
                     u8 in[kVectorColumns / 8], odd[kVectorColumns / 8];
                     CamCapsuleRowAvx2(segment, py, r * r, len, shade.period, shade.striped, lo, hi, in, odd);
                     EachIn(lo, hi, in, [&](int x, int g, int bit) { row.Put(x, shade.c[shade.striped ? odd[g] >> bit & 1 : 0]); });
                     return;
                 }
                 const float along = (py - a.v) * dy;
                 for (int x = lo; x <= hi; ++x) {
                     const float px = x + 0.5f;
                     float t = len2 > 0.0f ? ((px - a.u) * dx + along) / len2 : 0.0f;
                     t = std::clamp(t, 0.0f, 1.0f);
                     const float ex = px - (a.u + t * dx), ey = py - (a.v + t * dy);
                     if (ex * ex + ey * ey <= r * r) row.Put(x, shade(t * len));
                 }
             });
    }

    // A convex quadrilateral (corners in order) grown by r; the colour of a pixel from its row.
    template <typename Shade>
    void Slab(const V2 (&q)[4], float r, Shade shade) {
        float x0 = q[0].u, x1 = q[0].u, y0 = q[0].v, y1 = q[0].v;
        for (const V2& c : q) {
            x0 = std::min(x0, c.u), x1 = std::max(x1, c.u), y0 = std::min(y0, c.v), y1 = std::max(y1, c.v);
        }
        struct Edge {
            V2 a;
            float dx, dy, len2;
            SegmentReach reach;
        };
        const Edge edges[4] = {MakeEdge<Edge>(q[0], q[1], r), MakeEdge<Edge>(q[1], q[2], r),
                               MakeEdge<Edge>(q[2], q[3], r), MakeEdge<Edge>(q[3], q[0], r)};
        CamSegment segments[4];
        for (int i = 0; i < 4; ++i) segments[i] = {edges[i].a.u, edges[i].a.v, edges[i].dx, edges[i].dy, edges[i].len2};
        Rows(x0 - r, y0 - r, x1 + r, y1 + r, [&](float py, int lo, int hi, Row& row) {
            // Per edge: its cross product's part that is the row's, and the columns it may reach.
            float across[4];
            int reachLo[4], reachHi[4];
            for (int i = 0; i < 4; ++i) {
                const Edge& e = edges[i];
                across[i] = e.dx * (py - e.a.v);
                reachLo[i] = lo, reachHi[i] = hi;
                if (!e.reach.Narrow(py, reachLo[i], reachHi[i])) reachLo[i] = hi + 1;
            }
            const Rgb* colour = nullptr;
            if (m_avx2 && hi - lo < kVectorColumns) {
                u8 in[kVectorColumns / 8];
                CamSlabRowAvx2(segments, py, r * r, reachLo, reachHi, lo, hi, in);
                EachIn(lo, hi, in, [&](int x, int, int) {
                    if (!colour) colour = &shade(py);
                    row.Put(x, *colour);
                });
                return;
            }
            for (int x = lo; x <= hi; ++x) {
                const float px = x + 0.5f;
                // Inside: on the same side of every edge. Else near: within r of an edge.
                int positive = 0;
                for (int i = 0; i < 4; ++i) {
                    const float cross = across[i] - edges[i].dy * (px - edges[i].a.u);
                    if (cross >= 0.0f) ++positive;
                }
                bool in = positive == 4 || positive == 0;
                for (int i = 0; i < 4 && !in; ++i) {
                    if (x < reachLo[i] || x > reachHi[i]) continue;
                    const Edge& e = edges[i];
                    float t = e.len2 > 0.0f ? ((px - e.a.u) * e.dx + (py - e.a.v) * e.dy) / e.len2 : 0.0f;
                    t = std::clamp(t, 0.0f, 1.0f);
                    const float ex = px - (e.a.u + t * e.dx), ey = py - (e.a.v + t * e.dy);
                    in = ex * ex + ey * ey <= r * r;
                }
                if (!in) continue;
                if (!colour) colour = &shade(py);
                row.Put(x, *colour);
            }
        });
    }

    // The pixels painting may have changed so far.
    const Box& Painted() const { return m_painted; }

    // An ellipse around c of radii rx, ry; hair above `hairline` (a row); all `flat` when given.
    void Head(V2 c, float rx, float ry, float hairline, const Rgb* flat) {
        Rows(c.u - rx, c.v - ry, c.u + rx, c.v + ry, [&](float py, int lo, int hi, Row& row) {
            const float ey = (py - c.v) / ry;
            const Rgb& colour = flat ? *flat : py < hairline ? kHair : kSkin;
            if (m_avx2 && hi - lo < kVectorColumns) {
                u8 in[kVectorColumns / 8];
                CamEllipseRowAvx2(c.u, rx, ey, lo, hi, in);
                EachIn(lo, hi, in, [&](int x, int, int) { row.Put(x, colour); });
                return;
            }
            for (int x = lo; x <= hi; ++x) {
                const float ex = (x + 0.5f - c.u) / rx;
                if (!(ex * ex + ey * ey > 1.0f)) row.Put(x, colour);
            }
        });
    }

private:
    // One row of the picture being painted.
    class Row {
    public:
        Row(u8* pixels, u32 weave, const signed char* weaves, bool woven)
            : m_pixels(pixels), m_weave(weave), m_weaves(weaves), m_woven(woven) {}
        void Put(int x, const Rgb& c) {
            u8* px = m_pixels + static_cast<size_t>(x) * 3;
            if (!m_woven) {
                std::memcpy(px, &c, 3);
                return;
            }
            const int n = m_weaves ? m_weaves[x] : Weave(x, m_weave);
            px[0] = static_cast<u8>(std::clamp(c.r + n, 0, 255));
            px[1] = static_cast<u8>(std::clamp(c.g + n, 0, 255));
            px[2] = static_cast<u8>(std::clamp(c.b + n, 0, 255));
        }

    private:
        u8* m_pixels;
        u32 m_weave;
        const signed char* m_weaves;  // the row's weave, when kept
        bool m_woven;
    };

    // Rows of at most this many columns go through the AVX2 kernels.
    static constexpr int kVectorColumns = 1024;

    // Calls put(x, group, bit) for each column lo..hi whose bit is set in `in` (a byte for each
    // eight columns from lo).
    template <typename Put>
    static void EachIn(int lo, int hi, const u8* in, Put put) {
        for (int x = lo, g = 0; x <= hi; x += 8, ++g)
            for (unsigned m = in[g]; m; m &= m - 1) {
                const int bit = __builtin_ctz(m);
                put(x + bit, g, bit);
            }
    }

    template <typename Edge>
    static Edge MakeEdge(V2 a, V2 b, float r) {
        const float dx = b.u - a.u, dy = b.v - a.v;
        return {a, dx, dy, dx * dx + dy * dy, SegmentReach(a, b, r)};
    }

    // The rows of the pixels whose centres lie in the box x0..x1, y0..y1 (clipped to the picture),
    // each as paint(py, first column, last column, row).
    template <typename Paint>
    void Rows(float x0, float y0, float x1, float y1, Paint paint) {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0))), ix1 = std::min(m_w - 1, static_cast<int>(x1));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0))), iy1 = std::min(m_h - 1, static_cast<int>(y1));
        if (ix0 > ix1) return;
        m_painted.Add(ix0, iy0, ix1, iy1);
        for (int y = iy0; y <= iy1; ++y) {
            Row row(&m_rgb[static_cast<size_t>(y) * m_w * 3], WeaveRow(y),
                    m_weaves ? m_weaves + static_cast<size_t>(y) * m_w : nullptr, m_woven);
            paint(y + 0.5f, ix0, ix1, row);
        }
    }

    std::vector<u8>& m_rgb;
    int m_w, m_h;
    bool m_woven;
    const signed char* m_weaves;
    bool m_avx2;
    Box m_painted;
};

// The figure of a pose; with `flat` all in that colour and every part grown by `grow` body units.
// Returns the pixels it may have changed.
Box PaintFigure(std::vector<u8>& rgb, int w, int h, const CAMHostPose& pose, const Rgb* flat = nullptr,
                float grow = 0.0f) {
    V2 p[CAM_HOST_JOINT_COUNT];
    for (int j = 0; j < CAM_HOST_JOINT_COUNT; ++j) p[j] = {pose.x[j] * w, pose.y[j] * h};
    const V2 feet = Lerp(p[CAM_HOST_LEFT_FOOT], p[CAM_HOST_RIGHT_FOOT], 0.5f);
    const float dx = feet.u - p[CAM_HOST_HEAD].u, dy = feet.v - p[CAM_HOST_HEAD].v;
    // Pixels of one body unit.
    const float unit = (pose.height > 0.0f ? pose.height * h : std::sqrt(dx * dx + dy * dy)) / kHeadToFeet;
    if (!(unit > 1.0f) || unit > 4.0f * h) return {};
    Canvas canvas(rgb, w, h, flat == nullptr);
    const float extra = grow * unit;
    auto stripes = [flat](const Rgb (&c)[2], float period) {
        return flat ? Stripes{flat, 0.0f, false} : Stripes{c, period, true};
    };
    const Stripes skin = flat ? Stripes{flat, 0.0f, false} : Stripes{&kSkin, 0.0f, false};
    const auto trousers = stripes(kTrousers, 0.05f * unit);
    const auto sleeves = stripes(kShirt, 0.04f * unit);
    for (int side = 0; side < 2; ++side) {
        const int hip = side ? CAM_HOST_RIGHT_HIP : CAM_HOST_LEFT_HIP;
        canvas.Capsule(p[hip], p[hip + 1], 0.05f * unit + extra, trousers);
        canvas.Capsule(p[hip + 1], p[hip + 2], 0.038f * unit + extra, trousers);
    }
    const V2& ls = p[CAM_HOST_LEFT_SHOULDER];
    const V2& rs = p[CAM_HOST_RIGHT_SHOULDER];
    const V2& lh = p[CAM_HOST_LEFT_HIP];
    const V2& rh = p[CAM_HOST_RIGHT_HIP];
    const float span = std::min(std::hypot(rs.u - ls.u, rs.v - ls.v), std::hypot(rh.u - lh.u, rh.v - lh.v));
    const float torsoGrow = std::max(0.035f * unit, 0.07f * unit - 0.5f * span) + extra;
    const V2 torso[4] = {ls, rs, rh, lh};
    const float neckRow = p[CAM_HOST_NECK].v;
    const float band = 0.035f * unit;
    canvas.Slab(torso, torsoGrow, [&](float row) -> const Rgb& {
        return flat ? *flat : kShirt[static_cast<int>(std::floor((row - neckRow) / band)) & 1];
    });
    canvas.Capsule(p[CAM_HOST_NECK], Lerp(p[CAM_HOST_NECK], p[CAM_HOST_HEAD], 0.6f), 0.028f * unit + extra, skin);
    for (int side = 0; side < 2; ++side) {
        const int s = side ? CAM_HOST_RIGHT_SHOULDER : CAM_HOST_LEFT_SHOULDER;
        canvas.Capsule(p[s], p[s + 1], 0.032f * unit + extra, sleeves);
        canvas.Capsule(p[s + 1], p[s + 2], 0.026f * unit + extra, skin);
    }
    const V2 head = p[CAM_HOST_HEAD];
    canvas.Head(head, 0.052f * unit + extra, 0.065f * unit + extra, head.v - 0.025f * unit, flat);
    return canvas.Painted();
}

// The noise generator's step (xorshift), linear over the bits: a jump of n steps is a 32 x 32 bit
// matrix, kept as the images of the 32 single bits.
inline u32 NoiseStep(u32 state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

struct NoiseJump {
    u32 column[32];
    u32 Apply(u32 state) const {
        u32 out = 0;
        for (int b = 0; b < 32; ++b)
            if (state >> b & 1u) out ^= column[b];
        return out;
    }
};

// n steps at once.
NoiseJump MakeNoiseJump(size_t n) {
    NoiseJump result, power;
    for (int b = 0; b < 32; ++b) {
        result.column[b] = 1u << b;
        power.column[b] = NoiseStep(1u << b);
    }
    for (; n; n >>= 1) {
        if (n & 1) {
            NoiseJump next;
            for (int b = 0; b < 32; ++b) next.column[b] = power.Apply(result.column[b]);
            result = next;
        }
        NoiseJump squared;
        for (int b = 0; b < 32; ++b) squared.column[b] = power.Apply(power.column[b]);
        power = squared;
    }
    return result;
}

// Light noise: -2 to 2 on every channel, from the seed, the picture and the pixel. The pixels run
// in four lanes of the same sequence, each lane started where the one before it ends.
void AddNoise(std::vector<u8>& rgb, int w, int h, long index) {
    u32 state = kNoiseSeed ^ static_cast<u32>(index) * 0x9E3779B9u;
    if (state == 0) state = kNoiseSeed;
    // Each channel's value with each noise, clamped.
    static const auto* s_added = [] {
        auto* t = new std::array<std::array<u8, 256>, 5>;
        for (int n = 0; n < 5; ++n)
            for (int c = 0; c < 256; ++c) (*t)[n][c] = static_cast<u8>(std::clamp(c + n - 2, 0, 255));
        return t;
    }();
    const size_t pixels = static_cast<size_t>(w) * h;
    constexpr int kLanes = 4;
    const size_t lane = pixels / kLanes;
    static size_t s_jumpLane = 0;
    static NoiseJump s_jump;
    if (lane != s_jumpLane) {
        s_jump = MakeNoiseJump(lane);
        s_jumpLane = lane;
    }
    u32 states[kLanes];
    for (int l = 0; l < kLanes; ++l) states[l] = l == 0 ? state : s_jump.Apply(states[l - 1]);
    auto noise = [&](u32& s, u8* px) {
        s = NoiseStep(s);
        const u8* added = (*s_added)[s % 5u].data();
        px[0] = added[px[0]];
        px[1] = added[px[1]];
        px[2] = added[px[2]];
    };
#if defined(__SSE2__)
    if (lane > 0) {
        // Each lane runs as two halves (the second started by a jump), the four lanes' first
        // halves in one vector and their second halves in another. Each pixel's noise (0 to 4)
        // goes to its three channels in `spread`, which is then added to the picture with
        // saturation: c + n - 2 clamped.
        HostAllocScope host;
        static std::vector<u8>* s_spread = new std::vector<u8>;
        std::vector<u8>& spread = *s_spread;
        spread.resize(kLanes * lane * 3 + 1);
        const size_t half = lane / 2;
        static size_t s_jumpHalf = ~size_t{0};  // none made yet
        static NoiseJump s_half;
        if (half != s_jumpHalf) {
            s_half = MakeNoiseJump(half);
            s_jumpHalf = half;
        }
        u32 second[kLanes];
        for (int l = 0; l < kLanes; ++l) second[l] = s_half.Apply(states[l]);
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
        const __m128i fifth = _mm_set1_epi32(static_cast<int>(0xCCCCCCCDu));  // x / 5 = (x * fifth) >> 34
        auto step = [&fifth](__m128i& st) {
            st = _mm_xor_si128(st, _mm_slli_epi32(st, 13));
            st = _mm_xor_si128(st, _mm_srli_epi32(st, 17));
            st = _mm_xor_si128(st, _mm_slli_epi32(st, 5));
            const __m128i even = _mm_srli_epi64(_mm_mul_epu32(st, fifth), 34);
            const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(st, 32), fifth), 34);
            const __m128i q = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
            const __m128i n = _mm_sub_epi32(st, _mm_add_epi32(_mm_slli_epi32(q, 2), q));
            const __m128i n2 = _mm_or_si128(n, _mm_slli_epi32(n, 8));
            return _mm_or_si128(n2, _mm_slli_epi32(n2, 16));  // n in every byte
        };
        // Four bytes a pixel, the fourth overwritten by the next pixel of the half; a half's last
        // pixel takes three.
        alignas(16) u32 na[kLanes], nb[kLanes];
        u8* out = spread.data();
        auto put = [&](size_t i, auto n) {
            _mm_store_si128(reinterpret_cast<__m128i*>(na), step(a));
            _mm_store_si128(reinterpret_cast<__m128i*>(nb), step(b));
            for (int l = 0; l < kLanes; ++l) {
                std::memcpy(out + (l * lane + i) * 3, &na[l], n);
                std::memcpy(out + (l * lane + half + i) * 3, &nb[l], n);
            }
        };
        for (size_t i = 0; i + 1 < half; ++i) put(i, std::integral_constant<size_t, 4>());
        if (half > 0) put(half - 1, std::integral_constant<size_t, 3>());
        if (lane % 2) {
            _mm_store_si128(reinterpret_cast<__m128i*>(nb), step(b));
            for (int l = 0; l < kLanes; ++l) std::memcpy(out + (l * lane + lane - 1) * 3, &nb[l], 3);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states), b);
        const size_t bytes = kLanes * lane * 3;
        u8* p = rgb.data();
        const __m128i two = _mm_set1_epi8(2);
        size_t j = 0;
        for (; j + 16 <= bytes; j += 16) {
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            c = _mm_subs_epu8(_mm_adds_epu8(c, _mm_subs_epu8(e, two)), _mm_subs_epu8(two, e));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + j), c);
        }
        for (; j < bytes; ++j) p[j] = (*s_added)[out[j]][p[j]];
    }
#else
    for (size_t i = 0; i < lane; ++i)
        for (int l = 0; l < kLanes; ++l) noise(states[l], rgb.data() + (static_cast<size_t>(l) * lane + i) * 3);
#endif
    // What the lanes leave follows the last one.
    for (size_t i = kLanes * lane; i < pixels; ++i) noise(states[kLanes - 1], rgb.data() + i * 3);
}

int s_simdSetting = 0;  // 0 the best the processor has, 1 SSE2, 2 AVX2

// AddNoise's values (0 to 4 a pixel, c + n - 2 added to each channel) into noise[], through the
// AVX2 streams: the four lanes' halves are the eight streams. At least four pixels.
void NoiseValues(int w, int h, long index, u8* noise) {
    u32 state = kNoiseSeed ^ static_cast<u32>(index) * 0x9E3779B9u;
    if (state == 0) state = kNoiseSeed;
    const size_t pixels = static_cast<size_t>(w) * h;
    constexpr int kLanes = 4;
    const size_t lane = pixels / kLanes, half = lane / 2;
    static size_t s_lane = 0, s_halfLane = ~size_t{0};  // none made yet
    static NoiseJump s_jump, s_half;
    if (lane != s_lane) {
        s_jump = MakeNoiseJump(lane);
        s_lane = lane;
    }
    if (half != s_halfLane) {
        s_half = MakeNoiseJump(half);
        s_halfLane = half;
    }
    u32 states[2 * kLanes];
    size_t offset[2 * kLanes];
    for (int l = 0; l < kLanes; ++l) {
        states[l] = l == 0 ? state : s_jump.Apply(states[l - 1]);
        states[kLanes + l] = s_half.Apply(states[l]);
        offset[l] = l * lane;
        offset[kLanes + l] = l * lane + half;
    }
    CamNoiseStreamsAvx2(states, offset, half, noise);
    if (lane % 2) {
        for (int l = 0; l < kLanes; ++l) {
            u32& st = states[kLanes + l];
            st = NoiseStep(st);
            noise[l * lane + lane - 1] = static_cast<u8>(st % 5u);
        }
    }
    // What the lanes leave follows the last one.
    u32 st = states[2 * kLanes - 1];
    for (size_t i = kLanes * lane; i < pixels; ++i) {
        st = NoiseStep(st);
        noise[i] = static_cast<u8>(st % 5u);
    }
}

}  // namespace

void CamNoiseAndEncode(const u8* rgb, int width, int height, long index, u8* frame, std::vector<u8>& scratch) {
    HostAllocScope host;
    if (CamSimdLevel() == 2 && width >= 2 && height >= 2) {
        scratch.resize(static_cast<size_t>(width) * height);
        NoiseValues(width, height, index, scratch.data());
        CamEncodeNoisyPicture(rgb, scratch.data(), width, height, frame);
    } else {
        scratch.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
        AddNoise(scratch, width, height, index);
        CAMHostEncodePicture(scratch.data(), 3, width * 3, width, height, frame);
    }
}

namespace {

class SynthSource : public CamTimedSource {
public:
    explicit SynthSource(const CAMHostSource& source) : m_source(source) {}
    bool Present() override { return true; }
    std::string Name() const override { return "synthetic camera"; }

protected:
    bool Picture(long index, u8* frame) override {
        if (m_roomWidth != m_width || m_roomHeight != m_height) {
            PaintRoom(m_room, m_width, m_height);
            m_picture = m_room;
            m_painted = {};
            m_roomWidth = m_width;
            m_roomHeight = m_height;
        }
        // The picture is the room but where the last figure was painted.
        const Box& b = m_painted;
        for (int y = b.y0; y <= b.y1; ++y) {
            const size_t at = (static_cast<size_t>(y) * m_width + b.x0) * 3;
            std::memcpy(&m_picture[at], &m_room[at], static_cast<size_t>(b.x1 - b.x0 + 1) * 3);
        }
        m_painted = {};
        CAMHostPose pose;
        if (PoseOf(index, pose)) {
            KeepLimb(pose, m_source.limb);
            m_painted = PaintFigure(m_picture, m_width, m_height, pose);
        }
        CamNoiseAndEncode(m_picture.data(), m_width, m_height, index, frame, m_scratch);
        return true;
    }
    std::string What() const override { return "synthetic player: " + CAMHostSourceText(m_source).substr(6); }

private:
    bool PoseOf(long index, CAMHostPose& pose) const {
        const OSTime lag = static_cast<OSTime>(m_source.lag * OS_TIMER_CLOCK);
        const OSTime at = static_cast<OSTime>(index) * (OS_TIMER_CLOCK / 30) - lag;
        if (m_source.routine == CAM_HOST_FOLLOW) {
            if (!PoseAt(CamStartTime() + at, pose)) pose = StandingPose();
            return true;
        }
        BodyPose body;
        float x = 0.5f;
        if (!RoutineBody(m_source.routine, std::max<OSTime>(at, 0) / static_cast<float>(OS_TIMER_CLOCK), body, x))
            return false;
        pose = Place(body, x);
        return true;
    }

    CAMHostSource m_source;
    std::vector<u8> m_room, m_picture;
    std::vector<u8> m_scratch;  // the noise, or the noisy picture
    Box m_painted;
    int m_roomWidth = 0, m_roomHeight = 0;
};

}  // namespace

void CAMHostSetPose(const CAMHostPose& pose) {
    s_history[s_historyNext] = {OSGetTime(), pose};
    s_historyNext = (s_historyNext + 1) % kHistory;
    s_historyCount = std::min(s_historyCount + 1, kHistory);
}

CAMHostPose CAMHostRoutinePose(CAMHostRoutine routine, float seconds) {
    BodyPose body;
    float x = 0.5f;
    if (!RoutineBody(routine, seconds, body, x)) body = Standing(1.0f), x = -1.0f;  // off the picture
    return Place(body, x);
}

void CAMHostPaintRoutine(CAMHostRoutine routine, float seconds, int width, int height, u8* rgba) {
    std::vector<u8> rgb;
    PaintRoom(rgb, width, height);
    BodyPose body;
    float x = 0.5f;
    if (RoutineBody(routine, std::max(seconds, 0.0f), body, x)) PaintFigure(rgb, width, height, Place(body, x));
    AddNoise(rgb, width, height, static_cast<long>(std::max(seconds, 0.0f) * 30.0f));
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        std::memcpy(rgba + 4 * i, &rgb[3 * i], 3);
        rgba[4 * i + 3] = 255;
    }
}

void CAMHostPaintFigureMask(const CAMHostPose& pose, float grow, int width, int height, u8* rgba) {
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    std::vector<u8> rgb(static_cast<size_t>(width) * height * 3, 0);
    PaintFigure(rgb, width, height, pose, &white, grow);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        const bool figure = std::memcmp(&rgb[3 * i], &black, 3) != 0;
        std::memset(rgba + 4 * i, 255, 3);
        rgba[4 * i + 3] = figure ? 255 : 0;
    }
}

int CamSimdLevel() {
    static const bool s_avx2 = [] {
#if defined(__x86_64__) && defined(__GNUC__)
        return CamAvx2Built() && __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }();
    return s_simdSetting != 1 && s_avx2 ? 2 : 1;
}

int CAMHostSetSimd(int level) {
    s_simdSetting = level == 1 || level == 2 ? level : 0;
    return CamSimdLevel();
}

std::unique_ptr<CamSource> CamMakeSynthSource(const CAMHostSource& source) {
    return std::make_unique<SynthSource>(source);
}
