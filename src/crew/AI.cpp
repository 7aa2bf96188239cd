#include "crew/AI.h"

#include <vector>

#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"

namespace propwash {
namespace {

Vec3 VelocityOf(const OrvObject& o) {
    const ObjectData* d = o.data.get();
    const RigidBody* rb = d ? d->rb.get() : nullptr;
    return rb ? rb->velocity() : Vec3{};
}

bool Alive(const OrvAircraft* a) { return a && !a->destroyed; }

}  // namespace

OrvAircraft* AI::FindTarget(const GameObject& searcher, const GameObject* currentTarget, Vec3 forwardDir) {
    if (searcher.CompareTag("Neutral")) return nullptr;
    const std::vector<Ref<OrvAircraft>>& list =
        searcher.CompareTag("Ally") ? GameManager::axisAircrafts : GameManager::allyAircrafts;
    Random& random = searcher.scene().random();
    const Vec3 from = searcher.transform().position();
    OrvAircraft* best = nullptr;
    float bestScore = 0;
    for (const Ref<OrvAircraft>& ref : list) {
        OrvAircraft* candidate = ref.get();
        if (!candidate) continue;
        const Vec3 to = candidate->transform().position() - from;
        float score = (maxTargetRange - to.Length()) + (1 - Angle(forwardDir, to) / 180) * aheadBonus +
                      random.Range(-scoreNoise, scoreNoise);
        if (&candidate->gameObject() == currentTarget) score += stickiness;
        if (score > bestScore && Alive(candidate)) {
            bestScore = score;
            best = candidate;
        }
    }
    if (!best) {
        // Nobody scored: the first living entry is the fallback, still held to the range.
        for (const Ref<OrvAircraft>& ref : list)
            if (Alive(ref.get())) {
                best = ref.get();
                break;
            }
    }
    if (!best) return nullptr;
    return Distance(best->transform().position(), from) < maxTargetRange ? best : nullptr;
}

bool AI::TargetInSight(const GameObject& pilot, const GameObject& target) {
    const Transform& p = pilot.transform();
    const Vec3 d = p.InverseTransformDirection(target.transform().position() - p.position()).Normalized();
    return d.y > -0.2f && d.z > -0.3f;
}

AI::GeometricData AI::Geometry(const OrvObject& own, const OrvObject& target) {
    GeometricData g;
    g.dir = target.transform().position() - own.transform().position();
    g.distance = g.dir.Length();
    g.closure = Dot(VelocityOf(target) - VelocityOf(own), g.dir.Normalized());
    return g;
}

}  // namespace propwash
