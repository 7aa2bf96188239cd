#pragma once
// The pieces an aircraft is drawn with, in the aircraft's frame: paint schemes and
// markings, a sink that collects one renderer's triangles, smooth bodies of revolution
// (fuselages, nacelles, spinners) and tapered slabs with a thin profile (wings, tail and
// control surfaces). AircraftVisual decides what goes where.

#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/AircraftVisual.h"
#include "platform/render/Color.h"
#include "platform/render/Matrix4.h"
#include "platform/render/Mesh.h"

namespace propwash {

class GameObject;

namespace visual {

// ---- paint ------------------------------------------------------------------------

enum class Marking { None, Roundel, Cross };

struct Scheme {
    Color top, top2, under;
    bool splinter = false;
    Marking marking = Marking::None;
};

inline constexpr Color naturalMetal{0.72f, 0.73f, 0.75f};
inline constexpr Color oliveDrab{0.30f, 0.31f, 0.19f};
inline constexpr Color neutralGrey{0.47f, 0.48f, 0.48f};
inline constexpr Color greyGreen{0.29f, 0.33f, 0.29f};
inline constexpr Color splinterGrey{0.41f, 0.42f, 0.44f};
inline constexpr Color lightBlueGrey{0.62f, 0.68f, 0.72f};
inline constexpr Color insigniaBlue{0.10f, 0.16f, 0.42f};
inline constexpr Color insigniaRed{0.66f, 0.10f, 0.10f};
inline constexpr Color white{0.95f, 0.95f, 0.95f};
inline constexpr Color black{0.06f, 0.06f, 0.06f};
inline constexpr Color canopyGlass{0.14f, 0.19f, 0.25f};

/// The scheme of an aircraft of the given tag and number of engines; Auto picks it by side.
Scheme SchemeFor(const GameObject& aircraft, AircraftPaint paint, int engines);
/// The upper-surface tone at `p` (m, aircraft frame): two tones in angular patches.
Color TopTone(const Scheme& s, Vec3 p);

/// 0 below `edge0`, 1 above `edge1`, a smooth step between.
inline float Smooth(float edge0, float edge1, float x) {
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
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 outward);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, Vec3 outward) {
        Tri(a, b, c, col, outward);
        Tri(a, c, d, col, outward);
    }
    /// The flat and smooth pieces as one mesh.
    Mesh Merged() const;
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

    /// Adds the body to `sink` in the scheme's colours; its lower side in the underside
    /// colour unless `underside` is false.
    void Build(Sink& sink, const Scheme& scheme, bool underside = true) const;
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
float ProfileHalfThickness(float x);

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

    /// Adds both faces and both end caps to `sink`.
    void Build(Sink& sink, const Scheme& scheme) const;

    /// The side's marking on both faces, centred at span share `f`.
    void Mark(Sink& sink, const Scheme& scheme, float f) const;
};

}  // namespace visual
}  // namespace propwash
