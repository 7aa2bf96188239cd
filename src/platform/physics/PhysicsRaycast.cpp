// Ray casts. The broadphase finds the objects along the ray; boxes, spheres and capsules
// are then hit exactly here (Bullet's convex ray cast is iterative: slower, and off by
// millimetres to centimetres on large shapes); other shapes go to Bullet's ray test. A
// ray starting inside a convex shape does not hit it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/PhysicsInternal.h"

namespace propwash {
namespace {

constexpr float kMaxRayLength = 1e6f;  ///< m

struct RayHitRecord {
    PhysicsCollider* collider;
    float fraction;    ///< along the ray's full length
    btVector3 normal;  ///< world
};

/// First entry of the segment o + t·d, t in [0, 1], into a box of half extents h (local frame).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (std::fabs(o[k]) > h[k]) return false;
            continue;
        }
        float inv = 1 / d[k];
        float t1 = (-h[k] - o[k]) * inv, t2 = (h[k] - o[k]) * inv;
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = k;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > 1) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

/// First entry of the segment into a sphere of radius r about c.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n) {
    btVector3 oc = o - c;
    float a = d.dot(d), b = oc.dot(d), cc = oc.dot(oc) - r * r;
    if (cc < 0 || a <= 0) return false;
    float disc = b * b - a * cc;
    if (disc < 0) return false;
    float tt = (-b - std::sqrt(disc)) / a;
    if (tt < 0 || tt > 1) return false;
    t = tt;
    n = (oc + d * tt) / r;
    return true;
}

/// First entry of the segment into a capsule about `axis` (half height hh between the centres of its caps).
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float hh, float r, float& t, btVector3& n) {
    btVector3 u(0, 0, 0);
    u[axis] = 1;
    float y = std::clamp(o[axis], -hh, hh);
    if ((o - u * y).length2() < r * r) return false;  // starts inside
    bool found = false;
    float best = 2;
    btVector3 bestN;
    btVector3 op = o - u * o[axis], dp = d - u * d[axis];
    float a = dp.dot(dp);
    if (a > 1e-12f) {
        float b = op.dot(dp), c = op.dot(op) - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float tt = (-b - std::sqrt(disc)) / a;
            float yy = o[axis] + d[axis] * tt;
            if (tt >= 0 && tt <= 1 && std::fabs(yy) <= hh) {
                found = true;
                best = tt;
                bestN = (op + dp * tt) / r;
            }
        }
    }
    for (float end : {-hh, hh}) {
        float tt;
        btVector3 nn;
        if (RaySphere(o, d, u * end, r, tt, nn) && tt < best) {
            found = true;
            best = tt;
            bestN = nn;
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

/// The nearest result of Bullet's ray test against one shape.
class SingleRay final : public btCollisionWorld::RayResultCallback {
public:
    SingleRay() { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        }
        return m_closestHitFraction;
    }
    btVector3 normal;
};

class RayQuery final : public btBroadphaseRayCallback {
public:
    RayQuery(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers, const btCollisionObject* ignore,
             bool all)
        : from_(from), to_(to), mask_(mask), triggers_(triggers), ignore_(ignore), all_(all) {
        btVector3 dir = (to - from).normalized();
        for (int k = 0; k < 3; ++k) {
            m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == ignore_) return true;
        const PhysicsTag* tag = TagOf(obj);
        if (!tag) return true;
        const btTransform& xf = obj->getWorldTransform();
        if (tag->kind == PhysicsTag::Kind::Collider) {
            auto* c = const_cast<PhysicsCollider*>(static_cast<const PhysicsCollider*>(tag));
            if ((c->role == ColliderRole::Trigger && !triggers_) || !((1u << c->layer) & mask_)) return true;
            Test(obj, c, c->shape.get(), xf);
            return true;
        }
        auto* b = static_cast<const PhysicsBody*>(tag);
        if (!(b->group & mask_) || !b->compound) return true;
        for (std::size_t i = 0; i < b->children.size(); ++i) {
            PhysicsCollider* c = b->children[i];
            if ((1u << c->layer) & mask_) Test(obj, c, c->shape.get(), xf * b->compound->getChildTransform(int(i)));
        }
        return true;
    }

    std::vector<RayHitRecord> hits;

private:
    void Test(const btCollisionObject* obj, PhysicsCollider* c, const btCollisionShape* shape, const btTransform& xf) {
        float t = 0;
        btVector3 n;
        bool hit = false;
        btVector3 o = xf.invXform(from_);
        btVector3 d = xf.getBasis().transpose() * (to_ - from_);
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                hit = RaySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* cap = static_cast<const btCapsuleShape*>(shape);
                hit = RayCapsule(o, d, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, n);
                break;
            }
            default: {
                SingleRay single;
                single.m_closestHitFraction = all_ ? 1 : best_;
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                                btTransform(btQuaternion::getIdentity(), to_),
                                                const_cast<btCollisionObject*>(obj), shape, xf, single);
                if (single.hasHit()) Record(c, single.m_closestHitFraction, single.normal);
                return;
            }
        }
        if (hit) Record(c, t, xf.getBasis() * n);
    }

    void Record(PhysicsCollider* c, float fraction, const btVector3& normal) {
        if (all_) {
            hits.push_back({c, fraction, normal});
        } else if (hits.empty() || fraction < best_ || (fraction == best_ && c->id < hits[0].collider->id)) {
            best_ = fraction;
            hits.assign(1, {c, fraction, normal});
        }
    }

    btVector3 from_, to_;
    uint32_t mask_;
    bool triggers_;
    const btCollisionObject* ignore_;
    bool all_;
    float best_ = 1;
};

}  // namespace

bool PhysicsWorld::Impl::CastRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, bool triggers,
                                 const btCollisionObject* ignore, bool all, std::vector<RaycastHit>& out) {
    out.clear();
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) {
        Log::Error(Cat("scene ", scene.name(), ": ray cast with a non-finite origin, direction or length refused"));
        return false;
    }
    float length = direction.Length();
    if (length < 1e-12f || !(maxDistance > 0)) return false;
    ResolvePending();
    Vec3 dir = direction / length;
    float distance = std::min(maxDistance, kMaxRayLength);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
    RayQuery query(from, to, mask, triggers, ignore, all);
    broadphase.rayTest(from, to, query);
    if (query.hits.empty()) return false;
    // Nearest first; at equal distances the older collider first.
    std::stable_sort(query.hits.begin(), query.hits.end(), [](const RayHitRecord& x, const RayHitRecord& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->id < y.collider->id;
    });
    for (const RayHitRecord& h : query.hits) {
        RaycastHit hit;
        hit.distance = h.fraction * distance;
        hit.point = origin + dir * hit.distance;
        hit.normal = FromBt(h.normal).Normalized();
        hit.collider = h.collider->collider;
        hit.rigidBody = h.collider->body ? h.collider->body->component : nullptr;
        hit.gameObject = &hit.collider->gameObject();
        out.push_back(hit);
    }
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                           bool hitTriggers) {
    std::vector<RaycastHit> out;
    if (!impl_->CastRay(origin, direction, maxDistance, layerMask, hitTriggers, nullptr, false, out)) return false;
    hit = out.front();
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                           bool hitTriggers, const Collider* ignore) {
    const btCollisionObject* skip = ignore && ignore->entry_ ? ignore->entry_->object.get() : nullptr;
    std::vector<RaycastHit> out;
    if (!impl_->CastRay(origin, direction, maxDistance, layerMask, hitTriggers, skip, false, out)) return false;
    hit = out.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers) {
    std::vector<RaycastHit> out;
    impl_->CastRay(origin, direction, maxDistance, layerMask, hitTriggers, nullptr, true, out);
    return out;
}

bool PhysicsWorld::RaycastSolid(Vec3 origin, Vec3 direction, float maxDistance, const RigidBody* ignore,
                                RaycastHit& hit) {
    const btCollisionObject* skip = ignore && ignore->entry_ ? ignore->entry_->rb.get() : nullptr;
    std::vector<RaycastHit> out;
    if (!impl_->CastRay(origin, direction, maxDistance, kAllLayers, false, skip, false, out)) return false;
    hit = out.front();
    return true;
}

}  // namespace propwash
