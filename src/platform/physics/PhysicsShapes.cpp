// Bullet shapes from collider descriptions, with the mass distribution each shape
// contributes to an automatic centre of mass and inertia tensor.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsInternal.h"

namespace propwash {
namespace {

constexpr float kMinExtent = 1e-4f;    ///< m: smaller shapes are grown to this
constexpr float kHullMargin = 0.005f;  ///< m: Bullet grows hulls by their margin

// The result depends on the order of the values as well as on the values themselves, which lets
// ChainHash tell the same transforms linked in another order apart.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxComponent(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

bool AllFinite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Logs once per collider: the warned flag is shared with the convex hull warning below and the
// non-finite move message in PhysicsWorld.cpp, so a collider that already logged one of those
// fails silently here. The caller still has to return false; ResolveCollider then makes the
// collider inert.
void Fail(PhysicsCollider& c, const std::string& why) {
    if (c.warned) return;
    c.warned = true;
    Log::Error(Cat(c.collider->gameObject().Path(), ": ", c.collider->TypeName(), " ", why,
                   "; it takes no part in the physics"));
}

/// Box mass distribution from its half extents.
void SetBoxMass(PhysicsCollider& c, Vec3 half, Vec3 center) {
    c.volume = 8 * half.x * half.y * half.z;
    c.massCenter = center;
    // This is the inertia of 1 kg, so RebuildBody can weight it by each collider's share. A 1 m
    // cube has half extents of 0.5, a volume of 8 * 0.125 = 1 and (0.25 + 0.25) / 3 = 1/6 about
    // each axis.
    c.unitInertia =
        Vec3{half.y * half.y + half.z * half.z, half.x * half.x + half.z * half.z, half.x * half.x + half.y * half.y} /
        3.0f;
}

// Needs d.vertices and d.triangles to be non-null, which BuildShape checks first. Mass comes from
// the bounding box of the scaled vertices, not from the triangles.
bool BuildMesh(PhysicsCollider& c, const ShapeDesc& d, Vec3 scale, bool onBody) {
    const auto& verts = *d.vertices;
    if (verts.empty()) {
        Fail(c, "has no vertices");
        return false;
    }
    std::vector<btVector3> points;
    points.reserve(verts.size());
    // Starting with the bounds inside out makes the first vertex set both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (Vec3 v : verts) {
        if (!v.IsFinite()) {
            Fail(c, "has a non-finite vertex");
            return false;
        }
        // The scale goes into the points with its sign, so a mirrored object gets mirrored
        // geometry and the shape needs no local scaling.
        btVector3 p = ToBt(Scale(scale, v));
        points.push_back(p);
        lo.setMin(p);
        hi.setMax(p);
    }
    Vec3 half = FromBt((hi - lo) * 0.5f);
    // A flat mesh has no thickness on one axis; growing it keeps the volume above zero. A 2 m
    // square plane gets half extents of 1, 0.0001 and 1, hence a volume of 0.0008. The points
    // themselves are not changed.
    half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
    SetBoxMass(c, half, FromBt((hi + lo) * 0.5f));

    // Bullet's triangle mesh shape is meant for geometry that does not move, so a solid collider
    // on a body becomes a hull whether or not it is marked convex.
    if (d.convex || onBody) {
        if (!d.convex && onBody && !c.warned) {
            c.warned = true;
            Log::Warning(Cat(c.collider->gameObject().Path(),
                             ": a MeshCollider on a moving body collides as its convex hull; mark it convex"));
        }
        // The stride is that of btVector3, which carries a fourth padding float. The hull copies
        // the points, so the local vector may go out of scope.
        auto hull = std::make_unique<btConvexHullShape>(&points[0].x(), int(points.size()), int(sizeof(btVector3)));
        hull->setMargin(kHullMargin);
        hull->optimizeConvexHull();
        c.shape = std::move(hull);
        return true;
    }

    const auto& tris = *d.triangles;
    auto mesh = std::make_unique<btTriangleMesh>();
    int bad = 0;
    // Takes whole triples and leaves a remainder alone: 7 indices give triangles at 0 and 3, and
    // the last index is counted in the message below.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], e = tris[i + 2];
        int n = int(points.size());
        if (a < 0 || b < 0 || e < 0 || a >= n || b >= n || e >= n) {
            bad++;
            continue;
        }
        mesh->addTriangle(points[a], points[b], points[e]);
    }
    if (tris.size() % 3 != 0 || bad > 0)
        Log::Error(Cat(c.collider->gameObject().Path(), ": MeshCollider has ", bad,
                       " triangles with indices outside its vertices and ", tris.size() % 3,
                       " indices left over; those are left out"));
    if (mesh->getNumTriangles() == 0) {
        Fail(c, "has no triangles");
        return false;
    }
    // Clears the volume SetBoxMass stored for the bounds, as a triangle mesh encloses no solid
    // that could be weighed.
    c.volume = 0;
    // The Bullet shape refers to the triangle data without owning it, so the collider keeps the
    // mesh for as long as the shape lives.
    c.mesh = std::move(mesh);
    c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
    return true;
}

// Writes offset on success alone; it leads from the object's origin to the middle of the grid's
// bounds. A 5 x 5 grid with 2 m cells, heights from 0 to 10 and a scale of 1 gives the origin plus
// (4, 5, 4).
bool BuildHeightfield(PhysicsCollider& c, const ShapeDesc& d, Vec3 scale, bool onBody, btVector3& offset) {
    if (onBody) {
        Fail(c, "is static terrain and cannot move with a RigidBody");
        return false;
    }
    const auto& h = *d.heights;
    // The counts are widened before multiplying, so a large grid cannot overflow int. Passing this
    // test also means there are at least four heights for minmax_element to work on.
    if (d.countX < 2 || d.countZ < 2 || h.size() != std::size_t(d.countX) * std::size_t(d.countZ)) {
        Fail(c, Cat("needs countX·countZ heights with both counts at least 2 (", d.countX, " x ", d.countZ, " grid, ",
                    h.size(), " heights)"));
        return false;
    }
    // Written as a negated comparison so that a NaN cell size is refused as well.
    if (!(d.cellSize > 0) || !std::isfinite(d.cellSize) || !AllFinite(h) || !d.origin.IsFinite()) {
        Fail(c, "has a non-finite or non-positive cell size, height or origin");
        return false;
    }
    Vec3 s = Abs(scale);
    // Bullet's heightfield reads the heights through the pointer it is given, so they are copied
    // into the collider, which outlives the shape. Resizing heightData while the shape exists
    // would leave that pointer dangling.
    c.heightData.assign(h.begin(), h.end());
    auto [lo, hi] = std::minmax_element(c.heightData.begin(), c.heightData.end());
    float minH = *lo, maxH = *hi;
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(d.countX, d.countZ, c.heightData.data(), minH, maxH, 1, false);
    // The grid is built with unit spacing, and this scaling turns it into metres. Heights take the
    // object's scale but not the cell size.
    shape->setLocalScaling(btVector3(d.cellSize * s.x, s.y, d.cellSize * s.z));
    shape->buildAccelerator();
    // Bullet centres the grid on its bounds.
    offset =
        ToBt(Scale(s, d.origin)) + btVector3(0.5f * float(d.countX - 1) * d.cellSize * s.x, 0.5f * (minH + maxH) * s.y,
                                             0.5f * float(d.countZ - 1) * d.cellSize * s.z);
    c.volume = 0;
    c.shape = std::move(shape);
    return true;
}

}  // namespace

// Fingerprint of the transforms from t up to, but not including, stop; a null stop means up to the
// root. Callers compare it with a stored value to notice a move. Because a collider's chain ends
// at its body, the body's own motion does not change it, and a collider on the body's own object
// hashes to the bare seed.
uint64_t ChainHash(const Transform* t, const Transform* stop) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (; t && t != stop; t = t->parent()) {
        // The address is mixed in as well as the version, so a new parent is noticed even if its
        // version number equals the old one's.
        h = Mix(h, uint64_t(reinterpret_cast<uintptr_t>(t)));
        h = Mix(h, t->poseVersion());
    }
    if (!t && stop) h = Mix(h, 1);  // walked past the expected owner
    return h;
}

// Flattens what the shape and material depend on into fixed slots: 0 kind, 1 to 4 trigger,
// friction, bounciness and layer, 5 to 7 centre, 8 to 10 size, 11 radius, 12 height, 13 axis.
// Inserting a value moves the slots after it, and KeyMatches reads these by number.
ColliderKey MakeKey(const Collider& col, const ShapeDesc& d, int layer) {
    ColliderKey k;
    std::size_t i = 0;
    // Floats are stored bit for bit, so a NaN equals itself and does not look like an edit at each
    // sync.
    auto put = [&](auto v) {
        if constexpr (std::is_same_v<decltype(v), float>)
            k.bits[i++] = std::bit_cast<uint32_t>(v);
        else
            k.bits[i++] = uint32_t(v);
    };
    auto put3 = [&](Vec3 v) {
        put(v.x);
        put(v.y);
        put(v.z);
    };
    // The order is KeyMatches' too.
    put(int(d.kind));
    put(col.isTrigger);
    put(col.friction);
    put(col.bounciness);
    put(layer);
    put3(col.center);
    put3(d.size);
    put(d.radius);
    put(d.height);
    put(d.axis);
    put(d.convex);
    // Lists enter by length alone; a change of contents at the same length shows up through
    // revision.
    put(d.vertices ? d.vertices->size() : 0);
    put(d.triangles ? d.triangles->size() : 0);
    put(d.heights ? d.heights->size() : 0);
    put(d.countX);
    put(d.countZ);
    put(d.cellSize);
    put3(d.origin);
    put(d.revision);
    return k;
}

PhysicsCollider::Check CheckFor(const Collider& col) {
    using Check = PhysicsCollider::Check;
    // The three classes are final, so each cast names the exact type.
    if (dynamic_cast<const BoxCollider*>(&col)) return Check::Box;
    if (dynamic_cast<const SphereCollider*>(&col)) return Check::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&col)) return Check::Capsule;
    return Check::Full;
}

// Runs for each resolved collider at every sync, so the three simple types compare their fields
// directly and skip building a ShapeDesc. The kind in slot 0 needs no test, since check was
// derived from the collider's type.
bool KeyMatches(const PhysicsCollider& c) {
    using Check = PhysicsCollider::Check;
    const Collider& col = *c.collider;
    if (c.check == Check::Full) return MakeKey(col, col.Shape(), col.gameObject().layer()) == c.key;
    const auto& k = c.key.bits;
    auto same = [](uint32_t bits, float v) { return bits == std::bit_cast<uint32_t>(v); };
    auto same3 = [&](std::size_t at, Vec3 v) {
        return same(k[at], v.x) && same(k[at + 1], v.y) && same(k[at + 2], v.z);
    };
    if (k[1] != uint32_t(col.isTrigger) || !same(k[2], col.friction) || !same(k[3], col.bounciness) ||
        k[4] != uint32_t(col.gameObject().layer()) || !same3(5, col.center))
        return false;
    switch (c.check) {
        case Check::Box:
            return same3(8, static_cast<const BoxCollider&>(col).size);
        case Check::Sphere:
            return same(k[11], static_cast<const SphereCollider&>(col).radius);
        case Check::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(col);
            return same(k[11], cap.radius) && same(k[12], cap.height) && k[13] == uint32_t(cap.axis);
        }
        case Check::Full:
            break;
    }
    return false;
}

// Fills in the shape, its offset and its mass distribution. A false result leaves c.shape empty.
// onBody means a solid part of a body; ResolveCollider passes false for triggers.
bool BuildShape(PhysicsCollider& c, const ShapeDesc& d, Vec3 scale, bool onBody) {
    // The shape goes first because it may point into the mesh or the heights.
    c.shape.reset();
    c.mesh.reset();
    c.heightData.clear();
    c.scale = scale;
    if (!scale.IsFinite() || !c.collider->center.IsFinite()) {
        Fail(c, "has a non-finite scale or centre");
        return false;
    }
    Vec3 s = Abs(scale);
    // The centre keeps the sign of the scale while sizes use its magnitude. With a scale of (-2,
    // 1, 1), a centre at x = 1 lands at -2 and a 1 m wide box becomes 2 m wide.
    Vec3 center = Scale(scale, c.collider->center);
    btVector3 offset = ToBt(center);

    switch (d.kind) {
        case ShapeKind::Box: {
            if (!d.size.IsFinite()) {
                Fail(c, "has a non-finite size");
                return false;
            }
            Vec3 half = Scale(s, Abs(d.size)) * 0.5f;
            half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet rounds within the margin, so it must stay well below the thinnest side: a
            // half thickness of 0.02 gives 0.004 instead of 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
            c.shape = std::move(box);
            SetBoxMass(c, half, {});
            break;
        }
        case ShapeKind::Sphere: {
            if (!std::isfinite(d.radius)) {
                Fail(c, "has a non-finite radius");
                return false;
            }
            // A sphere cannot stretch, so the largest scale wins: a radius of 0.5 under (1, 2, 3)
            // becomes 1.5.
            float r = std::max(std::fabs(d.radius) * MaxComponent(s), kMinExtent);
            c.shape = std::make_unique<btSphereShape>(r);
            c.volume = 4.0f / 3.0f * kPi * r * r * r;
            c.massCenter = {};
            c.unitInertia = Vec3::One() * (0.4f * r * r);
            break;
        }
        case ShapeKind::Capsule: {
            if (!std::isfinite(d.radius) || !std::isfinite(d.height)) {
                Fail(c, "has a non-finite radius or height");
                return false;
            }
            int axis = std::clamp(d.axis, 0, 2);
            float sa = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            float so = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(std::fabs(d.radius) * so, kMinExtent);
            // Bullet's capsule height runs between the cap centres, while ours includes the caps.
            // Radius 0.5 and height 2 give 1; a height below the diameter gives 0, which is a
            // sphere.
            float cyl = std::max(std::fabs(d.height) * sa - 2 * r, 0.0f);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1)
                c.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            float vc = kPi * r * r * cyl, vs = 4.0f / 3.0f * kPi * r * r * r;
            c.volume = vc + vs;
            // Cylinder and sphere are weighted by volume. The across terms also move each
            // half-ball out to its end of the cylinder. Radius 0.5 with a 1 m cylinder gives about
            // 0.115 along and 0.30 across; with no cylinder both reduce to the sphere's 0.4 r².
            float along = (vc * r * r / 2 + vs * 2 * r * r / 5) / c.volume;
            float across =
                (vc * (r * r / 4 + cyl * cyl / 12) + vs * (2 * r * r / 5 + cyl * cyl / 4 + 3 * cyl * r / 8)) / c.volume;
            c.unitInertia = {axis == 0 ? along : across, axis == 1 ? along : across, axis == 2 ? along : across};
            c.massCenter = {};
            break;
        }
        case ShapeKind::Mesh:
            if (!d.vertices || !d.triangles || !BuildMesh(c, d, scale, onBody)) return false;
            break;
        case ShapeKind::Heightfield: {
            btVector3 gridOffset;
            if (!d.heights || !BuildHeightfield(c, d, scale, onBody, gridOffset)) return false;
            offset += gridOffset;
            break;
        }
    }
    c.shapeOffset = btTransform(btQuaternion::getIdentity(), offset);
    // The cases above measure the mass centre from the shape's own origin; this moves it into the
    // collider object's frame, as shapeOffset does for the shape.
    c.massCenter += center;
    // CombineMaterials reads this pointer back as a PhysicsCollider to find which child of a
    // compound was touched.
    c.shape->setUserPointer(&c);
    return true;
}

}  // namespace propwash
