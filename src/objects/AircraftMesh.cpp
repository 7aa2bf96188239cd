#include "objects/AircraftMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/MeshBuilder.h"

namespace propwash::visual {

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

/// Half thickness over chord of a symmetric four-digit profile of thickness ratio 1, at
/// chord share x (0 leading edge, 1 trailing edge, closed).
float ProfileHalfThickness(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 5 * (0.2969f * std::sqrt(x) - 0.1260f * x - 0.3516f * x * x + 0.2843f * x * x * x - 0.1036f * x * x * x * x);
}

void Sink::Tri(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 outward) {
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

Mesh Sink::Merged() const {
    std::vector<MeshPart> parts;
    if (!flat.empty()) parts.push_back({&flat, Mat4::Identity()});
    for (const Mesh& m : smooth) parts.push_back({&m, Mat4::Identity()});
    return MeshBuilder::Merge(parts);
}

void Body::Build(Sink& sink, const Scheme& scheme, bool underside) const {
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

void Slab::Build(Sink& sink, const Scheme& scheme) const {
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

void Slab::Mark(Sink& sink, const Scheme& scheme, float f) const {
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

}  // namespace propwash::visual
