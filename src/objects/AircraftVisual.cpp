#include "objects/AircraftVisual.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "flight/Airfoil.h"
#include "flight/ControlSurface.h"
#include "flight/Flap.h"
#include "flight/MainFuselage.h"
#include "flight/Stabilizer.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Matrix4.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "powerplant/PistonEngine.h"

namespace propwash {
namespace {

// ---- paint ------------------------------------------------------------------------

enum class Marking { None, Roundel, Cross };

struct Scheme {
    Color top, top2, under;
    bool splinter = false;
    Marking marking = Marking::None;
};

constexpr Color naturalMetal{0.72f, 0.73f, 0.75f};
constexpr Color oliveDrab{0.30f, 0.31f, 0.19f};
constexpr Color neutralGrey{0.47f, 0.48f, 0.48f};
constexpr Color greyGreen{0.29f, 0.33f, 0.29f};
constexpr Color splinterGrey{0.41f, 0.42f, 0.44f};
constexpr Color lightBlueGrey{0.62f, 0.68f, 0.72f};
constexpr Color insigniaBlue{0.10f, 0.16f, 0.42f};
constexpr Color insigniaRed{0.66f, 0.10f, 0.10f};
constexpr Color white{0.95f, 0.95f, 0.95f};
constexpr Color black{0.06f, 0.06f, 0.06f};
constexpr Color canopyGlass{0.14f, 0.19f, 0.25f};

Scheme SchemeFor(const GameObject& aircraft, AircraftPaint paint, int engines) {
    const bool ally = aircraft.CompareTag("Ally"), axis = aircraft.CompareTag("Axis");
    if (paint == AircraftPaint::Auto)
        paint = axis ? AircraftPaint::Splinter
                     : (ally && engines > 1 ? AircraftPaint::OliveDrab : AircraftPaint::NaturalMetal);
    Scheme s;
    switch (paint) {
        case AircraftPaint::OliveDrab:
            s = {oliveDrab, oliveDrab, neutralGrey};
            break;
        case AircraftPaint::Splinter:
            s = {greyGreen, splinterGrey, lightBlueGrey, true};
            break;
        default:
            s = {naturalMetal, naturalMetal, naturalMetal};
            break;
    }
    s.marking = ally ? Marking::Roundel : axis ? Marking::Cross : Marking::None;
    return s;
}

/// The upper-surface tone at `p` (m, aircraft frame): two tones in angular patches.
Color TopTone(const Scheme& s, Vec3 p) {
    if (!s.splinter) return s.top;
    int k = int(std::floor((p.x * 0.55f + p.z * 0.85f) / 1.6f)) + int(std::floor((p.x * -0.7f + p.z * 0.45f) / 1.9f));
    return (k & 1) ? s.top2 : s.top;
}

bool NameHas(const GameObject& o, const char* word) {
    std::string n = o.name();
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return n.find(word) != std::string::npos;
}

float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// ---- geometry ---------------------------------------------------------------------

/// Collects the triangles of one renderer, given in the aircraft's frame and stored in
/// the frame of the renderer's object.
struct Sink {
    Mat4 toTarget;             ///< aircraft frame to the target object's frame
    Mesh flat;                 ///< triangles with their own vertices and face normals
    std::vector<Mesh> smooth;  ///< smooth pieces, already in the target frame

    /// A triangle facing `outward` (aircraft frame), turned if its corners wind the other way.
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 outward) {
        Vec3 ta = toTarget.TransformPoint(a), tb = toTarget.TransformPoint(b), tc = toTarget.TransformPoint(c);
        Vec3 n = Cross(tb - ta, tc - ta);
        if (n.SqrLength() < 1e-14f) return;
        if (Dot(n, toTarget.TransformVector(outward)) < 0) {
            std::swap(tb, tc);
            n = -n;
        }
        n = n.Normalized();
        uint32_t base = uint32_t(flat.vertices.size());
        flat.vertices.insert(flat.vertices.end(), {ta, tb, tc});
        flat.normals.insert(flat.normals.end(), 3, n);
        flat.colors.insert(flat.colors.end(), 3, col);
        flat.triangles.insert(flat.triangles.end(), {base, base + 1, base + 2});
    }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, Vec3 outward) {
        Tri(a, b, c, col, outward);
        Tri(a, c, d, col, outward);
    }
    Mesh Merged() const {
        std::vector<MeshPart> parts;
        if (!flat.empty()) parts.push_back({&flat, Mat4::Identity()});
        for (const Mesh& m : smooth) parts.push_back({&m, Mat4::Identity()});
        return MeshBuilder::Merge(parts);
    }
};

/// A smooth body of revolution along the aircraft's z: elliptic sections of half-width
/// `halfWidth` and half-height `halfHeight` (m) scaled by a profile that opens from
/// `noseRadius` at the front to full width and closes to `tailRadius` at the back.
struct Body {
    float front = 1, back = -1;                   ///< m, z of the nose and tail tips
    float x = 0;                                  ///< m
    float yFront = 0, yBack = 0;                  ///< m, centre line at the nose and the tail
    float halfWidth = 0.5f, halfHeight = 0.5f;    ///< m
    float noseRadius = 0.3f, tailRadius = 0.12f;  ///< share of full size at the tips
    float noseLength = 0.15f;                     ///< share of the length over which the nose opens
    float tailStart = 0.45f;                      ///< share of the length where the taper starts

    float Profile(float t) const {
        if (t < noseLength) return noseRadius + (1 - noseRadius) * std::pow(std::sin(t / noseLength * kPi / 2), 0.6f);
        if (t < tailStart) return 1;
        return 1 - (1 - tailRadius) * std::pow((t - tailStart) / (1 - tailStart), 1.6f);
    }
    float CentreY(float t) const { return yFront + (yBack - yFront) * Smooth(0.5f, 1, t); }
    /// t in [0, 1] of a point at `z`.
    float At(float z) const { return std::clamp((front - z) / std::max(front - back, 1e-3f), 0.0f, 1.0f); }
    float TopAt(float z) const {
        float t = At(z);
        return CentreY(t) + halfHeight * Profile(t);
    }

    void Build(Sink& sink, const Scheme& scheme, bool underside = true) const {
        const int stations = 24, segments = 20;
        Mesh m;
        std::vector<Vec3> axis;
        for (int i = 0; i <= stations; ++i) {
            const float t = float(i) / float(stations);
            const float z = front + (back - front) * t, r = Profile(t), yc = CentreY(t);
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2 * kPi * float(j) / float(segments);  // 0 at the top
                Vec3 p{x + halfWidth * r * std::sin(phi), yc + halfHeight * r * std::cos(phi), z};
                m.vertices.push_back(sink.toTarget.TransformPoint(p));
                axis.push_back({x, yc, z});
                m.colors.push_back(underside && std::cos(phi) < -0.25f ? scheme.under : TopTone(scheme, p));
            }
        }
        // Tips: one point each, closing the ends.
        const uint32_t noseTip = uint32_t(m.vertices.size());
        m.vertices.push_back(sink.toTarget.TransformPoint({x, CentreY(0), front}));
        m.colors.push_back(TopTone(scheme, {x, CentreY(0), front}));
        axis.push_back({x, CentreY(0), front + 1});
        const uint32_t tailTip = noseTip + 1;
        m.vertices.push_back(sink.toTarget.TransformPoint({x, CentreY(1), back}));
        m.colors.push_back(TopTone(scheme, {x, CentreY(1), back}));
        axis.push_back({x, CentreY(1), back - 1});

        auto at = [&](int i, int j) { return uint32_t(i * (segments + 1) + j); };
        auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
            const Vec3 centre = (axis[a] + axis[b] + axis[c]) / 3;
            const Vec3 mid = (m.vertices[a] + m.vertices[b] + m.vertices[c]) / 3;
            const Vec3 out = mid - sink.toTarget.TransformPoint(centre);
            if (Dot(Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]), out) < 0) std::swap(b, c);
            m.triangles.insert(m.triangles.end(), {a, b, c});
        };
        for (int i = 0; i < stations; ++i)
            for (int j = 0; j < segments; ++j) {
                add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        for (int j = 0; j < segments; ++j) {
            add(noseTip, at(0, j), at(0, j + 1));
            add(tailTip, at(stations, j), at(stations, j + 1));
        }
        m.RecalculateNormals();
        sink.smooth.push_back(std::move(m));
    }
};

/// A flat marking drawn on a surface: shapes in a 2-D frame (a, b) in m, placed by
/// `place(a, b, layer)` onto the surface; each layer stands a little further out.
template <class Place>
void DrawMarking(Sink& sink, Marking marking, float radius, Vec3 outward, const Place& place) {
    auto disc = [&](float r, Color c, int layer) {
        const int segments = 24;
        for (int k = 0; k < segments; ++k) {
            float a0 = 2 * kPi * float(k) / float(segments), a1 = 2 * kPi * float(k + 1) / float(segments);
            sink.Tri(place(0, 0, layer), place(r * std::cos(a0), r * std::sin(a0), layer),
                     place(r * std::cos(a1), r * std::sin(a1), layer), c, outward);
        }
    };
    auto rect = [&](float a0, float b0, float a1, float b1, Color c, int layer) {
        // Split into a few strips so a curved surface carries it closely.
        const int strips = 4;
        for (int k = 0; k < strips; ++k) {
            float s0 = a0 + (a1 - a0) * float(k) / strips, s1 = a0 + (a1 - a0) * float(k + 1) / strips;
            sink.Quad(place(s0, b0, layer), place(s1, b0, layer), place(s1, b1, layer), place(s0, b1, layer), c,
                      outward);
        }
    };
    const float r = radius;
    if (marking == Marking::Roundel) {
        disc(r, insigniaBlue, 0);
        disc(r * 0.66f, white, 1);
        disc(r * 0.32f, insigniaRed, 2);
    } else if (marking == Marking::Cross) {
        rect(-r, -0.3f * r, r, 0.3f * r, white, 0);
        rect(-0.3f * r, -r, 0.3f * r, r, white, 0);
        rect(-0.88f * r, -0.18f * r, 0.88f * r, 0.18f * r, black, 1);
        rect(-0.18f * r, -0.88f * r, 0.18f * r, 0.88f * r, black, 1);
    }
}

/// Half thickness over chord of a symmetric four-digit profile of thickness ratio 1, at
/// chord share x (0 leading edge, 1 trailing edge, closed).
float ProfileHalfThickness(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 5 * (0.2969f * std::sqrt(x) - 0.1260f * x - 0.3516f * x * x + 0.2843f * x * x * x - 0.1036f * x * x * x * x);
}

/// A tapered lifting surface in its shape's frame: span along x, chord along z.
struct Slab {
    Mat4 shapeToAircraft;                               ///< the shape's pose, unscaled
    float span = 1;                                     ///< m
    float direction = 1;                                ///< +1: root at x = -span/2, tip at +span/2; -1 the other way
    float rootChord = 1;                                ///< m
    float tipChord = 1;                                 ///< m
    float sweepSlope = 0;                               ///< forward shift of the reference line per metre of span
    float leadingShare = 0.25f;                         ///< share of the chord ahead of the reference line
    float rootThickness = 0.14f, tipThickness = 0.10f;  ///< thickness over chord

    float Chord(float f) const { return rootChord + (tipChord - rootChord) * f; }
    float Thickness(float f) const { return rootThickness + (tipThickness - rootThickness) * f; }
    /// Local point at span share f, chord share xc, on the upper (side +1) or lower surface,
    /// `lift` m off it.
    Vec3 Local(float f, float xc, float side, float lift = 0) const {
        const float c = Chord(f);
        const float x = direction * (span * f - span / 2);
        const float z = span * f * sweepSlope + leadingShare * c - xc * c;
        return {x, side * (ProfileHalfThickness(xc) * Thickness(f) * c + lift), z};
    }
    Vec3 Point(float f, float xc, float side, float lift = 0) const {
        return shapeToAircraft.TransformPoint(Local(f, xc, side, lift));
    }

    void Build(Sink& sink, const Scheme& scheme) const {
        const int stations = 4, chordPoints = 9;
        float xc[chordPoints];
        for (int m = 0; m < chordPoints; ++m) xc[m] = 0.5f * (1 - std::cos(kPi * float(m) / float(chordPoints - 1)));
        const Vec3 up = shapeToAircraft.TransformVector({0, 1, 0});
        const Vec3 tipward = shapeToAircraft.TransformVector({direction, 0, 0});
        for (int side : {1, -1})
            for (int k = 0; k < stations; ++k)
                for (int m = 0; m + 1 < chordPoints; ++m) {
                    float f0 = float(k) / stations, f1 = float(k + 1) / stations;
                    Vec3 a = Point(f0, xc[m], float(side)), b = Point(f1, xc[m], float(side));
                    Vec3 c = Point(f1, xc[m + 1], float(side)), d = Point(f0, xc[m + 1], float(side));
                    Color col = side > 0 ? TopTone(scheme, (a + c) * 0.5f) : scheme.under;
                    sink.Quad(a, b, c, d, col, up * float(side));
                }
        for (int end = 0; end < 2; ++end) {
            const float f = float(end);
            for (int m = 0; m + 1 < chordPoints; ++m)
                sink.Quad(Point(f, xc[m], 1), Point(f, xc[m + 1], 1), Point(f, xc[m + 1], -1), Point(f, xc[m], -1),
                          TopTone(scheme, Point(f, xc[m], 1)), end ? tipward : -tipward);
        }
    }

    /// The side's marking on both faces, centred at span share `f`.
    void Mark(Sink& sink, const Scheme& scheme, float f) const {
        if (scheme.marking == Marking::None) return;
        const float c = Chord(f);
        const float radius = 0.5f * std::min(0.8f * c, 0.45f * span);
        const float centreXc = 0.45f;
        for (int side : {1, -1}) {
            auto place = [&](float a, float b, int layer) {
                // a along the span (towards the tip), b along the chord (forwards).
                float fa = std::clamp(f + a / span, 0.0f, 1.0f);
                float ca = Chord(fa);
                float xcb = std::clamp(centreXc - b / ca, 0.0f, 1.0f);
                return Point(fa, xcb, float(side), 0.012f + 0.004f * float(layer));
            };
            DrawMarking(sink, scheme.marking, radius, shapeToAircraft.TransformVector({0, float(side), 0}), place);
        }
    }
};

/// The shape transform of a lifting part: the section's or tail surface's own, else the
/// child named "<name> Shape".
const Transform* ShapeOf(const Part& p) {
    if (auto* a = dynamic_cast<const Airfoil*>(&p); a && a->tr) return &a->tr->transform();
    if (auto* s = dynamic_cast<const Stabilizer*>(&p); s && s->tr) return &s->tr->transform();
    const std::string name = p.gameObject().name() + " Shape";
    for (const Transform* c : p.transform().children())
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

Mat4 UnscaledPose(const Transform& t) { return Mat4::TRS(t.position(), t.rotation()); }

}  // namespace

void AircraftVisual::Reflect(Fields& f) {
    f("paint", paint)("material", material)("discMaterial", discMaterial)("propellerRadius", propellerRadius);
    f("renderers", renderers);
}

void AircraftVisual::OnStart() {
    if (!built()) Build();
}

std::vector<MeshRenderer*> AircraftVisual::PropellerDiscs() const {
    std::vector<MeshRenderer*> out;
    for (const Ref<MeshRenderer>& r : renderers)
        if (MeshRenderer* m = r.get(); m && m->properties().Has("_Rpm")) out.push_back(m);
    return out;
}

bool AircraftVisual::Build() {
    if (built()) return true;
    GameObject& root = gameObject();
    const std::vector<Part*> parts = root.GetAllInChildren<Part>(true);
    if (parts.empty()) {
        Log::Error(root.Path() + ": an aircraft visual needs the aircraft's parts");
        return false;
    }
    Assets* assets = scene().services().assets;
    auto content = [&](const char* path) -> MaterialRef {
        if (!assets) return nullptr;
        auto* a = assets->Get<MaterialAsset>(path);
        return a ? a->shared : nullptr;
    };
    if (!material) material = content("render/aircraft");
    if (!material) material = std::make_shared<Material>(Material{.name = "aircraft", .floats = {}});
    if (!discMaterial) discMaterial = content("render/propeller-disc");
    if (!discMaterial) {
        Material m;
        m.name = "propeller disc";
        m.color = {0.12f, 0.12f, 0.12f, 0.3f};
        m.blend = BlendMode::Transparent;
        m.doubleSided = true;
        discMaterial = std::make_shared<Material>(std::move(m));
    }

    const Transform& top = root.transform();
    const Mat4 aircraftToWorld = UnscaledPose(top);
    auto toAircraft = [&](Vec3 world) { return top.InverseTransformPoint(world); };

    // What goes where: the fuselage (or the root) takes everything that never leaves the
    // aircraft; each detachable lifting part draws itself.
    MainFuselage* fuselage = nullptr;
    std::vector<Part*> engines, propellers, lifting, controls;
    Part* pilot = nullptr;
    for (Part* p : parts) {
        if (auto* f = dynamic_cast<MainFuselage*>(p)) {
            if (!fuselage) fuselage = f;
        } else if (dynamic_cast<Airfoil*>(p) || dynamic_cast<Stabilizer*>(p)) {
            lifting.push_back(p);
        } else if (dynamic_cast<ControlSurface*>(p) || dynamic_cast<Flap*>(p)) {
            controls.push_back(p);
        } else if (dynamic_cast<PistonEngine*>(p) || NameHas(p->gameObject(), "engine")) {
            engines.push_back(p);
        } else if (NameHas(p->gameObject(), "propeller")) {
            propellers.push_back(p);
        } else if (!pilot && (NameHas(p->gameObject(), "pilot") || NameHas(p->gameObject(), "crew"))) {
            pilot = p;
        }
    }
    GameObject* bodyObject = fuselage ? &fuselage->gameObject() : &root;
    std::map<GameObject*, Sink> sinks;
    std::vector<GameObject*> order;
    auto sinkFor = [&](GameObject* o) -> Sink& {
        auto it = sinks.find(o);
        if (it != sinks.end()) return it->second;
        order.push_back(o);
        Sink s;
        s.toTarget = LocalToWorldMatrix(o->transform()).Inverse() * aircraftToWorld;
        return sinks.emplace(o, std::move(s)).first->second;
    };
    sinkFor(bodyObject);
    for (Part* p : lifting) {
        auto* frame = dynamic_cast<Airframe*>(p);
        sinkFor(frame && frame->detachable ? &p->gameObject() : bodyObject);
    }
    /// The renderer an attached part joins: its nearest ancestor that draws itself.
    auto ownerOf = [&](const Part* p) -> Sink& {
        for (GameObject* o = p->gameObject().parentObject(); o; o = o->parentObject())
            if (sinks.count(o)) return sinks.at(o);
        return sinks.at(bodyObject);
    };

    int engineCount = int(engines.size());
    if (engineCount == 0) engineCount = int(propellers.size());
    const Scheme scheme = SchemeFor(root, paint, engineCount);
    const OrvAircraft* aircraft = root.Get<OrvAircraft>();
    const float span = aircraft ? aircraft->wingSpan : 10;

    // ---- fuselage ----
    Body hull;
    {
        Vec3 centre{0, 0, 0}, size{1.0f, 1.6f, 8.0f};
        const BoxCollider* box = fuselage ? fuselage->gameObject().Get<BoxCollider>() : nullptr;
        if (box) {
            centre = toAircraft(fuselage->transform().TransformPoint(box->center));
            size = box->size;
        } else {
            float zMax = -1e9f, zMin = 1e9f;
            for (Part* p : parts) {
                float z = toAircraft(p->transform().position()).z;
                zMax = std::max(zMax, z);
                zMin = std::min(zMin, z);
            }
            centre = {0, 0, (zMax + zMin) / 2};
            size.z = std::max(zMax - zMin, 2.0f);
        }
        hull.x = centre.x;
        hull.halfWidth = size.x / 2;
        hull.halfHeight = size.y / 2 * 0.8f;
        hull.front = centre.z + size.z / 2;
        hull.back = centre.z - size.z / 2;
        hull.yFront = hull.yBack = centre.y;
        bool noseEngine = false;
        for (Part* p : propellers) {
            Vec3 q = toAircraft(p->transform().position());
            if (std::fabs(q.x - hull.x) < hull.halfWidth) {
                noseEngine = true;
                hull.front = std::max(hull.front, q.z - 0.05f);
            }
        }
        for (Part* p : engines)
            if (std::fabs(toAircraft(p->transform().position()).x - hull.x) < hull.halfWidth) noseEngine = true;
        hull.noseRadius = noseEngine ? 0.35f : 0.15f;
        float tailY = 0;
        int tails = 0;
        for (Part* p : lifting)
            if (dynamic_cast<Stabilizer*>(p))
                if (const Transform* s = ShapeOf(*p)) {
                    tailY += toAircraft(s->position()).y;
                    ++tails;
                }
        if (tails) hull.yBack = tailY / float(tails);
        Sink& body = sinks.at(bodyObject);
        hull.Build(body, scheme);

        if (pilot) {
            Vec3 p = toAircraft(pilot->transform().position());
            if (p.z < hull.front && p.z > hull.back) {
                const float radii[3] = {hull.halfWidth * 0.55f, hull.halfHeight * 0.45f, std::min(1.0f, size.z * 0.1f)};
                Mesh bubble = MeshBuilder::Sphere(1, 16, 8);
                bubble.colors.assign(bubble.vertices.size(), canopyGlass);
                Mesh placed = MeshBuilder::Merge(std::vector<MeshPart>{
                    {&bubble, body.toTarget * Mat4::TRS({hull.x, hull.TopAt(p.z) - radii[1] * 0.3f, p.z},
                                                        Quat::Identity(), {radii[0], radii[1], radii[2]})}});
                body.smooth.push_back(std::move(placed));
            }
        }
        if (scheme.marking != Marking::None) {
            const float z = hull.front + (hull.back - hull.front) * 0.62f;
            const float t = hull.At(z);
            const float radius = std::min(hull.halfHeight * hull.Profile(t) * 0.75f, 0.9f);
            for (float sideSign : {1.0f, -1.0f}) {
                auto place = [&](float a, float b, int layer) {
                    // a along the fuselage (forwards), b up; carried on the elliptic section.
                    const float za = z + a;
                    const float ta = hull.At(za), r = hull.Profile(ta);
                    const float yc = hull.CentreY(ta);
                    const float cy = std::clamp(b / (hull.halfHeight * r), -0.95f, 0.95f);
                    const float out = hull.halfWidth * r * std::sqrt(1 - cy * cy) + 0.012f + 0.004f * float(layer);
                    return Vec3{hull.x + sideSign * out, yc + b, za};
                };
                DrawMarking(body, scheme.marking, radius, {sideSign, 0, 0}, place);
            }
        }
    }

    // ---- wings and tail surfaces ----
    auto slabFor = [&](const Part& p, const Transform& shape, float tipWidth, float sweep) {
        Slab s;
        s.shapeToAircraft = UnscaledPose(top).Inverse() * UnscaledPose(shape);
        const Vec3 sc = shape.localScale();
        s.span = std::fabs(sc.x);
        s.rootChord = std::fabs(sc.z);
        s.tipChord = s.rootChord * std::max(tipWidth, 1.0f) / 100;
        s.sweepSlope = std::tan(std::clamp(sweep, -60.0f, 60.0f) * kDegToRad);
        const Vec3 plus = s.shapeToAircraft.TransformPoint({s.span / 2, 0, 0});
        const Vec3 minus = s.shapeToAircraft.TransformPoint({-s.span / 2, 0, 0});
        const bool fin = std::fabs((plus - minus).Normalized().y) > 0.7f;
        // The root is the end at the fuselage: the lower one of a fin, the inner one otherwise.
        const bool rootAtMinus = fin ? minus.y <= plus.y : std::fabs(minus.x) <= std::fabs(plus.x);
        s.direction = rootAtMinus ? 1.0f : -1.0f;
        (void)p;
        return s;
    };
    for (Part* p : lifting) {
        const Transform* shape = ShapeOf(*p);
        if (!shape) {
            Log::Warning(p->gameObject().Path() + ": no shape to draw the surface from");
            continue;
        }
        Sink& sink = sinks.count(&p->gameObject()) ? sinks.at(&p->gameObject()) : sinks.at(bodyObject);
        if (auto* wing = dynamic_cast<Airfoil*>(p)) {
            Slab s = slabFor(*p, *shape, wing->tipWidth, wing->angle);
            s.rootThickness = wing->parent ? 0.12f : 0.15f;
            s.tipThickness = wing->child ? 0.12f : 0.09f;
            s.Build(sink, scheme);
            if (!wing->child) s.Mark(sink, scheme, 0.7f);
        } else if (auto* tail = dynamic_cast<Stabilizer*>(p)) {
            Slab s = slabFor(*p, *shape, tail->tipWidth, 0);
            s.rootThickness = 0.10f;
            s.tipThickness = 0.08f;
            s.Build(sink, scheme);
        }
    }
    for (Part* p : controls) {
        const Transform* shape = ShapeOf(*p);
        if (!shape) continue;
        Slab s = slabFor(*p, *shape, 100, 0);
        s.leadingShare = 0.5f;
        s.rootThickness = s.tipThickness = 0.07f;
        s.Build(ownerOf(p), scheme);
    }

    // ---- engines and propellers ----
    auto radiusAt = [&](Vec3 q) {
        float r = propellerRadius > 0 ? propellerRadius : std::clamp(0.15f * span, 1.2f, 2.0f);
        const float room = std::fabs(q.x - hull.x) - hull.halfWidth - 0.1f;
        if (std::fabs(q.x - hull.x) >= hull.halfWidth && propellerRadius <= 0) r = std::min(r, std::max(room, 0.5f));
        return r;
    };
    // Each engine turns the nearest propeller in front of it; one without a propeller part
    // carries its disc itself.
    std::vector<std::pair<Part*, Part*>> drives;  // engine (may be null), propeller object
    std::vector<bool> taken(propellers.size(), false);
    for (Part* e : engines) {
        const Vec3 q = toAircraft(e->transform().position());
        int best = -1;
        float bestD = 1e9f;
        for (std::size_t k = 0; k < propellers.size(); ++k) {
            float d = Distance(q, toAircraft(propellers[k]->transform().position()));
            if (!taken[k] && d < bestD) best = int(k), bestD = d;
        }
        if (best >= 0) taken[std::size_t(best)] = true;
        drives.emplace_back(e, best >= 0 ? propellers[std::size_t(best)] : e);
    }
    for (std::size_t k = 0; k < propellers.size(); ++k)
        if (!taken[k]) drives.emplace_back(nullptr, propellers[k]);

    struct Disc {
        GameObject* object;
        float radius;
    };
    std::vector<Disc> discs;
    for (auto [engine, prop] : drives) {
        const Vec3 pq = toAircraft(prop->transform().position());
        const float r = radiusAt(pq);
        Sink& sink = engine ? ownerOf(engine) : ownerOf(prop);
        if (engine) {
            const Vec3 eq = toAircraft(engine->transform().position());
            if (std::fabs(eq.x - hull.x) >= hull.halfWidth) {
                Body nacelle;
                nacelle.x = eq.x;
                nacelle.yFront = nacelle.yBack = eq.y;
                nacelle.halfWidth = nacelle.halfHeight = std::clamp(0.32f * r, 0.4f, 0.8f);
                nacelle.front = std::max(pq.z - 0.05f, eq.z + nacelle.halfWidth);
                nacelle.back = eq.z - 5 * nacelle.halfWidth;
                nacelle.noseRadius = 0.55f;
                nacelle.tailRadius = 0.2f;
                nacelle.Build(sink, scheme);
            }
        }
        Body spinner;
        spinner.x = pq.x;
        spinner.yFront = spinner.yBack = pq.y;
        spinner.halfWidth = spinner.halfHeight = std::clamp(0.17f * r, 0.18f, 0.35f);
        spinner.front = pq.z + 1.6f * spinner.halfWidth;
        spinner.back = pq.z - 0.4f * spinner.halfWidth;
        spinner.noseRadius = 0;
        spinner.noseLength = 0.8f;
        spinner.tailStart = 0.95f;
        spinner.tailRadius = 0.9f;
        Scheme dark{black, black, black};
        spinner.Build(sink, dark, false);
        discs.push_back({&prop->gameObject(), r});
    }

    // ---- renderers ----
    for (GameObject* o : order) {
        Mesh m = sinks.at(o).Merged();
        if (m.empty()) continue;
        m.name = root.name() + " " + o->name();
        auto* r = o->Add<MeshRenderer>();
        r->SetMaterial(material);
        r->SetMesh(std::make_shared<Mesh>(std::move(m)));
        renderers.push_back(r);
    }
    for (const Disc& d : discs) {
        Sink sink;
        sink.toTarget = LocalToWorldMatrix(d.object->transform()).Inverse() * aircraftToWorld;
        const Vec3 c = toAircraft(d.object->transform().position());
        const int segments = 32;
        for (int k = 0; k < segments; ++k) {
            float a0 = 2 * kPi * float(k) / segments, a1 = 2 * kPi * float(k + 1) / segments;
            sink.Tri(c, c + Vec3{d.radius * std::cos(a0), d.radius * std::sin(a0), 0},
                     c + Vec3{d.radius * std::cos(a1), d.radius * std::sin(a1), 0}, Color::White(), {0, 0, 1});
        }
        Mesh m = std::move(sink.flat);
        m.name = root.name() + " " + d.object->name() + " disc";
        auto* r = d.object->Add<MeshRenderer>();
        r->SetMaterial(discMaterial);
        r->SetCastShadows(false);
        r->SetFloat("_Rpm", 0);
        r->SetMesh(std::make_shared<Mesh>(std::move(m)));
        renderers.push_back(r);
    }
    return true;
}

}  // namespace propwash
