#include "objects/CrashEffect.h"

#include <vector>

#include "flight/Airframe.h"
#include "game/GameManager.h"
#include "objects/Fall.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"

namespace propwash {
namespace {

constexpr float kKmhPerMs = 3.6f;

}  // namespace

void CrashEffect::Reflect(Fields& f) {
    f("verticalVelKph", verticalVelKph).Range(0, 1e4)("groundExplosion", groundExplosion)("waterSplash", waterSplash);
}

void CrashEffect::OnStart() { aircraft_ = gameObject().GetInParents<OrvAircraft>(); }

void CrashEffect::OnFrame() {
    OrvAircraft* a = aircraft_.get();
    if (!a) return;
    if (!crashed_ && Crash(*a)) return;
    if (a->destroyed) SettleWreck(*a);
}

bool CrashEffect::Crash(OrvAircraft& aircraft) {
    const ObjectData* d = aircraft.data.get();
    const RigidBody* body = d ? d->rb.get() : nullptr;
    if (!body || !(d->relativeAltitude < crashHeight)) return false;
    if (!(-body->velocity().y * kKmhPerMs > verticalVelKph)) return false;

    const Vec3 at = transform().position();
    atSea_ = !(at.y > waterHeight);
    const auto cause = atSea_ ? OrvComplex::DamageCause::Water : OrvComplex::DamageCause::Terrain;
    crashed_ = true;
    aircraft.NoteDamage(cause);
    if (atSea_) {
        if (const GameObject* splash = waterSplash.get())
            scene().Clone(*splash, {at.x, splashHeight, at.z}, Quat::Identity());
    } else {
        GroundCrash(aircraft);
    }
    aircraft.SetDestroyed(cause);
    return true;
}

void CrashEffect::GroundCrash(OrvAircraft& aircraft) {
    if (const GameObject* explosion = groundExplosion.get())
        scene().Clone(*explosion, transform().position(), explosion->transform().rotation(), &gameObject());
    if (GameManager::player.get() != &aircraft) return;
    // Ripping detaches pieces and so changes the hierarchy: walk a copy.
    std::vector<Ref<Airframe>> airframes;
    for (Airframe* f : aircraft.gameObject().GetAllInChildren<Airframe>()) airframes.push_back(f);
    for (const Ref<Airframe>& ref : airframes)
        if (Airframe* f = ref.get()) f->Rip();
}

void CrashEffect::SettleWreck(OrvAircraft& aircraft) {
    if (settled_) {
        if (Fall* fall = aircraft.gameObject().Get<Fall>();
            fall && fall->enabled() && aircraft.transform().position().y < -sinkDepth)
            fall->SetEnabled(false);
        return;
    }
    const ObjectData* d = aircraft.data.get();
    RigidBody* body = d ? d->rb.get() : nullptr;
    if (!body) return;
    // After a splash it sinks at once. Any other wreck settles once it lies still near the
    // ground: a ditched one floats until then, and low land and the sea look alike here.
    if (!atSea_) {
        if (!(d->relativeAltitude < crashHeight)) {
            stillFor_ = 0;
            return;
        }
        const bool still = body->velocity().Length() < restSpeed && body->angularVelocity().Length() < restSpeed;
        stillFor_ = still ? stillFor_ + scene().time().deltaTime : 0;
        if (stillFor_ < restTime) return;
    }
    settled_ = true;
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->isKinematic = true;
    if (atSea_ && !aircraft.gameObject().Get<Fall>()) aircraft.gameObject().Add<Fall>();
}

}  // namespace propwash
